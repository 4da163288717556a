// Permission levels, grants, ACL contents and user lists of foncDocBase.
#include <functional>

#include "RepositoryFixture.h"
#include "dfc/Error.h"

namespace tolvane::testing {
namespace {

// Every permission test starts logged in as "gestion".
class PermissionsTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "gestion", "tolvane"));
  }
  // Every later query fails: the session is gone and the stored password is wrong.
  void breakTheSession() {
    ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "gestion", "wrong"));
    docbase_->DéconnecterDocbase();
    // Cleared so that each case sees only the message its own call produced.
    messages_.shown.clear();
  }
};

TEST_F(PermissionsTest, LevelTexts) {
  // Only the exact strings "1" to "7" have a text. Zero, 8, words, a leading space and the empty
  // string all give "".
  const std::pair<std::string, std::string> cases[] = {
      {"1", "Aucun accès"}, {"2", "Parcourir"}, {"3", "Lecture"},  {"4", "Annoter"}, {"5", "Version"},
      {"6", "Écriture"},    {"7", "Détruire"},  {"0", ""},         {"8", ""},        {"six", ""},
      {" 6", ""},           {"", ""}};
  for (const auto& [level, text] : cases) EXPECT_EQ(foncDocBase::droittexte(level), text) << level;
  // The int overload gives the same text as its string form.
  EXPECT_EQ(foncDocBase::droittexte(6), "Écriture");
}

TEST_F(PermissionsTest, AclEntriesComeInAccessorOrder) {
  // Entries come as "name+level" joined by ";", sorted by accessor name.
  EXPECT_EQ(docbase_->retournerpermissionacl("ACL_PROJET_COURS"),
            "anne+6;conception+5;conception gestion+7;dm_world+3;marc+6;service de la conception gestion+7");
  // An ACL with no entries gives "".
  EXPECT_EQ(docbase_->retournerpermissionacl("ACL_VIDE"), "");
  EXPECT_EQ(docbase_->retournerpermissionacl("ACL d'été"), "élise+3");
  EXPECT_EQ(docbase_->retournerpermissionobjet(idAt("/Projet Cours/601-101-MQ")),
            "anne+6;conception+5;conception gestion+7;dm_world+3;marc+6;service de la conception gestion+7");
  // An id holding a quote matches nothing, gives "", and shows no message.
  EXPECT_EQ(docbase_->retournerpermissionobjet("0b'x"), "");
  // Only accessors whose level equals the one asked for are listed, so level 2 gives "".
  EXPECT_EQ(docbase_->listedesusers(idAt("/Projet Cours/601-101-MQ"), 6), "anne;marc");
  EXPECT_EQ(docbase_->listedesusers(idAt("/Projet Cours/601-101-MQ"), 2), "");
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(PermissionsTest, GrantsGoToTheObjectNotToTheNamedAcl) {
  const std::string folder = idAt("/Projet Cours/601-101-MQ/Composantes imprimées finales");
  // The grants land on the object's own permission list; the next checks show the named ACL it
  // came from is unchanged.
  docbase_->ajouterpermissionusagermultiple(folder, "anne;marc", 6, "");
  docbase_->AjouterPermission(folder, "luc", 3, "");
  EXPECT_EQ(docbase_->retournerpermissionobjet(folder), "anne+6;dm_owner+7;luc+3;marc+6;service de la conception gestion+7");
  EXPECT_EQ(docbase_->retournerpermissionacl("ACL_COMPOSANTES_IMPRIMEES"), "dm_owner+7;service de la conception gestion+7");
  // An empty user list grants nothing and does not throw.
  docbase_->ajouterpermissionusagermultiple(folder, "", 6, "");
  EXPECT_THROW(docbase_->AjouterPermission("0b00000000000000", "anne", 3, ""), DFCLib::Error);
  // Grants made before a failing one stay.
  EXPECT_THROW(docbase_->ajouterpermissionusagermultiple(folder, "zoe;;yves", 5, ""), DFCLib::Error);
  EXPECT_EQ(docbase_->listedesusers(folder, 5), "zoe");
}

TEST_F(PermissionsTest, ServiceUserLists) {
  // Rows come as the repository lists them; a row's group follows its user, and a row without
  // a user adds nothing, not even its group.
  const auto names = [](const std::string& list) {
    std::vector<std::string> pieces;
    std::string piece;
    // The appended ";" flushes the last name; an empty list yields one empty piece.
    for (const char c : list + ";") {
      if (c == ';') {
        pieces.push_back(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
  };
  EXPECT_EQ(names(docbase_->listeuser("Production")),
            (std::vector<std::string>{"luc", "marc", "production gestion", "zoe"}));
  EXPECT_EQ(names(docbase_->listeuser("tous")),
            (std::vector<std::string>{"anne", "conception", "conception gestion", "marc", "pierre"}));
  EXPECT_EQ(names(docbase_->listeuser("tousetgroupe")),
            (std::vector<std::string>{"anne", "conception", "conception gestion", "marc"}));
  // A service name holding a quote still finds its users.
  EXPECT_EQ(docbase_->listeuser("D'été"), "élise");
  EXPECT_EQ(docbase_->listeuser("nobody"), "");
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(PermissionsTest, FailedQueriesAreReportedWithTheirNumbers) {
  breakTheSession();
  // Each case pairs a call with the exact report expected after the session is broken. listeuser
  // reports 904, and the three ACL and object queries report 812.
  const struct {
    std::function<std::string()> call;
    const char* message;
  } cases[] = {
      {[&] { return docbase_->listeuser("production"); },
       "erreur 904 : select distinct users_names, groups_names from dm_group_r where r_object_id = (select "
       "r_object_id from dm_group where group_name = 'production') or r_object_id = (select r_object_id from "
       "dm_group where group_name = 'production gestion')"},
      {[&] { return docbase_->retournerpermissionacl("ACL_VIDE"); },
       "erreur 812 : select r_accessor_name, r_accessor_permit from dm_acl_r where r_object_id = (select "
       "r_object_id from dm_acl where object_name = 'ACL_VIDE') order by r_accessor_name"},
      {[&] { return docbase_->listedesusers("0b00000000000001", 6); },
       "erreur 812 : select r_accessor_name from dm_acl_r where r_object_id = (select r_object_id from dm_acl "
       "where object_name = (select acl_name from dm_sysobject where r_object_id = '0b00000000000001')) and  "
       "r_accessor_permit = 6 order by r_accessor_name"},
      {[&] { return docbase_->retournerpermissionobjet("0b00000000000001"); },
       "erreur 812 : select acl_name from dm_sysobject where r_object_id = '0b00000000000001'"},
  };
  for (const auto& c : cases) {
    // A failed query makes each call return "" as well as showing its report.
    EXPECT_EQ(c.call(), "");
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().text, c.message);
    EXPECT_EQ(messages_.shown.back().buttons, MessageButtons::Ok);
  }
}

// comparer2setdedroits is static, so this test needs neither fixture nor session.
TEST(ComparerTest, NamesOfTheSecondListMissingFromTheFirst) {
  const struct {
    const char* first;
    const char* second;
    const char* missing;
  } cases[] = {
      {"anne;marc", "anne;luc;marc;zoe", "luc;zoe"},
      {"anne;marc", "", ""},
      {"anne;luc;marc", "anne;luc;marc", ""},
      {"", "anne;luc", "anne;luc"},
      {"zoe;anne", "anne;bob;zoe", "bob"},
      // A name followed by a space and more sorts differently whole and by name.
      {"conception;conception gestion", "conception;conception gestion;production", "production"},
      {"conception gestion", "conception;conception gestion", "conception"},
      {"Anne", "anne", "anne"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(foncDocBase::comparer2setdedroits(c.first, c.second), c.missing) << c.first << " / " << c.second;
  }
}

}  // namespace
}  // namespace tolvane::testing
