// The consistency checker: a sound docbase gives no finding, and each kind of damage, made by
// hand on purpose, gives its own.
#include <gtest/gtest.h>

#include "DocbaseFixture.h"
#include "check/Checker.h"
#include "dfc/Error.h"
#include "session/DqlQuery.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

namespace docbase::testing {
namespace {

// Tests the consistency checker checkDocbase on a small tree built in SetUp. The tree holds a
// folder subtype with one string attribute, an unused named ACL, a cabinet /C with folders /C/A
// and /C/A/B, a document with two keywords and a second document whose grant gives it an internal
// ACL. The test expects no finding at first. It then applies one raw SQL change at a time inside a
// store transaction, runs the checker and rolls back, so each case sees only its own damage. kinds
// renders each finding as "kind: detail", so a case can match on the kind prefix.
class CheckTest : public DocbaseTest {
 protected:
  void SetUp() override {
    DocbaseTest::SetUp();
    for (const char* dql : {
             "CREATE TYPE course (titre string(40)) WITH SUPERTYPE dm_folder",
             "CREATE dm_acl OBJECT SET object_name = 'ACL_X', SET owner_name = 'owner', "
             "APPEND r_accessor_name = 'dm_world', APPEND r_accessor_permit = 3",
             "CREATE dm_cabinet OBJECT SET object_name = 'C'",
             "CREATE course OBJECT SET object_name = 'A', SET titre = 'Algèbre' LINK '/C'",
             "CREATE dm_folder OBJECT SET object_name = 'B' LINK '/C/A'",
             "CREATE dm_document OBJECT SET object_name = 'doc', APPEND keywords = 'k1', APPEND keywords = 'k2' "
             "LINK '/C/A/B'",
             "CREATE dm_document OBJECT SET object_name = 'doc2' LINK '/C/A'",
         }) {
      runDql(*session_, dql);
    }
    // This grant gives doc2 the internal ACL that the orphan-acl case relies on.
    auto granted = session_->getObjectByPath("/C/A/doc2");
    granted->grant("anne", 6, "");
    granted->save();
  }
  // Changes through this connection bypass the object layer, which is how damage is made by hand.
  Connection& db() { return engineSession(*session_).core().db(); }
  std::string id(const std::string& path) { return session_->getObjectByPath(path)->objectId().text(); }
  std::vector<std::string> kinds() {
    std::vector<std::string> all;
    for (const auto& f : checkDocbase(db())) all.push_back(f.kind + ": " + f.detail);
    return all;
  }
};

TEST_F(CheckTest, EachDamageGivesItsFinding) {
  // A sound tree, including a named ACL that no object uses, gives no finding.
  EXPECT_EQ(kinds(), std::vector<std::string>{});
  const std::string a = id("/C/A"), b = id("/C/A/B"), doc = id("/C/A/B/doc"), doc2 = id("/C/A/doc2");
  // Each case pairs the expected finding kind with one SQL statement; the sequence case differs by
  // store, resetting a server sequence or the file store's next_sequence column.
  const struct {
    const char* kind;
    std::string sql;
  } cases[] = {
      {"rows", "DELETE FROM dm_folder_s WHERE r_object_id = '" + b + "'"},
      {"position", "UPDATE dm_sysobject_r SET i_position = -7 WHERE r_object_id = '" + doc + "' AND i_position = -2"},
      {"path", "UPDATE dm_folder_r SET r_folder_path = '/C/Ailleurs/B' WHERE r_object_id = '" + b +
                   "' AND i_position = -1"},
      {"path", "UPDATE dm_folder_r SET i_ancestor_id = '" + doc + "' WHERE r_object_id = '" + b +
                   "' AND i_ancestor_id = '" + a + "'"},
      {"link", "UPDATE dm_sysobject_r SET i_folder_id = '" + doc + "' WHERE r_object_id = '" + doc2 + "'"},
      {"acl", "UPDATE dm_sysobject_s SET acl_name = 'ACL_PERDUE' WHERE r_object_id = '" + doc + "'"},
      {"orphan-acl", "UPDATE dm_sysobject_s SET acl_name = 'ACL_X', acl_domain = 'owner' WHERE r_object_id = '" +
                         doc2 + "'"},
      {"sequence", onServer() ? "ALTER SEQUENCE dmi_object_sequence RESTART WITH 1" : "UPDATE dmi_docbase_config SET next_sequence = 1"},
      {"catalogue", "UPDATE dm_type_r SET attr_type = 42 WHERE attr_name = 'titre'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    db().begin();
    db().query(c.sql);
    const auto found = kinds();
    // Rolling back before the assertions means a failing case still leaves the store undamaged for
    // the next one.
    db().rollback();
    ASSERT_FALSE(found.empty());
    // The damage may cause other findings too; the case needs only one that starts with its kind.
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& f) { return f.starts_with(c.kind); }))
        << found.front();
  }
  // Every rollback restored the tree, so the checker is quiet again.
  EXPECT_EQ(kinds(), std::vector<std::string>{});

  // What the store itself knows is wrong: a row that points at no object, slipped in with the
  // store's own checks off. A server holds its constraints whoever connects.
  if (onServer()) return;
  auto raw = openSqlite((dir_ / "testbase.docbase").string(), {});
  raw->executeScript("PRAGMA foreign_keys = OFF; INSERT INTO dm_document_s (r_object_id) VALUES ('0900000000009999')");
  const auto found = kinds();
  // The checker must report this as a finding of kind "store".
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const std::string& f) { return f.starts_with("store"); }));
}

}  // namespace
}  // namespace docbase::testing
