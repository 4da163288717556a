// Users' passwords and login: passwords are kept only as Argon2id hashes (libsodium), in a table
// that no query language reaches. Stateless; every call works on the caller's connection.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

class Connection;

struct Account {
  std::string userName;
  bool superuser = false;
};

std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view hash, std::string_view password);

// Sets (or replaces) a user's password; the user must exist. The password belongs to the user
// object: it goes with it when the user is deleted and stays when the user is renamed.
void setPassword(Connection& db, std::string_view user, std::string_view password);
// A docbase keeps one active superuser at least: throws before the user of that id stops being
// one (deleted, demoted or made inactive) when no other would remain. what: "deleted", ...
void checkSuperusersRemain(Connection& db, std::string_view userId, std::string_view what);
int privilegesOf(Connection& db, std::string_view user);
// Checks a login. A wrong password, an unknown user and an inactive user are refused alike, with
// the same message and about the same time.
Account authenticate(Connection& db, std::string_view docbase, std::string_view user, std::string_view password);

// user_privileges is a bit mask; the engine reads these two.
constexpr int kCreateCabinetPrivilege = 2;
constexpr int kSuperuserPrivileges = 16;
constexpr int kUserActive = 0;
constexpr int kUserInactive = 1;

}  // namespace docbase
