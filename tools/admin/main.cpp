// tolvane-admin: the administrators' long runs and project creation without a window, for cron
// and scripts.
//
//   tolvane-admin <docbase> -U<user> [-P<password>] <command> [arguments]
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "Admin.h"
#include "Engine.h"

namespace {

std::atomic<bool> interrompu{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void interrompre(int) { interrompu.store(true); }

// Ctrl-C or a kill stops the run between two projects, so the summary still says what was done;
// a second one stops the program at once.
void arreterProprement() {
  struct sigaction action {};
  action.sa_handler = interrompre;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Asked on the controlling terminal, without echo; none when there is no terminal to ask on.
std::optional<std::string> demanderMotDePasse(const std::string& usager, const std::string& docbase) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return std::nullopt;
  const std::string invite = "Mot de passe de " + usager + " sur " + docbase + " : ";
  if (::write(tty, invite.data(), invite.size()) < 0) {
    ::close(tty);
    return std::nullopt;
  }
  termios avant{};
  const bool mode = ::tcgetattr(tty, &avant) == 0;
  if (mode) {
    termios sansEcho = avant;
    sansEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(tty, TCSAFLUSH, &sansEcho);
  }
  std::string lu;
  char c = 0;
  bool fini = false;
  while (::read(tty, &c, 1) == 1) {
    if (c == '\n' || c == '\r') {
      fini = true;
      break;
    }
    lu += c;
  }
  if (mode) ::tcsetattr(tty, TCSAFLUSH, &avant);
  [[maybe_unused]] const auto ignore = ::write(tty, "\n", 1);
  ::close(tty);
  if (!fini && lu.empty()) return std::nullopt;
  return lu;
}

int largeurTerminal() {
  winsize taille{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &taille) == 0 && taille.ws_col > 0) return taille.ws_col;
  return 80;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvane::admin;
  LigneDeCommande ligne;
  try {
    ligne = lireLigneDeCommande(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const ErreurUsage& e) {
    std::cerr << "tolvane-admin : " << e.what() << "\n" << usage();
    return kRefus;
  }
  if (ligne.aide) {
    std::cout << usage();
    return kReussi;
  }

  std::string motDePasse;
  if (ligne.motDePasse) {
    motDePasse = *ligne.motDePasse;
  } else if (const char* env = std::getenv("TOLVANE_PASSWORD")) {
    motDePasse = env;
  } else if (auto lu = demanderMotDePasse(ligne.usager, ligne.docbase)) {
    motDePasse = *lu;
  } else {
    std::cerr << "tolvane-admin : aucun mot de passe : donnez -P<mot de passe> ou TOLVANE_PASSWORD, ou lancez la "
                 "commande depuis un terminal\n";
    return kRefus;
  }

  if (ligne.commande == "reapply" || ligne.commande == "menage") arreterProprement();
  docbase::registerEngine();
  Console console{std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0, largeurTerminal(), &interrompu};
  return executer(ligne, motDePasse, console);
}
