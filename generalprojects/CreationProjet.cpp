/*
 * Gathers the template entries and sub-categories the project window offers, builds a project's
 * path, and creates the project. listedesdossiers and souscategories each run one read query, skip
 * blank names and report a failed query through the docbase's messages. ajouterprojet checks the
 * name, asks the question and rejects a taken name or path. It then calls creerProjetGeneral,
 * which creates the folder, sets its ACL and copies the template entries inside one transaction,
 * throwing DFCLib::Error from whichever step fails.
 */
#include "CreationProjet.h"

#include "Etape.h"
#include "ScopedTransaction.h"
#include "dfc/Error.h"
#include "text/Text.h"

using tolvane::MessageAnswer;
using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::text::trim;

namespace tolvane::generalprojects {
namespace {

// True only for a strict descendant: the prefix must be followed by "/" and at least one more
// character. For example "/a/b/c" is in "/a/b", but "/a/bc" and "/a/b" itself are not.
bool estDans(const std::string& chemin, const std::string& parent) {
  return chemin.size() > parent.size() + 1 && chemin.compare(0, parent.size(), parent) == 0 &&
         chemin[parent.size()] == '/';
}

}  // namespace

std::vector<EntreeGabarit> listedesdossiers(foncDocBase& docbase) {
  // The id comes along so that each entry is copied from where it really lies.
  const std::string query = "select object_name, r_object_id from dm_sysobject where FOLDER ('" +
                            foncDocBase::doubleapostrophe(kGabarit) + "', DESCEND) and r_object_type = '" +
                            foncDocBase::doubleapostrophe(kTypeMaitre) + "'";
  std::vector<EntreeGabarit> entrees;
  auto rows = docbase.execReadQuery(query);
  if (!rows) {
    docbase.messages().show("erreur 401 : " + query, MessageIcon::None, MessageButtons::Ok);
    return entrees;
  }
  while (rows->next()) {
    const auto& row = rows->getTypedObject();
    const std::string nom = row.getString("object_name");
    // Blank names are skipped, but a kept name stays untrimmed.
    if (trim(nom).empty()) continue;
    entrees.push_back({nom, row.getString("r_object_id"), {}});
  }
  rows->close();
  // Each entry's full path is resolved from its id after the result set is closed; estDans later
  // compares these paths.
  for (auto& entree : entrees) entree.chemin = docbase.retournerlepathcomplet(entree.id);
  return entrees;
}

Noms souscategories(foncDocBase& docbase) {
  const std::string query = "select object_name from dm_sysobject where FOLDER ('" +
                            foncDocBase::doubleapostrophe(kCabinetProjets) +
                            "') and r_object_type = 'dm_folder' and object_name <> '" +
                            foncDocBase::doubleapostrophe(kNomGabarit) + "'";
  // "Aucune" always heads the list, even when the query fails.
  Noms noms{kAucune};
  auto rows = docbase.execReadQuery(query);
  if (!rows) {
    docbase.messages().show("erreur 401 : " + query, MessageIcon::None, MessageButtons::Ok);
    return noms;
  }
  while (rows->next()) {
    const std::string nom = rows->getTypedObject().getString("object_name");
    if (!trim(nom).empty()) noms.push_back(nom);
  }
  rows->close();
  return noms;
}

std::string cheminProjet(const std::string& nom, const std::string& souscat) {
  // cheminProjet("P1", "Aucune") gives "/Projet General/P1"; cheminProjet("P1", "X") gives
  // "/Projet General/X/P1".
  if (souscat.empty() || souscat == kAucune) return std::string(kCabinetProjets) + "/" + nom;
  return std::string(kCabinetProjets) + "/" + souscat + "/" + nom;
}

std::string questionCreation(const std::string& nom) { return "voulez-vous créer le dossier de projet " + nom + " ?"; }

ProjetCree creerProjetGeneral(foncDocBase& docbase, const std::string& nom, const std::string& souscat,
                              const std::vector<EntreeGabarit>& choisies) {
  const std::string chemin = cheminProjet(nom, souscat);
  const std::string quoi = "création du projet général " + nom;
  // Checked here too, so a direct call refuses the same names before any transaction opens.
  if (nom.empty() || nom.find('/') != std::string::npos) {
    throw DFCLib::Error(quoi + " : nom de projet invalide, rien n'a été créé");
  }
  ScopedTransaction transaction(docbase);
  // creerRepertoire leaves an existing folder as it is: the template would land in it.
  if (docbase.dossiermaitreexiste(chemin)) {
    throw DFCLib::Error(quoi + " : le dossier " + chemin + " existe déjà, rien n'a été créé");
  }
  // Each etape carries the text that a failure of that step is reported with.
  etape(quoi + ", dossier " + chemin, [&] { docbase.creerRepertoire(chemin, kTypeProjet); });
  // The id is read back by path; an empty id throws before commit, so the transaction is never
  // committed.
  const std::string id = docbase.iddudossiermaitre(chemin);
  if (trim(id).empty()) throw DFCLib::Error(quoi + " : le dossier " + chemin + " est introuvable après sa création");
  etape(quoi + ", ACL " + kAclProjet + " sur " + chemin, [&] { docbase.affecteracl(id, kAclProjet); });
  for (const auto& entree : choisies) {
    bool vientAvecSonParent = false;
    // Example: with "/G/A" and "/G/A/B" both chosen, B is skipped because estDans finds it inside
    // A, whose copy brings it along. An entry never counts as inside itself.
    for (const auto& autre : choisies) vientAvecSonParent = vientAvecSonParent || estDans(entree.chemin, autre.chemin);
    if (vientAvecSonParent) continue;
    // Each remaining entry is copied from its own path into the new project folder, identified by
    // its id.
    etape(quoi + ", copie du gabarit " + entree.chemin, [&] { docbase.copierfolder(entree.chemin, id); });
  }
  // Commit is reached only after every step has succeeded.
  transaction.commit();
  return {id, chemin};
}

ResultatCreation ajouterprojet(foncDocBase& docbase, const std::string& nom, const std::string& souscat,
                               const std::vector<EntreeGabarit>& choisies) {
  auto& messages = docbase.messages();
  if (nom.empty() || nom.find('/') != std::string::npos) {
    messages.show(kNomInvalide, MessageIcon::None, MessageButtons::Ok);
    return {IssueCreation::NomInvalide, {}};
  }
  // Any answer but Ok counts as a cancel.
  if (messages.show(questionCreation(nom), MessageIcon::Question, MessageButtons::OkCancel) != MessageAnswer::Ok) {
    return {IssueCreation::Annulee, {}};
  }
  // A general project of that name anywhere counts as taken, not only the same path under this
  // sub-category.
  if (docbase.dossiergenexiste(nom) || docbase.dossiermaitreexiste(cheminProjet(nom, souscat))) {
    messages.show(kProjetExistant, MessageIcon::None, MessageButtons::Ok);
    return {IssueCreation::NomExistant, {}};
  }
  return {IssueCreation::Creee, creerProjetGeneral(docbase, nom, souscat, choisies)};
}

}  // namespace tolvane::generalprojects
