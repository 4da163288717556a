#include "QtLoginManager.h"

#include <QApplication>
#include <map>
#include <mutex>

#include "dfc/Error.h"
#include "dfc/Factories.h"

namespace tolvane::desktop {
namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::map<std::string, DFCLib::LoginProperties>& tickets() {
  static std::map<std::string, DFCLib::LoginProperties> known;
  return known;
}
QtLoginManager::DialogRunner& runner() {
  static QtLoginManager::DialogRunner run = [](LoginDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  return run;
}

}  // namespace

void QtLoginManager::setDialogRunner(DialogRunner run) { runner() = std::move(run); }

std::string QtLoginManager::login(const std::string& docbase, const std::string& user, const std::string& password,
                                  const std::string& domain, int) {
  auto client = DFCLib::newClientX();
  auto& local = client->getLocalClient();
  LoginDialog dialog(local.docbaseNames(), {docbase, user, password, domain}, QApplication::activeWindow());
  if (!runner()(dialog)) throw DFCLib::Error("la connexion a été annulée");
  const LoginValues values = dialog.values();
  DFCLib::LoginInfo info = client->getLoginInfo();
  info.setUser(values.user);
  info.setPassword(values.password);
  info.setDomain(values.domain);
  auto session = local.newSession(values.docbase, info);
  std::lock_guard guard(lock());
  tickets()[session->loginTicket()] = {values.docbase, values.user, session->userName(), values.domain};
  return session->loginTicket();
}

DFCLib::LoginProperties QtLoginManager::properties(const std::string& loginTicket) const {
  std::lock_guard guard(lock());
  const auto it = tickets().find(loginTicket);
  if (it == tickets().end()) throw DFCLib::Error("ce ticket de connexion est inconnu");
  return it->second;
}

}  // namespace tolvane::desktop
