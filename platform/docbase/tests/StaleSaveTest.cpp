// Saves from copies that another session, or an aborted transaction, has overtaken: refused, and
// nothing changes. And the upgrade that gives an older docbase its version stamps.
#include <gtest/gtest.h>

#include <functional>

#include "DocbaseFixture.h"
#include "Engine.h"
#include "dfc/Error.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

namespace docbase::testing {
namespace {

class StaleSaveTest : public DocbaseTest {
 protected:
  Connection& db() { return engineSession(*session_).core().db(); }
  std::string value(const std::string& sql) { return db().scalar(sql).value_or("(none)"); }
  static std::string refusal(const std::function<void()>& save) {
    try {
      save();
    } catch (const DFCLib::Error& e) {
      return e.what();
    }
    return "accepted";
  }
};

TEST_F(StaleSaveTest, ARenameBySomeoneElseRefusesTheOlderCopysSave) {
  auto mine = makeFolder("/P/F");
  makeFolder("/P/F/G");
  auto other = login();
  auto theirs = other->getObjectByPath("/P/F");
  theirs->setObjectName("F2");
  theirs->save();

  mine->setString("title", "mon titre");
  const std::string why = refusal([&] { mine->save(); });
  EXPECT_NE(why.find("the object was changed by another session"), std::string::npos) << why;
  EXPECT_NE(why.find("'F'"), std::string::npos) << why;
  // Nothing moved back, and the child's path follows the rename that won.
  EXPECT_EQ(value("SELECT object_name || '|' || title FROM dm_sysobject_s WHERE r_object_id = '" +
                  mine->objectId().text() + "'"),
            "F2|");
  EXPECT_TRUE(session_->getObjectByPath("/P/F2/G"));
  EXPECT_FALSE(session_->getObjectByPath("/P/F/G"));

  // Fetched again, the same change goes through, and the copy keeps saving.
  auto fresh = session_->getObjectByPath("/P/F2");
  fresh->setString("title", "mon titre");
  fresh->save();
  fresh->setString("subject", "suite");
  EXPECT_NO_THROW(fresh->save());
}

TEST_F(StaleSaveTest, AGrantOnAStaleCopyLeavesTheOtherGrantAndNoStrayAcl) {
  auto mine = makeFolder("/P/F");
  auto other = login();
  auto theirs = other->getObjectByPath("/P/F");
  theirs->grant("anne", 6, "");
  theirs->save();
  const std::string acls = value("SELECT count(*) FROM dm_acl_s");

  mine->grant("marc", 3, "");
  EXPECT_NE(refusal([&] { mine->save(); }).find("changed by another session"), std::string::npos);
  auto acl = session_->getACL(theirs->aclDomain(), theirs->aclName());
  ASSERT_EQ(acl->accessorCount(), 1);
  EXPECT_EQ(acl->accessorName(0), "anne");
  EXPECT_EQ(value("SELECT count(*) FROM dm_acl_s"), acls);
}

TEST_F(StaleSaveTest, ANamedAclIsStampedToo) {
  makeNamedAcl("ACL_A");
  auto mine = session_->getACL(kOwner, "ACL_A");
  auto theirs = login()->getACL(kOwner, "ACL_A");
  theirs->grant("anne", 3, "");
  theirs->save();
  mine->grant("marc", 3, "");
  EXPECT_NE(refusal([&] { mine->save(); }).find("changed by another session"), std::string::npos);
}

TEST_F(StaleSaveTest, ObjectsTouchedInAnAbortedTransactionAreStale) {
  auto named = makeNamedAcl("ACL_P");
  auto folder = makeFolder("/P/F");
  folder->setACL(*named);
  folder->save();
  const std::string id = folder->objectId().text();

  session_->beginTrans();
  auto inside = session_->getObjectByPath("/P/F");
  inside->grant("anne", 6, "");
  inside->save();  // points it at a private ACL that the abort takes away
  auto readOnly = session_->getObjectByPath("/P/F");
  session_->abortTrans();

  EXPECT_EQ(value("SELECT acl_name FROM dm_sysobject_s WHERE r_object_id = '" + id + "'"), "ACL_P");
  for (auto* stale : {inside.get(), readOnly.get()}) {
    stale->setString("title", "après");
    const std::string why = refusal([&] { stale->save(); });
    EXPECT_NE(why.find("in a transaction that was aborted"), std::string::npos) << why;
  }
  // The copy from before the transaction was never touched by it, and is still current.
  folder->setString("title", "après");
  EXPECT_NO_THROW(folder->save());
  EXPECT_EQ(folder->aclName(), "ACL_P");
}

// A docbase made before the version stamps: every root type lacks i_vstamp, as its catalogue does.
TEST_F(StaleSaveTest, ADocbaseOfTheFirstLayoutIsUpgradedAtLogin) {
  auto folder = makeFolder("/P/F");
  const std::string id = folder->objectId().text();
  for (const char* type : {"dm_sysobject", "dm_acl", "dm_group", "dm_user", "dm_format", "dm_type"}) {
    db().executeScript(std::string("ALTER TABLE ") + type + "_s DROP COLUMN i_vstamp");
  }
  db().executeScript(
      "DELETE FROM dm_type_r WHERE attr_name = 'i_vstamp'; DROP INDEX dm_group_groups;"
      "UPDATE dmi_docbase_config SET layout_version = 1");
  session_.reset();

  session_ = login();
  EXPECT_EQ(value("SELECT layout_version FROM dmi_docbase_config"), "2");
  EXPECT_EQ(value("SELECT i_vstamp FROM dm_sysobject_s WHERE r_object_id = '" + id + "'"), "0");
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name = 'dm_group_groups'"), "1");
  auto again = session_->getObjectByPath("/P/F");
  again->setString("title", "relu");
  again->save();
  EXPECT_EQ(again->getString("i_vstamp"), "1");
  // The next login finds it current and changes nothing.
  EXPECT_NO_THROW(login());
}

}  // namespace
}  // namespace docbase::testing
