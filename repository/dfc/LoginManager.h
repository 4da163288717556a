// The interactive login component: asks for docbase, user, password and domain, opens the session
// through the local client and hands back a login ticket; remembers each ticket's login properties.
#pragma once

#include <string>

namespace DFCLib {

struct LoginProperties {
  std::string docbaseName;
  std::string userOSName;
  std::string userName;
  std::string domain;
};

class LoginManager {
 public:
  virtual ~LoginManager() = default;
  virtual void prepare() = 0;
  // Runs the login; returns the ticket of the new session. Throws Error when the user gives up or
  // the login fails. The texts preset the dialog's fields; empty ones are left to the user.
  virtual std::string login(const std::string& docbase, const std::string& user, const std::string& password,
                            const std::string& domain, int flags) = 0;
  // Throws Error for a ticket this component never issued.
  virtual LoginProperties properties(const std::string& loginTicket) const = 0;
};

}  // namespace DFCLib
