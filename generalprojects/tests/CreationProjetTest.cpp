// Creating a general project: the lists offered, the "Ok" button's checks, copies from the
// template at any depth, and all or nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "CreationProjet.h"
#include "PgenFixture.h"
#include "dfc/Error.h"

namespace tolvane::testing {
namespace {

using namespace tolvane::generalprojects;

const std::string kGab = "/Projet General/Gabarit No. projet général";

class CreationTest : public ::testing::Test {
 protected:
  PgenFixture f;

  std::vector<EntreeGabarit> choisir(const std::vector<std::string>& noms) {
    const auto entrees = listedesdossiers(f.docbase());
    std::vector<EntreeGabarit> choisies;
    for (const auto& nom : noms) {
      const auto it = std::find_if(entrees.begin(), entrees.end(), [&](const auto& e) { return e.nom == nom; });
      if (it == entrees.end()) throw DFCLib::Error("no template entry " + nom);
      choisies.push_back(*it);
    }
    return choisies;
  }
  std::size_t dossiersDans(const std::string& id) {
    return f.compte("select r_object_id from dm_folder where folder(id('" + id + "'))");
  }
};

TEST_F(CreationTest, ListsOfferEveryTemplateMasterFolderAtAnyDepthAndTheSubCategories) {
  std::map<std::string, std::string> chemins;
  for (const auto& e : listedesdossiers(f.docbase())) {
    EXPECT_EQ(e.id, f.idAt(e.chemin)) << e.chemin;
    chemins[e.nom] = e.chemin;
  }
  const std::map<std::string, std::string> attendu{
      {"Gestion de projet", kGab + "/Gestion de projet"},
      {"Livrables", kGab + "/Livrables"},
      {"Versions finales", kGab + "/Livrables/Versions finales"},
      {"Budget", kGab + "/Administration/Budget"},  // under a plain folder: not offered itself
  };
  EXPECT_EQ(chemins, attendu);
  // The projects and the template are not sub-categories.
  EXPECT_EQ(souscategories(f.docbase()), (Noms{"Aucune", "Formation"}));
  EXPECT_TRUE(f.messages().texts().empty());
}

TEST(CheminProjet, UnderTheCabinetOrASubCategory) {
  struct Case {
    const char* nom;
    const char* souscat;
    const char* chemin;
  };
  const Case cases[] = {
      {"Portail", "Aucune", "/Projet General/Portail"},
      {"Portail", "", "/Projet General/Portail"},
      {"Portail", "Formation", "/Projet General/Formation/Portail"},
      {"Portail", "aucune", "/Projet General/aucune/Portail"},  // only the exact text means none
      {" Portail ", "Formation", "/Projet General/Formation/ Portail "},
  };
  for (const auto& c : cases) EXPECT_EQ(cheminProjet(c.nom, c.souscat), c.chemin) << c.nom << " / " << c.souscat;
}

TEST_F(CreationTest, CopiesEachChosenEntryFromItsRealPath) {
  const auto cree = creerProjetGeneral(f.docbase(), "Nouveau portail", "Formation",
                                       choisir({"Gestion de projet", "Budget", "Livrables", "Versions finales"}));
  const std::string projet = "/Projet General/Formation/Nouveau portail";
  EXPECT_EQ(cree, (ProjetCree{f.idAt(projet), projet}));
  EXPECT_EQ(f.typeDe(projet), "dossier_projet_general");
  EXPECT_EQ(f.aclDe(projet), "ACL_PROJET_GENERAL");
  // Budget, from depth two, lands directly in the project; "Versions finales" comes inside its
  // parent's copy and not a second time on its own.
  EXPECT_EQ(dossiersDans(cree.id), 3u);
  for (const char* sous : {"/Gestion de projet", "/Budget", "/Livrables", "/Livrables/Versions finales"}) {
    EXPECT_EQ(f.typeDe(projet + sous), "dossier_maitre") << sous;
    EXPECT_EQ(f.aclDe(projet + sous), "ACL_SOUS_DOSSIER_PROJET_GENERAL") << sous;
  }
  EXPECT_FALSE(f.idAt(projet + "/Livrables/Modèle de rapport").empty());  // copies are deep

  // Entries left unchosen are not copied; with none, the project has only its ACL.
  const auto seul = creerProjetGeneral(f.docbase(), "Budget seul", "Aucune", choisir({"Budget"}));
  EXPECT_EQ(dossiersDans(seul.id), 1u);
  EXPECT_FALSE(f.idAt("/Projet General/Budget seul/Budget").empty());
  const auto vide = creerProjetGeneral(f.docbase(), "Vide", "Aucune", {});
  EXPECT_EQ(dossiersDans(vide.id), 0u);
  EXPECT_EQ(f.aclDe("/Projet General/Vide"), "ACL_PROJET_GENERAL");
}

TEST_F(CreationTest, OkButtonChecksAsksThenCreates) {
  struct Case {
    std::string nom, souscat;
    MessageAnswer reponse;
    IssueCreation issue;
    std::vector<std::string> messages;
  };
  const std::string question = "voulez-vous créer le dossier de projet ";
  const Case cases[] = {
      {"", "Aucune", MessageAnswer::Ok, IssueCreation::NomInvalide, {"Nom de projet Invalide Invalide"}},
      {"Portail/2", "Aucune", MessageAnswer::Ok, IssueCreation::NomInvalide, {"Nom de projet Invalide Invalide"}},
      {"Portail", "Aucune", MessageAnswer::Cancel, IssueCreation::Annulee, {question + "Portail ?"}},
      // A project name is refused wherever it already is.
      {"Guide d'accueil",
       "Aucune",
       MessageAnswer::Ok,
       IssueCreation::NomExistant,
       {question + "Guide d'accueil ?", "nom de projet existant - opération annulée"}},
      // So is a path that a sub-category already takes.
      {"Formation",
       "Aucune",
       MessageAnswer::Ok,
       IssueCreation::NomExistant,
       {question + "Formation ?", "nom de projet existant - opération annulée"}},
      {" Portail ", "Formation", MessageAnswer::Ok, IssueCreation::Creee, {question + " Portail  ?"}},
  };
  for (const auto& c : cases) {
    const auto dossiers = f.compte("select r_object_id from dm_folder");
    f.messages().shown.clear();
    f.messages().answer(c.reponse);
    const auto r = ajouterprojet(f.docbase(), c.nom, c.souscat, choisir({"Livrables"}));
    EXPECT_EQ(r.issue, c.issue) << c.nom;
    EXPECT_EQ(f.messages().texts(), c.messages) << c.nom;
    if (c.issue == IssueCreation::Creee) {
      EXPECT_EQ(r.projet.chemin, "/Projet General/Formation/ Portail ");
      EXPECT_EQ(r.projet.id, f.idAt(r.projet.chemin));
      EXPECT_EQ(f.compte("select r_object_id from dm_folder"), dossiers + 3);  // with Livrables and what it holds
    } else {
      EXPECT_EQ(f.compte("select r_object_id from dm_folder"), dossiers) << c.nom;
    }
  }
  ASSERT_FALSE(f.messages().shown.empty());
  EXPECT_EQ(f.messages().shown.front().buttons, MessageButtons::OkCancel);
}

TEST_F(CreationTest, AFailureMidCreationLeavesNothingBehind) {
  // Listed, then taken out of the template before the creation reaches it.
  const auto choisies = choisir({"Gestion de projet", "Livrables", "Budget"});
  f.fixture().dql("DELETE dossier_maitre OBJECTS WHERE FOLDER('" + kGab + "/Administration') AND object_name = 'Budget'");
  const auto dossiers = f.compte("select r_object_id from dm_folder");
  const auto documents = f.compte("select r_object_id from dm_document");
  const auto acls = f.compte("select r_object_id from dm_acl");
  const auto avant = f.etat("/Projet General");
  try {
    // The sub-category is new too: made on the way, and undone with the rest.
    creerProjetGeneral(f.docbase(), "Essai", "Nouvelle catégorie", choisies);
    FAIL() << "the creation went through without its template entry";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("création du projet général Essai, copie du gabarit " + kGab +
                                         "/Administration/Budget"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(f.idAt("/Projet General/Nouvelle catégorie"), "");
  EXPECT_EQ(f.compte("select r_object_id from dm_folder"), dossiers);
  EXPECT_EQ(f.compte("select r_object_id from dm_document"), documents);
  EXPECT_EQ(f.compte("select r_object_id from dm_acl"), acls);
  EXPECT_EQ(f.etat("/Projet General"), avant);
  // The session goes on: without the missing entry the same creation succeeds.
  EXPECT_NO_THROW(creerProjetGeneral(f.docbase(), "Essai", "Nouvelle catégorie", choisir({"Livrables"})));
}

}  // namespace
}  // namespace tolvane::testing
