// Deep copies of template trees, content and formats.
#include <gtest/gtest.h>

#include <fstream>

#include "DocbaseFixture.h"
#include "dfc/Error.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

namespace docbase::testing {
namespace {

// Tests the copy operation and format recognition on a template tree made in SetUp. The tree holds
// a folder of subtype dossier_maitre with a named ACL, a subject and two keywords, an empty
// subfolder, and a document whose text content comes from a file in the test directory. The
// document's format is found from the file's extension, and an empty destination folder is made as
// well. copy builds one copy operation for a list of source paths and a destination path and
// returns the ids that execute gives. objectCount counts dmi_object_type rows straight from the
// store, so a test can prove a failed copy left nothing behind.
class CopyTest : public DocbaseTest {
 protected:
  void SetUp() override {
    DocbaseTest::SetUp();
    // The subtype adds no attributes of its own.
    engineSession(*session_).core().types().createType("dossier_maitre", "dm_folder", {});
    acl_ = makeNamedAcl("ACL_COMPOSANTES_IMPRIMEES");
    auto master = makeFolder("/Gabarits/Projet/Composantes imprimées finales", "dossier_maitre");
    master->setACL(*acl_);
    master->setString("subject", "modèle");
    master->appendString("keywords", "un");
    master->appendString("keywords", "deux");
    master->save();
    makeFolder("/Gabarits/Projet/Composantes imprimées finales/Vide");
    // The upper-case extension also exercises case-insensitive recognition, since the copied
    // document is expected to be crtext.
    const auto file = dir_ / "plan.TXT";
    std::ofstream(file) << "contenu du plan";
    auto doc = session_->newObject("dm_document");
    // newObject returns a generic object; the cast reaches the content and linking methods of the
    // document.
    auto* document = dynamic_cast<DFCLib::SysObject*>(doc.get());
    document->setObjectName("plan");
    document->setContentType(client_->getFormatRecognizer(*session_, file.string(), "")->getDefaultSuggestedFileFormat());
    document->setFile(file.string());
    document->link("/Gabarits/Projet/Composantes imprimées finales");
    document->save();
    makeFolder("/Projet Cours/ABC-101");
  }
  std::vector<DFCLib::Id> copy(const std::vector<std::string>& sources, const std::string& destination) {
    auto operation = client_->getCopyOperation(*session_);
    operation->setDestinationFolderId(folderAt(destination)->objectId());
    // Sources are added in list order; one execute copies all of them or, per the test below,
    // none.
    for (const auto& s : sources) operation->add(*session_->getObjectByPath(s));
    return operation->execute();
  }
  std::string objectCount() {
    return engineSession(*session_).core().db().scalar("SELECT count(*) FROM dmi_object_type").value_or("?");
  }
  std::unique_ptr<DFCLib::Acl> acl_;
};

TEST_F(CopyTest, ADeepCopyKeepsNamesTypesAttributesContentAndAcl) {
  const auto ids = copy({"/Gabarits/Projet/Composantes imprimées finales"}, "/Projet Cours/ABC-101");
  // One id comes back per source; the subfolder and document inside it are copied along without
  // ids of their own.
  ASSERT_EQ(ids.size(), 1u);
  auto copied = folderAt("/Projet Cours/ABC-101/Composantes imprimées finales");
  ASSERT_TRUE(copied);
  auto original = folderAt("/Gabarits/Projet/Composantes imprimées finales");
  EXPECT_EQ(copied->objectId(), ids[0]);
  EXPECT_NE(copied->objectId(), original->objectId());
  EXPECT_EQ(copied->typeName(), "dossier_maitre");
  EXPECT_EQ(copied->getString("subject"), "modèle");
  EXPECT_EQ(copied->getAllRepeatingStrings("keywords", ";"), "un;deux");
  // The copy keeps the same named ACL instead of getting a private copy.
  EXPECT_EQ(copied->aclName(), "ACL_COMPOSANTES_IMPRIMEES");
  EXPECT_TRUE(session_->getObjectByPath("/Projet Cours/ABC-101/Composantes imprimées finales/Vide"));

  auto document = session_->getObjectByPath("/Projet Cours/ABC-101/Composantes imprimées finales/plan");
  ASSERT_TRUE(document);
  auto originalDocument = session_->getObjectByPath("/Gabarits/Projet/Composantes imprimées finales/plan");
  EXPECT_NE(document->objectId(), originalDocument->objectId());
  EXPECT_EQ(document->content(), "contenu du plan");
  EXPECT_EQ(document->contentType(), "crtext");
  // "contenu du plan" is 15 bytes, so the size was carried over with the content.
  EXPECT_EQ(document->getString("r_content_size"), "15");
}

TEST_F(CopyTest, CopyingOntoAnExistingPathCopiesNothing) {
  copy({"/Gabarits/Projet/Composantes imprimées finales"}, "/Projet Cours/ABC-101");
  const std::string before = objectCount();
  makeFolder("/Gabarits/Projet/Autre");
  const std::string withAutre = objectCount();
  // Making Autre changed the count, so the count does reflect new objects.
  EXPECT_NE(before, withAutre);
  // The first source would copy fine; the second collides, so neither stays.
  EXPECT_THROW(copy({"/Gabarits/Projet/Autre", "/Gabarits/Projet/Composantes imprimées finales"},
                    "/Projet Cours/ABC-101"),
               DFCLib::Error);
  // The count is back to its value with Autre, so the failed operation kept no object, not even
  // the copy of Autre made first.
  EXPECT_EQ(objectCount(), withAutre);
  EXPECT_FALSE(session_->getObjectByPath("/Projet Cours/ABC-101/Autre"));
}

TEST_F(CopyTest, AFolderCannotBeCopiedIntoItself) {
  // A source may not be copied into one of its own descendants.
  EXPECT_THROW(copy({"/Gabarits/Projet"}, "/Gabarits/Projet/Composantes imprimées finales/Vide"), DFCLib::Error);
  auto operation = client_->getCopyOperation(*session_);
  operation->add(*session_->getObjectByPath("/Gabarits/Projet"));
  // Without a destination the operation also fails.
  EXPECT_THROW(operation->execute(), DFCLib::Error);  // no destination
}

TEST_F(CopyTest, FormatsAreRecognisedByExtensionWhateverItsCase) {
  const struct {
    const char* file;
    const char* format;
  } cases[] = {{"/tmp/plan.pdf", "pdf"},       {"/tmp/Plan.DOCX", "msw12"}, {"/tmp/image.jpg", "jpeg"},
               {"/tmp/notes.txt", "crtext"},   {"/tmp/archive.xyz", ""},    {"/tmp/no_extension", ""},
               {"/tmp/dir.pdf/file", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(client_->getFormatRecognizer(*session_, c.file, "")->getDefaultSuggestedFileFormat(), c.format)
        << c.file;
  }
}

TEST_F(CopyTest, AMissingFileOrFormatIsAnError) {
  auto doc = session_->newObject("dm_document");
  auto* document = dynamic_cast<DFCLib::SysObject*>(doc.get());
  // setFile fails at once for a missing file, and setContentType for an unknown format name.
  EXPECT_THROW(document->setFile((dir_ / "absent.txt").string()), DFCLib::Error);
  EXPECT_THROW(document->setContentType("no_such_format"), DFCLib::Error);
}

}  // namespace
}  // namespace docbase::testing
