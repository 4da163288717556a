// The process's entry to its docbases: opens sessions and finds them again by login ticket.
// One per process; it keeps every session it opened until that session disconnects.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfc/LoginInfo.h"
#include "dfc/Session.h"

namespace DFCLib {

class LocalClient {
 public:
  virtual ~LocalClient() = default;
  // The docbases that can be logged in to, by name.
  virtual std::vector<std::string> docbaseNames() const = 0;
  // Logs in; throws Error when the docbase is unknown or the login is refused.
  virtual std::shared_ptr<Session> newSession(std::string_view docbase, const LoginInfo& login) = 0;
  // The open session known by the ticket; throws Error when there is none.
  virtual std::shared_ptr<Session> findSession(std::string_view loginTicket) = 0;
  // An open session of that user on that docbase, as desktop components find the program's
  // session; throws Error when there is none.
  virtual std::shared_ptr<Session> findSession(std::string_view docbase, std::string_view userName) = 0;
};

}  // namespace DFCLib
