// Basic and extended permits: names, ranges and the text form of extended permit lists.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

constexpr int kMinPermit = 1;  // none
constexpr int kMaxPermit = 7;  // delete

// "change_permit,delete_object" (commas or blanks between names, any case) to the bit mask;
// the empty text is 0. Throws DFCLib::Error naming an unknown permit.
int parseExtendedPermits(std::string_view text);

}  // namespace docbase
