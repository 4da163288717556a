/*
 * Implements the tolvane-admin command line: lireLigneDeCommande parses the arguments into a
 * LigneDeCommande, and executer connects, checks group membership and dispatches to one of four
 * commands, each writing to the Console's output and error streams and returning an exit status.
 * Messages that foncDocBase would show in a box go through MessagesConsole. The two long commands
 * report progress through Avancement, which draws a bar made by barre on a terminal and prints
 * lines elsewhere.
 */
#include "Admin.h"

#include <algorithm>
#include <ostream>

#include "CreationCours.h"
#include "CreationProjet.h"
#include "Menage.h"
#include "Reapplication.h"
#include "dfc/Error.h"
#include "foncDocBase.h"

namespace tolvane::admin {
namespace {

constexpr const char* kGroupeGestion = "service de la conception gestion";
constexpr const char* kGroupeAdmin = "admingroup";
constexpr const char* kNonMembre =
    "vous n'êtes pas membre du groupe conception gestion, vous ne pouvez utiliser cette version du programme";
constexpr const char* kReserveAdmin = "Réservé aux membres du groupe admingroup.";

// The command line is the user's answer: a question counts as yes. What the program would show
// in a box goes to standard error.
class MessagesConsole : public MessageService {
 public:
  explicit MessagesConsole(std::ostream& erreurs) : erreurs_(erreurs) {}
  // OK/Cancel and Yes/No boxes are answered positively without being printed; only boxes with a
  // single OK button reach the error stream.
  MessageAnswer show(const std::string& text, MessageIcon, MessageButtons buttons, const std::string&) override {
    switch (buttons) {
      case MessageButtons::OkCancel:
        return MessageAnswer::Ok;
      case MessageButtons::YesNo:
        return MessageAnswer::Yes;
      case MessageButtons::Ok:
        break;
    }
    erreurs_ << text << "\n";
    return MessageAnswer::Ok;
  }

 private:
  std::ostream& erreurs_;
};

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx); "été" has 5 bytes and 3
// characters.
std::size_t caracteres(const std::string& texte) {
  return static_cast<std::size_t>(
      std::count_if(texte.begin(), texte.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Cuts at a whole UTF-8 character.
std::string tronquer(const std::string& texte, std::size_t largeur) {
  // Keeps largeur - 1 characters and appends an ellipsis, so the result is exactly largeur
  // characters wide; "abcdef" at 4 gives "abc…". The loop stops on the first byte of the character
  // at index largeur - 1, so earlier multibyte characters stay whole.
  if (caracteres(texte) <= largeur) return texte;
  // Zero width gives the empty text, which also keeps largeur - 1 below from wrapping around.
  if (largeur == 0) return {};
  std::size_t vus = 0;
  std::size_t i = 0;
  for (; i < texte.size(); ++i) {
    if ((static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80 && vus++ == largeur - 1) break;
  }
  return texte.substr(0, i) + "…";
}

std::string joindre(const std::vector<std::string>& noms, const char* separateur = ", ") {
  std::string all;
  for (const auto& n : noms) all += (all.empty() ? "" : separateur) + n;
  return all;
}

// rang(3, 12) gives "[3/12] ".
std::string rang(std::size_t n, std::size_t total) {
  return "[" + std::to_string(n) + "/" + std::to_string(total) + "] ";
}

// Progress on standard error: on a terminal one bar redrawn in place, with the lines that
// matter printed above it; elsewhere (a log, cron) one line per step.
class Avancement {
 public:
  explicit Avancement(Console& console) : c_(console) {}
  ~Avancement() { fin(); }

  // On a terminal with a bar showing, the bar is erased, the line printed, and the bar redrawn
  // below it, so lines scroll above the bar.
  void ligne(const std::string& texte) {
    if (c_.terminal && !barre_.empty()) c_.erreurs << "\r\x1b[K";
    c_.erreurs << texte << "\n";
    if (c_.terminal && !barre_.empty()) c_.erreurs << barre_;
    c_.erreurs.flush();
  }
  void etape(std::size_t faits, std::size_t total, const std::string& texte) {
    // Off a terminal no bar is drawn; the per-step lines come through ligne instead.
    if (!c_.terminal) return;
    // A bar redrawn for each of thousands of projects would cost more than the work.
    const auto maintenant = std::chrono::steady_clock::now();
    // Redraws at most every 100 ms, but the first draw and the final step (faits == total) always
    // go through, so the bar ends at its full count.
    if (!barre_.empty() && faits < total && maintenant - dernier_ < std::chrono::milliseconds(100)) return;
    dernier_ = maintenant;
    barre_ = barre(faits, total, texte, c_.largeur);
    c_.erreurs << "\r\x1b[K" << barre_;
    c_.erreurs.flush();
  }
  // Erases the bar and forgets it, so later ligne calls print plainly; the commands call it before
  // their summary, and the destructor calls it again, when it only flushes.
  void fin() {
    if (c_.terminal && !barre_.empty()) c_.erreurs << "\r\x1b[K";
    c_.erreurs.flush();
    barre_.clear();
  }

 private:
  Console& c_;
  std::string barre_;
  std::chrono::steady_clock::time_point dernier_{};
};

// Runs the reapplication over every course project, turns each progress report into bar updates
// and lines, then prints a summary; gives kEchec when the project list itself failed, otherwise
// what bilan.reussi() decides.
int reappliquer(foncDocBase& docbase, Console& c) {
  using Moment = courses::ProgressionReapplication::Moment;
  Avancement avancement(c);
  const auto suivi = [&](const courses::ProgressionReapplication& p) {
    const auto reste = courses::tempsRestant(p);
    const std::string etat = reste ? " — reste " + dureeLisible(*reste) : "";
    if (p.moment == Moment::Avant) {
      // Before a project, the bar counts only the projects already done (rang - 1) and names the
      // one now running.
      avancement.etape(p.rang - 1, p.total, p.projet + etat);
      return;
    }
    std::string texte = rang(p.rang, p.total) + p.projet + " : ";
    if (p.echoue) {
      texte += "échec — " + p.message;
    } else {
      texte += "sécurité réappliquée";
      if (!p.repares.empty()) texte += ", sous-dossiers recréés : " + joindre(p.repares);
    }
    // On a terminal only failures get their own line; in a log every project does.
    if (!c.terminal || p.echoue) avancement.ligne(texte);
    avancement.etape(p.rang, p.total, p.projet + etat);
  };
  const auto bilan = courses::reappliquerToutesLesSecurites(docbase, suivi, c.annuler);
  avancement.fin();
  if (bilan.echecListe) {
    c.erreurs << *bilan.echecListe << "\n";
    return kEchec;
  }
  auto& out = c.sortie;
  out << "Réapplication des sécurités des projets de cours\n"
      << "  projets : " << bilan.total << "\n"
      << "  réappliqués : " << bilan.reappliques << "\n"
      << "  dont réparés : " << bilan.reparations.size() << "\n"
      << "  échecs : " << bilan.echecs.size() << "\n";
  // When interrupted, the projects never reached are the total minus those processed.
  if (bilan.annule) out << "  non traités (interrompu) : " << bilan.total - bilan.traites() << "\n";
  out << "  durée : " << dureeLisible(bilan.duree) << "\n";
  if (!bilan.reparations.empty()) {
    out << "Projets réparés (sous-dossiers recréés) :\n";
    for (const auto& r : bilan.reparations) out << "  " << r.projet << " : " << joindre(r.sousDossiers) << "\n";
  }
  if (!bilan.echecs.empty()) {
    out << "Projets en échec, laissés tels qu'ils étaient :\n";
    for (const auto& e : bilan.echecs) out << "  " << e.projet << " : " << e.message << "\n";
  }
  return bilan.reussi() ? kReussi : kEchec;
}

// Runs the document-type housekeeping with the same progress scheme; the duration is measured here
// around the call, whereas reappliquer reads it from its result.
int menage(foncDocBase& docbase, Console& c) {
  using Moment = housekeeping::ProgressionMenage::Moment;
  Avancement avancement(c);
  const auto suivi = [&](const housekeeping::ProgressionMenage& p) {
    const std::string etat = p.changement.dossier + " — documents retypés : " + std::to_string(p.retypes);
    if (p.moment == Moment::Avant) {
      avancement.etape(p.rang - 1, p.total, etat);
      return;
    }
    // One line per instruction: folder, original and target types, then the failure message or how
    // many documents were changed.
    const std::string texte = rang(p.rang, p.total) + p.changement.dossier + " : " + p.changement.typeori + " → " +
                              p.changement.typedest + ", " +
                              (p.echoue ? "échec — " + p.message : "changés : " + std::to_string(p.changes));
    if (!c.terminal || p.echoue) avancement.ligne(texte);
    avancement.etape(p.rang, p.total, etat);
  };
  const auto debut = std::chrono::steady_clock::now();
  const auto bilan = housekeeping::effectuerlemenage(docbase, suivi, c.annuler);
  avancement.fin();
  auto& out = c.sortie;
  out << "Ménage des types de documents\n"
      << "  instructions exécutées : " << bilan.executees << " sur " << bilan.total << "\n"
      << "  documents retypés : " << bilan.retypes() << "\n"
      << "  instructions en échec : " << bilan.echecs().size() << "\n";
  if (bilan.annule) out << "  interrompu avant la fin\n";
  out << "  durée : " << dureeLisible(std::chrono::steady_clock::now() - debut) << "\n"
      << "Documents retypés par dossier :\n";
  for (const auto& d : bilan.dossiers) out << "  " << d.dossier << " : " << d.retypes << "\n";
  const auto echecs = bilan.echecs();
  if (!echecs.empty()) {
    out << "Instructions en échec :\n";
    for (const auto& e : echecs) {
      out << "  " << e.changement.dossier << " : " << e.changement.typeori << " → " << e.changement.typedest << " : "
          << e.message << "\n";
    }
  }
  return bilan.reussi() ? kReussi : kEchec;
}

// The three arguments form the course number; an invalid one is refused as usage (kRefus), while
// an existing course is a failure (kEchec).
int creerCours(foncDocBase& docbase, const LigneDeCommande& ligne, Console& c) {
  const auto numero = courses::numeroDeCours({ligne.arguments[0], ligne.arguments[1], ligne.arguments[2]});
  if (!numero) {
    c.erreurs << "numéro de projet de cours Invalide\n";
    return kRefus;
  }
  if (docbase.dossiercoursexiste(*numero)) {
    c.erreurs << courses::kCoursExistant << "\n";
    return kEchec;
  }
  try {
    const auto id = courses::creerProjetCours(docbase, *numero);
    // A null id is reported with the same text as an existing course.
    if (!id) {
      c.erreurs << courses::kCoursExistant << "\n";
      return kEchec;
    }
    c.sortie << "Projet de cours créé : /Projet Cours/" << *numero << " (" << *id << ")\n";
    return kReussi;
  } catch (const std::exception& e) {
    c.erreurs << e.what() << "\nLe projet n'a pas été créé.\n";
    return kEchec;
  }
}

// Resolves each --dossier value to exactly one template entry, checks the sub-category when one
// was given, then creates the project; a bad value refuses before anything is created.
int creerGeneral(foncDocBase& docbase, const LigneDeCommande& ligne, Console& c) {
  namespace gp = generalprojects;
  const auto entrees = gp::listedesdossiers(docbase);
  // An entry is named by its path under the template, or by its name when no other has it.
  const auto relatif = [](const gp::EntreeGabarit& e) {
    const std::string gabarit = std::string(gp::kGabarit) + "/";
    // With a template path G, "G/a/b" gives "a/b"; a path not under G stays whole.
    return e.chemin.rfind(gabarit, 0) == 0 ? e.chemin.substr(gabarit.size()) : e.chemin;
  };
  std::vector<std::string> connues;
  for (const auto& e : entrees) connues.push_back(relatif(e));
  // With no --dossier the whole template is chosen, and the loop below adds nothing.
  std::vector<gp::EntreeGabarit> choisies = ligne.dossiers.empty() ? entrees : std::vector<gp::EntreeGabarit>{};
  for (const auto& voulu : ligne.dossiers) {
    std::vector<const gp::EntreeGabarit*> trouvees;
    for (const auto& e : entrees) {
      // An exact relative-path match wins, the last one if several; names are tried only when no
      // path matched, and two entries sharing that name make it ambiguous.
      if (relatif(e) == voulu) trouvees = {&e};
    }
    if (trouvees.empty()) {
      for (const auto& e : entrees) {
        if (e.nom == voulu) trouvees.push_back(&e);
      }
    }
    if (trouvees.size() != 1) {
      c.erreurs << (trouvees.empty() ? "entrée du gabarit inconnue : " : "entrée du gabarit ambiguë, donnez son chemin : ")
                << voulu << "\nEntrées du gabarit : " << joindre(connues, " ; ") << "\n";
      return kRefus;
    }
    // A value given twice, or naming an entry already chosen, adds it only once.
    if (std::find(choisies.begin(), choisies.end(), *trouvees.front()) == choisies.end()) {
      choisies.push_back(*trouvees.front());
    }
  }
  // Without --sous-categorie, kAucune is used and is not checked against the allowed list.
  const std::string souscat = ligne.sousCategorie.value_or(gp::kAucune);
  if (ligne.sousCategorie) {
    const auto permises = gp::souscategories(docbase);
    if (std::find(permises.begin(), permises.end(), souscat) == permises.end()) {
      c.erreurs << "sous-catégorie inconnue : " << souscat << "\nSous-catégories : " << joindre(permises, " ; ") << "\n";
      return kRefus;
    }
  }
  try {
    const auto resultat = gp::ajouterprojet(docbase, ligne.arguments[0], souscat, choisies);
    // An invalid name counts as a refusal, an existing name or a cancelled creation as a failure;
    // this function prints nothing on those paths.
    switch (resultat.issue) {
      case gp::IssueCreation::NomInvalide:
        return kRefus;
      case gp::IssueCreation::NomExistant:
      case gp::IssueCreation::Annulee:
        return kEchec;
      case gp::IssueCreation::Creee:
        break;
    }
    c.sortie << "Projet général créé : " << resultat.projet.chemin << " (" << resultat.projet.id << ")\n";
    for (const auto& e : choisies) c.sortie << "  " << relatif(e) << "\n";
    return kReussi;
  } catch (const std::exception& e) {
    c.erreurs << e.what() << "\nLe projet n'a pas été créé.\n";
    return kEchec;
  }
}

// A check that throws, such as for an unknown group, prints the error and counts as not a member.
bool membre(foncDocBase& docbase, const std::string& usager, const char* groupe, Console& c) {
  try {
    return docbase.estmembredugroupe(usager, groupe);
  } catch (const std::exception& e) {
    c.erreurs << e.what() << "\n";
    return false;
  }
}

}  // namespace

std::string usage() {
  return "usage : tolvane-admin <docbase> -U<usager> [-P<mot de passe>] <commande> [arguments]\n"
         "commandes :\n"
         "  reapply                                  réappliquer la sécurité de tous les projets de cours\n"
         "  menage                                   ménage des types de documents (admingroup seulement)\n"
         "  create-course <numéro> <option> <version>\n"
         "                                           créer un projet de cours (numéro : NNN-NNN-NN)\n"
         "  create-general <nom> [--sous-categorie <nom>] [--dossier <entrée du gabarit>]...\n"
         "                                           créer un projet général ; sans --dossier, tout le gabarit\n"
         "Sans -P, le mot de passe vient de TOLVANE_PASSWORD, sinon il est demandé au terminal.\n"
         "Sortie : 0 tout a réussi, 1 quelque chose a échoué, 2 usage incorrect ou connexion refusée.\n";
}

// Options and the docbase are read up to the command word; every word after it goes to reste and
// is parsed per command. --help or -h before the command returns at once with aide set, skipping
// all other checks. For example "cours -Uanne reapply" gives docbase cours, user anne, command
// reapply.
LigneDeCommande lireLigneDeCommande(const std::vector<std::string>& args) {
  LigneDeCommande l;
  std::vector<std::string> reste;
  bool usagerDonne = false;
  for (const auto& a : args) {
    if (!l.commande.empty()) {
      reste.push_back(a);
    } else if (a == "--help" || a == "-h") {
      l.aide = true;
      return l;
    } else if (a.rfind("-U", 0) == 0) {
      // A separate flag is needed because "-U" alone leaves usager empty, which could not be told
      // from no -U at all.
      if (usagerDonne) throw ErreurUsage("-U est donné deux fois");
      usagerDonne = true;
      l.usager = a.substr(2);
    } else if (a.rfind("-P", 0) == 0) {
      // motDePasse is optional, so its presence marks a repeat; "-P" alone sets an empty password.
      if (l.motDePasse) throw ErreurUsage("-P est donné deux fois");
      l.motDePasse = a.substr(2);
    } else if (a.rfind("-", 0) == 0) {
      throw ErreurUsage("option inconnue : " + a);
    } else if (l.docbase.empty()) {
      l.docbase = a;
    } else {
      l.commande = a;
    }
  }
  if (l.docbase.empty()) throw ErreurUsage("la docbase manque");
  if (l.usager.empty()) throw ErreurUsage("l'usager manque (-U<usager>)");
  if (l.commande.empty()) throw ErreurUsage("la commande manque");

  if (l.commande == "reapply" || l.commande == "menage") {
    if (!reste.empty()) throw ErreurUsage(l.commande + " ne prend pas d'argument");
  } else if (l.commande == "create-course") {
    if (reste.size() != 3) throw ErreurUsage("create-course <numéro> <option> <version>");
    l.arguments = reste;
  } else if (l.commande == "create-general") {
    for (std::size_t i = 0; i < reste.size(); ++i) {
      const std::string& a = reste[i];
      if (a == "--sous-categorie" || a == "--dossier") {
        // An option given as the last word has no value to take.
        if (i + 1 == reste.size()) throw ErreurUsage(a + " attend une valeur");
        // The next word is taken as the value as it stands, even when it begins with --.
        const std::string& valeur = reste[++i];
        if (a == "--dossier") {
          l.dossiers.push_back(valeur);
        } else if (l.sousCategorie) {
          throw ErreurUsage("--sous-categorie est donné deux fois");
        } else {
          l.sousCategorie = valeur;
        }
      } else if (a.rfind("--", 0) == 0) {
        throw ErreurUsage("option inconnue : " + a);
      } else {
        l.arguments.push_back(a);
      }
    }
    // Exactly one word that is not an option, the name; options and the name may come in any
    // order.
    if (l.arguments.size() != 1) {
      throw ErreurUsage("create-general <nom> [--sous-categorie <nom>] [--dossier <entrée du gabarit>]...");
    }
  } else {
    throw ErreurUsage("commande inconnue : " + l.commande);
  }
  return l;
}

// Refuses (kRefus) when the connection fails or the user is in neither group, and reserves menage
// to admingroup; an exception a command throws becomes kEchec, and the docbase is disconnected
// before the status is returned.
int executer(const LigneDeCommande& ligne, const std::string& motDePasse, Console& c) {
  MessagesConsole messages(c.erreurs);
  foncDocBase docbase(messages);
  if (!docbase.connecterDocbase(ligne.docbase, ligne.usager, motDePasse)) return kRefus;
  int statut = kEchec;
  try {
    // Membership is checked for the user name of the session, not the text given with -U.
    const std::string usager = docbase.session()->userName();
    // admingroup is checked first, so its members need not belong to the management group.
    const bool admin = membre(docbase, usager, kGroupeAdmin, c);
    if (!admin && !membre(docbase, usager, kGroupeGestion, c)) {
      c.erreurs << kNonMembre << "\n";
      statut = kRefus;
    } else if (ligne.commande == "menage" && !admin) {
      c.erreurs << kReserveAdmin << "\n";
      statut = kRefus;
    } else if (ligne.commande == "reapply") {
      statut = reappliquer(docbase, c);
    } else if (ligne.commande == "menage") {
      statut = menage(docbase, c);
    } else if (ligne.commande == "create-course") {
      statut = creerCours(docbase, ligne, c);
    } else if (ligne.commande == "create-general") {
      statut = creerGeneral(docbase, ligne, c);
    }
  } catch (const std::exception& e) {
    c.erreurs << e.what() << "\n";
    statut = kEchec;
  }
  docbase.DéconnecterDocbase();
  return statut;
}

std::string dureeLisible(std::chrono::steady_clock::duration duree) {
  // Negative durations show as 0 s; 3725 s gives "1 h 02 min" with the seconds dropped, and 75 s
  // gives "1 min 15 s".
  const long long s = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(duree).count());
  const auto deux = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  if (s >= 3600) return std::to_string(s / 3600) + " h " + deux(s % 3600 / 60) + " min";
  if (s >= 60) return std::to_string(s / 60) + " min " + deux(s % 60) + " s";
  return std::to_string(s) + " s";
}

std::string barre(std::size_t faits, std::size_t total, const std::string& texte, int largeur) {
  // The last column is left free: writing into it wraps some terminals to the next line.
  const std::size_t place = static_cast<std::size_t>(std::max(largeur - 1, 10));
  const std::size_t cases = std::clamp<std::size_t>(place / 4, 10, 30);
  // Width 81 gives place 80 and 20 cells; 5 of 8 done fills 5 * 20 / 8 = 12 cells, rounded down. A
  // total of zero shows a full bar.
  const std::size_t pleines = total == 0 ? cases : std::min(cases, faits * cases / total);
  const std::string ligne = "[" + std::string(pleines, '#') + std::string(cases - pleines, '.') + "] " +
                            std::to_string(faits) + "/" + std::to_string(total) + " " + texte;
  // The whole line is cut to place characters; the text comes last, so it is what gets cut first.
  return tronquer(ligne, place);
}

}  // namespace tolvane::admin
