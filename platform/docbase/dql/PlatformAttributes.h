// Attributes that documents, users and groups have on the platform and that queries name, though
// this docbase does not store them: read as another attribute, as a constant, or (repeating) from
// rows computed when the query runs. Read-only.
#pragma once

#include <string_view>

#include "schema/TypeInfo.h"

namespace docbase::dql {

struct PlatformAttribute {
  const char* type;      // the type that has it, and its subtypes
  const char* name;
  AttrKind kind;
  const char* stored;    // the stored attribute it reads, or null
  const char* constant;  // the SQL constant it reads, or null
  // Repeating: the SQL of its rows (r_object_id, i_position, value), named `table` in the query.
  const char* rows;
  const TypeInfo* table;  // a stand-in type whose repeating table is those rows; null otherwise
  bool sameForAll;        // the rows hold the values of every object (r_object_id left empty)
};

// The platform attribute of that name on the type or a supertype; none when there is none.
const PlatformAttribute* platformAttribute(const TypeInfo& type, std::string_view name);
// The repeating platform attribute whose rows the stand-in type names; none for a real type.
const PlatformAttribute* platformRows(const TypeInfo* table);

}  // namespace docbase::dql
