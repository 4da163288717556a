// Runs the desktop components; the one the program uses is "DcProperties", the property sheet,
// shown modeless over the calling window on the session the program has open.
#pragma once

#include "dfc/ComponentLauncher.h"

namespace tolvane::desktop {

class QtComponentLauncher : public DFCLib::ComponentLauncher {
 public:
  void run(const DFCLib::ComponentRequest& request) override;
};

}  // namespace tolvane::desktop
