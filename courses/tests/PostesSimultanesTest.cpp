// Several desks on one docbase at once, each a process of its own with its own login, as a
// service's managers are on a shared docbase: the same project created twice, eight projects
// re-applied together, a desk killed in the middle of a save. Runs on both stores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "AccesCours.h"
#include "CoursFixture.h"
#include "CreationCours.h"
#include "Reapplication.h"
#include "TestSupport.h"
#include "dfc/Error.h"

namespace tolvane::testing {
namespace {

// One desk: a child process that logs in as a manager, says it is ready, waits for the start,
// does its work, and writes what came of it.
class Poste {
 public:
  using Travail = std::function<std::string(foncDocBase&)>;

  // `depart`: the pipe whose write end closing starts the work.
  Poste(const int depart[2], const Travail& travail) {
    int tube[2];
    if (::pipe(tube) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::close(tube[0]);
      ::close(depart[1]);
      std::string issue;
      try {
        ScriptedMessages messages;
        foncDocBase docbase(messages);
        if (!docbase.connecterDocbase(CoursFixture::kDocbase, "gestion", "tolvane")) {
          issue = "connexion refusée";
        } else {
          ecrire(tube[1], "R");
          char c;
          while (::read(depart[0], &c, 1) > 0) {
          }
          issue = travail(docbase);
        }
      } catch (const std::exception& e) {
        issue = std::string("erreur : ") + e.what();
      }
      ecrire(tube[1], issue);
      ::_exit(0);  // nothing of the parent's (its connection, its test) is torn down here
    }
    ::close(tube[1]);
    sortie_ = tube[0];
  }
  ~Poste() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (sortie_ >= 0) ::close(sortie_);
  }

  // Waits for the login; false when the desk could not log in.
  bool pret() {
    char c = 0;
    return ::read(sortie_, &c, 1) == 1 && c == 'R';
  }
  // What came of the work, once the desk has ended.
  std::string issue() {
    std::string texte;
    char buffer[256];
    for (ssize_t n; (n = ::read(sortie_, buffer, sizeof buffer)) > 0;) texte.append(buffer, static_cast<std::size_t>(n));
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return texte;
  }
  void tuer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static void ecrire(int fd, const std::string& texte) {
    for (std::size_t fait = 0; fait < texte.size();) {
      const ssize_t n = ::write(fd, texte.data() + fait, texte.size() - fait);
      if (n <= 0) return;
      fait += static_cast<std::size_t>(n);
    }
  }
  pid_t pid_ = -1;
  int sortie_ = -1;
};

// Starts every desk at the same moment, once all have logged in, and collects what each did.
std::vector<std::string> ensemble(const std::vector<Poste::Travail>& travaux) {
  int depart[2];
  if (::pipe(depart) != 0) throw std::runtime_error("pipe");
  std::vector<std::unique_ptr<Poste>> postes;
  for (const auto& travail : travaux) postes.push_back(std::make_unique<Poste>(depart, travail));
  ::close(depart[0]);
  for (auto& p : postes) {
    if (!p->pret()) {
      ::close(depart[1]);
      return {p->issue()};
    }
  }
  ::close(depart[1]);  // every desk's read ends at once
  std::vector<std::string> issues;
  for (auto& p : postes) issues.push_back(p->issue());
  return issues;
}

class PostesSimultanesTest : public ::testing::Test {
 protected:
  CoursFixture f;
  static courses::ListesAcces listes() {
    courses::ListesAcces l;
    l.cpa = {"anne"};
    l.cimpa = {"Collaborateurs Édition", "gabriel"};
    l.docua = {"louise", "anne"};
    return l;
  }
};

TEST_F(PostesSimultanesTest, TwoDesksCreatingTheSameProjectMakeItOnce) {
  const std::string numero = "410-ABC-12-00-1";
  const auto creer = [&](foncDocBase& docbase) -> std::string {
    const auto id = courses::creerProjetCours(docbase, numero);
    return id ? "créé" : courses::kCoursExistant;
  };
  auto issues = ensemble({creer, creer});
  std::sort(issues.begin(), issues.end());
  EXPECT_EQ(issues, (std::vector<std::string>{"créé", courses::kCoursExistant}));
  EXPECT_EQ(f.compte("select r_object_id from dossier_projet_cours where object_name = '" + numero + "'"), 1u);
  EXPECT_EQ(f.compte("select r_object_id from dm_folder where folder('/Projet Cours/" + numero + "')"), 7u);
}

TEST_F(PostesSimultanesTest, EightDesksReapplyingEightProjectsLoseNoGrant) {
  f.fixture().dql("CREATE dm_user OBJECT SET user_name = 'intrus'");
  std::vector<std::string> projets;
  std::map<std::string, std::map<std::string, std::pair<std::string, Entrees>>> avant;
  for (int i = 0; i < 8; ++i) {
    const std::string numero = "410-ABC-1" + std::to_string(i) + "-00-1";
    ASSERT_TRUE(courses::creerProjetCours(f.docbase(), numero));
    courses::sauvegarder(f.docbase(), numero, listes());
    // What one re-apply alone makes of the project is what eight at once must make of it.
    courses::reappliquerUnProjet(f.docbase(), numero);
    avant[numero] = f.etat("/Projet Cours/" + numero);
    // Someone given access by hand, outside the lists: the re-apply takes it back, so each desk
    // has its project's ACLs to write.
    for (const char* dossier : {"", "/Composantes imprimées finales", "/Documentation du projet de cours"}) {
      auto objet = f.fixture().owner().getObjectByPath("/Projet Cours/" + numero + dossier);
      objet->grant("intrus", 4, "");
      objet->save();
    }
    ASSERT_NE(f.etat("/Projet Cours/" + numero), avant[numero]);
    projets.push_back(numero);
  }
  std::vector<Poste::Travail> travaux;
  for (const auto& numero : projets) {
    travaux.push_back([numero](foncDocBase& docbase) -> std::string {
      const auto repares = courses::reappliquerUnProjet(docbase, numero);
      return "réappliqué" + std::string(repares.empty() ? "" : " et réparé");
    });
  }
  const auto debut = std::chrono::steady_clock::now();
  const auto issues = ensemble(travaux);
  EXPECT_EQ(issues, std::vector<std::string>(8, "réappliqué"));
  // Writers queue for the docbase rather than deadlock: eight small saves end well within this.
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(60));
  for (const auto& numero : projets) EXPECT_EQ(f.etat("/Projet Cours/" + numero), avant[numero]) << numero;
}

TEST_F(PostesSimultanesTest, ADeskKilledInTheMiddleOfASaveLeavesOneWholeState) {
  const std::string numero = "601-101-MQ-00-1";
  const std::string projet = "/Projet Cours/" + numero;
  const courses::ListesAcces a = listes();
  courses::ListesAcces b;
  b.cpa = {"louise"};
  b.cimpa = {"gabriel"};
  b.cinta = {"anne", "louise"};
  courses::sauvegarder(f.docbase(), numero, a);
  const auto etatA = f.etat(projet);
  courses::sauvegarder(f.docbase(), numero, b);
  const auto etatB = f.etat(projet);
  ASSERT_NE(etatA, etatB);

  for (const int delai : {5, 15, 30, 45, 60, 90, 120, 200}) {
    SCOPED_TRACE("tué après " + std::to_string(delai) + " ms");
    int depart[2];
    ASSERT_EQ(::pipe(depart), 0);
    Poste poste(depart, [&](foncDocBase& docbase) -> std::string {
      for (int n = 0;; ++n) courses::sauvegarder(docbase, numero, n % 2 ? b : a);
    });
    ::close(depart[0]);
    ASSERT_TRUE(poste.pret());
    ::close(depart[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(delai));
    poste.tuer();
    const auto apres = f.etat(projet);
    EXPECT_TRUE(apres == etatA || apres == etatB);
  }
  // Nothing is left holding the docbase: the next save goes through.
  EXPECT_NO_THROW(courses::sauvegarder(f.docbase(), numero, a));
  EXPECT_EQ(f.etat(projet), etatA);
}

}  // namespace
}  // namespace tolvane::testing
