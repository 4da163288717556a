// Project and folder lookups of foncDocBase.
#include "RepositoryFixture.h"

namespace tolvane::testing {
namespace {

// Every lookup test runs on a session opened as "gestion".
class LookupTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "gestion", "tolvane"));
  }
};

TEST_F(LookupTest, ProjectsAreFoundByNameIncludingNamesWithApostrophes) {
  EXPECT_EQ(docbase_->iddudossiercours("601-101-MQ"), idAt("/Projet Cours/601-101-MQ"));
  // The quote inside these names must be doubled in the query text for the name to match. Both the
  // course and the general lookups find them.
  EXPECT_EQ(docbase_->iddudossiercours("l'été 1"), idAt("/Projet Cours/l'été 1"));
  EXPECT_EQ(docbase_->iddudossiergen("Guide de l'étudiant"), idAt("/Projet General/Guide de l'étudiant"));
  EXPECT_TRUE(docbase_->dossiercoursexiste("l'été 1"));
  EXPECT_TRUE(docbase_->dossiergenexiste("Guide de l'étudiant"));
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(LookupTest, UnknownNamesAreEmptyAndNoValueChangesTheQuery) {
  // Blank, empty and unknown names, and names holding quotes that would otherwise change the WHERE
  // clause, all give "" and false with no message shown.
  for (const char* name : {"000-000-XX", "   ", "", "x' or object_name <> '", "601-101-MQ'"}) {
    EXPECT_EQ(docbase_->iddudossiercours(name), "") << name;
    EXPECT_FALSE(docbase_->dossiercoursexiste(name)) << name;
    EXPECT_FALSE(docbase_->dossiergenexiste(name)) << name;
  }
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(LookupTest, MasterFoldersAreFoundByPath) {
  const std::string path = "/Projet Cours/601-101-MQ/Suivi après diffusion";
  EXPECT_EQ(docbase_->iddudossiermaitre(path), idAt(path));
  EXPECT_TRUE(docbase_->dossiermaitreexiste(path));
  EXPECT_FALSE(docbase_->dossiermaitreexiste("/Projet Cours/601-101-MQ/absent"));
}

TEST_F(LookupTest, SubFoldersAreFoundByExactNameAndMissingOnesKeepTheirValue) {
  foncDocBase::SousDossiers ids;
  // Set beforehand to show that a sub-folder which is not found leaves its field as the caller put
  // it.
  ids.dexam = "inchangé";
  docbase_->GetIDdesc(idAt("/Projet Cours/601-101-MQ"), ids);
  const std::string base = "/Projet Cours/601-101-MQ/";
  EXPECT_EQ(ids.dimp, idAt(base + "Composantes imprimées finales"));
  EXPECT_EQ(ids.dint, idAt(base + "Composantes technologiques finales"));
  EXPECT_EQ(ids.ddoc, idAt(base + "Documentation du projet de cours"));
  EXPECT_EQ(ids.dges, idAt(base + "Gestion du projet de cours"));
  EXPECT_EQ(ids.dpost, idAt(base + "Suivi après diffusion"));
  EXPECT_EQ(ids.dccor, idAt(base + "Composantes corrigés"));
  // "composantes examens" differs in case: not recognised.
  EXPECT_EQ(ids.dexam, "inchangé");
  EXPECT_TRUE(messages_.shown.empty());

  foncDocBase::SousDossiers none;
  // An id holding a quote matches no folder; the fields stay empty and nothing is reported.
  docbase_->GetIDdesc("0b' or 1=1 --", none);
  EXPECT_EQ(none.dimp, "");
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(LookupTest, AFailedSubFolderQueryIsReportedAs901) {
  // The session goes, and the reconnection uses a wrong password: every query fails.
  ASSERT_TRUE(docbase_->connecterDocbase(kDocbase, "gestion", "wrong"));
  docbase_->DéconnecterDocbase();
  foncDocBase::SousDossiers ids;
  ids.dimp = "avant";
  docbase_->GetIDdesc("0b00000000000001", ids);
  EXPECT_EQ(ids.dimp, "avant");
  ASSERT_FALSE(messages_.shown.empty());
  // The report is "erreur 901 : " followed by the full query text, shown with a single Ok button.
  EXPECT_EQ(messages_.shown.back().text,
            "erreur 901 : SELECT r_object_id, object_name FROM dossier_maitre WHERE FOLDER (ID('0b00000000000001'))");
  EXPECT_EQ(messages_.shown.back().buttons, MessageButtons::Ok);
}

}  // namespace
}  // namespace tolvane::testing
