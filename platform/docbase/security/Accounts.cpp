/*
 * Hashes passwords with libsodium's Argon2id at the interactive limits, keeps one hash per user id
 * in dmi_user_password, and checks logins against it. When there is no user or no hash, the check
 * runs against a fixed decoy hash, so the refusal still costs a full verification. The hashing and
 * verifying calls start the library on first use.
 */
#include "security/Accounts.h"

#include <sodium.h>

#include "dfc/Error.h"
#include "storage/Connection.h"

namespace docbase {
namespace {

void ensureSodium() {
  // The static local runs sodium_init only once; if that failed, every later call throws instead
  // of trying again.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw DFCLib::Error("the password library could not start");
}

// Verified against when the user is unknown, so that a refusal takes as long either way.
const std::string& decoyHash() {
  static const std::string hash = hashPassword("no such user");
  return hash;
}

}  // namespace

std::string hashPassword(std::string_view password) {
  ensureSodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw DFCLib::Error("not enough memory to hash a password");
  }
  return out;
}

bool verifyPassword(std::string_view hash, std::string_view password) {
  ensureSodium();
  // The copy makes the hash NUL-terminated, because crypto_pwhash_str_verify reads a C string.
  const std::string h(hash);
  return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

void setPassword(Connection& db, std::string_view user, std::string_view password) {
  const auto id = db.scalar("SELECT r_object_id FROM dm_user_s WHERE user_name = ?", {std::string(user)});
  if (!id) throw DFCLib::Error("user '" + std::string(user) + "' does not exist");
  if (password.empty()) throw DFCLib::Error("the password of user '" + std::string(user) + "' cannot be empty");
  // The slow hash is computed before the transaction opens. Deleting and then inserting leaves one
  // row per user.
  const std::string hash = hashPassword(password);
  TransactionScope txn(db);
  db.execute("DELETE FROM dmi_user_password WHERE user_id = ?", {*id});
  db.execute("INSERT INTO dmi_user_password (user_id, password_hash) VALUES (?, ?)", {*id, hash});
  txn.commit();
}

void checkSuperusersRemain(Connection& db, std::string_view userId, std::string_view what) {
  const auto others = db.scalar(
      "SELECT count(*) FROM dm_user_s WHERE r_object_id <> ? AND (user_privileges & ?) <> 0 AND user_state = ?",
      {std::string(userId), std::int64_t{kSuperuserPrivileges}, std::int64_t{kUserActive}});
  // Counts the other users who have the superuser bit and the active state; a count of zero means
  // this user is the last one.
  if (others.value_or("0") == "0") {
    throw DFCLib::Error("the last active superuser of the docbase cannot be " + std::string(what));
  }
}

int privilegesOf(Connection& db, std::string_view user) {
  const auto value = db.scalar("SELECT user_privileges FROM dm_user_s WHERE user_name = ?", {std::string(user)});
  // An unknown user has no privileges.
  return value ? std::stoi(*value) : 0;
}

Account authenticate(Connection& db, std::string_view docbase, std::string_view user, std::string_view password) {
  const auto rows = db.query(
      "SELECT u.user_name, u.user_state, u.user_privileges, p.password_hash FROM dm_user_s u "
      "LEFT JOIN dmi_user_password p ON p.user_id = u.r_object_id WHERE u.user_name = ?",
      {std::string(user)});
  bool ok = false;
  Account account;
  // A missing user, or a user without a password row, still runs one verification against the
  // decoy and is refused.
  if (rows.empty() || !rows[0][3]) {
    verifyPassword(decoyHash(), password);
  } else {
    // A missing state counts as inactive; only the active state, 0, passes.
    ok = verifyPassword(*rows[0][3], password) && rows[0][1].value_or("1") == std::to_string(kUserActive);
    account.userName = rows[0][0].value_or("");
    account.superuser = (std::stoi(rows[0][2].value_or("0")) & kSuperuserPrivileges) != 0;
  }
  if (!ok) {
    throw DFCLib::Error("login refused on docbase '" + std::string(docbase) +
                            "': wrong user name or password, or the account is not active",
                        DFCLib::kLoginRefused);
  }
  return account;
}

}  // namespace docbase
