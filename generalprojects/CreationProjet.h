// Creating a general project, apart from the window ("ajouterprojet"): the two lists it offers,
// the checks and question of its "Ok" button, and the creation itself in one repository
// transaction. Messages go through the docbase's message service.
#pragma once

#include <string>
#include <vector>

#include "ProjetsGeneraux.h"
#include "foncDocBase.h"

namespace tolvane::generalprojects {

// A master folder of the template that a new project may receive. Entries can lie at any depth
// in the template: the path says where.
struct EntreeGabarit {
  std::string nom;
  std::string id;
  std::string chemin;
  bool operator==(const EntreeGabarit&) const = default;
};

// Every master folder of the template, at any depth, in the repository's order (the window
// shows each one selected). A failed query gives "erreur 401 : " + the query and no entry.
std::vector<EntreeGabarit> listedesdossiers(foncDocBase& docbase);

// "Aucune", then the plain folders directly under "/Projet General" except the template. A
// failed query gives "erreur 401 : " + the query and leaves "Aucune" alone.
Noms souscategories(foncDocBase& docbase);

// Where the project goes: "/Projet General/<nom>", or "/Projet General/<souscat>/<nom>" unless the
// sub-category is empty or "Aucune". The name is used as typed.
std::string cheminProjet(const std::string& nom, const std::string& souscat);

// "voulez-vous créer le dossier de projet <nom> ?"
std::string questionCreation(const std::string& nom);

struct ProjetCree {
  std::string id;
  std::string chemin;
  bool operator==(const ProjetCree&) const = default;
};

// Creates the project folder with its ACL and copies each chosen template entry into it, from the
// entry's own path, all or nothing: a failure leaves the docbase as it was and throws
// DFCLib::Error naming the step and the object. An entry that lies inside another chosen entry is
// not copied on its own: it comes with its parent's copy. A path already taken is refused.
ProjetCree creerProjetGeneral(foncDocBase& docbase, const std::string& nom, const std::string& souscat,
                              const std::vector<EntreeGabarit>& choisies);

enum class IssueCreation {
  NomInvalide,  // told; the window stays as it is
  Annulee,      // the user said Cancel; the window hides and clears the name
  NomExistant,  // told; same as Annulee
  Creee,        // the window opens the property sheet and the security window on `projet`
};
struct ResultatCreation {
  IssueCreation issue;
  ProjetCree projet;
};

// The "Ok" button without its window: an empty name (or one holding "/", which would make a path
// of several levels) is refused with "Nom de projet Invalide Invalide"; then the question; then a
// name already used by a general project anywhere, or a path already taken, is refused with
// "nom de projet existant - opération annulée"; then the creation. A repository failure throws
// DFCLib::Error (see creerProjetGeneral) and nothing is created.
ResultatCreation ajouterprojet(foncDocBase& docbase, const std::string& nom, const std::string& souscat,
                               const std::vector<EntreeGabarit>& choisies);

}  // namespace tolvane::generalprojects
