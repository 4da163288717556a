// The security window's logic on the fixture docbase: filling it in both modes, the project and
// cabinet saves with the ACL entries they leave, and the questions asked before leaving edits.
#include <gtest/gtest.h>

#include <algorithm>

#include "DroitsDossiers.h"
#include "PgenFixture.h"
#include "SecuritePgen.h"
#include "dfc/Error.h"
#include "text/Text.h"

namespace tolvane::testing {
namespace {

using namespace tolvane::generalprojects;

const std::string kRefonte = "/Projet General/Refonte du site";

Noms trie(Noms noms) {
  std::sort(noms.begin(), noms.end());
  return noms;
}

class SecuriteTest : public ::testing::Test {
 protected:
  PgenFixture f;

  Securite projet(const std::string& chemin = kRefonte) {
    Securite s;
    init_letypedeprojet(s, "projet");
    pgen_projetencours(f.docbase(), s, chemin);
    return s;
  }
  // Cabinets are the administrators' work.
  Securite cabinet(const std::string& nom) {
    f.connecter("admin");
    Securite s;
    init_letypedeprojet(s, "cabinet");
    choisircabinet(f.docbase(), s, nom);
    return s;
  }
  static Ligne& rangee(Securite& s, const std::string& nom) {
    for (auto& l : s.lesdroits) {
      if (l.nom == nom) return l;
    }
    throw DFCLib::Error("no row " + nom);
  }
  static int index(const Noms& noms, const std::string& nom) {
    return static_cast<int>(std::find(noms.begin(), noms.end(), nom) - noms.begin());
  }
  static int indexLigne(const Securite& s, const std::string& nom) {
    for (std::size_t i = 0; i < s.lesdroits.size(); ++i) {
      if (s.lesdroits[i].nom == nom) return static_cast<int>(i);
    }
    return -1;
  }
};

struct Attendu {
  std::string dossier, qui;
  int niveau;
};

TEST_F(SecuriteTest, ProjectWindowIsFilledFromTheRepository) {
  auto s = projet();
  EXPECT_TRUE(s.projetTrouve);
  EXPECT_EQ(trie(s.cpd), (Noms{"anne", "gabriel", "louise", "luc", "marc"}));
  // Level 1 (no access) is not shown.
  EXPECT_EQ(s.accesParDefaut, (Noms{"admingroup : Détruire", "dm_owner : Détruire",
                                 "service de la conception gestion : Détruire"}));
  EXPECT_TRUE(s.cpa.empty());
  // Only the master folders; each equal to its default shows empty cells and "privé".
  ASSERT_EQ(s.lesdroits.size(), 2u);
  for (const char* nom : {"Livrables", "Gestion de projet"}) {
    const Ligne& l = rangee(s, nom);
    EXPECT_EQ(l.ecriture, "") << nom;
    EXPECT_EQ(l.lecture, "") << nom;
    EXPECT_EQ(l.publique, "privé") << nom;
    EXPECT_EQ(l.modifie, "non") << nom;
    EXPECT_EQ(l.id, f.idAt(kRefonte + "/" + nom)) << nom;
    EXPECT_EQ(trie(text::split(l.userdisp, ';')), trie(s.cpd)) << nom;
  }
  EXPECT_FALSE(s.modifie);

  // A project path with an apostrophe is quoted on its way into DQL.
  const auto guide = projet("/Projet General/Formation/Guide d'accueil");
  EXPECT_TRUE(guide.projetTrouve);
  ASSERT_EQ(guide.lesdroits.size(), 1u);
  EXPECT_EQ(guide.lesdroits[0].nom, "Livrables");
  EXPECT_TRUE(f.messages().texts().empty()) << f.messages().texts().front();
}

TEST_F(SecuriteTest, ProjectSaveGrantsWhatTheRowsSay) {
  auto s = projet();
  ASSERT_TRUE(affecterusager(s, index(s.cpd, "anne")));
  ASSERT_TRUE(affecterusager(s, index(s.cpd, "marc")));
  EXPECT_TRUE(s.modifie);
  Ligne& livrables = rangee(s, "Livrables");
  livrables.ecriture = "luc";
  livrables.lecture = "louise;marc";
  livrables.publique = "public";
  livrables.modifie = "oui";
  // Not edited: its own folder is left alone, its people only reach the project.
  Ligne& gestion = rangee(s, "Gestion de projet");
  gestion.ecriture = "gabriel";
  gestion.publique = "public";
  effectuer_sauvegarde(f.docbase(), s);

  const Attendu attendus[] = {
      {"", "anne", 5},
      {"", "marc", 3},  // a lead who also reads a row ends at 3: that grant comes after
      {"", "louise", 3},
      {"", "luc", 3},
      {"", "gabriel", 3},
      {"", "employés cad", 3},
      {"", "service de la conception gestion", 7},  // the ACL's own entries stay under the grants
      {"/Livrables", "louise", 3},
      {"/Livrables", "marc", 7},  // and on the sub-folder the leads' 7 comes last
      {"/Livrables", "luc", 6},
      {"/Livrables", "employés cad", 3},
      {"/Livrables", "anne", 7},
      {"/Livrables", "gabriel", 0},
      {"/Gestion de projet", "gabriel", 0},
      {"/Gestion de projet", "anne", 0},
  };
  for (const auto& a : attendus) {
    EXPECT_EQ(f.permit(kRefonte + a.dossier, a.qui), a.niveau) << a.dossier << " " << a.qui;
  }
  EXPECT_EQ(f.aclDe(kRefonte + "/Gestion de projet"), "ACL_SOUS_DOSSIER_PROJET_GENERAL");
  EXPECT_EQ(livrables.modifie, "non");
  EXPECT_FALSE(s.modifie);

  // Read back: writers at 6, readers below, the leads' 7 shown nowhere.
  const auto relu = projet();
  EXPECT_EQ(relu.cpa, Noms{"anne"});
  EXPECT_EQ(relu.lesdroits.size(), 2u);
  for (const auto& l : relu.lesdroits) {
    if (l.nom != "Livrables") continue;
    EXPECT_EQ(l.ecriture, "luc");
    EXPECT_EQ(l.lecture, "louise");
    EXPECT_EQ(l.publique, "public");
  }
}

TEST_F(SecuriteTest, SavingTwiceGivesTheSameStateAndARemovedNameLosesTheProject) {
  auto s = projet();
  s.cpa = {"anne"};
  rangee(s, "Livrables") = {"Livrables", "luc", "louise;gabriel", "privé", "", f.idAt(kRefonte + "/Livrables"), "oui"};
  rangee(s, "Gestion de projet").lecture = "gabriel";
  s.modifie = true;
  effectuer_sauvegarde(f.docbase(), s);
  const auto avant = f.etat(kRefonte);
  const auto internes = f.compte("select r_object_id from dm_acl where r_is_internal = 1");
  s.modifie = true;
  effectuer_sauvegarde(f.docbase(), s);
  EXPECT_EQ(f.etat(kRefonte), avant);
  EXPECT_EQ(f.compte("select r_object_id from dm_acl where r_is_internal = 1"), internes);  // no debris

  // louise leaves the only row that named her: she loses the sub-folder and the project;
  // gabriel, still named by another row, keeps the project.
  DroitsDossier d;
  ASSERT_TRUE(ouvrirdroits(s, indexLigne(s, "Livrables"), d));
  ASSERT_TRUE(Command2(d, index(d.dl, "louise")));
  ASSERT_TRUE(Command2(d, index(d.dl, "gabriel")));
  ASSERT_TRUE(validerdroits(s, d));
  effectuer_sauvegarde(f.docbase(), s);
  EXPECT_EQ(f.permit(kRefonte + "/Livrables", "louise"), 0);
  EXPECT_EQ(f.permit(kRefonte, "louise"), 0);
  EXPECT_EQ(f.permit(kRefonte + "/Livrables", "gabriel"), 0);
  EXPECT_EQ(f.permit(kRefonte, "gabriel"), 3);
  EXPECT_EQ(f.permit(kRefonte, "anne"), 5);  // a lead keeps the project whatever the rows say
}

TEST_F(SecuriteTest, AFailedProjectSaveChangesNothing) {
  auto s = projet();
  s.cpa = {"anne"};
  for (auto& l : s.lesdroits) {
    l.lecture = "louise";
    l.modifie = "oui";
  }
  s.modifie = true;
  // One of the two sub-folders disappears after the window was filled.
  f.fixture().dql("DELETE dossier_maitre OBJECTS WHERE FOLDER('" + kRefonte + "') AND object_name = 'Gestion de projet'");
  const auto avant = f.etat(kRefonte);
  try {
    effectuer_sauvegarde(f.docbase(), s);
    FAIL() << "the save went through with a folder missing";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("sécurité du projet général " + kRefonte +
                                         ", sous-dossier « Gestion de projet » (ACL ACL_SOUS_DOSSIER_PROJET_GENERAL)"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(f.etat(kRefonte), avant);
  EXPECT_TRUE(s.modifie);  // still to be saved
  EXPECT_EQ(s.lesdroits[0].modifie, "oui");
}

TEST_F(SecuriteTest, CabinetSaveGrantsOnlyOnEditedRows) {
  // The cabinet folder carries a grant of its own, which the save takes back.
  {
    auto dossier = f.fixture().owner().getObjectByPath("/Direction");
    dossier->grant("luc", 3, "");
    dossier->save();
  }
  auto s = cabinet("/Direction");
  EXPECT_EQ(s.cabinet, "/Direction");
  EXPECT_EQ(s.accesParDefaut, (Noms{"admingroup : Détruire", "direction gestion : Détruire", "dm_owner : Détruire"}));
  ASSERT_EQ(s.lesdroits.size(), 2u);
  for (const auto& l : s.lesdroits) {
    EXPECT_EQ(l.cellules(), (Ligne{l.nom, "", "", "privé", l.userdisp, l.id, "non"}.cellules()));
    EXPECT_EQ(trie(text::split(l.userdisp, ';')), (Noms{"anne", "marc"}));  // the cabinet's two groups
  }
  rangee(s, "Ressources humaines") = {"Ressources humaines", "marc", "luc;gabriel", "public", "",
                                      f.idAt("/Direction/Ressources humaines"), "oui"};
  rangee(s, "Budget").ecriture = "anne";  // not edited
  s.modifie = true;
  effectuer_sauvegarde(f.docbase(), s);

  EXPECT_EQ(f.aclDe("/Direction"), "ACAB DIRECTION");
  EXPECT_EQ(f.entrees("/Direction"),
            (Entrees{{"dm_owner", 7}, {"dm_world", 2}, {"direction gestion", 7}, {"direction", 3}, {"admingroup", 7}}));
  EXPECT_EQ(f.aclDe("/Direction/Budget"), "ADOS DIRECTION");
  const Attendu attendus[] = {
      {"/Ressources humaines", "marc", 7},      {"/Ressources humaines", "luc", 3},
      {"/Ressources humaines", "gabriel", 3},   {"/Ressources humaines", "direction", 3},
      {"/Ressources humaines", "direction gestion", 7}, {"/Budget", "anne", 0},
  };
  for (const auto& a : attendus) {
    EXPECT_EQ(f.permit("/Direction" + a.dossier, a.qui), a.niveau) << a.dossier << " " << a.qui;
  }

  const auto relu = cabinet("/Direction");
  for (const auto& l : relu.lesdroits) {
    if (l.nom != "Ressources humaines") continue;
    EXPECT_EQ(l.ecriture, "marc");
    EXPECT_EQ(l.lecture, "gabriel;luc");
    EXPECT_EQ(l.publique, "public");
  }
  // With no cabinet chosen, the names offered are everybody's.
  const auto sansCabinet = populerlesdossiermaitre(f.docbase(), "/Direction", Mode::cabinet, "");
  ASSERT_FALSE(sansCabinet.empty());
  EXPECT_EQ(trie(text::split(sansCabinet[0].userdisp, ';')), (Noms{"anne", "gabriel", "louise", "luc", "marc"}));
}

TEST_F(SecuriteTest, ACabinetNamedWithAccentsFindsItsAclsAndGroup) {
  auto s = cabinet("/Service à la clientèle");
  EXPECT_EQ(s.accesParDefaut,
            (Noms{"admingroup : Détruire", "dm_owner : Détruire", "service à la clientèle gestion : Détruire"}));
  ASSERT_EQ(s.lesdroits.size(), 1u);
  EXPECT_EQ(trie(text::split(s.lesdroits[0].userdisp, ';')), (Noms{"josée", "éric"}));
  s.lesdroits[0].ecriture = "éric";
  s.lesdroits[0].publique = "public";
  s.lesdroits[0].modifie = "oui";
  s.modifie = true;
  effectuer_sauvegarde(f.docbase(), s);

  EXPECT_EQ(f.aclDe("/Service à la clientèle"), "ACAB SERVICE À LA CLIENTÈLE");
  const std::string admissions = "/Service à la clientèle/Admissions";
  EXPECT_EQ(f.permit(admissions, "éric"), 7);
  EXPECT_EQ(f.permit(admissions, "service à la clientèle"), 3);
  EXPECT_EQ(f.permit(admissions, "service à la clientèle gestion"), 7);  // from "ADOS SERVICE À LA CLIENTÈLE"
  const auto relu = cabinet("/Service à la clientèle");
  EXPECT_EQ(relu.lesdroits[0].ecriture, "éric");
  EXPECT_EQ(relu.lesdroits[0].lecture, "");
  EXPECT_EQ(relu.lesdroits[0].publique, "public");
  EXPECT_TRUE(f.messages().texts().empty()) << f.messages().texts().front();
}

TEST_F(SecuriteTest, LeavingACabinetWithEditsAsksFirst) {
  const std::string rh = "/Direction/Ressources humaines";
  for (const auto reponse : {MessageAnswer::Cancel, MessageAnswer::Ok}) {
    auto s = cabinet("/Direction");
    DroitsDossier d;
    ASSERT_TRUE(ouvrirdroits(s, 0, d));
    d.dossierpublic = true;
    ASSERT_TRUE(validerdroits(s, d));
    const std::string edite = s.lesdroits[0].nom;
    f.messages().shown.clear();
    f.messages().answer(reponse);
    choisircabinet(f.docbase(), s, "/Service à la clientèle");
    EXPECT_EQ(f.messages().texts(),
              std::vector<std::string>{"voulez-vous enregistrer les modifications que vous avez effectuées ?"});
    EXPECT_EQ(s.cabinet, "/Service à la clientèle");
    EXPECT_FALSE(s.modifie);
    // Saved for the cabinet being left, with its own group; or dropped.
    EXPECT_EQ(f.permit("/Direction/" + edite, "direction"), reponse == MessageAnswer::Ok ? 3 : 0);
    EXPECT_EQ(f.aclDe("/Direction/" + edite), reponse == MessageAnswer::Ok ? "(privée)" : "ADOS DIRECTION");
  }
  // Unmodified, nothing is asked.
  auto s = cabinet("/Direction");
  f.messages().shown.clear();
  choisircabinet(f.docbase(), s, "/Service à la clientèle");
  EXPECT_TRUE(f.messages().texts().empty());
}

TEST_F(SecuriteTest, SaveAndCancelButtons) {
  const std::string question = "voulez-vous enregistrer les modifications que vous avez effectuées ?";
  auto s = projet();
  EXPECT_FALSE(sauvegarder(f.docbase(), s));
  EXPECT_TRUE(annuler(f.docbase(), s));  // nothing to lose: closes without asking
  EXPECT_EQ(f.messages().texts(), std::vector<std::string>{"Aucune modifications à sauvegarder"});

  ASSERT_TRUE(affecterusager(s, index(s.cpd, "luc")));
  f.messages().shown.clear();
  f.messages().answer(MessageAnswer::Cancel);
  f.messages().answer(MessageAnswer::Cancel);
  EXPECT_FALSE(sauvegarder(f.docbase(), s));
  EXPECT_FALSE(annuler(f.docbase(), s));  // the window stays open, still modified
  EXPECT_TRUE(s.modifie);
  EXPECT_EQ(f.permit(kRefonte, "luc"), 0);
  EXPECT_EQ(f.messages().texts(), (std::vector<std::string>{question, question}));

  f.messages().answer(MessageAnswer::Ok);
  EXPECT_TRUE(annuler(f.docbase(), s));  // saved, then closes
  EXPECT_EQ(f.permit(kRefonte, "luc"), 5);
  EXPECT_FALSE(s.modifie);

  ASSERT_TRUE(retirerusager(s, index(s.cpa, "luc")));
  f.messages().answer(MessageAnswer::Ok);
  EXPECT_TRUE(sauvegarder(f.docbase(), s));
  EXPECT_EQ(f.permit(kRefonte, "luc"), 0);
  EXPECT_FALSE(retirerusager(s, 0));  // nobody left to remove
}

}  // namespace
}  // namespace tolvane::testing
