// tolvane-admin's work, apart from its main: reading the command line, the admission rules of
// the program, the commands, their progress on standard error and their summary on standard
// output. The password and the terminal are main's business.
#pragma once

#include <atomic>
#include <chrono>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane::admin {

inline constexpr int kReussi = 0;
inline constexpr int kEchec = 1;
inline constexpr int kRefus = 2;  // bad usage, refused login, or not admitted

// tolvane-admin <docbase> -U<user> [-P<password>] <command> [arguments]
struct LigneDeCommande {
  std::string docbase;
  std::string usager;
  std::optional<std::string> motDePasse;
  std::string commande;  // reapply, menage, create-course, create-general
  std::vector<std::string> arguments;  // create-course: number, option, version; create-general: name
  std::optional<std::string> sousCategorie;
  std::vector<std::string> dossiers;  // create-general: template entries; none means all of them
  bool aide = false;
};

class ErreurUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ErreurUsage saying what is wrong.
LigneDeCommande lireLigneDeCommande(const std::vector<std::string>& args);
std::string usage();

struct Console {
  std::ostream& sortie;   // the summary
  std::ostream& erreurs;  // progress and messages
  bool terminal = false;  // standard error is a terminal: a progress bar instead of lines
  int largeur = 80;
  const std::atomic<bool>* annuler = nullptr;  // set by a signal: stop between two steps
};

// Logs in, checks the admission and runs the command. Returns the exit status.
int executer(const LigneDeCommande& ligne, const std::string& motDePasse, Console& console);

// "1 h 02 min", "3 min 20 s", "12 s".
std::string dureeLisible(std::chrono::steady_clock::duration duree);
// One line of the terminal's progress bar, never wider than `largeur` characters.
std::string barre(std::size_t faits, std::size_t total, const std::string& texte, int largeur);

}  // namespace tolvane::admin
