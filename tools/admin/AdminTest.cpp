// tolvane-admin as cron runs it: the built program on a fixture docbase, its exit status, its
// summary on standard output and its messages on standard error. The command line's reading is
// tested on its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Admin.h"
#include "TestSupport.h"
#include "dfc/Error.h"

// The process environment, which POSIX provides without declaring it; lancer copies it into the
// child's environment.
extern char** environ;

namespace tolvane::testing {
namespace {

using admin::kEchec;
using admin::kRefus;
using admin::kReussi;

// What one run left behind: the exit status, or -1 when the program did not exit normally, and the
// whole text it wrote on standard output and on standard error, read back from files once it
// ended.
struct Resultat {
  int statut = -1;
  std::string sortie;
  std::string erreurs;
};

std::string lire(const std::filesystem::path& fichier) {
  std::ifstream in(fichier);
  std::ostringstream texte;
  texte << in.rdbuf();
  return texte.str();
}

// A substring test, so that a check can ignore the lines around the part it expects, such as other
// summary lines or a usage text that follows a message.
bool contient(const std::string& texte, const std::string& morceau) { return texte.find(morceau) != std::string::npos; }

// gtest builds a new fixture for each test, so every test starts from its own docbase made from
// the three fixtures, and changes made by one test do not reach the next.
class AdminTest : public ::testing::Test {
 protected:
  // "cours" is the docbase name that the tests pass as the program's first argument.
  AdminTest()
      : fixture_("cours", {TOLVANE_COURS_FIXTURE, TOLVANE_MENAGE_FIXTURE, TOLVANE_ADMIN_FIXTURE}) {}

  // Runs the program in its own session, so that it has no terminal to ask a password on, with
  // standard input empty and TOLVANE_PASSWORD only when given.
  Resultat lancer(const std::vector<std::string>& args, const std::string& motDePasseEnv = {}) {
    // Every TOLVANE_PASSWORD entry is dropped (rfind at position 0 is a prefix test), so one set
    // in the calling shell cannot decide the "no password" case. It is added back only when
    // motDePasseEnv is non-empty, so an empty password can't be given this way.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("TOLVANE_PASSWORD=", 0) != 0) env.emplace_back(*e);
    }
    if (!motDePasseEnv.empty()) env.push_back("TOLVANE_PASSWORD=" + motDePasseEnv);
    // envp and argv point into the strings of env and tous through data(), so those vectors must
    // not grow or change until posix_spawn has returned.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // argv[0], the built program's path, is also the path that posix_spawn runs, since posix_spawn
    // does not search PATH.
    std::vector<std::string> tous{TOLVANE_ADMIN};
    tous.insert(tous.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : tous) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Both files sit in the fixture's directory and are truncated on open, so a second run in the
    // same test starts with empty files.
    const auto sortie = fixture_.directory() / "sortie.txt";
    const auto erreurs = fixture_.directory() / "erreurs.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the program can never wait on it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    // POSIX_SPAWN_SETSID starts the child in a new session with no controlling terminal. Opening
    // /dev/tty in demanderMotDePasse then fails, so the password prompt can't block the test even
    // when the test itself runs in a terminal.
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int lance = posix_spawn(&pid, argv[0], &actions, &attributs, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributs);
    // posix_spawn returns an error number instead of setting errno; nonzero means the child never
    // started. The attribute objects are already destroyed at this point.
    if (lance != 0) throw DFCLib::Error("cannot start " + tous[0]);
    int etat = 0;
    // The files are read only after waitpid, so they hold everything the program wrote. A child
    // killed by a signal gives -1, which matches none of the three exit statuses.
    waitpid(pid, &etat, 0);
    return {WIFEXITED(etat) ? WEXITSTATUS(etat) : -1, lire(sortie), lire(erreurs)};
  }
  // Runs a statement straight on the fixture's docbase, outside the program, either to prepare a
  // failure or to check what a run changed.
  std::vector<std::vector<std::string>> dql(const std::string& statement) { return fixture_.dql(statement); }
  std::string typeDe(const std::string& nom) {
    // at(0) throws std::out_of_range when no document has that name, so the test fails instead of
    // reading past the end.
    return dql("select r_object_type from dm_document where object_name = '" + nom + "'").at(0).at(0);
  }

  FixtureDocbase fixture_;
};

// Standard error is a file here, not a terminal, so progress comes as "[i/n]" lines rather than a
// bar, and its exact text can be compared.
TEST_F(AdminTest, ReapplyByAManagerSucceedsWithALinePerProject) {
  // The password from the environment, as cron gives it.
  const auto r = lancer({"cours", "-Ugestion", "reapply"}, "tolvane");
  EXPECT_EQ(r.statut, kReussi) << r.erreurs;
  EXPECT_TRUE(contient(r.sortie, "  projets : 3\n  réappliqués : 3\n  dont réparés : 1\n  échecs : 0\n")) << r.sortie;
  EXPECT_TRUE(contient(r.sortie, "  340-101-MQ-00-1 : Documentation du projet de cours, Composantes examens, "
                                 "Composantes corrigés\n"))
      << r.sortie;
  EXPECT_EQ(r.erreurs,
            "[1/3] 340-101-MQ-00-1 : sécurité réappliquée, sous-dossiers recréés : Documentation du projet de cours, "
            "Composantes examens, Composantes corrigés\n"
            "[2/3] 601-101-MQ-00-1 : sécurité réappliquée\n"
            "[3/3] 601-104-MQ-d'été-1 : sécurité réappliquée\n");
  // The repair named in the summary is also checked in the docbase: the recreated folder now
  // exists.
  EXPECT_FALSE(fixture_.idAt("/Projet Cours/340-101-MQ-00-1/Composantes examens").empty());
}

TEST_F(AdminTest, FailedProjectsAreListedAndTheStatusSaysSo) {
  // These two statements change the template's security so that reapplying fails on all 3
  // projects, and the error text names the deleted ACL.
  dql("UPDATE dossier_maitre OBJECTS SET acl_name = 'ACL_COMPOSANTES_EXAMENS', SET acl_domain = 'ROVIDOVUV' WHERE "
      "object_name = 'Suivi après diffusion'");
  dql("DELETE dm_acl OBJECTS WHERE object_name = 'ACL_SUIVI_POST_IMPLANTATION'");
  const auto r = lancer({"cours", "-Ugestion", "-Ptolvane", "reapply"});
  // Failures after a successful login and admission give kEchec, not kRefus.
  EXPECT_EQ(r.statut, kEchec);
  EXPECT_TRUE(contient(r.sortie, "  réappliqués : 0\n  dont réparés : 0\n  échecs : 3\n")) << r.sortie;
  EXPECT_TRUE(contient(r.sortie, "Projets en échec, laissés tels qu'ils étaient :\n  340-101-MQ-00-1 : ")) << r.sortie;
  EXPECT_TRUE(contient(r.sortie, "ACL_SUIVI_POST_IMPLANTATION")) << r.sortie;
  EXPECT_TRUE(contient(r.erreurs, "[2/3] 601-101-MQ-00-1 : échec — ")) << r.erreurs;
  // Its repair went back with the failed save.
  EXPECT_TRUE(fixture_.idAt("/Projet Cours/340-101-MQ-00-1/Composantes examens").empty());
}

TEST_F(AdminTest, MenageIsForAdministratorsOnly) {
  const auto refus = lancer({"cours", "-Ugestion", "-Ptolvane", "menage"});
  EXPECT_EQ(refus.statut, kRefus);
  EXPECT_EQ(refus.erreurs, "Réservé aux membres du groupe admingroup.\n");
  EXPECT_EQ(refus.sortie, "");
  // The refused run changed nothing: the document still has its old type, which the
  // administrator's run below changes to imprime.
  EXPECT_EQ(typeDe("Échéancier.xls"), "gestion");

  const auto r = lancer({"cours", "-Uadmin", "-Ptolvane", "menage"});
  EXPECT_EQ(r.statut, kReussi) << r.erreurs;
  // 83 is the number of instructions in the fixture's menage. The progress line shows instruction
  // 7 retyping 1 document.
  EXPECT_TRUE(contient(r.sortie, "  instructions exécutées : 83 sur 83\n  documents retypés : 1\n")) << r.sortie;
  EXPECT_TRUE(contient(r.sortie, "  /Projet Cours/%/Composantes imprimées finales% : 1\n")) << r.sortie;
  EXPECT_TRUE(contient(r.erreurs, "[7/83] /Projet Cours/%/Composantes imprimées finales% : dm_document → imprime, "
                                  "changés : 1\n"))
      << r.erreurs;
  EXPECT_EQ(typeDe("Échéancier.xls"), "imprime");
}

TEST_F(AdminTest, RefusedLoginsAndAdmissions) {
  struct Cas {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case is refused with kRefus and writes nothing on standard output. Messages are matched
  // as substrings because a usage text may follow them.
  const Cas cas[] = {
      {{"cours", "-Ugestion", "-Pmauvais", "reapply"}, "Erreur de connection à la DocBase cours\n"},
      {{"inconnue", "-Ugestion", "-Ptolvane", "reapply"}, "Erreur de connection à la DocBase inconnue\n"},
      {{"cours", "-Uanne", "-Ptolvane", "reapply"},
       "vous n'êtes pas membre du groupe conception gestion, vous ne pouvez utiliser cette version du programme\n"},
      // No -P, no TOLVANE_PASSWORD and no terminal to ask on.
      {{"cours", "-Ugestion", "reapply"}, "tolvane-admin : aucun mot de passe"},
      {{"cours", "-Ugestion", "-Ptolvane"}, "tolvane-admin : la commande manque\nusage : tolvane-admin <docbase>"},
      {{"cours", "-Ugestion", "-Ptolvane", "reaply"}, "tolvane-admin : commande inconnue : reaply\n"},
  };
  for (const auto& c : cas) {
    const auto r = lancer(c.args);
    EXPECT_EQ(r.statut, kRefus) << c.args.back() << ": " << r.erreurs;
    EXPECT_TRUE(contient(r.erreurs, c.message)) << r.erreurs;
    EXPECT_EQ(r.sortie, "") << c.args.back();
  }
  // The folder that a successful reapply would recreate is still missing, so none of the refused
  // runs reached the command.
  EXPECT_TRUE(fixture_.idAt("/Projet Cours/340-101-MQ-00-1/Composantes examens").empty());  // nothing ran
}

TEST_F(AdminTest, CreateCourseWithTheDialogsChecks) {
  // The lowercase number is stored upper-cased, and the folder name joins number, option and
  // version with hyphens: 410-abc-12, 00, 1 gives 410-ABC-12-00-1.
  const auto r = lancer({"cours", "-Ugestion", "-Ptolvane", "create-course", "410-abc-12", "00", "1"});
  EXPECT_EQ(r.statut, kReussi) << r.erreurs;
  const std::string id = fixture_.idAt("/Projet Cours/410-ABC-12-00-1");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(r.sortie, "Projet de cours créé : /Projet Cours/410-ABC-12-00-1 (" + id + ")\n");
  // The new project folder holds 7 dossier_maitre.
  EXPECT_EQ(dql("select r_object_id from dossier_maitre where folder(id('" + id + "'))").size(), 7u);

  const auto existant = lancer({"cours", "-Ugestion", "-Ptolvane", "create-course", "410-ABC-12", "00", "1"});
  // Creating an existing project is a failed operation, kEchec; the badly formed number below is
  // refused before anything is created, kRefus.
  EXPECT_EQ(existant.statut, kEchec);
  EXPECT_EQ(existant.erreurs, "numéro de cours existant - opération annulée\n");

  const auto invalide = lancer({"cours", "-Ugestion", "-Ptolvane", "create-course", "410-ABC-1", "00", "1"});
  EXPECT_EQ(invalide.statut, kRefus);
  EXPECT_EQ(invalide.erreurs, "numéro de projet de cours Invalide\n");
  EXPECT_TRUE(fixture_.idAt("/Projet Cours/410-ABC-1-00-1").empty());
}

TEST_F(AdminTest, CreateGeneralCopiesTheChosenTemplateEntries) {
  // --sous-categorie places the project under /Projet General/Technologies, and --dossier copies
  // only the Livrables entry with its subfolder, so Gestion de projet is absent.
  const auto r = lancer({"cours", "-Ugestion", "-Ptolvane", "create-general", "Portail", "--sous-categorie",
                         "Technologies", "--dossier", "Livrables"});
  EXPECT_EQ(r.statut, kReussi) << r.erreurs;
  const std::string projet = "/Projet General/Technologies/Portail";
  EXPECT_TRUE(contient(r.sortie, "Projet général créé : " + projet + " (")) << r.sortie;
  EXPECT_FALSE(fixture_.idAt(projet + "/Livrables/Versions finales").empty());
  EXPECT_TRUE(fixture_.idAt(projet + "/Gestion de projet").empty());

  // Without --dossier, the whole template, as the window selects it.
  EXPECT_EQ(lancer({"cours", "-Ugestion", "-Ptolvane", "create-general", "Guide"}).statut, kReussi);
  EXPECT_FALSE(fixture_.idAt("/Projet General/Guide/Gestion de projet").empty());
  EXPECT_FALSE(fixture_.idAt("/Projet General/Guide/Livrables/Versions finales").empty());

  struct Cas {
    std::vector<std::string> args;
    int statut;
    std::string message;
  };
  // An existing name gives kEchec; an unknown template entry or sub-category gives kRefus. None of
  // the three creates Autre, as checked after the loop.
  const Cas cas[] = {
      {{"Guide"}, kEchec, "nom de projet existant - opération annulée\n"},
      {{"Autre", "--dossier", "Budget"}, kRefus, "entrée du gabarit inconnue : Budget\n"},
      {{"Autre", "--sous-categorie", "Inconnue"}, kRefus, "sous-catégorie inconnue : Inconnue\n"},
  };
  for (const auto& c : cas) {
    std::vector<std::string> args{"cours", "-Ugestion", "-Ptolvane", "create-general"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto echec = lancer(args);
    EXPECT_EQ(echec.statut, c.statut) << echec.erreurs;
    EXPECT_TRUE(contient(echec.erreurs, c.message)) << echec.erreurs;
  }
  EXPECT_TRUE(fixture_.idAt("/Projet General/Autre").empty());
}

TEST(LigneDeCommande, ReadAsTheInterfaceSays) {
  // --dossier may be repeated and keeps its order. Budget is accepted here because parsing does
  // not check the template; only a run rejects it.
  const auto l = admin::lireLigneDeCommande({"demo", "-Uadmin", "-Ptolvane", "create-general", "Portail", "--dossier",
                                             "Livrables", "--sous-categorie", "Technologies", "--dossier", "Budget"});
  EXPECT_EQ(l.docbase, "demo");
  EXPECT_EQ(l.usager, "admin");
  EXPECT_EQ(l.motDePasse, "tolvane");
  EXPECT_EQ(l.commande, "create-general");
  EXPECT_EQ(l.arguments, std::vector<std::string>{"Portail"});
  EXPECT_EQ(l.sousCategorie, "Technologies");
  EXPECT_EQ(l.dossiers, (std::vector<std::string>{"Livrables", "Budget"}));
  EXPECT_FALSE(admin::lireLigneDeCommande({"demo", "-Uadmin", "menage"}).motDePasse.has_value());
  // "-P" as a whole argument gives an empty password and does not take the next argument, so
  // "menage" is still read as the command.
  EXPECT_EQ(admin::lireLigneDeCommande({"demo", "-Uadmin", "-P", "menage"}).motDePasse, "");  // an empty password

  struct Cas {
    std::vector<std::string> args;
    std::string erreur;
  };
  const Cas cas[] = {
      {{}, "la docbase manque"},
      {{"demo", "reapply"}, "l'usager manque (-U<usager>)"},
      {{"demo", "-U", "reapply"}, "l'usager manque (-U<usager>)"},
      {{"demo", "-Uadmin"}, "la commande manque"},
      {{"demo", "-Uadmin", "-x", "reapply"}, "option inconnue : -x"},
      {{"demo", "-Uadmin", "-Ua", "reapply"}, "-U est donné deux fois"},
      {{"demo", "-Uadmin", "reapply", "tout"}, "reapply ne prend pas d'argument"},
      {{"demo", "-Uadmin", "create-course", "410-ABC-12", "00"}, "create-course <numéro> <option> <version>"},
      {{"demo", "-Uadmin", "create-general"}, "create-general <nom>"},
      {{"demo", "-Uadmin", "create-general", "A", "B"}, "create-general <nom>"},
      {{"demo", "-Uadmin", "create-general", "A", "--dossier"}, "--dossier attend une valeur"},
      {{"demo", "-Uadmin", "create-general", "A", "--type", "x"}, "option inconnue : --type"},
      {{"demo", "-Uadmin", "effacer"}, "commande inconnue : effacer"},
  };
  for (const auto& c : cas) {
    try {
      admin::lireLigneDeCommande(c.args);
      ADD_FAILURE() << "accepted: " << c.erreur;
    } catch (const admin::ErreurUsage& e) {
      // rfind(c.erreur, 0) == 0 checks that the message begins with the expected text, which
      // allows a detail to follow it.
      EXPECT_EQ(std::string(e.what()).rfind(c.erreur, 0), 0u) << e.what();
    }
  }
}

TEST(Barre, FitsTheTerminalAndCutsWholeCharacters) {
  EXPECT_EQ(admin::barre(5, 10, "601-101-MQ-00-1", 80), "[#########..........] 5/10 601-101-MQ-00-1");
  // At width 30 both the bar and the text shrink; the result is 29 characters long. The text is
  // cut before a whole character and ends with "…", which is several bytes in UTF-8.
  const std::string etroite = admin::barre(1, 3, "Composantes imprimées finales", 30);
  EXPECT_EQ(etroite, "[###.......] 1/3 Composantes…");
  // A total of 0 draws a full bar instead of dividing by zero.
  EXPECT_EQ(admin::barre(0, 0, "", 40), "[##########] 0/0 ");
}

TEST(DureeLisible, HoursMinutesSeconds) {
  using std::chrono::seconds;
  EXPECT_EQ(admin::dureeLisible(seconds(12)), "12 s");
  EXPECT_EQ(admin::dureeLisible(seconds(200)), "3 min 20 s");
  // 3720 s is 62 min: once there are hours, the seconds are dropped and the minutes get two
  // digits.
  EXPECT_EQ(admin::dureeLisible(seconds(3720)), "1 h 02 min");
}

}  // namespace
}  // namespace tolvane::testing
