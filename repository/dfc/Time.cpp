/*
 * Reads a date token by token against a pattern, checks the collected fields as a real calendar
 * date and time, and writes values back in the fixed storage form. A Time holds whole system-clock
 * seconds or no value at all, and the value-less null Time maps to and from the empty text.
 */
#include "dfc/Time.h"

#include <cstdio>

#include "dfc/Error.h"

namespace DFCLib {
namespace {

// Reads exactly `digits` decimal digits at pos. On success it advances pos and sets out; on a
// short text or a non-digit it leaves both untouched and returns false.
bool readNumber(std::string_view text, std::size_t& pos, std::size_t digits, int& out) {
  if (pos + digits > text.size()) return false;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += digits;
  out = value;
  return true;
}

Time build(std::string_view original, int y, int mo, int d, int h, int mi, int s) {
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // year_month_day::ok rejects impossible days such as 2023-02-30. Negative hours cannot reach
  // this point because readNumber only yields digits.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) {
    throw Error("'" + std::string(original) + "' is not a valid date");
  }
  return Time(sys_days{ymd} + hours{h} + minutes{mi} + seconds{s});
}

}  // namespace

Time Time::parse(std::string_view text, std::string_view pattern) {
  // Fields missing from the pattern keep these defaults, so a pattern of "yyyy" alone gives 1
  // January at midnight.
  int y = 0, mo = 1, d = 1, h = 0, mi = 0, s = 0;
  std::size_t t = 0;
  std::size_t p = 0;
  const auto fail = [&]() -> Time {
    throw Error("date '" + std::string(text) + "' does not follow the pattern '" + std::string(pattern) + "'");
  };
  while (p < pattern.size()) {
    const std::string_view rest = pattern.substr(p);
    bool ok = true;
    if (rest.starts_with("yyyy")) {
      ok = readNumber(text, t, 4, y), p += 4;
    } else if (rest.starts_with("mm")) {
      ok = readNumber(text, t, 2, mo), p += 2;
    } else if (rest.starts_with("dd")) {
      ok = readNumber(text, t, 2, d), p += 2;
    } else if (rest.starts_with("hh")) {
      ok = readNumber(text, t, 2, h), p += 2;
    } else if (rest.starts_with("mi")) {
      ok = readNumber(text, t, 2, mi), p += 2;
    } else if (rest.starts_with("ss")) {
      ok = readNumber(text, t, 2, s), p += 2;
    } else {
      // A literal pattern character must appear at the same place in the text: pattern
      // "yyyy/mm/dd" rejects "2024-05-01" at the first '/'.
      ok = t < text.size() && text[t] == pattern[p];
      ++t, ++p;
    }
    if (!ok) return fail();
  }
  if (t != text.size()) return fail();
  return build(text, y, mo, d, h, mi, s);
}

Time Time::fromIso(std::string_view text) {
  if (text.empty()) return Time();
  // Only a ten-character text is taken as a bare date. Text of any other length must carry the
  // time part, or parse throws.
  if (text.size() == 10) return parse(text, "yyyy-mm-dd");
  return parse(text, "yyyy-mm-dd hh:mi:ss");
}

Time Time::now() {
  return Time(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

std::string Time::toIso() const {
  if (!when_) return {};
  using namespace std::chrono;
  const auto days = floor<std::chrono::days>(*when_);
  const year_month_day ymd{days};
  const hh_mm_ss hms{*when_ - days};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buffer;
}

}  // namespace DFCLib
