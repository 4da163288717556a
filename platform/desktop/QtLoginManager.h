// The login manager of the desktop: runs the login window, opens the session through the local
// client and keeps each ticket's login properties for the rest of the run (shared by every
// instance, as the program makes a fresh one for each question).
#pragma once

#include <functional>
#include <memory>

#include "LoginDialog.h"
#include "dfc/LoginManager.h"

namespace tolvane::desktop {

class QtLoginManager : public DFCLib::LoginManager {
 public:
  // How the window is run: the real dialog by default; tests fill and accept it themselves.
  using DialogRunner = std::function<bool(LoginDialog&)>;
  static void setDialogRunner(DialogRunner runner);
  // A retry shows the docbase, user and domain typed last, and why that attempt failed; only the
  // password is typed again. This forgets them, as a new run would.
  static void forgetTypedValues();

  void prepare() override {}
  std::string login(const std::string& docbase, const std::string& user, const std::string& password,
                    const std::string& domain, int flags) override;
  DFCLib::LoginProperties properties(const std::string& loginTicket) const override;
};

}  // namespace tolvane::desktop
