// Group membership: direct, or through nested groups, safe against cycles.
#pragma once

#include <string_view>

namespace docbase {

class Connection;

bool isUserInGroup(Connection& db, std::string_view group, std::string_view user);

}  // namespace docbase
