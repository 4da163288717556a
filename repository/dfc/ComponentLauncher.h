// Runs a named desktop component ("DcProperties") on a selection of objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dfc/Id.h"

namespace DFCLib {

struct ComponentRequest {
  std::string component;  // "DcProperties"
  std::string page;       // "sécurité"
  std::string docbaseName;
  std::string userOSName;
  std::string domain;
  std::vector<Id> selection;
  std::uintptr_t parentWindow = 0;  // the caller's native window, or 0
  std::string context;
};

class ComponentLauncher {
 public:
  virtual ~ComponentLauncher() = default;
  // Throws Error for an unknown component or an empty selection.
  virtual void run(const ComponentRequest& request) = 0;
};

}  // namespace DFCLib
