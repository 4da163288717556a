// Folder and document operations of foncDocBase.
#include <fstream>

#include "RepositoryFixture.h"
#include "dfc/Error.h"

namespace tolvane::testing {
namespace {

// Each test starts logged in as "gestion", so every foncDocBase call below has an open session;
// the ASSERT stops the test at once if that login fails.
class FoldersTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "gestion", "tolvane"));
  }
};

TEST_F(FoldersTest, MissingAncestorsArePlainFoldersAndTheLastLevelHasItsType) {
  // Three levels are missing under the existing "/Projet Cours". The checks show that only the
  // deepest one gets the requested type, and the two in between are made as plain dm_folder.
  docbase_->creerRepertoire("/Projet Cours/A/B/C", "dossier_projet_cours");
  EXPECT_EQ(owner_->getObjectByPath("/Projet Cours/A")->typeName(), "dm_folder");
  EXPECT_EQ(owner_->getObjectByPath("/Projet Cours/A/B")->typeName(), "dm_folder");
  EXPECT_EQ(owner_->getObjectByPath("/Projet Cours/A/B/C")->typeName(), "dossier_projet_cours");
}

TEST_F(FoldersTest, AnExistingPathIsLeftAsItIs) {
  const std::string id = idAt("/Projet Cours/601-101-MQ");
  // Reading r_modify_date before and after shows that creerRepertoire neither saves nor retypes a
  // folder that already exists, even when asked for a different type.
  const auto before = dql("select r_modify_date from dm_folder where r_object_id = '" + id + "'");
  docbase_->creerRepertoire("/Projet Cours/601-101-MQ", "dm_folder");
  EXPECT_EQ(owner_->getObjectByPath("/Projet Cours/601-101-MQ")->typeName(), "dossier_projet_cours");
  EXPECT_EQ(dql("select r_modify_date from dm_folder where r_object_id = '" + id + "'"), before);
  // A new top-level path has nothing above it to hold it, and the call is expected to throw
  // instead of creating it.
  EXPECT_THROW(docbase_->creerRepertoire("/Nouveau cabinet", "dm_folder"), DFCLib::Error);
}

TEST_F(FoldersTest, ADateIsWrittenBackEvenWhenTheDocumentFails) {
  const auto file = dir_ / "plan.pdf";
  std::ofstream(file) << "%PDF";
  // The values pair by index with the names and genres. The vector is passed by reference, so any
  // rewrite of a value is visible here after the call.
  std::vector<std::string> values = {"Plan de cours", "2004-05-01", "ignoré", "ignoré aussi"};
  // "echeance_absente" is not an attribute of the "gestion" type, so creerDocument throws. It has
  // already rewritten the "Date" value by then, as the check that follows shows.
  EXPECT_THROW(docbase_->creerDocument({"title", "echeance_absente", "null", "subject"}, values,
                                       {"String", "Date", "String", "Autre"}, file.string(), "gestion",
                                       "/Projet Cours/601-101-MQ/Gestion du projet de cours"),
               DFCLib::Error);
  // A "Date" value is written back with slashes, even though it failed here (no such attribute).
  EXPECT_EQ(values[1], "2004/05/01");
  // That failure closed the session and reported -1; the next query reconnects.
  EXPECT_EQ(docbase_->session(), nullptr);
}

TEST_F(FoldersTest, ADocumentWithStringDateAndNullSlots) {
  const auto file = dir_ / "plan.pdf";
  std::ofstream(file) << "%PDF";
  // This type adds a time attribute, so the "Date" slot has an attribute to land on and the
  // document can be saved.
  dql("CREATE TYPE docu_date (echeance time) WITH SUPERTYPE dm_document");
  std::vector<std::string> values = {"Plan de cours", "2004-05-01", "jamais"};
  docbase_->creerDocument({"title", "echeance", "null"}, values, {"String", "Date", "String"}, file.string(),
                          "docu_date", "/Projet Cours/601-101-MQ/Gestion du projet de cours");
  EXPECT_EQ(values[1], "2004/05/01");
  const auto rows = dql("select object_name, title, echeance, a_content_type, r_content_size from docu_date");
  ASSERT_EQ(rows.size(), 1u);
  // The "null" slot sets nothing, which leaves object_name empty. The date is stored at midnight,
  // the content type comes out as "pdf", and the size is 4, the length of "%PDF".
  EXPECT_EQ(rows[0], (std::vector<std::string>{"", "Plan de cours", "2004-05-01 00:00:00", "pdf", "4"}));
}

TEST_F(FoldersTest, AFailedDocumentClosesTheSessionAndRaisesMinusOne) {
  std::vector<std::string> values = {"x"};
  try {
    // The file does not exist, so creation fails after the session was opened.
    docbase_->creerDocument({"title"}, values, {"String"}, (dir_ / "absent.doc").string(), "gestion",
                            "/Projet Cours/601-101-MQ");
    FAIL() << "a document was made from a missing file";
  } catch (const DFCLib::Error& e) {
    // The thrown error carries number -1, and its text names the missing file.
    EXPECT_EQ(e.number(), -1);
    EXPECT_NE(std::string(e.what()).find("absent.doc"), std::string::npos);
  }
  EXPECT_EQ(docbase_->session(), nullptr);
  // No half-made "gestion" object remains after the failure.
  EXPECT_TRUE(dql("select r_object_id from gestion").empty());
  // The next read query reconnects with the stored credentials. The message service records
  // exactly one notice of that reconnection.
  auto rows = docbase_->execReadQuery("select r_object_id from dm_cabinet");
  EXPECT_NE(rows, nullptr);
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{"il reconnecte"});
}

TEST_F(FoldersTest, CopyAclAttributeAndPath) {
  docbase_->creerRepertoire("/Projet Cours/601-999-MQ", "dossier_projet_cours");
  // The project made just above is found again by its bare name, and its id becomes the copy's
  // destination.
  const std::string project = docbase_->iddudossiercours("601-999-MQ");
  docbase_->copierfolder("/Projet Cours/601-101-MQ/Composantes imprimées finales", project);
  const std::string copy = docbase_->iddudossiermaitre("/Projet Cours/601-999-MQ/Composantes imprimées finales");
  ASSERT_NE(copy, "");
  EXPECT_EQ(docbase_->retournerlepathcomplet(copy), "/Projet Cours/601-999-MQ/Composantes imprimées finales");
  // A source path that does not exist makes the copy throw.
  EXPECT_THROW(docbase_->copierfolder("/Projet Cours/absent", project), DFCLib::Error);

  docbase_->affecteracl(project, "ACL_PROJET_COURS");
  docbase_->setterunestring(project, "etat_a", "en conception");
  EXPECT_EQ(dql("select acl_name, etat_a from dossier_projet_cours where r_object_id = '" + project + "'")[0],
            (std::vector<std::string>{"ACL_PROJET_COURS", "en conception"}));
  // An unknown ACL name throws, and the next line shows the ACL set earlier is still in place.
  EXPECT_THROW(docbase_->affecteracl(project, "ACL_INCONNUE"), DFCLib::Error);
  EXPECT_EQ(dql("select acl_name from dm_folder where r_object_id = '" + project + "'")[0][0], "ACL_PROJET_COURS");
  // The extension is matched without regard to case: ".DOC" gives "msw8".
  EXPECT_EQ(docbase_->trouverFormat(*docbase_->session(), "/tmp/Plan.DOC"), "msw8");
}

}  // namespace
}  // namespace tolvane::testing
