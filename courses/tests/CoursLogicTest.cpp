// The course projects' logic without a window: the course number, creation from the template,
// the repair of missing sub-folders, and the two saves, on the course fixture docbase.
#include <gtest/gtest.h>

#include <algorithm>

#include "AccesCours.h"
#include "CoursFixture.h"
#include "CreationCours.h"
#include "dfc/Error.h"

namespace tolvane::testing {
namespace {

using courses::ListesAcces;
using courses::PlanDossier;
using Octroi = foncDocBase::Octroi;

// Each project path is this prefix followed by a course number.
const std::string kCours = "/Projet Cours/";

// The lists keep the repository's order, which is not the test's to fix.
courses::Noms trie(courses::Noms noms) {
  // Sorts a copy, so candidate lists compare without depending on the order the repository returns
  // them in.
  std::sort(noms.begin(), noms.end());
  return noms;
}
// kSept and kAcls run in parallel: the folder at index i must carry the ACL at the same index.
const char* const kSept[] = {"Composantes imprimées finales", "Composantes technologiques finales",
                             "Documentation du projet de cours", "Gestion du projet de cours",
                             "Suivi après diffusion", "Composantes examens", "Composantes corrigés"};
const char* const kAcls[] = {"ACL_COMPOSANTES_IMPRIMEES",      "ACL_COMPOSANTES_INTERNET",
                             "ACL_DOCUMENTATION_PROJET_COURS", "ACL_GESTION_PROJET_COURS",
                             "ACL_SUIVI_POST_IMPLANTATION",    "ACL_COMPOSANTES_EXAMENS",
                             "ACL_COMPOSANTES_CORRIGES"};

class CoursLogicTest : public ::testing::Test {
 protected:
  CoursFixture f;
  // Returns the level of the first entry with that name, and 0 when there is none, so a 0 below
  // means the entry is absent.
  int permit(const std::string& path, const std::string& who) {
    for (const auto& [name, level] : f.entrees(path)) {
      if (name == who) return level;
    }
    return 0;
  }
  // Counts internal ACLs, so a save that leaves unused ones behind shows up as a rise.
  std::size_t internes() { return f.compte("select r_object_id from dm_acl where r_is_internal = 1"); }
};

TEST(NumeroDeCours, BuiltFromTheThreeBoxes) {
  struct Case {
    courses::SaisieCours saisie;
    std::optional<std::string> numero;
  };
  // The number is joined to the two other boxes with hyphens; an empty or blank box, an incomplete
  // mask, an accented letter in the number or a slash each give no number.
  const Case cases[] = {
      {{"601-101-MQ", "00", "1"}, "601-101-MQ-00-1"},
      {{"601-nya-mq", "Ab", "vX"}, "601-NYA-MQ-Ab-vX"},  // only the number is upper-cased
      {{"601-101-MQ", " 00 ", "1"}, "601-101-MQ-00-1"},  // blanks at the ends dropped
      {{"601-101-MQ", "d'été", "1"}, "601-101-MQ-d'été-1"},
      {{"601-101-MQ", "", "1"}, std::nullopt},
      {{"601-101-MQ", "00", "  "}, std::nullopt},
      {{"--", "00", "1"}, std::nullopt},        // the empty mask
      {{"601-10-", "00", "1"}, std::nullopt},   // incomplete
      {{"601-1é1-MQ", "00", "1"}, std::nullopt},
      {{"601-101-MQ", "a/b", "1"}, std::nullopt},  // would be a path of two levels
  };
  for (const auto& c : cases) {
    EXPECT_EQ(courses::numeroDeCours(c.saisie), c.numero) << c.saisie.numero << " " << c.saisie.option;
  }
}

TEST_F(CoursLogicTest, CreationCopiesTheSevenPartsEachWithItsAcl) {
  // value() throws when creation returns nothing, so a fresh number that fails to be created fails
  // the test here.
  const std::string id = courses::creerProjetCours(f.docbase(), "410-ABC-12-00-1").value();
  const std::string projet = kCours + "410-ABC-12-00-1";
  EXPECT_EQ(f.idAt(projet), id);
  EXPECT_EQ(f.aclDe(projet), "ACL_PROJET_COURS");
  EXPECT_EQ(f.fixture().dql("select code_cours from dossier_projet_cours where r_object_id = '" + id + "'")[0][0],
            "410-ABC-12-00-1");
  // Exactly seven direct sub-folders, with no extra folder from the template.
  EXPECT_EQ(f.compte("select r_object_id from dm_folder where folder(id('" + id + "'))"), 7u);
  for (int i = 0; i < 7; ++i) {
    const std::string path = projet + "/" + kSept[i];
    EXPECT_EQ(f.aclDe(path), kAcls[i]) << path;
    EXPECT_EQ(f.fixture().dql("select r_object_type from dm_folder where r_object_id = '" + f.idAt(path) + "'")[0][0],
              "dossier_maitre");
  }
  // A copy is deep: the template's documents come along.
  EXPECT_FALSE(f.idAt(projet + "/Documentation du projet de cours/Plan de cours type").empty());
}

TEST_F(CoursLogicTest, AFailureAtTheFifthCopyLeavesNothingAndNamesTheStep) {
  // Removing the template's fifth part makes the fifth copy fail after four have succeeded.
  f.fixture().dql("DELETE dossier_maitre OBJECTS WHERE FOLDER('/Projet Cours/Gabarit No. de projet de cours') AND "
                  "object_name = 'Suivi après diffusion'");
  const auto dossiers = f.compte("select r_object_id from dm_folder");
  try {
    courses::creerProjetCours(f.docbase(), "410-ABC-12-00-1");
    FAIL() << "the creation went through without its template";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("copie du gabarit /Projet Cours/Gabarit No. de projet de cours/Suivi après "
                                         "diffusion"),
              std::string::npos)
        << e.what();
  }
  // Neither the project nor its first four copies remain, and the folder count is back to where it
  // was.
  EXPECT_EQ(f.idAt(kCours + "410-ABC-12-00-1"), "");
  EXPECT_EQ(f.compte("select r_object_id from dm_folder"), dossiers);
  // The session goes on: the next creation, with the template mended, succeeds.
  f.fixture().dql("CREATE dossier_maitre OBJECT SET object_name = 'Suivi après diffusion' LINK '/Projet "
                  "Cours/Gabarit No. de projet de cours'");
  EXPECT_NO_THROW(courses::creerProjetCours(f.docbase(), "410-ABC-12-00-1"));
  // Made once: a second creation finds it there and touches nothing.
  const auto avant = f.compte("select r_object_id from dm_folder");
  // A repeated creation returns nullopt instead of an id, and the folder count stays the same.
  EXPECT_EQ(courses::creerProjetCours(f.docbase(), "410-ABC-12-00-1"), std::nullopt);
  EXPECT_EQ(f.compte("select r_object_id from dm_folder"), avant);
}

TEST_F(CoursLogicTest, RepairRecreatesEachMissingPartWithItsOwnAcl) {
  const std::string projet = kCours + "340-101-MQ-00-1";
  // The fixture project lacks the parts at indices 2, 5 and 6; repares names them in kSept order.
  const auto acces = courses::populeracces(f.docbase(), "340-101-MQ-00-1");
  EXPECT_TRUE(acces.projetTrouve);
  EXPECT_EQ(acces.repares, (std::vector<std::string>{"Documentation du projet de cours", "Composantes examens",
                                                     "Composantes corrigés"}));
  for (int i : {2, 5, 6}) {
    const std::string path = projet + "/" + kSept[i];
    ASSERT_FALSE(f.idAt(path).empty()) << path;
    EXPECT_EQ(f.aclDe(path), kAcls[i]) << path;
  }
  // ids carries the ids of the folders made by the repair, not empty strings.
  EXPECT_EQ(acces.ids.ddoc, f.idAt(projet + "/Documentation du projet de cours"));
  EXPECT_EQ(acces.ids.dccor, f.idAt(projet + "/Composantes corrigés"));
  // A repair shows no message.
  EXPECT_TRUE(f.messages().texts().empty());
  // A project with nothing missing is left as it is.
  EXPECT_TRUE(courses::populeracces(f.docbase(), "340-101-MQ-00-1").repares.empty());
}

TEST_F(CoursLogicTest, AProjectThatIsNotThereIsNeitherRepairedNorFilled) {
  const auto dossiers = f.compte("select r_object_id from dm_folder");
  // An unknown project yields projetTrouve false and empty lists, shows one message and creates no
  // folder.
  const auto acces = courses::populeracces(f.docbase(), "999-999-99-00-1");
  EXPECT_FALSE(acces.projetTrouve);
  EXPECT_EQ(acces.listes, ListesAcces{});
  EXPECT_EQ(f.messages().texts(), std::vector<std::string>{"erreur dans la config du répertoire"});
  EXPECT_EQ(f.compte("select r_object_id from dm_folder"), dossiers);
}

TEST_F(CoursLogicTest, ListsComeFromTheCandidateGroupsAndTheAcls) {
  ListesAcces l;
  l.cpa = {"anne"};
  l.docua = {"louise"};
  // Saves first, so the lists read back come from the ACLs just written.
  courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
  const auto acces = courses::populeracces(f.docbase(), "601-101-MQ-00-1");
  EXPECT_EQ(trie(acces.listes.cpd), (courses::Noms{"anne", "marc", "pierre"}));
  EXPECT_EQ(acces.listes.cpa, courses::Noms{"anne"});
  // A person is shown among the candidates even while holding access.
  EXPECT_EQ(trie(acces.listes.docud), (courses::Noms{"gabriel", "louise"}));
  // The documentation and follow-up candidate lists come out equal in the fixture.
  EXPECT_EQ(acces.listes.postd, acces.listes.docud);
  EXPECT_EQ(acces.listes.docua, courses::Noms{"louise"});
  EXPECT_TRUE(acces.listes.cimpa.empty());
}

TEST_F(CoursLogicTest, ACourseNamedWithAnApostropheIsReadAndSaved) {
  const std::string cours = "601-104-MQ-d'été-1";
  ListesAcces l;
  l.cpa = {"pierre"};
  l.cinta = {"gabriel"};
  // The apostrophe must survive both the save's queries and the read's; any error would appear
  // among the messages.
  courses::sauvegarder(f.docbase(), cours, l);
  const auto acces = courses::populeracces(f.docbase(), cours);
  EXPECT_TRUE(f.messages().texts().empty()) << f.messages().texts().front();
  EXPECT_EQ(acces.listes.cpa, courses::Noms{"pierre"});
  EXPECT_EQ(acces.listes.cinta, courses::Noms{"gabriel"});
}

// Who gets which level on which folder, for the security window and for the project sheet.
TEST(PlanSauvegarde, LevelsFollowTheListsAndTheFolders) {
  // The ids are plain strings: planSauvegarde only builds the plan, so no docbase is needed.
  foncDocBase::SousDossiers ids{"imp", "int", "doc", "ges", "post", "exam", "cor"};
  ListesAcces l;
  l.cpa = {"anne"};
  l.cimpa = {"louise", "Collaborateurs Édition"};
  l.cinta = {"gabriel"};
  l.docua = {"louise"};
  l.posta = {"gabriel"};
  // Security plan: the project folder gives 3 to each holder in list order and the lead's 5 last;
  // each part gives its holders, then the lead; the exam and corrected folders are reset with no
  // grants.
  const std::vector<PlanDossier> securite{
      {"p", "dossier du projet", "ACL_PROJET_COURS",
       {{"louise", 3}, {"Collaborateurs Édition", 3}, {"gabriel", 3}, {"louise", 3}, {"gabriel", 3}, {"anne", 5}}},
      {"imp", kSept[0], kAcls[0], {{"louise", 3}, {"Collaborateurs Édition", 6}, {"anne", 3}}},
      {"int", kSept[1], kAcls[1], {{"gabriel", 3}, {"anne", 3}}},
      {"doc", kSept[2], kAcls[2], {{"louise", 6}, {"anne", 7}}},
      {"ges", kSept[3], kAcls[3], {{"anne", 7}}},
      {"post", kSept[4], kAcls[4], {{"gabriel", 6}, {"anne", 7}}},
      {"exam", kSept[5], kAcls[5], {}},
      {"cor", kSept[6], kAcls[6], {}},
  };
  EXPECT_EQ(courses::planSauvegarde("p", ids, l), securite);

  // Sheet plan: five folders only, the lead first with 5 on the project and 7 on each part,
  // holders with 6; posta's gabriel gets no grant at all.
  const std::vector<PlanDossier> gestion{
      {"p", "dossier du projet", "ACL_PROJET_COURS",
       {{"anne", 5}, {"louise", 3}, {"louise", 3}, {"Collaborateurs Édition", 3}, {"gabriel", 3}}},
      {"imp", kSept[0], kAcls[0], {{"anne", 7}, {"louise", 6}, {"Collaborateurs Édition", 6}}},
      {"int", kSept[1], kAcls[1], {{"anne", 7}, {"gabriel", 6}}},
      {"doc", kSept[2], kAcls[2], {{"anne", 7}, {"louise", 6}}},
      {"ges", kSept[3], kAcls[3], {{"anne", 7}}},
  };
  EXPECT_EQ(courses::planSauvegardeGestion("p", ids, l), gestion);

  // A missing follow-up folder: its reset and the grants of its list are skipped.
  ids.dpost.clear();
  // Still seven entries, the follow-up folder's entry dropped, and gabriel appears once on the
  // project, from cinta alone.
  const auto sansSuivi = courses::planSauvegarde("p", ids, l);
  EXPECT_EQ(sansSuivi.size(), 7u);
  EXPECT_EQ(sansSuivi.front().permissions,
            (std::vector<Octroi>{{"louise", 3}, {"Collaborateurs Édition", 3}, {"gabriel", 3}, {"louise", 3},
                                 {"anne", 5}}));
}

TEST_F(CoursLogicTest, SaveGivesTheLevelsAndTakesAwayWhatWasRemoved) {
  const std::string projet = kCours + "601-101-MQ-00-1";
  ListesAcces l;
  l.cpa = {"anne"};
  l.cimpa = {"Collaborateurs Édition", "gabriel"};
  l.docua = {"louise", "anne"};
  // Every expected 0 below is a removal: louise on follow-up and anne on exams have no entry after
  // the save.
  courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
  struct Attendu {
    std::string dossier, qui;
    int niveau;
  };
  const Attendu attendus[] = {
      {"", "anne", 5},  // the lead's 5 comes after her 3 as a collaborator
      {"", "gabriel", 3},
      {"", "Collaborateurs Édition", 3},
      {"/Composantes imprimées finales", "Collaborateurs Édition", 6},
      {"/Composantes imprimées finales", "gabriel", 3},
      {"/Composantes imprimées finales", "anne", 3},
      {"/Documentation du projet de cours", "louise", 6},
      {"/Documentation du projet de cours", "anne", 7},
      {"/Gestion du projet de cours", "anne", 7},
      {"/Suivi après diffusion", "anne", 7},
      {"/Composantes technologiques finales", "anne", 3},
      {"/Composantes examens", "anne", 0},
      {"/Suivi après diffusion", "louise", 0},
  };
  for (const auto& a : attendus) EXPECT_EQ(permit(projet + a.dossier, a.qui), a.niveau) << a.dossier << " " << a.qui;
  // The standard entries stay under the people.
  EXPECT_EQ(permit(projet, "service de la conception gestion"), 7);

  // A second save of the same lists is checked three ways: same state, no new internal ACL, and
  // every folder keeps its ACL name.
  const auto avant = f.etat(projet);
  const auto acls = internes();
  const auto nomsAvant = f.fixture().dql("select r_object_id, acl_name from dm_folder where folder('" + projet + "')");
  courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
  EXPECT_EQ(f.etat(projet), avant);  // saving twice gives the same state
  EXPECT_EQ(internes(), acls);       // and leaves no unused ACL behind
  // Saving what is already there writes nothing: every folder keeps its very ACL.
  EXPECT_EQ(f.fixture().dql("select r_object_id, acl_name from dm_folder where folder('" + projet + "')"), nomsAvant);

  // Dropping louise from docua removes her both from the documentation folder and from the project
  // folder.
  l.docua = {"anne"};
  courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
  EXPECT_EQ(permit(projet + "/Documentation du projet de cours", "louise"), 0);
  EXPECT_EQ(permit(projet, "louise"), 0);
}

// Holders are compared as a set: the same two people in another order leave the folder's ACL name
// as it was.
TEST_F(CoursLogicTest, TheSameHoldersInAnotherOrderWriteNothing) {
  const std::string dossier = kCours + "601-101-MQ-00-1/Composantes imprimées finales";
  ListesAcces l;
  l.cimpa = {"louise", "gabriel"};
  courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
  const auto acl = f.fixture().dql("select acl_name from dm_folder where r_object_id = '" + f.idAt(dossier) + "'");
  l.cimpa = {"gabriel", "louise"};
  courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
  EXPECT_EQ(f.fixture().dql("select acl_name from dm_folder where r_object_id = '" + f.idAt(dossier) + "'"), acl);
  EXPECT_EQ(permit(dossier, "gabriel"), 3);
  // A real change is still written.
  l.cimpa = {"gabriel"};
  courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
  EXPECT_EQ(permit(dossier, "louise"), 0);
}

TEST_F(CoursLogicTest, AFailureMidSaveLeavesEveryAclAsItWas) {
  const std::string projet = kCours + "601-101-MQ-00-1";
  ListesAcces l;
  l.cpa = {"anne"};
  l.docua = {"louise"};
  courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
  // The last folder of the save cannot get its ACL any more.
  f.fixture().dql("UPDATE dossier_maitre OBJECTS SET acl_name = 'ACL_COMPOSANTES_EXAMENS', SET acl_domain = 'ROVIDOVUV' WHERE object_name = "
                  "'Composantes corrigés'");
  f.fixture().dql("DELETE dm_acl OBJECTS WHERE object_name = 'ACL_COMPOSANTES_CORRIGES'");
  const auto avant = f.etat(projet);
  l.cpa = {"marc"};
  l.docua = {"gabriel"};
  try {
    courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
    FAIL() << "the save went through without its ACL";
  } catch (const DFCLib::Error& e) {
    // The error names both the folder and the ACL it could not get.
    EXPECT_NE(std::string(e.what()).find("« Composantes corrigés » (ACL ACL_COMPOSANTES_CORRIGES)"),
              std::string::npos)
        << e.what();
  }
  // Everything written before the failing step is undone.
  EXPECT_EQ(f.etat(projet), avant);
}

TEST_F(CoursLogicTest, ProjectSheetSaveAndItsMissingFolders) {
  const std::string projet = kCours + "601-101-MQ-00-1";
  ListesAcces l;
  l.cpa = {"luc"};
  l.cimpa = {"louise"};
  l.docua = {"paul"};
  // The sheet's save: luc gets 5 on the project and 7 on the printed and technological parts,
  // while follow-up gets nothing.
  courses::sauvegarderGestion(f.docbase(), "601-101-MQ-00-1", l);
  EXPECT_EQ(permit(projet, "luc"), 5);
  EXPECT_EQ(permit(projet + "/Composantes imprimées finales", "luc"), 7);
  EXPECT_EQ(permit(projet + "/Composantes technologiques finales", "luc"), 7);
  EXPECT_EQ(permit(projet + "/Composantes imprimées finales", "louise"), 6);
  EXPECT_EQ(permit(projet + "/Documentation du projet de cours", "paul"), 6);
  EXPECT_EQ(permit(projet + "/Suivi après diffusion", "luc"), 0);  // the sheet leaves follow-up alone

  // Held, but an internal collaborator is never shown as a holder.
  const auto acces = courses::populerongletacces(f.docbase(), "601-101-MQ-00-1");
  EXPECT_EQ(acces.listes.cpa, courses::Noms{"luc"});
  EXPECT_EQ(trie(acces.listes.docud), (courses::Noms{"gabriel", "louise", "paul"}));
  EXPECT_TRUE(acces.listes.docua.empty());
  EXPECT_EQ(acces.listes.cimpa, courses::Noms{"louise"});

  // A project without its documentation folder: nothing is written, and the message says why.
  const auto avant = f.etat(kCours + "340-101-MQ-00-1");
  // Reading for the sheet does not repair: the missing documentation folder stays missing, its id
  // is empty, and the sheet's save then throws with the state unchanged.
  const auto sansDoc = courses::populerongletacces(f.docbase(), "340-101-MQ-00-1");
  EXPECT_TRUE(sansDoc.ids.ddoc.empty());
  EXPECT_EQ(f.idAt(kCours + "340-101-MQ-00-1/Documentation du projet de cours"), "");  // not repaired
  EXPECT_THROW(courses::sauvegarderGestion(f.docbase(), "340-101-MQ-00-1", l), DFCLib::Error);
  EXPECT_EQ(f.etat(kCours + "340-101-MQ-00-1"), avant);
}

}  // namespace
}  // namespace tolvane::testing
