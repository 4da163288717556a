/*
 * Keeps one registered factory per interface in a function-local static, created on first use.
 * Each new...() call runs the registered factory, or throws Error when none was set.
 */
#include "dfc/Factories.h"

#include <utility>

#include "dfc/Error.h"

namespace DFCLib {
namespace {

ClientXFactory& clientXFactory() {
  static ClientXFactory factory;
  return factory;
}
LoginManagerFactory& loginManagerFactory() {
  static LoginManagerFactory factory;
  return factory;
}
ComponentLauncherFactory& componentLauncherFactory() {
  static ComponentLauncherFactory factory;
  return factory;
}

template <class Factory>
auto make(const Factory& factory, const char* what) {
  // An empty std::function means nothing was registered, and the message names the interface, e.g.
  // "no login manager is registered".
  if (!factory) throw Error(std::string("no ") + what + " is registered");
  return factory();
}

}  // namespace

// Registering again replaces the earlier factory; later calls get objects from the new one.
void setClientXFactory(ClientXFactory factory) { clientXFactory() = std::move(factory); }
void setLoginManagerFactory(LoginManagerFactory factory) { loginManagerFactory() = std::move(factory); }
void setComponentLauncherFactory(ComponentLauncherFactory factory) {
  componentLauncherFactory() = std::move(factory);
}

std::unique_ptr<ClientX> newClientX() { return make(clientXFactory(), "repository client"); }
std::unique_ptr<LoginManager> newLoginManager() { return make(loginManagerFactory(), "login manager"); }
std::unique_ptr<ComponentLauncher> newComponentLauncher() {
  return make(componentLauncherFactory(), "component launcher");
}

}  // namespace DFCLib
