// A repository object held in memory: read it, change it, save it. Changes reach the docbase only
// through save(), which is atomic. Owned by the caller that fetched or created it.
#pragma once

#include <string>
#include <string_view>

#include "dfc/Id.h"
#include "dfc/Time.h"
#include "dfc/TypedObject.h"

namespace DFCLib {

class PersistentObject : public TypedObject {
 public:
  virtual Id objectId() const = 0;
  virtual std::string typeName() const = 0;

  // Sets a single attribute, or the first value of a repeating one. The text is converted to the
  // attribute's kind; a text that does not fit (too long, not a number) throws Error.
  virtual void setString(std::string_view attr, std::string_view value) = 0;
  virtual void setTime(std::string_view attr, const Time& value) = 0;
  virtual Time getTime(std::string_view attr) const = 0;
  virtual void setRepeatingString(std::string_view attr, int index, std::string_view value) = 0;
  virtual void appendString(std::string_view attr, std::string_view value) = 0;
  virtual void removeAll(std::string_view attr) = 0;

  virtual bool isNew() const = 0;
  virtual void save() = 0;
};

}  // namespace DFCLib
