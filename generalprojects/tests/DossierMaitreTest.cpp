// Creating a master folder in a project or a cabinet: checks by full path, the ACL of its kind,
// the row it adds to the security window, and all or nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "DossierMaitre.h"
#include "PgenFixture.h"
#include "SecuritePgen.h"
#include "dfc/Error.h"
#include "text/Text.h"

namespace tolvane::testing {
namespace {

using namespace tolvane::generalprojects;

const std::string kRefonte = "/Projet General/Refonte du site";
const std::string kGuide = "/Projet General/Formation/Guide d'accueil";
const std::string kClientele = "/Service à la clientèle";

Noms trie(Noms noms) {
  std::sort(noms.begin(), noms.end());
  return noms;
}

// As an administrator: the one who makes master folders in projects and cabinets alike.
class DossierMaitreTest : public ::testing::Test {
 protected:
  DossierMaitreTest() { f.connecter("admin"); }
  PgenFixture f;
  std::size_t dossiers() { return f.compte("select r_object_id from dm_folder"); }
};

TEST_F(DossierMaitreTest, ButtonChecksAsksAndRefusesByFullPath) {
  struct Case {
    std::string parent, type, nom;
    MessageAnswer reponse;
    IssueDossierMaitre issue;
    std::vector<std::string> messages;
  };
  const std::string question = "voulez-vous créer le dossier maître ";
  const std::string existant = "nom de dossier existant - opération annulée";
  const Case cases[] = {
      {kRefonte, "projet", "", MessageAnswer::Ok, IssueDossierMaitre::NomInvalide, {"Nom de projet Invalide Invalide"}},
      {kRefonte, "projet", "a/b", MessageAnswer::Ok, IssueDossierMaitre::NomInvalide,
       {"Nom de projet Invalide Invalide"}},
      {kRefonte, "projet", "Budget", MessageAnswer::Cancel, IssueDossierMaitre::Annule, {question + "Budget ?"}},
      // Already under this parent.
      {kRefonte, "projet", "Livrables", MessageAnswer::Ok, IssueDossierMaitre::Existant,
       {question + "Livrables ?", existant}},
      // "Budget" is a master folder of /Direction and of the template: another parent is no matter.
      {kRefonte, "projet", "Budget", MessageAnswer::Ok, IssueDossierMaitre::Cree, {question + "Budget ?"}},
      {kGuide, "projet", "Budget", MessageAnswer::Ok, IssueDossierMaitre::Cree, {question + "Budget ?"}},
      {kRefonte + "/", "projet", "Budget", MessageAnswer::Ok, IssueDossierMaitre::Existant,
       {question + "Budget ?", existant}},
      {kClientele, "autre", "Plaintes", MessageAnswer::Ok, IssueDossierMaitre::Cree, {question + "Plaintes ?"}},
  };
  for (const auto& c : cases) {
    const auto avant = dossiers();
    f.messages().shown.clear();
    f.messages().answer(c.reponse);
    const auto r = ajouterdossiermaitre(f.docbase(), c.parent, c.type, c.nom);
    EXPECT_EQ(r.issue, c.issue) << c.parent << " " << c.nom;
    EXPECT_EQ(f.messages().texts(), c.messages) << c.parent << " " << c.nom;
    const bool cree = c.issue == IssueDossierMaitre::Cree;
    EXPECT_EQ(dossiers(), avant + (cree ? 1 : 0)) << c.parent << " " << c.nom;
    if (cree) {
      EXPECT_EQ(r.ligne.id, f.idAt(c.parent + "/" + c.nom));
    }
  }
}

TEST_F(DossierMaitreTest, TheNewFolderGetsTheAclOfItsKindAndARowThatSavingLeavesAlone) {
  const auto budget = creerdossiermaitre(f.docbase(), kRefonte, "projet", "Budget");
  EXPECT_EQ(f.typeDe(kRefonte + "/Budget"), "dossier_maitre");
  EXPECT_EQ(f.aclDe(kRefonte + "/Budget"), "ACL_SOUS_DOSSIER_PROJET_GENERAL");
  EXPECT_EQ(budget.cellules(),
            (Ligne{"Budget", "", "", "privé", budget.userdisp, f.idAt(kRefonte + "/Budget"), "non"}.cellules()));
  EXPECT_EQ(trie(text::split(budget.userdisp, ';')), (Noms{"anne", "gabriel", "louise", "luc", "marc"}));

  const auto plaintes = creerdossiermaitre(f.docbase(), kClientele, "autre", "Plaintes");
  EXPECT_EQ(f.aclDe(kClientele + "/Plaintes"), "ADOS SERVICE À LA CLIENTÈLE");
  EXPECT_EQ(trie(text::split(plaintes.userdisp, ';')), (Noms{"josée", "éric"}));

  // The security window lists it as the dialog said, and a save without editing it keeps its ACL.
  Securite s;
  init_letypedeprojet(s, "cabinet");
  choisircabinet(f.docbase(), s, kClientele);
  ASSERT_TRUE(std::find(s.lesdroits.begin(), s.lesdroits.end(), plaintes) != s.lesdroits.end());
  s.modifie = true;
  effectuer_sauvegarde(f.docbase(), s);
  EXPECT_EQ(f.aclDe(kClientele + "/Plaintes"), "ADOS SERVICE À LA CLIENTÈLE");

  Securite p;
  init_letypedeprojet(p, "projet");
  pgen_projetencours(f.docbase(), p, kRefonte);
  ASSERT_TRUE(std::find(p.lesdroits.begin(), p.lesdroits.end(), budget) != p.lesdroits.end());
  p.modifie = true;
  effectuer_sauvegarde(f.docbase(), p);
  EXPECT_EQ(f.aclDe(kRefonte + "/Budget"), "ACL_SOUS_DOSSIER_PROJET_GENERAL");
}

TEST_F(DossierMaitreTest, AFailedCreationLeavesNothing) {
  // A cabinet without its "ADOS" ACL (it borrows another cabinet's): the folder is made, then its
  // ACL cannot be found.
  f.fixture().dql("CREATE dm_cabinet OBJECT SET object_name = 'Archives', SET acl_name = 'ACAB DIRECTION', "
                  "SET acl_domain = 'ROVIDOVUV'");
  const auto avant = dossiers();
  try {
    creerdossiermaitre(f.docbase(), "/Archives", "autre", "Anciens");
    FAIL() << "the folder was made without its ACL";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("création du dossier maître /Archives/Anciens, ACL ADOS ARCHIVES"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(f.idAt("/Archives/Anciens"), "");
  EXPECT_EQ(dossiers(), avant);
}

}  // namespace
}  // namespace tolvane::testing
