/*
 * Turns a text list of extended permit names into a bit mask by OR-ing each name's bit. Names are
 * lowercased and split on commas, blanks or semicolons, so "Change_Permit, delete_object" gives
 * 8|32 = 40.
 */
#include "security/Permits.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "dfc/Error.h"

namespace docbase {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 7> kExtended = {{
    {"execute_proc", 1},
    {"change_location", 2},
    {"change_state", 4},
    {"change_permit", 8},
    {"change_owner", 16},
    {"delete_object", 32},
    {"change_folder_links", 64},
}};

}  // namespace

int parseExtendedPermits(std::string_view text) {
  int mask = 0;
  std::string word;
  const auto flush = [&] {
    // Separators next to each other leave an empty word, which is skipped rather than rejected.
    if (word.empty()) return;
    const auto it = std::find_if(kExtended.begin(), kExtended.end(), [&](const auto& e) { return e.first == word; });
    if (it == kExtended.end()) throw DFCLib::Error("unknown extended permit '" + word + "'");
    // Repeating a name sets the same bit again, so duplicates are harmless.
    mask |= it->second;
    word.clear();
  };
  for (const char c : text) {
    if (c == ',' || c == ' ' || c == ';') {
      flush();
    } else {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  // This final flush handles the last word, which has no trailing separator.
  flush();
  return mask;
}

}  // namespace docbase
