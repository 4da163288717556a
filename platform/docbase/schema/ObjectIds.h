// Allocation of object ids: type tag, the docbase's own id, and the docbase-wide sequence.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

class Connection;

// Takes the next sequence number; runs inside the caller's transaction, or commits on its own.
std::string allocateObjectId(Connection& db, std::string_view tag);
// The fixed tag of the base types; others inherit their supertype's.
std::string tagForBaseType(std::string_view typeName);

}  // namespace docbase
