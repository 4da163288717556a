// Users, passwords, login, tickets and group membership.
#include <gtest/gtest.h>

#include "DocbaseFixture.h"
#include "Engine.h"
#include "dfc/Error.h"
#include "session/DqlQuery.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

namespace docbase::testing {
namespace {

// Exercises the account rules of a freshly created docbase through the fixture's owner session:
// refused logins, stored password hashes, which user objects may be changed or removed, who may
// create users, login tickets, docbase lookup and group membership. makeGroup saves a dm_group
// whose users_names and groups_names repeating attributes list its direct members. refusal turns a
// login attempt into a string, either the error text or the marker "accepted", so that tests can
// compare refusal messages with each other. Several tests read state straight from the store
// through engineSession(...).core().db() instead of through the object API.
class AccountsTest : public DocbaseTest {
 protected:
  void makeGroup(const std::string& name, std::vector<std::string> users, std::vector<std::string> groups) {
    auto group = session_->newObject("dm_group");
    group->setString("group_name", name);
    for (const auto& u : users) group->appendString("users_names", u);
    for (const auto& g : groups) group->appendString("groups_names", g);
    group->save();
  }
  std::string refusal(const std::string& user, const std::string& password) {
    try {
      login(user, password);
    } catch (const DFCLib::Error& e) {
      return e.what();
    }
    return "accepted";
  }
};

// The three refusal texts are compared for equality, so a message that named its cause (unknown
// name, wrong password, inactive account) would fail; an empty password must give the same text
// too.
TEST_F(AccountsTest, EveryRefusedLoginSaysTheSame) {
  createUser(*session_, "anne", "bonjour");
  createUser(*session_, "paul", "bonjour");
  // The user's id comes from raw SQL on dm_user_s and is then opened as an object, so that
  // user_state can be changed through the normal save path.
  auto user = session_->getObject(DFCLib::Id(engineSession(*session_).core().db()
                                                 .scalar("SELECT r_object_id FROM dm_user_s WHERE user_name = 'paul'")
                                                 .value()));
  // Setting user_state to "1" is what makes this user's otherwise correct password refused below.
  user->setString("user_state", "1");
  user->save();

  const std::string wrongPassword = refusal("anne", "au revoir");
  const std::string unknownUser = refusal("nobody", "bonjour");
  const std::string inactiveUser = refusal("paul", "bonjour");
  EXPECT_NE(wrongPassword, "accepted");
  EXPECT_EQ(wrongPassword, unknownUser);
  EXPECT_EQ(wrongPassword, inactiveUser);
  EXPECT_EQ(refusal("anne", ""), wrongPassword);
  // The right password still works last, so the earlier refusals did not lock the account.
  EXPECT_EQ(login("anne", "bonjour")->userName(), "anne");
}

TEST_F(AccountsTest, PasswordsAreKeptOnlyAsArgon2idHashes) {
  createUser(*session_, "anne", "bonjour");
  const auto hash = engineSession(*session_).core().db().scalar(
      "SELECT p.password_hash FROM dmi_user_password p JOIN dm_user_s u ON u.r_object_id = p.user_id "
      "WHERE u.user_name = 'anne'");
  ASSERT_TRUE(hash);
  // The stored value must carry the argon2id prefix and must not contain the plain password.
  EXPECT_TRUE(hash->starts_with("$argon2id$")) << *hash;
  EXPECT_EQ(hash->find("bonjour"), std::string::npos);
  // A new password must invalidate the old one at once.
  setUserPassword(*session_, "anne", "nouveau");
  EXPECT_THROW(login("anne", "bonjour"), DFCLib::Error);
  EXPECT_NO_THROW(login("anne", "nouveau"));
}

TEST_F(AccountsTest, APasswordBelongsToItsUserObject) {
  createUser(*session_, "anne", "bonjour");
  // The login below still works after a DQL rename, so the password row is tied to the user
  // object, not to user_name.
  runDql(*session_, "UPDATE dm_user OBJECTS SET user_name = 'annie' WHERE user_name = 'anne'");
  EXPECT_EQ(login("annie", "bonjour")->userName(), "annie");
  EXPECT_NE(refusal("anne", "bonjour"), "accepted");
  // Deleted, then made again under the same name: the old password does not come back.
  runDql(*session_, "DELETE dm_user OBJECTS WHERE user_name = 'annie'");
  runDql(*session_, "CREATE dm_user OBJECT SET user_name = 'annie'");
  EXPECT_NE(refusal("annie", "bonjour"), "accepted");
  // Only one password row remains, so the deleted user's row did not survive and the recreated
  // user has none.
  EXPECT_EQ(engineSession(*session_).core().db().scalar("SELECT count(*) FROM dmi_user_password"), "1");
}

TEST_F(AccountsTest, TheLastActiveSuperuserStays) {
  // Like refusal, but for a DQL statement: the error text, or "accepted" when it runs.
  const auto error = [&](const std::string& dql) {
    try {
      runDql(*session_, dql);
    } catch (const DFCLib::Error& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  // Only this leading part of the message is matched, with find, so the text may go on after it.
  const std::string last = "the last active superuser of the docbase cannot be";
  // Deleting, removing privileges from and deactivating the owner are each refused while it is the
  // only active superuser.
  EXPECT_NE(error("DELETE dm_user OBJECTS WHERE user_name = 'owner'").find(last), std::string::npos);
  EXPECT_NE(error("UPDATE dm_user OBJECTS SET user_privileges = 0 WHERE user_name = 'owner'").find(last),
            std::string::npos);
  EXPECT_NE(error("UPDATE dm_user OBJECTS SET user_state = 1 WHERE user_name = 'owner'").find(last),
            std::string::npos);
  // With a second superuser, the first may step down; then the second is the last one.
  createUser(*session_, "chef", "bonjour");
  // Per the comment above, this makes the new user a second superuser, which is what lets the
  // owner step down on the next line.
  runDql(*session_, "UPDATE dm_user OBJECTS SET user_privileges = 16 WHERE user_name = 'chef'");
  EXPECT_EQ(error("UPDATE dm_user OBJECTS SET user_privileges = 0 WHERE user_name = 'owner'"), "accepted");
  auto chef = login("chef", "bonjour");
  // The remaining superuser may not delete itself, but it may delete the demoted owner.
  EXPECT_THROW(runDql(*chef, "DELETE dm_user OBJECTS WHERE user_name = 'chef'"), DFCLib::Error);
  EXPECT_NO_THROW(runDql(*chef, "DELETE dm_user OBJECTS WHERE user_name = 'owner'"));
}

TEST_F(AccountsTest, OnlyASuperuserCreatesUsers) {
  createUser(*session_, "anne", "bonjour");
  auto anne = login("anne", "bonjour");
  // A user without superuser rights cannot create users or set another user's password, yet may
  // set its own.
  EXPECT_THROW(createUser(*anne, "marc", "x"), DFCLib::Error);
  EXPECT_THROW(setUserPassword(*anne, kOwner, "stolen"), DFCLib::Error);
  EXPECT_NO_THROW(setUserPassword(*anne, "anne", "mine"));
  // A duplicate user name is refused even for the owner.
  EXPECT_THROW(createUser(*session_, "anne", "again"), DFCLib::Error);
}

TEST_F(AccountsTest, ATicketFindsItsSessionUntilItDisconnects) {
  auto& local = client_->getLocalClient();
  const std::string ticket = session_->loginTicket();
  // findSession hands back the very session the ticket came from; after disconnect the same ticket
  // no longer resolves.
  EXPECT_EQ(local.findSession(ticket), session_);
  EXPECT_THROW(local.findSession("DM_TICKET=unknown"), DFCLib::Error);
  session_->disconnect();
  EXPECT_THROW(local.findSession(ticket), DFCLib::Error);
}

TEST_F(AccountsTest, AnUnknownDocbaseIsAnError) {
  DFCLib::LoginInfo info;
  info.setUser(kOwner);
  info.setPassword(kPassword);
  EXPECT_THROW(client_->getLocalClient().newSession("nosuchbase", info), DFCLib::Error);
  // A docbase name shaped like a relative path is refused like an unknown one, and only the test
  // docbase is listed.
  EXPECT_THROW(client_->getLocalClient().newSession("../etc/passwd", info), DFCLib::Error);
  EXPECT_EQ(client_->getLocalClient().docbaseNames(), std::vector<std::string>{kDocbase});
}

TEST_F(AccountsTest, MembershipIsNestedAndSafeAgainstCycles) {
  // The three groups form a cycle: the outer group contains the inner one, the inner one contains
  // "boucle", and "boucle" contains the outer one again.
  makeGroup("service de la conception", {"anne"}, {"service de la conception gestion"});
  makeGroup("service de la conception gestion", {"marc"}, {"boucle"});
  makeGroup("boucle", {}, {"service de la conception"});
  auto group = session_->getGroup("service de la conception");
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->isUserInGroup("anne"));
  EXPECT_TRUE(group->isUserInGroup("marc"));
  // A name in no group of the cycle must give false, which also requires the search through the
  // cycle to end.
  EXPECT_FALSE(group->isUserInGroup("zoe"));
  // Through the cycle, the inner group reaches back to the outer one's members.
  EXPECT_TRUE(session_->getGroup("service de la conception gestion")->isUserInGroup("anne"));
  EXPECT_TRUE(session_->getGroup("boucle")->isUserInGroup("anne"));
  // An unknown group name gives a null pointer, not an exception.
  EXPECT_EQ(session_->getGroup("no such group"), nullptr);
}

TEST_F(AccountsTest, GroupNamesAreUnique) {
  makeGroup("conception", {}, {});
  // A second dm_group with the same group_name is refused on save.
  EXPECT_THROW(makeGroup("conception", {}, {}), DFCLib::Error);
}

}  // namespace
}  // namespace docbase::testing
