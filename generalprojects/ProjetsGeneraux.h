// What the general-project and cabinet windows share: the fixed paths, ACL and group names, the
// system's messages, the six department cabinets, and one row of the security window's list of
// master sub-folders. Plain data, no window and no repository call.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tolvane::generalprojects {

using Noms = std::vector<std::string>;

inline constexpr const char* kCabinetProjets = "/Projet General";
inline constexpr const char* kNomGabarit = "Gabarit No. projet général";
inline constexpr const char* kGabarit = "/Projet General/Gabarit No. projet général";
inline constexpr const char* kAucune = "Aucune";
inline constexpr const char* kTypeProjet = "dossier_projet_general";
inline constexpr const char* kTypeMaitre = "dossier_maitre";
inline constexpr const char* kAclProjet = "ACL_PROJET_GENERAL";
inline constexpr const char* kAclSousDossier = "ACL_SOUS_DOSSIER_PROJET_GENERAL";
// Everybody on staff: the group that makes a project sub-folder public.
inline constexpr const char* kEmployes = "employés cad";

inline constexpr const char* kPublic = "public";
inline constexpr const char* kPrive = "privé";
inline constexpr const char* kOui = "oui";
inline constexpr const char* kNon = "non";

inline constexpr const char* kNomInvalide = "Nom de projet Invalide Invalide";
inline constexpr const char* kProjetExistant = "nom de projet existant - opération annulée";
inline constexpr const char* kDossierExistant = "nom de dossier existant - opération annulée";
inline constexpr const char* kQuestionEnregistrer =
    "voulez-vous enregistrer les modifications que vous avez effectuées ?";
inline constexpr const char* kAucuneModification = "Aucune modifications à sauvegarder";

// The security window works on one general project, or on the department cabinets.
enum class Mode { projet, cabinet };
// "projet" is project mode; any other text (the callers pass "cabinet" or "autre") is cabinet mode.
Mode modeDe(const std::string& texte);

// The cabinet list of the security window, in its order.
inline constexpr std::array<const char*, 6> kCabinets{
    "/Interservice", "/Direction", "/Service à la clientèle", "/Service de la Conception",
    "/Recherche et Développement", "/Production et TI"};
Noms populercabinet();

// The text without its first character (a cabinet path without its "/"); whole UTF-8 letters.
std::string sansPremierCaractere(const std::string& texte);
// "ACAB " + the cabinet's name, upper-cased with Unicode rules: the cabinet folder's ACL.
std::string aclCabinet(const std::string& cabinet);
// "ADOS " + the cabinet's name, upper-cased: the default ACL of the cabinet's master folders.
std::string aclSousDossiersCabinet(const std::string& cabinet);
// The cabinet's own group, its name lower-cased: what makes a cabinet's folder public.
std::string groupeCabinet(const std::string& cabinet);

// An arrow button between two lists: appends the source's entry at the index to the target and
// takes it out of the source. No selection (or an index past the end) changes nothing: false.
// Duplicates are not checked.
bool deplacer(Noms& source, int index, Noms& cible);

// The columns of the list of master sub-folders: title and width in twips; the last three are
// hidden and only carry what the save needs.
struct Colonne {
  const char* titre;
  int largeur;
};
inline constexpr std::array<Colonne, 7> kColonnes{{{"Nom du sous-dossier", 2000},
                                                  {"droits d'écritures", 4500},
                                                  {"droits de lecture", 4500},
                                                  {"répertoire public", 5000},
                                                  {"userdisp", 0},
                                                  {"r_object_id", 0},
                                                  {"modifié", 0}}};

// One master sub-folder in the security window. Name lists are ";"-separated.
struct Ligne {
  std::string nom;                  // 0: object_name
  std::string ecriture;             // 1: writers
  std::string lecture;              // 2: readers
  std::string publique = kPrive;    // 3: "public" or "privé"
  std::string userdisp;             // 4: the names the rights dialog offers
  std::string id;                   // 5: r_object_id
  std::string modifie = kNon;       // 6: "oui" once the rights dialog changed the row

  using Cellules = std::array<std::string, kColonnes.size()>;
  // The row as the list view holds it, column by column, and back.
  Cellules cellules() const;
  static Ligne depuis(const Cellules& cellules);
  bool operator==(const Ligne&) const = default;
};

}  // namespace tolvane::generalprojects
