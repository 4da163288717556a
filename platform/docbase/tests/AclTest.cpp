// Grants go to private copies, never to shared ACLs; unused internal ACLs disappear.
#include <gtest/gtest.h>

#include "DocbaseFixture.h"
#include "dfc/Error.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

namespace docbase::testing {
namespace {

// Checks how grants treat a sysobject's ACL. A grant on an object that uses a named, shared ACL
// writes a new internal copy in the owner's domain, named "dm_" followed by its own id. Later
// grants edit that copy in place, and an internal ACL used by two objects is copied again. A copy
// left unused when the object goes back to a named ACL is deleted. aclCount reads the number of
// dm_acl_s rows straight from the store, so tests can tell whether a copy was made or removed.
// entries flattens an ACL into "name+permit" pairs joined by ';', in stored order, giving an empty
// string for an ACL without accessors.
class AclTest : public DocbaseTest {
 protected:
  std::string aclCount() {
    return engineSession(*session_).core().db().scalar("SELECT count(*) FROM dm_acl_s").value_or("?");
  }
  static std::string entries(const DFCLib::Acl& acl) {
    std::string text;
    for (int i = 0; i < acl.accessorCount(); ++i) {
      text += (i ? ";" : "") + acl.accessorName(i) + "+" + std::to_string(acl.accessorPermit(i));
    }
    return text;
  }
};

TEST_F(AclTest, AGrantNeverChangesASharedNamedAcl) {
  auto named = makeNamedAcl("ACL_PROJET_COURS");
  auto folder = makeFolder("/Projet Cours/ABC-101");
  folder->setACL(*named);
  folder->save();
  folder->grant("anne", 6, "");
  folder->save();

  // The named ACL still holds only the two entries makeNamedAcl gave it.
  EXPECT_EQ(entries(*session_->getACL(kOwner, "ACL_PROJET_COURS")), "dm_world+3;dm_owner+7");
  EXPECT_TRUE(folder->aclName().starts_with("dm_")) << folder->aclName();
  auto copy = session_->getACL(folder->aclDomain(), folder->aclName());
  EXPECT_TRUE(copy->isInternal());
  EXPECT_EQ(copy->domain(), kOwner);
  EXPECT_EQ(copy->objectName(), "dm_" + copy->objectId().text());
  // The copy starts with the named ACL's entries in their order, and the grant is appended.
  EXPECT_EQ(entries(*copy), "dm_world+3;dm_owner+7;anne+6");
}

TEST_F(AclTest, ASecondGrantChangesThePrivateCopyInPlace) {
  auto named = makeNamedAcl("ACL_GESTION");
  auto folder = makeFolder("/Projet Cours/ABC-102");
  folder->setACL(*named);
  // Setting the named ACL and granting before a single save is enough to get a private copy; its
  // name and the ACL row count become the baseline.
  folder->grant("anne", 3, "");
  folder->save();
  const std::string privateName = folder->aclName();
  const std::string count = aclCount();

  // Granting to an accessor that is already present replaces its permit instead of adding a second
  // entry; the test expects extended permit 8 on that entry after change_permit.
  folder->grant("anne", 7, "change_permit");
  folder->grant("marc", 5, "");
  folder->save();
  EXPECT_EQ(folder->aclName(), privateName);
  // An unchanged row count shows that no further copy was written.
  EXPECT_EQ(aclCount(), count);
  auto acl = session_->getACL(folder->aclDomain(), privateName);
  EXPECT_EQ(entries(*acl), "dm_world+3;dm_owner+7;anne+7;marc+5");
  EXPECT_EQ(acl->accessorXPermit(2), 8);
}

TEST_F(AclTest, AnInternalAclSharedByTwoObjectsIsCopiedAgain) {
  auto first = makeFolder("/P/First");
  first->grant("anne", 3, "");
  first->save();
  auto second = makeFolder("/P/Second");
  // Pointing the second folder at the first folder's internal ACL by setting both attributes
  // directly gives that ACL two users.
  second->setString("acl_domain", first->aclDomain());
  second->setString("acl_name", first->aclName());
  second->save();

  second->grant("marc", 6, "");
  second->save();
  EXPECT_NE(second->aclName(), first->aclName());
  // The first folder's ACL holds only its own grant, because a new folder here starts with no
  // entries, and the second folder's grant did not reach it.
  EXPECT_EQ(entries(*session_->getACL(first->aclDomain(), first->aclName())), "anne+3");
  EXPECT_EQ(entries(*session_->getACL(second->aclDomain(), second->aclName())), "anne+3;marc+6");
}

TEST_F(AclTest, ResettingToANamedAclDeletesTheOrphanedCopy) {
  auto named = makeNamedAcl("ACL_COMPOSANTES_EXAMENS");
  auto folder = makeFolder("/Projet Cours/ABC-103");
  const std::string before = aclCount();
  // Re-applying security many times leaves no debris behind.
  for (int round = 0; round < 20; ++round) {
    folder->setACL(*named);
    folder->save();
    folder->grant("anne", 6, "");
    folder->save();
  }
  const std::string lastCopy = folder->aclName();
  folder->setACL(*named);
  folder->save();
  // After the last reset the row count equals the one from before the loop, and the last copy can
  // no longer be found.
  EXPECT_EQ(aclCount(), before);
  EXPECT_THROW(session_->getACL(kOwner, lastCopy), DFCLib::Error);
}

TEST_F(AclTest, AnUnknownAclNameLeavesTheObjectUnchanged) {
  auto named = makeNamedAcl("ACL_PROJET_GENERAL");
  auto folder = makeFolder("/Projet General/Plan");
  folder->setACL(*named);
  folder->save();
  try {
    session_->getACL(kOwner, "ACL_INCONNUE");
    FAIL() << "an unknown ACL was found";
  } catch (const DFCLib::Error& e) {
    // The error text names the ACL that was not found.
    EXPECT_NE(std::string(e.what()).find("ACL_INCONNUE"), std::string::npos);
  }
  // Setting acl_name directly to an unknown name makes save fail; folderAt then reloads the folder
  // from the store, which still holds the named ACL.
  folder->setString("acl_name", "ACL_INCONNUE");
  EXPECT_THROW(folder->save(), DFCLib::Error);
  EXPECT_EQ(folderAt("/Projet General/Plan")->aclName(), "ACL_PROJET_GENERAL");
}

TEST_F(AclTest, BadGrantsAreRefusedBeforeAnythingIsWritten) {
  auto folder = makeFolder("/P/Bad");
  // Each of these throws from grant itself, with no save called: permits 0 and 8, an unknown
  // extended permit name and an empty accessor name.
  EXPECT_THROW(folder->grant("anne", 0, ""), DFCLib::Error);
  EXPECT_THROW(folder->grant("anne", 8, ""), DFCLib::Error);
  EXPECT_THROW(folder->grant("anne", 3, "fly_to_the_moon"), DFCLib::Error);
  EXPECT_THROW(folder->grant("", 3, ""), DFCLib::Error);
}

TEST_F(AclTest, RevokeRemovesTheEntryAndGroupsAreMarked) {
  auto group = session_->newObject("dm_group");
  group->setString("group_name", "conception");
  group->save();
  auto folder = makeFolder("/P/Revoke");
  folder->grant("anne", 3, "");
  folder->grant("conception", 6, "");
  folder->save();
  folder->revoke("anne");
  folder->save();
  auto acl = session_->getACL(folder->aclDomain(), folder->aclName());
  EXPECT_EQ(entries(*acl), "conception+6");
  // The remaining entry is marked as a group because "conception" exists as a dm_group.
  EXPECT_TRUE(acl->isGroup(0));
}

TEST_F(AclTest, ANamedAclNameIsUniqueInItsDomain) {
  makeNamedAcl("ACL_PROJET_COURS");
  EXPECT_THROW(makeNamedAcl("ACL_PROJET_COURS"), DFCLib::Error);
  // Uniqueness holds per domain: the same name in another domain is accepted.
  EXPECT_NO_THROW(makeNamedAcl("ACL_PROJET_COURS", "another_domain"));
}

}  // namespace
}  // namespace docbase::testing
