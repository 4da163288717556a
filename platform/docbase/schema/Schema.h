// The layout of a new docbase: the engine's own tables, the base types, the standard formats and
// the installation owner.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

class Connection;

// Installs everything in an empty store, in one transaction.
void installDocbase(Connection& db, std::string_view docbaseName, std::string_view owner, std::string_view password);
// Throws DFCLib::Error when the store does not hold a docbase of this engine's layout; brings a
// docbase of an older layout up to date first, in one transaction.
void openLayout(Connection& db, std::string_view path);

constexpr int kLayoutVersion = 3;

}  // namespace docbase
