// An object identifier value: 16 hex digits (type tag, docbase id, sequence). Plain value type.
#pragma once

#include <string>
#include <string_view>

namespace DFCLib {

class Id {
 public:
  static constexpr std::string_view kNullText = "0000000000000000";

  Id() : text_(kNullText) {}
  // Any text is accepted; isValid() tells whether it has the shape of an id.
  explicit Id(std::string_view text);

  const std::string& text() const noexcept { return text_; }
  bool isNull() const noexcept { return text_ == kNullText; }
  bool isValid() const noexcept;
  // The two-digit type tag ("0b" for a folder), or the empty text for an invalid id.
  std::string tag() const;

  friend bool operator==(const Id&, const Id&) = default;

 private:
  std::string text_;
};

}  // namespace DFCLib
