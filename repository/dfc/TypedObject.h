// Read access to one row or one repository object: attribute values as text.
// Owned by whoever obtained it (a row collection or a session fetch).
#pragma once

#include <string>
#include <string_view>

namespace DFCLib {

class TypedObject {
 public:
  virtual ~TypedObject() = default;

  virtual bool hasAttr(std::string_view attr) const = 0;
  virtual bool isAttrRepeating(std::string_view attr) const = 0;
  // A single attribute's value, or the first value of a repeating one ("" when it has none).
  // An unknown attribute name throws Error.
  virtual std::string getString(std::string_view attr) const = 0;
  virtual int getValueCount(std::string_view attr) const = 0;
  virtual std::string getRepeatingString(std::string_view attr, int index) const = 0;
  // All values of a repeating attribute, in order, joined by separator.
  virtual std::string getAllRepeatingStrings(std::string_view attr, std::string_view separator) const = 0;
};

}  // namespace DFCLib
