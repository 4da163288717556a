// Folder links and paths: unique paths, lookups, renames and moves.
#include <gtest/gtest.h>

#include <fstream>

#include "DocbaseFixture.h"
#include "Engine.h"
#include "dfc/Error.h"

namespace docbase::testing {
namespace {

using FolderTest = DocbaseTest;

// makeFolder creates every missing folder on the way down, and the top one becomes a cabinet; the
// check on "0c" pins the type tag that cabinet ids carry, as opposed to a plain folder's.
TEST_F(FolderTest, PathsFollowTheLinksFromTheCabinetDown) {
  auto leaf = makeFolder("/Projet Cours/ABC-101/Gestion du projet de cours");
  EXPECT_EQ(leaf->folderPathCount(), 1);
  EXPECT_EQ(leaf->getFolderPath(0), "/Projet Cours/ABC-101/Gestion du projet de cours");
  auto cabinet = folderAt("/Projet Cours");
  ASSERT_TRUE(cabinet);
  EXPECT_EQ(cabinet->typeName(), "dm_cabinet");
  EXPECT_EQ(cabinet->objectId().tag(), "0c");
  // A folder's ancestors are itself and every folder above it.
  auto project = folderAt("/Projet Cours/ABC-101");
  // The ancestor list runs from the folder itself upward: for the three-level path here it is
  // leaf, then ABC-101, then the cabinet, joined by commas.
  EXPECT_EQ(leaf->getAllRepeatingStrings("i_ancestor_id", ","),
            leaf->objectId().text() + "," + project->objectId().text() + "," + cabinet->objectId().text());
}

// Lookups that match nothing give a null pointer rather than an exception; this holds even for an
// empty path and for a path without a leading slash.
TEST_F(FolderTest, AMissingPathIsNoneNotAnError) {
  makeFolder("/Projet Cours");
  EXPECT_EQ(session_->getObjectByPath("/Projet Cours/nothing here"), nullptr);
  EXPECT_EQ(session_->getObjectByPath("/Nowhere"), nullptr);
  EXPECT_EQ(session_->getObjectByPath(""), nullptr);
  EXPECT_EQ(session_->getObjectByPath("no slash"), nullptr);
}

// The link has to be set before save(); a document's path is then its folder's path, a slash, and
// its object_name.
TEST_F(FolderTest, ADocumentIsFoundByItsFolderPathAndName) {
  makeFolder("/Docs/Plans");
  auto document = session_->newObject("dm_document");
  auto* doc = dynamic_cast<DFCLib::SysObject*>(document.get());
  doc->setObjectName("plan de cours");
  doc->link("/Docs/Plans");
  doc->save();
  auto found = session_->getObjectByPath("/Docs/Plans/plan de cours");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->objectId(), doc->objectId());
}

// makeFolder refuses a final path that already exists, while still creating the missing folders
// above it.
TEST_F(FolderTest, ADuplicatePathIsRefused) {
  makeFolder("/Projet Cours/ABC-101");
  try {
    makeFolder("/Projet Cours/ABC-101");
    FAIL() << "a second folder took an existing path";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("'/Projet Cours/ABC-101' already exists"), std::string::npos) << e.what();
  }
  // Existing cabinets are refused in the same way.
  EXPECT_THROW(makeFolder("/Projet Cours"), DFCLib::Error);
}

TEST_F(FolderTest, TwoSessionsCannotCreateTheSamePath) {
  makeFolder("/Projet Cours");
  // The timeout is lowered only around login(), so the rival session gets the short wait and
  // sessions opened later get 10000 again.
  setBusyTimeout(200);
  auto other = login();
  setBusyTimeout(10000);

  // The rival folder is prepared before session_ opens its transaction, so that its save() is the
  // first write to meet the held lock.
  auto rival = other->newObject("dm_folder");
  auto* folder = dynamic_cast<DFCLib::Folder*>(rival.get());
  folder->setObjectName("ABC-200");
  folder->link("/Projet Cours");
  session_->beginTrans();
  // Creating the folder inside the open transaction is what keeps the docbase held for writing
  // until the commit.
  makeFolder("/Projet Cours/ABC-200");
  // The first session holds the docbase for writing: the second waits, then gives up.
  EXPECT_THROW(folder->save(), DFCLib::Error);
  session_->commitTrans();
  // Once the first has committed, the path is taken.
  EXPECT_THROW(folder->save(), DFCLib::Error);
  // Both sessions resolve the path to the one committed folder, so the rival left nothing behind.
  EXPECT_EQ(other->getObjectByPath("/Projet Cours/ABC-200")->objectId(),
            session_->getObjectByPath("/Projet Cours/ABC-200")->objectId());
}

// A rename changes only the top folder's name, yet lookups by the old path fail for its
// descendants as well.
TEST_F(FolderTest, RenamingAFolderMovesEveryPathBelowIt) {
  auto top = makeFolder("/Projet General/Ancien nom");
  makeFolder("/Projet General/Ancien nom/Plans/Brouillons");
  top->setObjectName("Nouveau nom");
  top->save();
  EXPECT_FALSE(session_->getObjectByPath("/Projet General/Ancien nom/Plans"));
  auto deep = folderAt("/Projet General/Nouveau nom/Plans/Brouillons");
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->getFolderPath(0), "/Projet General/Nouveau nom/Plans/Brouillons");
}

// Unlinking from /A and linking to /B happen before a single save(), so the folder is never
// without a parent; the child's ancestor list then names /B.
TEST_F(FolderTest, MovingAFolderUpdatesPathsAndAncestors) {
  auto moving = makeFolder("/A/Moving");
  makeFolder("/A/Moving/Child");
  auto target = makeFolder("/B");
  moving->unlink("/A");
  moving->link("/B");
  moving->save();
  auto child = folderAt("/B/Moving/Child");
  ASSERT_TRUE(child);
  EXPECT_NE(child->getAllRepeatingStrings("i_ancestor_id", ",").find(target->objectId().text()), std::string::npos);
  EXPECT_FALSE(session_->getObjectByPath("/A/Moving"));
}

// A second link adds a path without removing the first.
TEST_F(FolderTest, AFolderLinkedTwiceHasTwoPaths) {
  auto shared = makeFolder("/A/Shared");
  makeFolder("/B");
  shared->link("/B");
  shared->save();
  EXPECT_EQ(shared->folderPathCount(), 2);
  EXPECT_EQ(session_->getObjectByPath("/B/Shared")->objectId(), shared->objectId());
}

// Each refusal arrives at its own point: a cycle only on save(), a link to a missing folder
// already at link(), a folder with no link on save(), and a name containing a slash on save().
TEST_F(FolderTest, BadLinksAreRefused) {
  auto top = makeFolder("/Loop/Top");
  makeFolder("/Loop/Top/Below");
  top->link("/Loop/Top/Below");
  EXPECT_THROW(top->save(), DFCLib::Error);
  EXPECT_THROW(top->link("/No/Such/Folder"), DFCLib::Error);

  auto orphan = session_->newObject("dm_folder");
  orphan->setString("object_name", "orphan");
  EXPECT_THROW(orphan->save(), DFCLib::Error);

  auto slashed = session_->newObject("dm_folder");
  auto* folder = dynamic_cast<DFCLib::Folder*>(slashed.get());
  folder->setObjectName("a/b");
  folder->link("/Loop");
  EXPECT_THROW(folder->save(), DFCLib::Error);
}

}  // namespace
}  // namespace docbase::testing
