// The clean-up on a fixture docbase: which documents end as which type, the count per folder
// pattern, a statement the docbase refuses, and stopping between two statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

#include "Menage.h"
#include "TestSupport.h"
#include "dfc/Error.h"

namespace tolvane::testing {
namespace {

using housekeeping::BilanMenage;
using housekeeping::Changement;
using housekeeping::ProgressionMenage;

const std::string kProjet = "/Projet Cours/601-101-MQ-00-1";

class MenageTest : public ::testing::Test {
 protected:
  explicit MenageTest(std::vector<std::filesystem::path> scripts = {TOLVANE_COURS_FIXTURE, TOLVANE_MENAGE_FIXTURE})
      : fixture_(std::make_unique<FixtureDocbase>("menage", scripts)), docbase_(messages_) {
    if (!docbase_.connecterDocbase("menage", "admin", "tolvane")) throw DFCLib::Error("fixture login refused");
  }

  // Names are numbered, so a test's table can put several documents in one folder.
  std::string document(const std::string& type, const std::string& dossier, const std::string& format) {
    const std::string nom = "document " + std::to_string(++documents_);
    fixture_->dql("CREATE " + type + " OBJECT SET object_name = '" + nom + "'" +
                  (format.empty() ? "" : ", SET a_content_type = '" + format + "'") + " LINK '" +
                  foncDocBase::doubleapostrophe(dossier) + "'");
    return nom;
  }
  std::string typeDe(const std::string& nom) {
    const auto rows = fixture_->dql("select r_object_type from dm_document where object_name = '" + nom + "'");
    return rows.empty() ? "(introuvable)" : rows[0][0];
  }

  ScriptedMessages messages_;
  std::unique_ptr<FixtureDocbase> fixture_;
  foncDocBase docbase_;
  int documents_ = 0;
};

TEST_F(MenageTest, EachDocumentEndsWithTheTypeOfItsFolder) {
  struct Cas {
    std::string type, dossier, format, attendu;
  };
  const Cas cas[] = {
      {"gestion", kProjet + "/Composantes imprimées finales", "msw8", "imprime"},
      {"dm_document", kProjet + "/Composantes imprimées finales", "pdf", "imprime"},
      {"docu_projet_general", kProjet + "/Composantes imprimées finales", "pdf", "imprime"},
      {"assemblage_cours", kProjet + "/Composantes imprimées finales", "zip", "imprime"},
      {"internet", kProjet + "/Composantes imprimées finales/Brouillons", "html", "imprime"},  // below the part
      {"gestion", "/Projet Cours/Gabarit No. de projet de cours/Composantes imprimées finales", "msw8", "imprime"},
      {"imprime", kProjet + "/Gestion du projet de cours", "msw8", "gestion"},
      {"documentation", kProjet + "/Composantes technologiques finales", "crtext", "internet"},
      {"assemblage_cours", kProjet + "/Composantes technologiques finales", "zip", "assemblage_cours"},
      {"internet", kProjet + "/Documentation du projet de cours", "pdf", "documentation"},
      {"gestion", kProjet + "/Suivi après diffusion", "excel8book", "documentation"},
      {"imprime", kProjet + "/Composantes examens", "msw8", "imprime"},  // exams and answers have no rule
      {"gestion", kProjet + "/Composantes corrigés", "pdf", "gestion"},
      {"gestion", "/Projet General/Portail étudiant/Livrables", "pdf", "docu_projet_general"},
      {"dm_document", "/Projet General/Portail étudiant", "png", "docu_projet_general"},
      {"docu_hors_projet", "/Projet General/Portail étudiant", "pdf", "docu_projet_general"},
      {"imprime", "/Direction", "pdf", "docu_hors_projet"},
      {"internet", "/Production et TI/Soutien technique", "crtext", "docu_hors_projet"},
      {"dm_document", "/Service à la clientèle", "excel8book", "docu_hors_projet"},
      {"docu_projet_general", "/Recherche et Développement", "pdf", "docu_hors_projet"},
      {"documentation", "/Service de la Conception", "msw8", "docu_hors_projet"},
      {"dm_document", "/Archives", "pdf", "dm_document"},  // a cabinet no rule names
      // Types the clean-up does not know are never touched, subtypes of its own included.
      {"contrat", kProjet + "/Composantes imprimées finales", "pdf", "contrat"},
      {"gestion_archivee", kProjet + "/Composantes imprimées finales", "msw8", "gestion_archivee"},
      {"contrat", "/Direction", "pdf", "contrat"},
      // Without a known format a document is left alone.
      {"gestion", kProjet + "/Composantes imprimées finales", "", "gestion"},
      {"gestion", kProjet + "/Composantes imprimées finales", "wordperfect", "gestion"},
      {"dm_document", "/Direction", "", "dm_document"},
  };
  std::vector<std::string> noms;
  for (const auto& c : cas) noms.push_back(document(c.type, c.dossier, c.format));

  std::vector<ProgressionMenage> suivi;
  const BilanMenage bilan = housekeeping::effectuerlemenage(docbase_, [&](const ProgressionMenage& p) {
    suivi.push_back(p);
  });

  long long changes = 0;
  for (std::size_t i = 0; i < std::size(cas); ++i) {
    EXPECT_EQ(typeDe(noms[i]), cas[i].attendu) << cas[i].type << " in " << cas[i].dossier << " (" << cas[i].format
                                                << ")";
    if (cas[i].type != cas[i].attendu) ++changes;
  }
  EXPECT_TRUE(bilan.reussi());
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(bilan.executees, housekeeping::tableDuMenage().size());
  // Each document counts once, though most pass through dm_document on their way.
  EXPECT_EQ(bilan.retypes(), changes);
  std::map<std::string, long long> parDossier;
  for (const auto& d : bilan.dossiers) parDossier[d.dossier] = d.retypes;
  EXPECT_EQ(bilan.dossiers.size(), 12u);
  EXPECT_EQ(parDossier["/Projet Cours/%/Composantes imprimées finales%"], 6);
  EXPECT_EQ(parDossier["/Projet Cours/%/Composantes technologiques finales%"], 1);
  EXPECT_EQ(parDossier["/Projet General%"], 3);
  EXPECT_EQ(parDossier["/Direction%"], 1);
  EXPECT_EQ(parDossier["/Interservice%"], 0);

  // Before and after each statement, in order, with a running count that ends at the total.
  ASSERT_EQ(suivi.size(), 2 * bilan.total);
  for (std::size_t i = 0; i < suivi.size(); ++i) {
    EXPECT_EQ(suivi[i].rang, i / 2 + 1);
    EXPECT_EQ(suivi[i].moment, i % 2 ? ProgressionMenage::Moment::Apres : ProgressionMenage::Moment::Avant);
    EXPECT_EQ(suivi[i].changement, housekeeping::tableDuMenage()[i / 2]);
    if (i > 0) {
      EXPECT_GE(suivi[i].retypes, suivi[i - 1].retypes);
    }
  }
  EXPECT_EQ(suivi.back().retypes, changes);

  // A second run finds nothing left to do.
  const BilanMenage encore = housekeeping::effectuerlemenage(docbase_);
  EXPECT_TRUE(encore.reussi());
  EXPECT_EQ(encore.retypes(), 0);
}

TEST_F(MenageTest, StopsBetweenTwoStatementsWhenCancelled) {
  const std::string imprimee = document("gestion", kProjet + "/Composantes imprimées finales", "msw8");
  const std::string gestion = document("imprime", kProjet + "/Gestion du projet de cours", "msw8");
  const std::string cabinet = document("imprime", "/Direction", "pdf");
  std::atomic<bool> annuler{false};
  const BilanMenage bilan = housekeeping::effectuerlemenage(
      docbase_,
      [&](const ProgressionMenage& p) {
        // The user clicks while the last statement of the first pattern runs.
        if (p.moment == ProgressionMenage::Moment::Avant && p.changement.typeori == "dm_document") annuler = true;
      },
      &annuler);
  EXPECT_TRUE(bilan.annule);
  EXPECT_FALSE(bilan.reussi());
  EXPECT_EQ(bilan.executees, 7u);
  ASSERT_EQ(bilan.dossiers.size(), 1u);
  EXPECT_EQ(bilan.dossiers[0].retypes, 1);
  EXPECT_EQ(typeDe(imprimee), "imprime");  // that statement finished
  EXPECT_EQ(typeDe(gestion), "imprime");   // the next ones never ran
  EXPECT_EQ(typeDe(cabinet), "imprime");
}

// Only the course fixture: most of the clean-up's types are missing from this docbase.
class MenageSansTypesTest : public MenageTest {
 protected:
  MenageSansTypesTest() : MenageTest({TOLVANE_COURS_FIXTURE}) {}
};

TEST_F(MenageSansTypesTest, ARefusedStatementIsReportedAndTheRunGoesOn) {
  fixture_->dql("CREATE TYPE gestion WITH SUPERTYPE dm_document");
  fixture_->dql("CREATE TYPE imprime WITH SUPERTYPE dm_document");
  fixture_->dql("CREATE dm_acl OBJECT SET object_name = 'ACAB DIRECTION', SET owner_name = 'ROVIDOVUV', "
                "APPEND r_accessor_name = 'admingroup', APPEND r_accessor_permit = 7");
  fixture_->dql("CREATE dm_cabinet OBJECT SET object_name = 'Direction', SET acl_name = 'ACAB DIRECTION', "
                "SET acl_domain = 'ROVIDOVUV'");
  const std::string imprimee = document("gestion", kProjet + "/Composantes imprimées finales", "msw8");
  const std::string cabinet = document("imprime", "/Direction", "pdf");

  const BilanMenage bilan = housekeeping::effectuerlemenage(docbase_);

  EXPECT_EQ(bilan.executees, housekeeping::tableDuMenage().size());
  EXPECT_FALSE(bilan.annule);
  EXPECT_FALSE(bilan.reussi());
  // The statements on known types still did their work around the refused ones.
  EXPECT_EQ(typeDe(imprimee), "imprime");
  EXPECT_EQ(typeDe(cabinet), "dm_document");  // its final step names a type this docbase lacks
  const auto& direction = *std::find_if(bilan.dossiers.begin(), bilan.dossiers.end(),
                                        [](const auto& d) { return d.dossier == "/Direction%"; });
  EXPECT_EQ(direction.retypes, 1);
  ASSERT_FALSE(direction.echecs.empty());
  const auto& finale = direction.echecs.back();
  EXPECT_EQ(finale.changement, (Changement{"dm_document", "docu_hors_projet", "/Direction%"}));
  EXPECT_NE(finale.message.find("docu_hors_projet"), std::string::npos) << finale.message;
  // Four of the six types the cabinet rules turn into dm_document are missing, and so is the
  // final step's target.
  EXPECT_EQ(direction.echecs.size(), 5u);
  EXPECT_EQ(bilan.retypes(), 2);
  // Failures are in the summary, not in message boxes.
  EXPECT_TRUE(messages_.shown.empty());
}

TEST(ChangerType, TheStatementOfARule) {
  EXPECT_EQ(housekeeping::changertype("gestion", "dm_document", "/Projet Cours/%/Composantes imprimées finales%"),
            "change gestion objects to dm_document where r_object_id IN (select s.r_object_id from dm_sysobject "
            "s,dm_sysobject_r sr,dm_sysobject_r sr3, dm_folder_r fr, dm_format f where s.i_is_deleted = 0 and "
            "sr3.r_object_id = s.r_object_id and sr3.i_position = -1 and sr.r_object_id = s.r_object_id and "
            "fr.r_object_id = sr.i_folder_id and fr.i_position = -1 and fr.r_folder_path like '/Projet "
            "Cours/%/Composantes imprimées finales%' and s.a_content_type=f.name and s.r_object_type = 'gestion')");
  // A cabinet named with an apostrophe stays one quoted pattern.
  EXPECT_NE(housekeeping::changertype("imprime", "dm_document", "/Service d'aide%").find("like '/Service d''aide%'"),
            std::string::npos);
}

TEST(TableDuMenage, CoursePatternsThenTheCabinetsInOrder) {
  const auto& table = housekeeping::tableDuMenage();
  std::vector<std::string> dossiers;
  for (const auto& c : table) {
    if (dossiers.empty() || dossiers.back() != c.dossier) dossiers.push_back(c.dossier);
  }
  EXPECT_EQ(dossiers, (std::vector<std::string>{
                          "/Projet Cours/%/Composantes imprimées finales%", "/Projet Cours/%/Gestion du projet de cours%",
                          "/Projet Cours/%/Composantes technologiques finales%",
                          "/Projet Cours/%/Documentation du projet de cours%", "/Projet Cours/%/Suivi après diffusion%",
                          "/Projet General%", "/Direction%", "/Interservice%", "/Production et TI%",
                          "/Recherche et Développement%", "/Service à la clientèle%", "/Service de la Conception%"}));
  EXPECT_EQ(table.size(), 83u);
  // Within a pattern the types go to dm_document in the listed order, then dm_document goes last.
  EXPECT_EQ(housekeeping::nettoyerlecabinet("/Direction%"),
            (std::vector<Changement>{{"imprime", "dm_document", "/Direction%"},
                                     {"gestion", "dm_document", "/Direction%"},
                                     {"documentation", "dm_document", "/Direction%"},
                                     {"internet", "dm_document", "/Direction%"},
                                     {"assemblage_cours", "dm_document", "/Direction%"},
                                     {"docu_projet_general", "dm_document", "/Direction%"},
                                     {"dm_document", "docu_hors_projet", "/Direction%"}}));
}

}  // namespace
}  // namespace tolvane::testing
