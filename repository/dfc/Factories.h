// Where the client interface meets whoever serves it: the platform registers its factories at
// start-up, and the application asks for fresh objects through these calls.
#pragma once

#include <functional>
#include <memory>

#include "dfc/ClientX.h"
#include "dfc/ComponentLauncher.h"
#include "dfc/LoginManager.h"

namespace DFCLib {

using ClientXFactory = std::function<std::unique_ptr<ClientX>()>;
using LoginManagerFactory = std::function<std::unique_ptr<LoginManager>()>;
using ComponentLauncherFactory = std::function<std::unique_ptr<ComponentLauncher>()>;

void setClientXFactory(ClientXFactory factory);
void setLoginManagerFactory(LoginManagerFactory factory);
void setComponentLauncherFactory(ComponentLauncherFactory factory);

// Each throws Error when nothing has been registered.
std::unique_ptr<ClientX> newClientX();
std::unique_ptr<LoginManager> newLoginManager();
std::unique_ptr<ComponentLauncher> newComponentLauncher();

}  // namespace DFCLib
