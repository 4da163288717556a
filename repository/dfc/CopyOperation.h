// Deep copy of folders (with everything below them) into a destination folder. Owned by its creator.
#pragma once

#include <vector>

#include "dfc/Id.h"
#include "dfc/SysObject.h"

namespace DFCLib {

class CopyOperation {
 public:
  virtual ~CopyOperation() = default;
  virtual void setDestinationFolderId(const Id& folderId) = 0;
  virtual void add(const SysObject& source) = 0;
  // Copies every added source in one transaction; returns the new ids in the order added.
  // Throws Error, copying nothing, when any copy fails (an existing path, a missing destination).
  virtual std::vector<Id> execute() = 0;
};

}  // namespace DFCLib
