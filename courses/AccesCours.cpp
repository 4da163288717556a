/*
 * Reads and saves who may reach a course project folder and its standard sub-folders. Reading
 * finds the project id from the course name, fills the sub-folder ids with GetIDdesc, can first
 * re-create missing sub-folders from their templates, then runs queries whose non-blank names go
 * into a ListesAcces. Saving turns the holder lists into a plan, one PlanDossier per folder with
 * its ACL and grant levels, and applies it folder by folder inside a ScopedTransaction that is
 * committed only after every step has run. The security window's path repairs and covers the
 * follow-up folder; the project sheet's path never repairs and refuses to save when a sub-folder
 * is missing.
 */
#include "AccesCours.h"

#include "Etape.h"
#include "GabaritCours.h"
#include "ScopedTransaction.h"
#include "dfc/Error.h"
#include "text/Text.h"

using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::text::trim;
using Octroi = foncDocBase::Octroi;

namespace tolvane::courses {
namespace {

// The ids of two groups, for use inside "in (...)"; kChargesGestion below yields a single group,
// so it is used with "=".
const std::string kChargesSecurite =
    "select r_object_id from dm_group where group_name = 'service de la conception' or group_name = 'chargé de "
    "projet externe'";
const std::string kChargesGestion = "select r_object_id from dm_group where group_name = 'conception'";

// Reads one column of a query; the rows whose value is blank are left out, the others kept as
// they are. None when the query failed, after the numbered message.
std::optional<Noms> lireNoms(foncDocBase& docbase, const std::string& query, const char* attribut,
                             const char* numero) {
  // On failure the user sees "erreur <numero> : <query>" and nullopt comes back, so ajouter leaves
  // the target list untouched.
  auto rows = docbase.execReadQuery(query);
  if (!rows) {
    docbase.messages().show(std::string("erreur ") + numero + " : " + query, MessageIcon::None, MessageButtons::Ok);
    return std::nullopt;
  }
  Noms noms;
  while (rows->next()) {
    const std::string value = rows->getTypedObject().getString(attribut);
    // Only the blank test uses the trimmed copy: " dupont " is kept with its spaces, while "   "
    // is dropped.
    if (!trim(value).empty()) noms.push_back(value);
  }
  rows->close();
  return noms;
}

// Appends in query order; a failed query (nullopt) adds nothing, so that list just looks empty to
// the window.
void ajouter(Noms& liste, const std::optional<Noms>& noms) {
  if (noms) liste.insert(liste.end(), noms->begin(), noms->end());
}

// Names on the ACL of the course's dossier_projet_cours that also belong to the given groups;
// comparaison must suit the subquery, "in" for kChargesSecurite and "=" for kChargesGestion.
std::string requeteChargesDetenteurs(const std::string& cours, const std::string& groupes, const char* comparaison) {
  return "select r_accessor_name from dm_acl_r where r_object_id = (select r_object_id from dm_acl where object_name "
         "= (select acl_name from dossier_projet_cours where object_name = '" +
         foncDocBase::doubleapostrophe(cours) + "')) and r_accessor_name in (select users_names from dm_group_r where "
         "r_object_id " + comparaison + " (" + groupes + "))";
}

// Same idea for one sub-folder, looked up by id in dossier_maitre, limited to members of
// 'collaborateurs externes'.
std::string requeteCollaborateursDetenteurs(const std::string& idDossier) {
  return "select r_accessor_name from dm_acl_r where r_object_id = (select r_object_id from dm_acl where object_name "
         "= (select acl_name from dossier_maitre where r_object_id = '" +
         foncDocBase::doubleapostrophe(idDossier) +
         "')) and r_accessor_name in (select users_names from dm_group_r where r_object_id = (select r_object_id from "
         "dm_group where group_name = 'collaborateurs externes'))";
}

// Linear search of kSousDossiersCours by member pointer; a member absent from the table throws
// instead of returning.
const SousDossierCours& sousDossier(std::string foncDocBase::SousDossiers::*id) {
  for (const auto& s : kSousDossiersCours) {
    if (s.id == id) return s;
  }
  throw DFCLib::Error("sous-dossier de projet de cours inconnu");
}

// Missing sub-folders are collected first, so no transaction is opened when none is missing.
void reparer(foncDocBase& docbase, const std::string& cours, AccesProjet& acces) {
  std::vector<const SousDossierCours*> manquants;
  for (const auto& s : kSousDossiersCours) {
    if (trim(acces.ids.*s.id).empty()) manquants.push_back(&s);
  }
  if (manquants.empty()) return;
  // commit is reached only if every copy and ACL step succeeds; any throw leaves this scope
  // without it.
  ScopedTransaction transaction(docbase);
  for (const SousDossierCours* s : manquants) {
    const std::string quoi = "réparation du projet de cours " + cours + ", sous-dossier « " + s->nom + " »";
    etape(quoi + ", copie du gabarit " + s->gabarit(), [&] { docbase.copierfolder(s->gabarit(), acces.idProjet); });
    // The ids are read again because the new copy's id is only known from the repository; this
    // also refreshes acces.ids for the later reads.
    docbase.GetIDdesc(acces.idProjet, acces.ids);
    const std::string id = acces.ids.*s->id;
    if (trim(id).empty()) throw DFCLib::Error(quoi + " : la copie du gabarit est introuvable dans le projet");
    etape(quoi + ", ACL " + s->acl, [&] { docbase.affecteracl(id, s->acl); });
  }
  transaction.commit();
  // repares is filled only after the commit, so it never names a folder from a repair that did not
  // go through.
  for (const SousDossierCours* s : manquants) acces.repares.push_back(s->nom);
}

PlanDossier* planDe(std::vector<PlanDossier>& plan, const std::string& id) {
  for (auto& dossier : plan) {
    if (dossier.id == id) return &dossier;
  }
  return nullptr;
}

}  // namespace

namespace {

// Finds the project and re-creates its missing standard sub-folders; false (after the message)
// when it is not there.
bool trouverEtReparer(foncDocBase& docbase, const std::string& cours, AccesProjet& acces) {
  // A blank id stops here with a message; on success projetTrouve is set before the repair, which
  // may still throw out of the caller.
  acces.idProjet = docbase.iddudossiercours(cours);
  if (trim(acces.idProjet).empty()) {
    docbase.messages().show("erreur dans la config du répertoire", MessageIcon::None, MessageButtons::Ok);
    return false;
  }
  acces.projetTrouve = true;
  docbase.GetIDdesc(acces.idProjet, acces.ids);
  reparer(docbase, cours, acces);
  return true;
}

// One read of the external collaborators feeds all four candidate lists, so they are identical; if
// query 402 fails, all four stay empty.
void lireCandidats(foncDocBase& docbase, ListesAcces& l) {
  ajouter(l.cpd, lireNoms(docbase, "select users_names from dm_group_r where r_object_id in (" + kChargesSecurite + ")",
                          "users_names", "401"));
  if (const auto collaborateurs = lireNoms(docbase,
                                           "select users_names from dm_group_r where r_object_id = (select "
                                           "r_object_id from dm_group where group_name = 'collaborateurs externes')",
                                           "users_names", "402")) {
    for (const auto& nom : *collaborateurs) {
      for (Noms* liste : {&l.docud, &l.cimpd, &l.cintd, &l.postd}) liste->push_back(nom);
    }
  }
}

// Holders: leads from the project ACL, then external collaborators from each sub-folder's ACL,
// follow-up included.
void lireDetenteurs(foncDocBase& docbase, const std::string& cours, AccesProjet& acces) {
  auto& l = acces.listes;
  ajouter(l.cpa, lireNoms(docbase, requeteChargesDetenteurs(cours, kChargesSecurite, "in"), "r_accessor_name", "403"));
  const std::pair<std::string, Noms*> detenteurs[] = {
      {acces.ids.ddoc, &l.docua}, {acces.ids.dint, &l.cinta}, {acces.ids.dimp, &l.cimpa}, {acces.ids.dpost, &l.posta}};
  for (const auto& [id, liste] : detenteurs) {
    ajouter(*liste, lireNoms(docbase, requeteCollaborateursDetenteurs(id), "r_accessor_name", "404"));
  }
}

}  // namespace

AccesProjet populeracces(foncDocBase& docbase, const std::string& cours) {
  AccesProjet acces;
  // The lists are read only after the repair, so the new sub-folders' ids are used.
  if (!trouverEtReparer(docbase, cours, acces)) return acces;
  lireCandidats(docbase, acces.listes);
  lireDetenteurs(docbase, cours, acces);
  return acces;
}

AccesProjet populerdetenteurs(foncDocBase& docbase, const std::string& cours) {
  AccesProjet acces;
  // Candidates are skipped, only the holder lists are filled.
  if (trouverEtReparer(docbase, cours, acces)) lireDetenteurs(docbase, cours, acces);
  return acces;
}

std::vector<PlanDossier> planSauvegarde(const std::string& idProjet, const foncDocBase::SousDossiers& ids,
                                        const ListesAcces& listes) {
  // Reserved up front: the references below stay valid while folders are added.
  std::vector<PlanDossier> plan;
  plan.reserve(1 + kSousDossiersCours.size());
  plan.push_back({idProjet, "dossier du projet", kAclProjet, {}});
  auto& projet = plan.front().permissions;
  // Returns nullptr and adds no entry when the id is blank; otherwise appends the folder with the
  // table's name and ACL. Each member is added at most once and must be in the table (else
  // sousDossier throws), so the entries never exceed the reservation.
  const auto dossier = [&](std::string foncDocBase::SousDossiers::*membre) -> PlanDossier* {
    const std::string& id = ids.*membre;
    if (trim(id).empty()) return nullptr;
    const auto& s = sousDossier(membre);
    plan.push_back({id, s.nom, s.acl, {}});
    return &plan.back();
  };
  // Every name gets 3 on the project folder and 3 on the sub-folder, except
  // kCollaborateursEdition, which gets 6 there. Example: cimpa = {"a", kCollaborateursEdition}
  // gives project a:3 and 3 for the other; dimp a:3 and 6. With a blank sub-folder id the list
  // grants nothing, not even on the project.
  const auto composantes = [&](std::string foncDocBase::SousDossiers::*membre, const Noms& liste) {
    if (PlanDossier* d = dossier(membre)) {
      for (const auto& nom : liste) {
        projet.push_back({nom, 3});
        d->permissions.push_back({nom, nom == kCollaborateursEdition ? 6 : 3});
      }
    }
  };
  // Collaborators: 3 on the project folder, 6 on the sub-folder.
  const auto collaborateurs = [&](std::string foncDocBase::SousDossiers::*membre, const Noms& liste) {
    if (PlanDossier* d = dossier(membre)) {
      for (const auto& nom : liste) {
        projet.push_back({nom, 3});
        d->permissions.push_back({nom, 6});
      }
    }
  };
  // These calls fix the entry order after the project: dimp, dint, ddoc, dges, dpost, dexam,
  // dccor, each only if its id is set; dges, dexam and dccor only get their ACL back.
  composantes(&foncDocBase::SousDossiers::dimp, listes.cimpa);
  composantes(&foncDocBase::SousDossiers::dint, listes.cinta);
  collaborateurs(&foncDocBase::SousDossiers::ddoc, listes.docua);
  dossier(&foncDocBase::SousDossiers::dges);
  collaborateurs(&foncDocBase::SousDossiers::dpost, listes.posta);
  dossier(&foncDocBase::SousDossiers::dexam);
  dossier(&foncDocBase::SousDossiers::dccor);
  // Leads get 5 on the project, 7 on ddoc, dges and dpost, 3 on dimp and dint, nothing on dexam or
  // dccor. A name found in several lists is pushed once per list, as separate grants.
  for (const auto& nom : listes.cpa) {
    plan.front().permissions.push_back({nom, 5});
    const std::pair<std::string foncDocBase::SousDossiers::*, int> niveaux[] = {
        {&foncDocBase::SousDossiers::ddoc, 7}, {&foncDocBase::SousDossiers::dges, 7},
        {&foncDocBase::SousDossiers::dimp, 3}, {&foncDocBase::SousDossiers::dint, 3},
        {&foncDocBase::SousDossiers::dpost, 7}};
    for (const auto& [membre, niveau] : niveaux) {
      // Blank ids are skipped before the lookup, so planDe only searches for folders the dossier
      // lambda may have added.
      if (PlanDossier* d = trim(ids.*membre).empty() ? nullptr : planDe(plan, ids.*membre)) {
        d->permissions.push_back({nom, niveau});
      }
    }
  }
  return plan;
}

std::vector<PlanDossier> planSauvegardeGestion(const std::string& idProjet, const foncDocBase::SousDossiers& ids,
                                               const ListesAcces& listes) {
  // The five entries are built whatever their ids; indices 0 project, 1 dimp, 2 dint, 3 ddoc, 4
  // dges are used below, and blank ids are left for sauvegarderGestion to refuse.
  const auto& imp = sousDossier(&foncDocBase::SousDossiers::dimp);
  const auto& inter = sousDossier(&foncDocBase::SousDossiers::dint);
  const auto& doc = sousDossier(&foncDocBase::SousDossiers::ddoc);
  const auto& ges = sousDossier(&foncDocBase::SousDossiers::dges);
  std::vector<PlanDossier> plan{{idProjet, "dossier du projet", kAclProjet, {}},
                                {ids.dimp, imp.nom, imp.acl, {}},
                                {ids.dint, inter.nom, inter.acl, {}},
                                {ids.ddoc, doc.nom, doc.acl, {}},
                                {ids.dges, ges.nom, ges.acl, {}}};
  auto& projet = plan[0].permissions;
  // Unlike the security window, leads get 7 on all four sub-folders, dimp and dint included.
  for (const auto& nom : listes.cpa) {
    projet.push_back({nom, 5});
    plan[3].permissions.push_back({nom, 7});
    plan[4].permissions.push_back({nom, 7});
    plan[1].permissions.push_back({nom, 7});
    plan[2].permissions.push_back({nom, 7});
  }
  // No kCollaborateursEdition case here: each collaborator gets 3 on the project and 6 on its
  // folder.
  const std::pair<const Noms*, PlanDossier*> collaborateurs[] = {
      {&listes.docua, &plan[3]}, {&listes.cimpa, &plan[1]}, {&listes.cinta, &plan[2]}};
  for (const auto& [liste, dossier] : collaborateurs) {
    for (const auto& nom : *liste) {
      projet.push_back({nom, 3});
      dossier->permissions.push_back({nom, 6});
    }
  }
  return plan;
}

// One etape per folder in plan order, labelled with the course, the folder's name and its ACL.
void appliquerPlan(foncDocBase& docbase, const std::string& cours, const std::vector<PlanDossier>& plan) {
  for (const auto& dossier : plan) {
    etape("sécurité du projet de cours " + cours + ", « " + dossier.libelle + " » (ACL " + dossier.acl + ")",
          [&] { docbase.affecteraclavecpermissions(dossier.id, dossier.acl, dossier.permissions); });
  }
}

// No repair and no list reads: a missing project leaves projetTrouve false and the other overload
// throws.
std::vector<PlanDossier> sauvegarder(foncDocBase& docbase, const std::string& cours, const ListesAcces& listes) {
  AccesProjet lu;
  lu.idProjet = docbase.iddudossiercours(cours);
  lu.projetTrouve = !trim(lu.idProjet).empty();
  if (lu.projetTrouve) docbase.GetIDdesc(lu.idProjet, lu.ids);
  return sauvegarder(docbase, lu, cours, listes);
}

std::vector<PlanDossier> sauvegarder(foncDocBase& docbase, const AccesProjet& lu, const std::string& cours,
                                     const ListesAcces& listes) {
  // Checked before the plan and the transaction, so nothing is written.
  if (!lu.projetTrouve || trim(lu.idProjet).empty()) {
    throw DFCLib::Error("sécurité du projet de cours " + cours + " : le projet est introuvable, rien n'a été changé");
  }
  // The plan is built before the transaction opens; a throw from sousDossier changes nothing.
  auto plan = planSauvegarde(lu.idProjet, lu.ids, listes);
  ScopedTransaction transaction(docbase);
  appliquerPlan(docbase, cours, plan);
  transaction.commit();
  return plan;
}

// Unlike populeracces, a missing project gives no message and the queries still run with the empty
// ids; only three pairs are filled, no follow-up.
AccesProjet populerongletacces(foncDocBase& docbase, const std::string& cours) {
  AccesProjet acces;
  acces.idProjet = docbase.iddudossiercours(cours);
  acces.projetTrouve = !trim(acces.idProjet).empty();
  if (acces.projetTrouve) docbase.GetIDdesc(acces.idProjet, acces.ids);

  auto& l = acces.listes;
  ajouter(l.cpd, lireNoms(docbase, "select users_names from dm_group_r where r_object_id = (" + kChargesGestion + ")",
                          "users_names", "401"));
  if (const auto collaborateurs = lireNoms(
          docbase,
          "select users_names from dm_group_r where r_object_id = (select r_object_id from dm_group where group_name "
          "= 'collaborateurs externes' or group_name = 'collaborateurs internes')",
          "users_names", "402")) {
    for (const auto& nom : *collaborateurs) {
      for (Noms* liste : {&l.docud, &l.cimpd, &l.cintd}) liste->push_back(nom);
    }
  }
  ajouter(l.cpa, lireNoms(docbase, requeteChargesDetenteurs(cours, kChargesGestion, "="), "r_accessor_name", "403"));
  const std::pair<std::string, Noms*> detenteurs[] = {
      {acces.ids.ddoc, &l.docua}, {acces.ids.dint, &l.cinta}, {acces.ids.dimp, &l.cimpa}};
  for (const auto& [id, liste] : detenteurs) {
    ajouter(*liste, lireNoms(docbase, requeteCollaborateursDetenteurs(id), "r_accessor_name", "404"));
  }
  return acces;
}

std::vector<PlanDossier> sauvegarderGestion(foncDocBase& docbase, const std::string& cours,
                                            const ListesAcces& listes) {
  // Only the ids are read here; no lists and no repair.
  const std::string idProjet = docbase.iddudossiercours(cours);
  if (trim(idProjet).empty()) {
    throw DFCLib::Error("sécurité du projet de cours " + cours + " : le projet est introuvable, rien n'a été changé");
  }
  foncDocBase::SousDossiers ids;
  docbase.GetIDdesc(idProjet, ids);
  auto plan = planSauvegardeGestion(idProjet, ids, listes);
  // All five ids are checked before the transaction opens, so a missing sub-folder stops the save
  // with nothing written.
  for (const auto& dossier : plan) {
    if (trim(dossier.id).empty()) {
      throw DFCLib::Error("sécurité du projet de cours " + cours + " : le sous-dossier « " + dossier.libelle +
                          " » n'existe pas, rien n'a été changé (« Afficher la sécurité » le recrée)");
    }
  }
  // Same pattern as sauvegarder: commit only after every folder has been applied.
  ScopedTransaction transaction(docbase);
  appliquerPlan(docbase, cours, plan);
  transaction.commit();
  return plan;
}

}  // namespace tolvane::courses
