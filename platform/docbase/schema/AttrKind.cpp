/*
 * Maps attribute kinds to and from their names, stored codes and column kinds; a kind's code is
 * its enum value, which is also its index in the names table.
 */
#include "schema/AttrKind.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace docbase {
namespace {
constexpr std::array<std::string_view, 6> kNames = {"boolean", "integer", "string", "id", "time", "double"};
}

std::string_view kindName(AttrKind kind) { return kNames[static_cast<std::size_t>(kind)]; }

std::optional<AttrKind> kindFromName(std::string_view name) {
  std::string lower(name);
  // Names are lowercased and four aliases mapped before the search: "INT" becomes "int", then
  // "integer", found at index 1, giving Integer.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "char") lower = "string";
  if (lower == "int") lower = "integer";
  if (lower == "date") lower = "time";
  if (lower == "float") lower = "double";
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == lower) return static_cast<AttrKind>(i);
  }
  return std::nullopt;
}

std::optional<AttrKind> kindFromCode(int code) {
  // Only codes 0 to 5 are kinds; 6 or -1 gives none.
  if (code < 0 || code >= static_cast<int>(kNames.size())) return std::nullopt;
  return static_cast<AttrKind>(code);
}

ColumnKind columnKind(AttrKind kind) {
  switch (kind) {
    case AttrKind::Boolean:
    case AttrKind::Integer:
      return ColumnKind::Integer;
    case AttrKind::Double:
      return ColumnKind::Real;
    case AttrKind::String:
    case AttrKind::Id:
    case AttrKind::Time:
      return ColumnKind::Text;
  }
  // Reached only by a value outside the enumerators.
  return ColumnKind::Text;
}

}  // namespace docbase
