// Users, passwords, login, tickets and group membership.
#include <gtest/gtest.h>

#include "DocbaseFixture.h"
#include "Engine.h"
#include "dfc/Error.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

namespace docbase::testing {
namespace {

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

TEST_F(AccountsTest, EveryRefusedLoginSaysTheSame) {
  createUser(*session_, "anne", "bonjour");
  createUser(*session_, "paul", "bonjour");
  auto user = session_->getObject(DFCLib::Id(engineSession(*session_).core().db()
                                                 .scalar("SELECT r_object_id FROM dm_user_s WHERE user_name = 'paul'")
                                                 .value()));
  user->setString("user_state", "1");
  user->save();

  const std::string wrongPassword = refusal("anne", "au revoir");
  const std::string unknownUser = refusal("nobody", "bonjour");
  const std::string inactiveUser = refusal("paul", "bonjour");
  EXPECT_NE(wrongPassword, "accepted");
  EXPECT_EQ(wrongPassword, unknownUser);
  EXPECT_EQ(wrongPassword, inactiveUser);
  EXPECT_EQ(refusal("anne", ""), wrongPassword);
  EXPECT_EQ(login("anne", "bonjour")->userName(), "anne");
}

TEST_F(AccountsTest, PasswordsAreKeptOnlyAsArgon2idHashes) {
  createUser(*session_, "anne", "bonjour");
  const auto hash = engineSession(*session_).core().db().scalar(
      "SELECT password_hash FROM dmi_user_password WHERE user_name = 'anne'");
  ASSERT_TRUE(hash);
  EXPECT_TRUE(hash->starts_with("$argon2id$")) << *hash;
  EXPECT_EQ(hash->find("bonjour"), std::string::npos);
  setUserPassword(*session_, "anne", "nouveau");
  EXPECT_THROW(login("anne", "bonjour"), DFCLib::Error);
  EXPECT_NO_THROW(login("anne", "nouveau"));
}

TEST_F(AccountsTest, OnlyASuperuserCreatesUsers) {
  createUser(*session_, "anne", "bonjour");
  auto anne = login("anne", "bonjour");
  EXPECT_THROW(createUser(*anne, "marc", "x"), DFCLib::Error);
  EXPECT_THROW(setUserPassword(*anne, kOwner, "stolen"), DFCLib::Error);
  EXPECT_NO_THROW(setUserPassword(*anne, "anne", "mine"));
  EXPECT_THROW(createUser(*session_, "anne", "again"), DFCLib::Error);
}

TEST_F(AccountsTest, ATicketFindsItsSessionUntilItDisconnects) {
  auto& local = client_->getLocalClient();
  const std::string ticket = session_->loginTicket();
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
  EXPECT_THROW(client_->getLocalClient().newSession("../etc/passwd", info), DFCLib::Error);
  EXPECT_EQ(client_->getLocalClient().docbaseNames(), std::vector<std::string>{kDocbase});
}

TEST_F(AccountsTest, MembershipIsNestedAndSafeAgainstCycles) {
  makeGroup("service de la conception", {"anne"}, {"service de la conception gestion"});
  makeGroup("service de la conception gestion", {"marc"}, {"boucle"});
  makeGroup("boucle", {}, {"service de la conception"});
  auto group = session_->getGroup("service de la conception");
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->isUserInGroup("anne"));
  EXPECT_TRUE(group->isUserInGroup("marc"));
  EXPECT_FALSE(group->isUserInGroup("zoe"));
  // Through the cycle, the inner group reaches back to the outer one's members.
  EXPECT_TRUE(session_->getGroup("service de la conception gestion")->isUserInGroup("anne"));
  EXPECT_TRUE(session_->getGroup("boucle")->isUserInGroup("anne"));
  EXPECT_EQ(session_->getGroup("no such group"), nullptr);
}

TEST_F(AccountsTest, GroupNamesAreUnique) {
  makeGroup("conception", {}, {});
  EXPECT_THROW(makeGroup("conception", {}, {}), DFCLib::Error);
}

}  // namespace
}  // namespace docbase::testing
