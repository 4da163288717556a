// The layout of a docbase's store: its version, and the upgrades from earlier ones. A new
// docbase is made by install/.
#pragma once

#include <string_view>

namespace docbase {

class Connection;

// Throws DFCLib::Error when the store does not hold a docbase of this engine's layout; brings a
// docbase of an older layout up to date first, in one transaction.
void openLayout(Connection& db, std::string_view path);

constexpr int kLayoutVersion = 3;

}  // namespace docbase
