// Small text helpers shared by the repository layer and the windows: UTF-8 in, UTF-8 out.
#pragma once

#include <string>
#include <vector>

namespace tolvane::text {

std::string trim(const std::string& text);
// Full Unicode case mapping, letter by letter ("À" → "à", "Œ" → "œ", "ß" → "SS"), from the table
// that casetable.py generates; bytes that are not UTF-8 are kept as they are.
std::string lower(const std::string& text);
std::string upper(const std::string& text);
// Splits at every separator; the empty text gives no piece.
std::vector<std::string> split(const std::string& text, char separator);

}  // namespace tolvane::text
