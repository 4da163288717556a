// Saves from copies that another session, or an aborted transaction, has overtaken: refused, and
// nothing changes.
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
  // The connection of the fixture's session, used to read the tables behind the objects directly.
  Connection& db() { return engineSession(*session_).core().db(); }
  // First column of the first row, or "(none)" when the query gives no value.
  std::string value(const std::string& sql) { return db().scalar(sql).value_or("(none)"); }
  // Returns the DFCLib::Error message of a failed save, or "accepted" when the save does not
  // throw.
  static std::string refusal(const std::function<void()>& save) {
    try {
      save();
    } catch (const DFCLib::Error& e) {
      return e.what();
    }
    return "accepted";
  }
};

// Two copies of folder F, the second fetched through another login. The other session's rename is
// saved first, so the first copy's later save must fail and name the old name 'F'.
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
  // Count of ACL rows after the other session's grant. The refused grant must not change it.
  const std::string acls = value("SELECT count(*) FROM dm_acl_s");

  mine->grant("marc", 3, "");
  EXPECT_NE(refusal([&] { mine->save(); }).find("changed by another session"), std::string::npos);
  auto acl = session_->getACL(theirs->aclDomain(), theirs->aclName());
  ASSERT_EQ(acl->accessorCount(), 1);
  EXPECT_EQ(acl->accessorName(0), "anne");
  EXPECT_EQ(value("SELECT count(*) FROM dm_acl_s"), acls);
}

// A named ACL fetched by two sessions behaves like a sysobject: after the second session's grant
// is saved, the first copy's save is refused.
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
  // Fetched inside the transaction but never changed, this copy is also stale after the abort.
  auto readOnly = session_->getObjectByPath("/P/F");
  session_->abortTrans();

  // The abort restored the named ACL on the stored row.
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

}  // namespace
}  // namespace docbase::testing
