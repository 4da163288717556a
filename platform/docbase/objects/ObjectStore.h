// Reads and writes objects in their type tables: one row per type of the chain in the _s tables,
// repeating values in the _r tables by i_position (-1, -2, ...). Knows nothing of folders or ACLs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "objects/ObjectState.h"

namespace docbase {

class Connection;
class TypeRegistry;

namespace store {

std::optional<std::string> typeOf(Connection& db, std::string_view id);
// None when no object has the id.
std::optional<ObjectState> load(Connection& db, TypeRegistry& types, std::string_view id);
// Inserts a new object or rewrites an existing one; the caller holds the transaction.
void write(Connection& db, const ObjectState& state);
// Deletes the object from every table (its content too).
void remove(Connection& db, std::string_view id);

}  // namespace store
}  // namespace docbase
