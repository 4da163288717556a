// Creating one master folder in a general project or a department cabinet
// ("Ajouterdossiermaitre"), apart from the window: the checks and question of its button, the
// creation with the default ACL of its kind, and the new row for the security window.
#pragma once

#include <string>

#include "ProjetsGeneraux.h"
#include "foncDocBase.h"

namespace tolvane::generalprojects {

// The new folder's full path: the parent's path, "/", the name.
std::string cheminDossierMaitre(const std::string& parent, const std::string& nom);

// "voulez-vous créer le dossier maître <nom> ?"
std::string questionDossierMaitre(const std::string& nom);

// Creates "<parent>/<nom>" as a master folder on "ACL_SOUS_DOSSIER_PROJET_GENERAL" (parent kind
// "projet") or on the cabinet's "ADOS" ACL (any other kind), in one transaction, and returns its
// row: empty writers and readers, "privé", "non". The same name under another parent is allowed;
// a path already taken throws DFCLib::Error, as does any repository failure (nothing is left).
Ligne creerdossiermaitre(foncDocBase& docbase, const std::string& parent, const std::string& typedossierparent,
                         const std::string& nom);

enum class IssueDossierMaitre {
  NomInvalide,  // told; nothing created, the dialog stays
  Annule,       // the user said Cancel; the dialog closes
  Existant,     // told; the dialog closes
  Cree,         // `ligne` goes at the end of the security window's list; the dialog closes
};
struct ResultatDossierMaitre {
  IssueDossierMaitre issue;
  Ligne ligne;
};

// The create button without its window: an empty name (or one holding "/", which would make a
// path of several levels) gives "Nom de projet Invalide Invalide"; then the question; then a
// folder already at "<parent>/<nom>" gives "nom de dossier existant - opération annulée"; then
// the creation. A repository failure throws DFCLib::Error naming the step.
ResultatDossierMaitre ajouterdossiermaitre(foncDocBase& docbase, const std::string& parent,
                                           const std::string& typedossierparent, const std::string& nom);

}  // namespace tolvane::generalprojects
