// Session, login, read queries and transactions of foncDocBase.
#include "RepositoryFixture.h"
#include "ScopedTransaction.h"
#include "dfc/Error.h"

namespace tolvane::testing {
namespace {

using SessionTest = RepositoryTest;

// Steps through the rows to count them, then closes the collection; a null collection, as a failed
// query returns, counts as zero rows.
int rowCount(std::unique_ptr<DFCLib::Collection> rows) {
  int n = 0;
  while (rows && rows->next()) ++n;
  if (rows) rows->close();
  return n;
}

// The second connecterDocbase still returns true with a wrong password: the session opened as
// "gestion" stays, but the stored user and password become the wrong ones, so the reconnection
// that execReadQuery attempts after the disconnection fails.
TEST_F(SessionTest, ASecondConnectionKeepsTheSessionButReplacesTheStoredTexts) {
  ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "gestion", "tolvane"));
  DFCLib::Session* first = docbase_->session();
  // Wrong credentials open nothing new: the session stays, the texts are replaced.
  ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "anne", "wrong"));
  EXPECT_EQ(docbase_->session(), first);
  EXPECT_EQ(first->userName(), "gestion");
  // The replaced texts are what a reconnection uses: here they fail.
  docbase_->DéconnecterDocbase();
  EXPECT_EQ(docbase_->execReadQuery("select r_object_id from dm_cabinet"), nullptr);
  // The first three messages, in this order: the failed connection, the reconnection notice, then
  // the query error that follows the failure.
  EXPECT_EQ(messages_.texts()[0], "Erreur de connection à la DocBase cours");
  EXPECT_EQ(messages_.texts()[1], "il reconnecte");
  EXPECT_TRUE(messages_.texts()[2].starts_with("erreur de la fonction execreadquery :")) << messages_.texts()[2];
}

// After DéconnecterDocbase the session is null; the read query reconnects with the stored user,
// shows one notice, then returns the two cabinets of the fixture.
TEST_F(SessionTest, AReadQueryWithoutASessionReconnectsFirst) {
  ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "anne", "tolvane"));
  docbase_->DéconnecterDocbase();
  EXPECT_EQ(docbase_->session(), nullptr);
  EXPECT_EQ(rowCount(docbase_->execReadQuery("select r_object_id from dm_cabinet")), 2);
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{"il reconnecte"});
  ASSERT_NE(docbase_->session(), nullptr);
  EXPECT_EQ(docbase_->session()->userName(), "anne");
}

// A connection to another docbase fails with exactly one box, critical and with only an OK button.
TEST_F(SessionTest, AFailedConnectionSaysSoAndKeepsTheFormerTexts) {
  ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "anne", "tolvane"));
  docbase_->DéconnecterDocbase();
  EXPECT_FALSE(docbase_->connecterDocbase("autre", "anne", "tolvane"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "Erreur de connection à la DocBase autre");
  EXPECT_EQ(messages_.shown[0].icon, MessageIcon::Critical);
  EXPECT_EQ(messages_.shown[0].buttons, MessageButtons::Ok);
  // The reconnection still uses the texts of the last success.
  EXPECT_EQ(rowCount(docbase_->execReadQuery("select r_object_id from dm_cabinet")), 2);
}

// A syntax error gives a null result and one message that starts with the function name and the
// error code.
TEST_F(SessionTest, ABadQueryIsReportedAndGivesNone) {
  ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "gestion", "tolvane"));
  EXPECT_EQ(docbase_->execReadQuery("select nothing frm nowhere"), nullptr);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_TRUE(messages_.shown[0].text.starts_with("erreur de la fonction execreadquery :[DQL_E_SYNTAX]"))
      << messages_.shown[0].text;
}

// The scripted login manager opens the session for the queued attempt; rtloginmgr then reads back
// the properties stored under its ticket, with an empty password and the domain the scripted
// manager always sets.
TEST_F(SessionTest, TheLoginManagerOpensTheSessionAndKeepsItsProperties) {
  ScriptedLoginManager::attempts().push_back({kDocbase, "anne", "tolvane"});
  ASSERT_TRUE(docbase_->connecteravecloginmanager());
  ASSERT_NE(docbase_->session(), nullptr);
  EXPECT_EQ(docbase_->session()->userName(), "anne");
  EXPECT_EQ(docbase_->rtloginmgr("docbasename"), kDocbase);
  EXPECT_EQ(docbase_->rtloginmgr("username"), "anne");
  EXPECT_EQ(docbase_->rtloginmgr("userosname"), "anne");
  EXPECT_EQ(docbase_->rtloginmgr("domain"), "ecole");
  EXPECT_EQ(docbase_->rtloginmgr("password"), "");
  EXPECT_TRUE(messages_.shown.empty());
}

// The queued attempt's wrong password makes the login fail: one message, and no session is kept.
TEST_F(SessionTest, AFailedLoginSaysSo) {
  ScriptedLoginManager::attempts().push_back({kDocbase, "anne", "wrong"});
  EXPECT_FALSE(docbase_->connecteravecloginmanager());
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{"loginmanager error"});
  EXPECT_EQ(docbase_->session(), nullptr);
}

// The fixture's group data gives yes for zoe and marc and no for anne; an unknown group throws
// DFCLib::Error instead of answering false.
TEST_F(SessionTest, GroupMembershipIsNested) {
  ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "gestion", "tolvane"));
  EXPECT_TRUE(docbase_->estmembredugroupe("zoe", "production"));
  EXPECT_TRUE(docbase_->estmembredugroupe("marc", "production"));
  EXPECT_FALSE(docbase_->estmembredugroupe("anne", "production"));
  EXPECT_THROW(docbase_->estmembredugroupe("anne", "no such group"), DFCLib::Error);
}

// The last case shows that apostrophes already doubled are doubled again, giving four.
TEST_F(SessionTest, DoubleApostropheDoublesEachOne) {
  EXPECT_EQ(foncDocBase::doubleapostrophe("l'été d'Anne"), "l''été d''Anne");
  EXPECT_EQ(foncDocBase::doubleapostrophe("sans"), "sans");
  EXPECT_EQ(foncDocBase::doubleapostrophe("''"), "''''");
}

// An exception leaving the scope of an uncommitted transaction undoes the folder created inside
// it; the nested scopes then show that the inner work stays once the outer transaction commits.
TEST_F(SessionTest, AScopedTransactionCommitsOrLeavesNothing) {
  ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "gestion", "tolvane"));
  try {
    ScopedTransaction transaction(*docbase_);
    docbase_->creerRepertoire("/Projet Cours/Brouillon", "dm_folder");
    throw DFCLib::Error("a later step fails");
  } catch (const DFCLib::Error&) {
  }
  // idAt gives the empty text when no object is at the path.
  EXPECT_EQ(idAt("/Projet Cours/Brouillon"), "");
  {
    ScopedTransaction outer(*docbase_);
    {
      // An inner scope joins the outer one: leaving it uncommitted undoes nothing yet.
      ScopedTransaction inner(*docbase_);
      docbase_->creerRepertoire("/Projet Cours/Gardé", "dm_folder");
    }
    outer.commit();
  }
  EXPECT_NE(idAt("/Projet Cours/Gardé"), "");
}

}  // namespace
}  // namespace tolvane::testing
