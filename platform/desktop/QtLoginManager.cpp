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
// What the user typed last (the password aside) and why that attempt failed: a retry starts
// from them instead of an empty window.
struct Previous {
  LoginValues typed;
  QString failure;
  QString detail;  // the docbase's own words, for whoever wants them
};
Previous& previous() {
  static Previous p;
  return p;
}
QtLoginManager::DialogRunner& runner() {
  static QtLoginManager::DialogRunner run = [](LoginDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  return run;
}

}  // namespace

void QtLoginManager::setDialogRunner(DialogRunner run) { runner() = std::move(run); }

void QtLoginManager::forgetTypedValues() {
  std::lock_guard guard(lock());
  previous() = {};
}

std::string QtLoginManager::login(const std::string& docbase, const std::string& user, const std::string& password,
                                  const std::string& domain, int) {
  auto client = DFCLib::newClientX();
  auto& local = client->getLocalClient();
  LoginValues preset;
  QString failure;
  QString detail;
  {
    std::lock_guard guard(lock());
    const LoginValues& typed = previous().typed;
    // The caller's values first; what the user typed last fills the rest.
    preset = {docbase.empty() ? typed.docbase : docbase, user.empty() ? typed.user : user, password,
              domain.empty() ? typed.domain : domain};
    failure = previous().failure;
    detail = previous().detail;
  }
  LoginDialog dialog(local.docbaseNames(), preset, QApplication::activeWindow());
  if (!failure.isEmpty()) dialog.setMessage(failure, detail);
  const bool accepted = runner()(dialog);
  const LoginValues values = dialog.values();
  {
    std::lock_guard guard(lock());
    previous().typed = {values.docbase, values.user, {}, values.domain};
    previous().failure.clear();
    previous().detail.clear();
  }
  if (!accepted) throw DFCLib::Error("la connexion a été annulée");
  DFCLib::LoginInfo info = client->getLoginInfo();
  info.setUser(values.user);
  info.setPassword(values.password);
  info.setDomain(values.domain);
  std::shared_ptr<DFCLib::Session> session;
  try {
    session = local.newSession(values.docbase, info);
  } catch (const std::exception& e) {
    // A refused password calls for typing it again; a server out of reach or a damaged docbase
    // does not, and the user must see which it was.
    const auto* error = dynamic_cast<const DFCLib::Error*>(&e);
    const bool refused = error && error->number() == DFCLib::kLoginRefused;
    const QString docbase = QString::fromStdString(values.docbase);
    std::lock_guard guard(lock());
    previous().failure =
        refused ? QStringLiteral("La connexion à « %1 » a échoué. Vérifiez l'utilisateur et le mot de passe.")
                      .arg(docbase)
                : QStringLiteral("La connexion à « %1 » a échoué : %2")
                      .arg(docbase, QString::fromStdString(e.what()).simplified());
    previous().detail = QString::fromStdString(e.what());
    throw;
  }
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
