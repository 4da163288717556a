// The rules that need no docbase: how a rights text is read back into a row, the cabinets' ACL
// and group names, what a save grants where, and the rights dialog's lists.
#include <gtest/gtest.h>

#include "DroitsDossiers.h"
#include "ProjetsGeneraux.h"
#include "SecuritePgen.h"
#include "text/Text.h"

namespace tolvane::generalprojects {
namespace {

using Octroi = foncDocBase::Octroi;

TEST(Separerengroupe, ReadersWritersAndPublicByMode) {
  struct Case {
    const char* droits;
    Mode mode;
    const char* cabinet;
    Groupes attendu;
  };
  const Case cases[] = {
      {"", Mode::projet, "", {"", "", "privé"}},
      // A project's writers hold exactly 6; its leads' 7 is shown nowhere.
      {"anne+6;luc+3;marc+7", Mode::projet, "", {"luc", "anne", "privé"}},
      // A cabinet's writers hold exactly 7; a 6 there is shown nowhere.
      {"anne+7;luc+3;marc+6", Mode::cabinet, "/Direction", {"luc", "anne", "privé"}},
      // Levels 5, 4 and 1 all read as reading.
      {"gabriel+5;louise+4;paul+1", Mode::projet, "", {"gabriel;louise;paul", "", "privé"}},
      {"gabriel+5;louise+4", Mode::cabinet, "/Direction", {"gabriel;louise", "", "privé"}},
      // "employés cad" makes a project folder public and is not listed...
      {"employés cad+3;luc+3", Mode::projet, "", {"luc", "", "public"}},
      // ... but is an ordinary reader in a cabinet.
      {"employés cad+3", Mode::cabinet, "/Direction", {"employés cad", "", "privé"}},
      // The cabinet's own group makes a cabinet folder public, and is a reader in a project.
      {"direction+3;luc+3", Mode::cabinet, "/Direction", {"luc", "", "public"}},
      {"direction+3", Mode::projet, "", {"direction", "", "privé"}},
      {"service à la clientèle+3;josée+7", Mode::cabinet, "/Service à la clientèle", {"", "josée", "public"}},
      // The group is compared exactly: another case is another name.
      {"Service à la clientèle+3", Mode::cabinet, "/Service à la clientèle", {"Service à la clientèle", "", "privé"}},
      // Several writers and readers keep their order.
      {"anne+6;gabriel+3;luc+6;marc+3", Mode::projet, "", {"gabriel;marc", "anne;luc", "privé"}},
      // An entry without a level names nobody.
      {"anne;luc+3;marc+x", Mode::projet, "", {"luc", "", "privé"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(séparerengroupe(c.droits, c.mode, c.cabinet), c.attendu) << c.droits << " / " << c.cabinet;
  }
}

TEST(Cabinets, TheSixInTheirOrderAndTheirNames) {
  EXPECT_EQ(populercabinet(), (Noms{"/Interservice", "/Direction", "/Service à la clientèle",
                                    "/Service de la Conception", "/Recherche et Développement", "/Production et TI"}));
  struct Case {
    const char* cabinet;
    const char* acab;
    const char* ados;
    const char* groupe;
  };
  const Case cases[] = {
      {"/Interservice", "ACAB INTERSERVICE", "ADOS INTERSERVICE", "interservice"},
      {"/Service à la clientèle", "ACAB SERVICE À LA CLIENTÈLE", "ADOS SERVICE À LA CLIENTÈLE",
       "service à la clientèle"},
      {"/Recherche et Développement", "ACAB RECHERCHE ET DÉVELOPPEMENT", "ADOS RECHERCHE ET DÉVELOPPEMENT",
       "recherche et développement"},
      {"/Production et TI", "ACAB PRODUCTION ET TI", "ADOS PRODUCTION ET TI", "production et ti"},
      // Beyond French: Latin Extended-A, ÿ whose capital lies outside Latin-1, and ß that becomes two letters.
      {"/Œuvres d'Ÿves", "ACAB ŒUVRES D'ŸVES", "ADOS ŒUVRES D'ŸVES", "œuvres d'ÿves"},
      {"/Straße", "ACAB STRASSE", "ADOS STRASSE", "straße"},
      // Only the first character goes, whatever it is.
      {"Éditions", "ACAB DITIONS", "ADOS DITIONS", "ditions"},
      {"", "ACAB ", "ADOS ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aclCabinet(c.cabinet), c.acab) << c.cabinet;
    EXPECT_EQ(aclSousDossiersCabinet(c.cabinet), c.ados) << c.cabinet;
    EXPECT_EQ(groupeCabinet(c.cabinet), c.groupe) << c.cabinet;
  }
}

TEST(Casse, FullUnicodeMappingLetterByLetter) {
  struct Case {
    const char* texte;
    const char* majuscules;
    const char* minuscules;
  };
  const Case cases[] = {
      {"Service à la clientèle", "SERVICE À LA CLIENTÈLE", "service à la clientèle"},
      {"Œuf ÿ Ÿ", "ŒUF Ÿ Ÿ", "œuf ÿ ÿ"},
      {"Ĳssel ŉ", "ĲSSEL ʼN", "ĳssel ŉ"},           // a special mapping to two letters
      {"Ωmega Жук", "ΩMEGA ЖУК", "ωmega жук"},       // Greek, Cyrillic
      {"ǅ", "Ǆ", "ǆ"},                               // a title-case letter
      {"ﬁn", "FIN", "ﬁn"},                           // a ligature upper-cases to two letters
      {"İ", "İ", "i̇"},                              // lower-cases to i and a combining dot
      {"×÷ 123 -_/", "×÷ 123 -_/", "×÷ 123 -_/"},  // no case
      {"𐐨", "𐐀", "𐐨"},                                // beyond the first plane
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::upper(c.texte), c.majuscules) << c.texte;
    EXPECT_EQ(text::lower(c.texte), c.minuscules) << c.texte;
  }
  // Bytes that are not UTF-8 come through as they were.
  EXPECT_EQ(text::upper("a\xE9" "b\xC3"), "A\xE9" "B\xC3");
}

Ligne ligne(const char* nom, const char* ecriture, const char* lecture, const char* publique, const char* id,
            const char* modifie) {
  return {nom, ecriture, lecture, publique, "", id, modifie};
}

TEST(PlanProjet, GrantsOfEditedAndUneditedRows) {
  const std::vector<Ligne> lignes{
      ligne("Livrables", "luc;louise", "gabriel", "public", "l", "oui"),
      ligne("Gestion", "marc", "paul", "public", "g", "non"),  // not edited: only the project folder
      ligne("Budget", "", "", "privé", "b", "oui"),            // edited to nothing: its default only
      ligne("Archives", "", "anne", "privé", "a", "non"),
  };
  const std::vector<PlanDossier> attendu{
      {"p",
       "dossier du projet",
       "ACL_PROJET_GENERAL",
       {{"anne", 5},
        {"zoé", 5},
        {"gabriel", 3},
        {"employés cad", 3},
        {"luc", 3},
        {"louise", 3},
        {"marc", 3},
        {"paul", 3},
        {"employés cad", 3},
        {"anne", 3}}},  // a lead named in a row ends at 3, as the grants come in that order
      {"l",
       "sous-dossier « Livrables »",
       "ACL_SOUS_DOSSIER_PROJET_GENERAL",
       {{"gabriel", 3}, {"employés cad", 3}, {"luc", 6}, {"louise", 6}, {"anne", 7}, {"zoé", 7}}},
      {"b", "sous-dossier « Budget »", "ACL_SOUS_DOSSIER_PROJET_GENERAL", {{"anne", 7}, {"zoé", 7}}},
  };
  EXPECT_EQ(planProjet("p", {"anne", "zoé"}, lignes), attendu);

  // No lead and no row: the project folder goes back to its ACL alone.
  EXPECT_EQ(planProjet("p", {}, {}), (std::vector<PlanDossier>{{"p", "dossier du projet", "ACL_PROJET_GENERAL", {}}}));
  // Empty pieces in a cell name nobody.
  EXPECT_EQ(planProjet("p", {}, {ligne("L", ";luc;", "", "privé", "l", "oui")})[1].permissions,
            (std::vector<Octroi>{{"luc", 6}}));
}

TEST(PlanCabinet, OnlyEditedRowsAndTheCabinetsOwnNames) {
  const std::vector<Ligne> lignes{
      ligne("Admissions", "éric", "luc;anne", "public", "a", "oui"),
      ligne("Plaintes", "marc", "", "public", "p", "non"),
  };
  const std::vector<PlanDossier> attendu{
      {"c", "cabinet /Service à la clientèle", "ACAB SERVICE À LA CLIENTÈLE", {}},
      {"a",
       "sous-dossier « Admissions »",
       "ADOS SERVICE À LA CLIENTÈLE",
       {{"éric", 7}, {"luc", 3}, {"anne", 3}, {"service à la clientèle", 3}}},
  };
  EXPECT_EQ(planCabinet("c", "/Service à la clientèle", lignes), attendu);
}

TEST(DroitsDossier, FilledFromTheRowMovedAndWrittenBack) {
  Securite s;
  s.lesdroits = {ligne("Livrables", "luc;marc", "", "public", "l", "non"),
                 ligne("Budget", "", "anne", "privé", "b", "non")};
  s.lesdroits[0].userdisp = "anne;gabriel";

  DroitsDossier d;
  EXPECT_FALSE(ouvrirdroits(s, 2, d));
  EXPECT_FALSE(s.modifie);
  ASSERT_TRUE(ouvrirdroits(s, 0, d));
  EXPECT_TRUE(s.modifie);  // opening the dialog is enough, whatever it ends with
  EXPECT_EQ(d, (DroitsDossier{"Livrables", {"luc", "marc"}, {}, {"anne", "gabriel"}, true, 0, "l"}));

  // Arrows without a selection change nothing.
  for (auto* fleche : {&Command1, &Command2, &Command3, &Command4}) EXPECT_FALSE((*fleche)(d, -1));
  EXPECT_FALSE(Command2(d, 0));  // the readers list is empty
  EXPECT_TRUE(Command1(d, 1));   // gabriel reads
  EXPECT_TRUE(Command3(d, 0));   // luc back to the available names
  EXPECT_TRUE(Command3(d, 0));   // marc too: no writer left
  EXPECT_TRUE(Command4(d, 0));   // anne writes
  EXPECT_TRUE(Command2(d, 0));   // gabriel back
  EXPECT_TRUE(Command1(d, 0));   // luc reads
  d.dossierpublic = false;
  EXPECT_EQ(d.de, Noms{"anne"});
  EXPECT_EQ(d.dl, Noms{"luc"});
  EXPECT_EQ(d.dispo, (Noms{"marc", "gabriel"}));

  // Annuler writes nothing: the row is as it was until OK.
  EXPECT_EQ(s.lesdroits[0].modifie, "non");
  ASSERT_TRUE(validerdroits(s, d));
  EXPECT_EQ(s.lesdroits[0], (Ligne{"Livrables", "anne", "luc", "privé", "marc;gabriel", "l", "oui"}));
  EXPECT_EQ(s.lesdroits[1].modifie, "non");

  // Every writer moved back leaves an empty cell.
  ASSERT_TRUE(ouvrirdroits(s, 0, d));
  EXPECT_TRUE(Command3(d, 0));
  ASSERT_TRUE(validerdroits(s, d));
  EXPECT_EQ(s.lesdroits[0].ecriture, "");

  // A list refilled while the dialog was open: its row is gone or is another folder.
  ASSERT_TRUE(ouvrirdroits(s, 1, d));
  s.lesdroits = {ligne("Autre", "", "", "privé", "x", "non"), ligne("Autre 2", "", "", "privé", "y", "non")};
  EXPECT_FALSE(validerdroits(s, d));
  EXPECT_EQ(s.lesdroits[1].modifie, "non");

  EXPECT_EQ(grouperlistview({}), "");
  EXPECT_EQ(grouperlistview({"a", "b c", "d"}), "a;b c;d");
  EXPECT_EQ(initialiserleschamps("", "", "", "privé", 3, "i"), (DroitsDossier{"", {}, {}, {}, false, 3, "i"}));
}

TEST(Ligne, CellsInColumnOrder) {
  const Ligne l{"Livrables", "anne", "luc", "public", "a;b", "0b01", "oui"};
  EXPECT_EQ(l.cellules(), (Ligne::Cellules{"Livrables", "anne", "luc", "public", "a;b", "0b01", "oui"}));
  EXPECT_EQ(Ligne::depuis(l.cellules()), l);
}

}  // namespace
}  // namespace tolvane::generalprojects
