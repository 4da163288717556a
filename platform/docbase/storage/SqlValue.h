// The values that cross between the engine and its SQL store: parameters in, rows out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace docbase {

// What a column holds, as the store knows it.
enum class ColumnKind { Integer, Real, Text };

// NULL, an integer, a real or a text (blobs travel as text holding the raw bytes).
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
// One result row; a NULL column is std::nullopt, every other column its text form.
using SqlRow = std::vector<std::optional<std::string>>;

}  // namespace docbase
