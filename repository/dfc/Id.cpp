/*
 * Turns empty text into the null id and checks shape only: sixteen hex digits of either case, so
 * the null id also counts as valid, with tag "00".
 */
#include "dfc/Id.h"

#include <algorithm>
#include <cctype>

namespace DFCLib {

Id::Id(std::string_view text) : text_(text.empty() ? std::string(kNullText) : std::string(text)) {}

bool Id::isValid() const noexcept {
  return text_.size() == 16 &&
         std::all_of(text_.begin(), text_.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string Id::tag() const { return isValid() ? text_.substr(0, 2) : std::string(); }

}  // namespace DFCLib
