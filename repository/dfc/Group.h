// A group of users and groups; membership is nested. Owned by the caller that fetched it.
#pragma once

#include <string>
#include <string_view>

#include "dfc/PersistentObject.h"

namespace DFCLib {

class Group : public PersistentObject {
 public:
  virtual std::string groupName() const = 0;
  // True when the user is listed in this group or in any group nested in it.
  virtual bool isUserInGroup(std::string_view userName) const = 0;
};

}  // namespace DFCLib
