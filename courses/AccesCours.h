// What the course windows show and save, apart from the windows: the candidate and holder
// lists of a course project, read from the repository (repairing the project first for the
// security window), and the saves that write the holder lists back as ACLs. The security
// window, the project sheet and the bulk re-apply all go through these functions; they speak
// to the user only through the docbase's message service.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foncDocBase.h"

namespace tolvane::courses {

using Noms = std::vector<std::string>;

// Candidates ("d") and holders ("a") of each pair, in the order the repository gave them.
struct ListesAcces {
  Noms cpd, cpa;      // project leads
  Noms cimpd, cimpa;  // printed components
  Noms cintd, cinta;  // technology components
  Noms docud, docua;  // project documentation
  Noms postd, posta;  // follow-up (security window only)
  bool operator==(const ListesAcces&) const = default;
};

struct AccesProjet {
  bool projetTrouve = false;
  std::string idProjet;
  foncDocBase::SousDossiers ids;
  // The standard sub-folders that were missing and have been copied again from the template.
  std::vector<std::string> repares;
  ListesAcces listes;
};

// One folder's share of a save: the ACL it is put back on, then the permissions given on top.
struct PlanDossier {
  std::string id;
  std::string libelle;  // what the user knows it by, for messages
  std::string acl;
  std::vector<foncDocBase::Octroi> permissions;
  bool operator==(const PlanDossier&) const = default;
};

// ---- the security window ("securite") ----

// Finds the project, re-creates its missing standard sub-folders from the template (each with
// its ACL, all in one transaction), then reads the candidates and holders. A project that is
// not found gives "erreur dans la config du répertoire" and empty lists; a failed query gives
// its "erreur 40x" message and leaves that list empty. A failed repair throws DFCLib::Error
// naming the sub-folder, and leaves the project as it was.
AccesProjet populeracces(foncDocBase& docbase, const std::string& cours);

// What a save needs and nothing more: the project found and repaired as populeracces does, and
// only the holder lists (the candidates, the same for every project, are not read). For runs
// over every project.
AccesProjet populerdetenteurs(foncDocBase& docbase, const std::string& cours);

// The ACL resets and grants of a save, folder by folder: the project folder first, then its
// sub-folders. Sub-folders whose id is empty are skipped, with the grants of their list.
std::vector<PlanDossier> planSauvegarde(const std::string& idProjet, const foncDocBase::SousDossiers& ids,
                                        const ListesAcces& listes);

// Saves the holder lists of the project in one transaction: either every folder gets its ACL
// and its people, or nothing changes and DFCLib::Error names the step and the folder.
// Returns what was saved.
std::vector<PlanDossier> sauvegarder(foncDocBase& docbase, const std::string& cours, const ListesAcces& listes);
// The same save on a project just read in the caller's open transaction, whose ids are known.
std::vector<PlanDossier> sauvegarder(foncDocBase& docbase, const AccesProjet& lu, const std::string& cours,
                                     const ListesAcces& listes);

// ---- the project sheet's access tab ("ppgestion") ----

// Reads the lists without repairing anything; a sub-folder that is missing keeps an empty id
// (its pair is then unusable) and a project that is not found leaves every id empty, silently.
AccesProjet populerongletacces(foncDocBase& docbase, const std::string& cours);

std::vector<PlanDossier> planSauvegardeGestion(const std::string& idProjet, const foncDocBase::SousDossiers& ids,
                                               const ListesAcces& listes);

// The project sheet's save, in one transaction. A project or a sub-folder that cannot be found
// stops it before anything is written, with a message that says which.
std::vector<PlanDossier> sauvegarderGestion(foncDocBase& docbase, const std::string& cours,
                                            const ListesAcces& listes);

// Applies a plan folder by folder (one save per folder) inside the caller's transaction.
void appliquerPlan(foncDocBase& docbase, const std::string& cours, const std::vector<PlanDossier>& plan);

}  // namespace tolvane::courses
