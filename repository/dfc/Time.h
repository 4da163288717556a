// A repository time value: a calendar date and time to the second, or the null date.
// Plain value type; texts are read and written with patterns such as "yyyy/mm/dd".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace DFCLib {

class Time {
 public:
  Time() = default;  // the null date
  explicit Time(std::chrono::sys_seconds when) : when_(when) {}

  // Pattern tokens: yyyy, mm, dd, hh, mi, ss; any other character must match itself.
  // Throws Error when the text does not follow the pattern or names no real date.
  static Time parse(std::string_view text, std::string_view pattern);
  // The storage form "YYYY-MM-DD HH:MM:SS", as attributes read as text; also accepts a bare date.
  static Time fromIso(std::string_view text);
  static Time now();

  bool isNull() const noexcept { return !when_.has_value(); }
  std::optional<std::chrono::sys_seconds> value() const noexcept { return when_; }
  // "YYYY-MM-DD HH:MM:SS", or the empty text for the null date.
  std::string toIso() const;

  friend bool operator==(const Time&, const Time&) = default;

 private:
  std::optional<std::chrono::sys_seconds> when_;
};

}  // namespace DFCLib
