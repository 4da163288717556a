// Re-applying every course project's security on the course fixture: the repair, a project
// that fails half-way, cancelling, and a second run. Kept beside the clean-up's tests: these are
// the two long runs an administrator starts and watches.
#include <gtest/gtest.h>

#include <atomic>

#include "AccesCours.h"
#include "CoursFixture.h"
#include "Reapplication.h"
#include "dfc/Error.h"

namespace tolvane::testing {
namespace {

using courses::BilanReapplication;
using courses::ProgressionReapplication;
using Moment = ProgressionReapplication::Moment;

const std::string kCours = "/Projet Cours/";
// The progress check compares the listing's order against this array, and tout() gathers the state
// of these three projects. One name holds an apostrophe and accents.
const char* const kProjets[] = {"340-101-MQ-00-1", "601-101-MQ-00-1", "601-104-MQ-d'été-1"};

class ReapplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Holders the repository already has, which a re-apply must keep.
    courses::ListesAcces l;
    l.cpa = {"anne"};
    l.docua = {"louise"};
    l.cinta = {"Collaborateurs Édition"};
    courses::sauvegarder(f.docbase(), "601-101-MQ-00-1", l);
    // Given by hand, to someone outside the candidate groups: a re-apply takes it away.
    f.docbase().AjouterPermission(f.idAt(kCours + "601-104-MQ-d'été-1/Composantes imprimées finales"), "paul", 6, "");
  }

  // This gives 0 when `who` has no entry at `path`, so a holder that was never there and one that
  // was removed compare the same.
  int permit(const std::string& path, const std::string& who) {
    for (const auto& [name, level] : f.entrees(path)) {
      if (name == who) return level;
    }
    return 0;
  }
  // This collects each project's state into one map keyed by path. merge leaves an existing key
  // alone, which does not arise here because each project's paths start with its own name.
  std::map<std::string, std::pair<std::string, Entrees>> tout() {
    std::map<std::string, std::pair<std::string, Entrees>> all;
    for (const char* p : kProjets) all.merge(f.etat(kCours + p));
    return all;
  }

  CoursFixture f;
};

// In the fixture, the first project lacks three parts. The repair recreates them with their ACLs,
// and only that project appears in the repairs.
TEST_F(ReapplicationTest, EveryProjectGetsItsSecurityAndMissingPartsComeBack) {
  std::vector<ProgressionReapplication> suivi;
  const BilanReapplication bilan =
      courses::reappliquerToutesLesSecurites(f.docbase(), [&](const ProgressionReapplication& p) { suivi.push_back(p); });

  EXPECT_TRUE(bilan.reussi());
  EXPECT_EQ(bilan.total, 3u);
  EXPECT_EQ(bilan.reappliques, 3u);
  EXPECT_TRUE(bilan.echecs.empty());
  const std::vector<std::string> manquants{"Documentation du projet de cours", "Composantes examens",
                                           "Composantes corrigés"};
  EXPECT_EQ(bilan.reparations, (std::vector<courses::ReparationProjet>{{"340-101-MQ-00-1", manquants}}));
  const std::string repare = kCours + "340-101-MQ-00-1/";
  EXPECT_EQ(f.aclDe(repare + "Documentation du projet de cours"), "ACL_DOCUMENTATION_PROJET_COURS");
  EXPECT_EQ(f.aclDe(repare + "Composantes examens"), "ACL_COMPOSANTES_EXAMENS");
  EXPECT_EQ(f.aclDe(repare + "Composantes corrigés"), "ACL_COMPOSANTES_CORRIGES");

  const std::string cours = kCours + "601-101-MQ-00-1";
  // This checks the holders saved in SetUp: anne as cpa has 5 on the project and 7 on its
  // documentation, and louise as docua has 6 there.
  EXPECT_EQ(permit(cours, "anne"), 5);
  EXPECT_EQ(permit(cours + "/Documentation du projet de cours", "louise"), 6);
  EXPECT_EQ(permit(cours + "/Documentation du projet de cours", "anne"), 7);
  EXPECT_EQ(permit(kCours + "601-104-MQ-d'été-1/Composantes imprimées finales", "paul"), 0);
  EXPECT_TRUE(f.messages().shown.empty());

  // Before and after each project, in the listing's order, the repair told after its project.
  ASSERT_EQ(suivi.size(), 6u);
  // There are two calls per project, Avant then Apres, with rang counting from 1 and the project
  // name following kProjets.
  for (std::size_t i = 0; i < suivi.size(); ++i) {
    EXPECT_EQ(suivi[i].moment, i % 2 ? Moment::Apres : Moment::Avant);
    EXPECT_EQ(suivi[i].rang, i / 2 + 1);
    EXPECT_EQ(suivi[i].total, 3u);
    EXPECT_EQ(suivi[i].projet, kProjets[i / 2]);
  }
  EXPECT_EQ(suivi[1].repares, manquants);
  EXPECT_TRUE(suivi[3].repares.empty());
  // No estimate exists before anything is done. By the second project's Avant, the first project's
  // pace gives one.
  EXPECT_FALSE(courses::tempsRestant(suivi[0]).has_value());
  EXPECT_TRUE(courses::tempsRestant(suivi[2]).has_value());
}

// The callback edits the fixture from inside the run. Before project 1 it moves every "Suivi après
// diffusion" folder to another ACL and deletes the ACL the save needs. Before project 2 it
// recreates that ACL, so only the first project fails.
TEST_F(ReapplicationTest, AProjectWhoseSaveFailsKeepsWhatItHadAndTheNextOnesGoOn) {
  const std::string premier = kCours + "340-101-MQ-00-1";
  std::map<std::string, std::pair<std::string, Entrees>> avant;
  const auto bilan = courses::reappliquerToutesLesSecurites(f.docbase(), [&](const ProgressionReapplication& p) {
    if (p.moment != Moment::Avant) return;
    if (p.rang == 1) {
      // Someone removes an ACL the save needs, after moving its folders to another one; the
      // repair of the first project needs other ACLs and goes through before the save fails.
      f.fixture().dql("UPDATE dossier_maitre OBJECTS SET acl_name = 'ACL_COMPOSANTES_EXAMENS', SET acl_domain = "
                      "'ROVIDOVUV' WHERE object_name = 'Suivi après diffusion'");
      f.fixture().dql("DELETE dm_acl OBJECTS WHERE object_name = 'ACL_SUIVI_POST_IMPLANTATION'");
      avant = f.etat(premier);
    } else if (p.rang == 2) {
      f.fixture().dql("CREATE dm_acl OBJECT SET object_name = 'ACL_SUIVI_POST_IMPLANTATION', SET owner_name = "
                      "'ROVIDOVUV', APPEND r_accessor_name = 'dm_world', APPEND r_accessor_permit = 1");
    }
  });

  EXPECT_FALSE(bilan.reussi());
  ASSERT_EQ(bilan.echecs.size(), 1u);
  EXPECT_EQ(bilan.echecs[0].projet, "340-101-MQ-00-1");
  EXPECT_NE(bilan.echecs[0].message.find("ACL_SUIVI_POST_IMPLANTATION"), std::string::npos) << bilan.echecs[0].message;
  // Exactly as it was: the sub-folders the repair had copied are gone again.
  EXPECT_EQ(f.etat(premier), avant);
  EXPECT_EQ(f.idAt(premier + "/Documentation du projet de cours"), "");
  EXPECT_TRUE(bilan.reparations.empty());
  // The failed project is not counted: 2 of the 3 projects are re-applied.
  EXPECT_EQ(bilan.reappliques, 2u);
  EXPECT_EQ(f.aclDe(kCours + "601-101-MQ-00-1/Suivi après diffusion"), "(privée)");
  EXPECT_EQ(permit(kCours + "601-101-MQ-00-1/Suivi après diffusion", "anne"), 7);
  EXPECT_EQ(permit(kCours + "601-104-MQ-d'été-1/Composantes imprimées finales", "paul"), 0);
  EXPECT_TRUE(f.messages().shown.empty());
}

// The flag is set at project 1's Apres, so the run stops before project 2, with traites() at 1 of
// 3.
TEST_F(ReapplicationTest, CancellingAfterTheFirstProjectLeavesTheOthersUntouched) {
  const auto avant = tout();
  std::atomic<bool> annuler{false};
  const auto bilan = courses::reappliquerToutesLesSecurites(
      f.docbase(),
      [&](const ProgressionReapplication& p) {
        if (p.moment == Moment::Apres && p.rang == 1) annuler = true;
      },
      &annuler);
  EXPECT_TRUE(bilan.annule);
  EXPECT_FALSE(bilan.reussi());
  EXPECT_EQ(bilan.traites(), 1u);
  EXPECT_EQ(bilan.total, 3u);
  // The first project's repair stays, because that project finished before the cancel.
  EXPECT_FALSE(f.idAt(kCours + "340-101-MQ-00-1/Composantes examens").empty());
  for (const char* p : {"601-101-MQ-00-1", "601-104-MQ-d'été-1"}) {
    // For the two untouched projects, this compares each path's ACL name and entries with the
    // snapshot taken before the run. at() throws on a path that did not exist before.
    for (const auto& [path, acl] : f.etat(kCours + p)) EXPECT_EQ(acl, avant.at(path)) << path;
  }
}

// After one run, a second must change nothing and add no internal ACL. The count of dm_acl rows
// with r_is_internal = 1 is taken between the two runs and checked again after the second.
TEST_F(ReapplicationTest, ASecondRunGivesTheSameEntriesAndLeavesNoAclBehind) {
  ASSERT_TRUE(courses::reappliquerToutesLesSecurites(f.docbase()).reussi());
  const auto premiere = tout();
  const auto internes = f.compte("select r_object_id from dm_acl where r_is_internal = 1");
  const auto bilan = courses::reappliquerToutesLesSecurites(f.docbase());
  EXPECT_TRUE(bilan.reussi());
  EXPECT_TRUE(bilan.reparations.empty());
  EXPECT_EQ(tout(), premiere);
  EXPECT_EQ(f.compte("select r_object_id from dm_acl where r_is_internal = 1"), internes);
}

// A blank project name is skipped, so total is 4 and not 5. The name with a trailing space is
// counted, and then fails with the configuration message.
TEST_F(ReapplicationTest, BlankNamesAreSkippedAndAProjectNotFoundIsReportedNotShown) {
  f.fixture().dql("CREATE dossier_projet_cours OBJECT SET object_name = '  ' LINK '/Projet Cours'");
  // Its name trimmed, as the listing reads it, finds no project.
  f.fixture().dql("CREATE dossier_projet_cours OBJECT SET object_name = '999-999-99-00-1 ' LINK '/Projet Cours'");
  const auto bilan = courses::reappliquerToutesLesSecurites(f.docbase());
  EXPECT_EQ(bilan.total, 4u);
  EXPECT_EQ(bilan.reappliques, 3u);
  EXPECT_EQ(bilan.echecs, (std::vector<courses::EchecReapplication>{
                              {"999-999-99-00-1", "erreur dans la config du répertoire"}}));
  EXPECT_TRUE(f.messages().shown.empty());
  // Once the run is over the docbase speaks through its own service again.
  courses::populeracces(f.docbase(), "999-999-99-00-1");
  EXPECT_EQ(f.messages().texts(), std::vector<std::string>{"erreur dans la config du répertoire"});
}

// This is an empty repository with only a login user, where the project listing itself fails.
// echecListe holds that failure, and no project is attempted.
TEST(Reapplication, ADocbaseWithoutCourseProjectsIsReportedAndNothingIsDone) {
  ScriptedMessages messages;
  FixtureDocbase vide("vide", {});
  vide.dql("CREATE dm_user OBJECT SET user_name = 'admin'");
  vide.dql("ALTER USER 'admin' SET PASSWORD 'tolvane'");
  foncDocBase docbase(messages);
  ASSERT_TRUE(docbase.connecterDocbase("vide", "admin", "tolvane"));
  const auto bilan = courses::reappliquerToutesLesSecurites(docbase);
  ASSERT_TRUE(bilan.echecListe.has_value());
  // rfind from position 0 checks that the message starts with the given text.
  EXPECT_EQ(bilan.echecListe->rfind("la requete marche pas", 0), 0u) << *bilan.echecListe;
  EXPECT_FALSE(bilan.reussi());
  EXPECT_TRUE(messages.shown.empty());
}

TEST(TempsRestant, FromThePaceSoFar) {
  struct Cas {
    Moment moment;
    std::size_t rang, total;
    int ecoule;
    std::optional<int> reste;
  };
  // Each row gives a progress point and the expected seconds left. At 1 of 10 done in 2 s, 9
  // remain at 2 s each, which gives 18. At rang 3 Avant, 2 are done in 4 s and 8 remain, which
  // gives 16. With all 10 done, the result is 0.
  const Cas cas[] = {
      {Moment::Avant, 1, 10, 0, std::nullopt},  // nothing done yet
      {Moment::Apres, 1, 10, 2, 18},
      {Moment::Avant, 3, 10, 4, 16},
      {Moment::Apres, 10, 10, 20, 0},
  };
  for (const auto& c : cas) {
    ProgressionReapplication p;
    p.moment = c.moment;
    p.rang = c.rang;
    p.total = c.total;
    // ecoule is the time spent so far. The estimate divides it by the projects done, Apres
    // counting the current one and Avant not, then multiplies by the projects left.
    p.ecoule = std::chrono::seconds(c.ecoule);
    const auto reste = courses::tempsRestant(p);
    ASSERT_EQ(reste.has_value(), c.reste.has_value()) << c.rang;
    if (reste) {
      EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*reste).count(), *c.reste) << c.rang;
    }
  }
}

}  // namespace
}  // namespace tolvane::testing
