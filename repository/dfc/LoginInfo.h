// Credentials for opening a session. Plain value type.
#pragma once

#include <string>

namespace DFCLib {

class LoginInfo {
 public:
  // Each setter takes its text by value and moves it in, so a caller passing a temporary avoids a
  // second copy.
  void setUser(std::string user) { user_ = std::move(user); }
  void setPassword(std::string password) { password_ = std::move(password); }
  void setDomain(std::string domain) { domain_ = std::move(domain); }
  const std::string& getUser() const { return user_; }
  const std::string& getPassword() const { return password_; }
  const std::string& getDomain() const { return domain_; }

 private:
  // All three fields start as empty strings, which is what ClientX::getLoginInfo hands back.
  std::string user_;
  std::string password_;
  std::string domain_;
};

}  // namespace DFCLib
