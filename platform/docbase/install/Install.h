// The making of a new docbase: the engine's own tables, the base types, the standard formats and
// the installation owner. Above the objects and the accounts it writes.
#pragma once

#include <string_view>

namespace docbase {

class Connection;

// Installs everything in an empty store, in one transaction.
void installDocbase(Connection& db, std::string_view docbaseName, std::string_view owner, std::string_view password);

}  // namespace docbase
