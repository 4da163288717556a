// The kinds of attribute values and their stored codes (the codes are kept in dm_type rows).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/SqlValue.h"

namespace docbase {

enum class AttrKind { Boolean = 0, Integer = 1, String = 2, Id = 3, Time = 4, Double = 5 };

std::string_view kindName(AttrKind kind);
// "string", "integer", "boolean", "double", "time", "id" (case-insensitive).
std::optional<AttrKind> kindFromName(std::string_view name);
std::optional<AttrKind> kindFromCode(int code);
// The kind of column that holds an attribute: booleans and integers as integers, doubles as reals,
// the rest (strings, ids, times) as text.
ColumnKind columnKind(AttrKind kind);

}  // namespace docbase
