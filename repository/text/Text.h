// Small text helpers shared by the repository layer and the windows: UTF-8 in, UTF-8 out.
#pragma once

#include <string>
#include <vector>

namespace tolvane::text {

std::string trim(const std::string& text);
// Lower case for ASCII and the accented Latin letters French uses ("À" → "à", "É" → "é").
std::string lower(const std::string& text);
std::string upper(const std::string& text);
// Splits at every separator; the empty text gives no piece.
std::vector<std::string> split(const std::string& text, char separator);

}  // namespace tolvane::text
