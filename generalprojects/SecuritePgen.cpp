/*
 * Reads and saves the rights of master sub-folders for the security window. It works in project
 * mode for one general project, or in cabinet mode for one department cabinet. Loading reads each
 * sub-folder's permissions, keeps those that differ from the default ACL, and splits them by level
 * into writers, readers and a public flag. Edits mark rows "oui" and set Securite's modified flag.
 * A save checks ids, builds a plan of ACL and grants per folder, applies it in one transaction,
 * then resets rows to "non" and clears the flag.
 */
#include "SecuritePgen.h"

#include <charconv>

#include "Etape.h"
#include "ScopedTransaction.h"
#include "dfc/Error.h"
#include "text/Text.h"

using tolvane::MessageAnswer;
using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::text::split;
using tolvane::text::trim;
using Octroi = foncDocBase::Octroi;

namespace tolvane::generalprojects {
namespace {

// The ";" goes only between names.
void ajouter(std::string& liste, const std::string& nom) {
  if (!liste.empty()) liste += ";";
  liste += nom;
}

// One grant parsed from a permission text: the name and its numeric level.
struct Entree {
  std::string nom;
  int niveau;
};

// "name+level" entries; the level is after the last "+" so a name may hold one. Entries without
// a readable level are left out.
std::vector<Entree> entrees(const std::string& droits) {
  std::vector<Entree> all;
  for (const auto& piece : split(droits, ';')) {
    const auto plus = piece.rfind('+');
    if (plus == std::string::npos) continue;
    int niveau = 0;
    const char* debut = piece.data() + plus + 1;
    const char* fin = piece.data() + piece.size();
    const auto [reste, erreur] = std::from_chars(debut, fin, niveau);
    // An empty level, a non-number or trailing text is rejected. "x+6" gives {"x",6} and "a+b+3"
    // gives {"a+b",3}, while "x+" and "x+6a" are skipped.
    if (erreur != std::errc() || reste != fin || debut == fin) continue;
    all.push_back({piece.substr(0, plus), niveau});
  }
  return all;
}

// The names of a row's cell, in order; an empty piece names nobody and would only make the
// repository refuse the whole save.
Noms noms(const std::string& liste) {
  Noms all;
  for (auto& nom : split(liste, ';')) {
    if (!nom.empty()) all.push_back(std::move(nom));
  }
  return all;
}

void verifierLignes(const std::string& quoi, const std::vector<Ligne>& lignes) {
  for (const auto& ligne : lignes) {
    // Only rows the save will rewrite need an id. They are checked before any transaction, so
    // nothing changes when one is missing.
    if (ligne.modifie == kOui && trim(ligne.id).empty()) {
      throw DFCLib::Error(quoi + " : le sous-dossier « " + ligne.nom + " » n'a pas d'identifiant, rien n'a été changé");
    }
  }
}

void appliquer(foncDocBase& docbase, const std::string& quoi, const std::vector<PlanDossier>& plan) {
  // Commit is reached only when every folder in the plan has been applied.
  ScopedTransaction transaction(docbase);
  for (const auto& dossier : plan) {
    etape(quoi + ", " + dossier.libelle + " (ACL " + dossier.acl + ")",
          [&] { docbase.affecteraclavecpermissions(dossier.id, dossier.acl, dossier.permissions); });
  }
  transaction.commit();
}

void remettreNon(std::vector<Ligne>& lignes) {
  for (auto& ligne : lignes) {
    // Runs only after appliquer returned, so a failed save leaves the rows marked "oui".
    if (ligne.modifie == kOui) ligne.modifie = kNon;
  }
}

}  // namespace

Groupes séparerengroupe(const std::string& droits, Mode mode, const std::string& cabinet) {
  Groupes groupes;
  const std::string groupePublic = mode == Mode::projet ? std::string(kEmployes) : groupeCabinet(cabinet);
  // Levels of 6 and above are kept only when they equal the mode's writer level, 6 for a project
  // or 7 for a cabinet. Below 6, the mode's public group sets the flag instead of being listed as
  // a reader. In project mode, "a+6;b+7;employés cad+3;c+3" gives writers "a", readers "c" and
  // "public".
  const int niveauEcriture = mode == Mode::projet ? 6 : 7;
  for (const auto& [nom, niveau] : entrees(droits)) {
    if (niveau >= 6) {
      if (niveau == niveauEcriture) ajouter(groupes.ecriture, nom);
    } else if (nom == groupePublic) {
      groupes.publique = kPublic;
    } else {
      ajouter(groupes.lecture, nom);
    }
  }
  return groupes;
}

Noms populerunlistbox(const std::string& liste) { return split(liste, ';'); }

Noms populerleslistboxdesdroits(const std::string& droits) {
  Noms lignes;
  for (const auto& [nom, niveau] : entrees(droits)) {
    // Levels of 1 and below are left out; each kept entry becomes "name : " followed by
    // droittexte's wording of its level.
    if (niveau > 1) lignes.push_back(nom + " : " + foncDocBase::droittexte(niveau));
  }
  return lignes;
}

std::vector<Ligne> populerlesdossiermaitre(foncDocBase& docbase, const std::string& parent, Mode mode,
                                           const std::string& cabinet) {
  const std::string query = "select object_name, r_object_id from dm_sysobject where FOLDER ('" +
                            foncDocBase::doubleapostrophe(parent) + "') and r_object_type = '" +
                            foncDocBase::doubleapostrophe(kTypeMaitre) + "'";
  // The default ACL's permissions for this mode; each row's own permissions are compared against
  // these.
  const std::string defaut =
      docbase.retournerpermissionacl(mode == Mode::projet ? kAclSousDossier : aclSousDossiersCabinet(cabinet));
  std::vector<Ligne> lignes;
  auto rows = docbase.execReadQuery(query);
  if (!rows) {
    docbase.messages().show("erreur 401 : " + query, MessageIcon::None, MessageButtons::Ok);
    return lignes;
  }
  while (rows->next()) {
    const auto& row = rows->getTypedObject();
    const std::string nom = row.getString("object_name");
    if (trim(nom).empty()) continue;
    lignes.push_back({nom, {}, {}, kPrive, {}, row.getString("r_object_id"), kNon});
  }
  rows->close();
  // The same for every row: read once.
  const std::string disponibles =
      lignes.empty() ? std::string()
                     : docbase.listeuser(mode == Mode::cabinet && !cabinet.empty() ? sansPremierCaractere(cabinet)
                                                                                    : std::string("tous"));
  for (auto& ligne : lignes) {
    // Each row costs one permission read; only what comparer2setdedroits returns is split into the
    // row's cells.
    const std::string propres = foncDocBase::comparer2setdedroits(defaut, docbase.retournerpermissionobjet(ligne.id));
    const Groupes groupes = séparerengroupe(propres, mode, cabinet);
    ligne.ecriture = groupes.ecriture;
    ligne.lecture = groupes.lecture;
    ligne.publique = groupes.publique;
    ligne.userdisp = disponibles;
  }
  return lignes;
}

void init_letypedeprojet(Securite& securite, const std::string& mode) {
  securite.mode = modeDe(mode);
  securite.modifie = false;
  // Cabinet mode starts empty until choisircabinet loads a cabinet; project mode keeps its fields
  // for populerecran.
  if (securite.mode == Mode::cabinet) {
    securite.projetencours.clear();
    securite.projetTrouve = false;
    securite.cabinet.clear();
    securite.cpd.clear();
    securite.cpa.clear();
    securite.accesParDefaut.clear();
    securite.lesdroits.clear();
  }
}

void populerecran(foncDocBase& docbase, Securite& securite) {
  // Only project mode loads here; cabinet mode waits for choisircabinet.
  if (securite.mode != Mode::projet) return;
  securite.cpd = populerunlistbox(docbase.listeuser("tous"));
  securite.accesParDefaut = populerleslistboxdesdroits(docbase.retournerpermissionacl(kAclSousDossier));
  const std::string id = docbase.iddudossiermaitre(securite.projetencours);
  securite.projetTrouve = !trim(id).empty();
  // Assigned users are those at level 5 on the project folder; the list is empty when the project
  // is not found.
  securite.cpa = securite.projetTrouve ? populerunlistbox(docbase.listedesusers(id, 5)) : Noms{};
  securite.lesdroits = populerlesdossiermaitre(docbase, securite.projetencours, Mode::projet, {});
  // The reload replaces every row and clears the modified flag, so unsaved edits are dropped
  // without a question.
  securite.modifie = false;
}

void pgen_projetencours(foncDocBase& docbase, Securite& securite, const std::string& chemin) {
  securite.projetencours = chemin;
  populerecran(docbase, securite);
}

void choisircabinet(foncDocBase& docbase, Securite& securite, const std::string& cabinet) {
  // Unsaved changes are offered for saving before the switch; on Cancel they are lost when the
  // rows are replaced below. A failing save throws before the cabinet changes.
  if (securite.modifie && docbase.messages().show(kQuestionEnregistrer, MessageIcon::Question,
                                                  MessageButtons::OkCancel) == MessageAnswer::Ok) {
    effectuer_sauvegarde(docbase, securite);
  }
  securite.cabinet = cabinet;
  securite.accesParDefaut =
      populerleslistboxdesdroits(docbase.retournerpermissionacl(aclSousDossiersCabinet(cabinet)));
  // The cabinet path is both the folder that is queried and the base of the ACL and group names.
  securite.lesdroits = populerlesdossiermaitre(docbase, cabinet, Mode::cabinet, cabinet);
  securite.modifie = false;
}

bool affecterusager(Securite& securite, int indexCpd) {
  // modifie is set only when an entry actually moved.
  if (!deplacer(securite.cpd, indexCpd, securite.cpa)) return false;
  securite.modifie = true;
  return true;
}

bool retirerusager(Securite& securite, int indexCpa) {
  if (!deplacer(securite.cpa, indexCpa, securite.cpd)) return false;
  securite.modifie = true;
  return true;
}

std::vector<PlanDossier> planProjet(const std::string& idProjet, const Noms& cpa, const std::vector<Ligne>& lignes) {
  // The project folder's plan comes first; its grants are filled in after the loop.
  std::vector<PlanDossier> plan{{idProjet, "dossier du projet", kAclProjet, {}}};
  // Grants on the project folder are gathered apart: the sub-folders' plans are appended below.
  std::vector<Octroi> projet;
  for (const auto& nom : cpa) projet.push_back({nom, 5});
  for (const auto& ligne : lignes) {
    if (ligne.modifie == kOui) {
      PlanDossier dossier{ligne.id, "sous-dossier « " + ligne.nom + " »", kAclSousDossier, {}};
      for (const auto& nom : noms(ligne.lecture)) dossier.permissions.push_back({nom, 3});
      // Example: with cpa {u} and a row "r" marked "oui" that has writer w, reader l and public
      // set, the project gets u+5, l+3, employés cad+3 and w+3. The folder r gets l+3, employés
      // cad+3, w+6 and u+7.
      for (const auto& nom : noms(ligne.lecture)) projet.push_back({nom, 3});
      if (ligne.publique == kPublic) {
        dossier.permissions.push_back({kEmployes, 3});
        projet.push_back({kEmployes, 3});
      }
      for (const auto& nom : noms(ligne.ecriture)) dossier.permissions.push_back({nom, 6});
      for (const auto& nom : noms(ligne.ecriture)) projet.push_back({nom, 3});
      for (const auto& nom : cpa) dossier.permissions.push_back({nom, 7});
      plan.push_back(std::move(dossier));
    } else {
      // The sub-folder keeps its rights; its people still need to reach it through the project.
      for (const auto& nom : noms(ligne.ecriture)) projet.push_back({nom, 3});
      for (const auto& nom : noms(ligne.lecture)) projet.push_back({nom, 3});
      if (ligne.publique == kPublic) projet.push_back({kEmployes, 3});
    }
  }
  plan.front().permissions = std::move(projet);
  return plan;
}

std::vector<PlanDossier> planCabinet(const std::string& idCabinet, const std::string& cabinet,
                                     const std::vector<Ligne>& lignes) {
  // For "/Direction" the cabinet gets ACL "ACAB DIRECTION" with no extra grants; only rows marked
  // "oui" get their own plan.
  std::vector<PlanDossier> plan{{idCabinet, "cabinet " + cabinet, aclCabinet(cabinet), {}}};
  for (const auto& ligne : lignes) {
    if (ligne.modifie != kOui) continue;
    PlanDossier dossier{ligne.id, "sous-dossier « " + ligne.nom + " »", aclSousDossiersCabinet(cabinet), {}};
    // Cabinet writers get level 7, the level séparerengroupe reads back as a writer in cabinet
    // mode.
    for (const auto& nom : noms(ligne.ecriture)) dossier.permissions.push_back({nom, 7});
    for (const auto& nom : noms(ligne.lecture)) dossier.permissions.push_back({nom, 3});
    // For "/Direction" a public row adds the group "direction" at level 3.
    if (ligne.publique == kPublic) dossier.permissions.push_back({groupeCabinet(cabinet), 3});
    plan.push_back(std::move(dossier));
  }
  return plan;
}

std::vector<PlanDossier> sauvegarde_projet_gen(foncDocBase& docbase, const std::string& projetencours,
                                               const Noms& cpa, std::vector<Ligne>& lesdroits) {
  const std::string quoi = "sécurité du projet général " + projetencours;
  const std::string idProjet = docbase.iddudossiermaitre(projetencours);
  // Checked before the plan is built, so no transaction opens when the project is missing.
  if (trim(idProjet).empty()) throw DFCLib::Error(quoi + " : le projet est introuvable, rien n'a été changé");
  verifierLignes(quoi, lesdroits);
  auto plan = planProjet(idProjet, cpa, lesdroits);
  appliquer(docbase, quoi, plan);
  remettreNon(lesdroits);
  return plan;
}

std::vector<PlanDossier> sauvegarde_cabinet_service(foncDocBase& docbase, const std::string& cabinet,
                                                    std::vector<Ligne>& lesdroits) {
  const std::string quoi = "sécurité du cabinet " + cabinet;
  // An empty cabinet is refused without a lookup.
  const std::string idCabinet = cabinet.empty() ? std::string() : docbase.iddudossiermaitre(cabinet);
  if (trim(idCabinet).empty()) throw DFCLib::Error(quoi + " : le cabinet est introuvable, rien n'a été changé");
  verifierLignes(quoi, lesdroits);
  auto plan = planCabinet(idCabinet, cabinet, lesdroits);
  appliquer(docbase, quoi, plan);
  remettreNon(lesdroits);
  return plan;
}

std::vector<PlanDossier> effectuer_sauvegarde(foncDocBase& docbase, Securite& securite) {
  // A failure throws before the flag is cleared, so the window still counts as modified.
  auto plan = securite.mode == Mode::cabinet
                  ? sauvegarde_cabinet_service(docbase, securite.cabinet, securite.lesdroits)
                  : sauvegarde_projet_gen(docbase, securite.projetencours, securite.cpa, securite.lesdroits);
  securite.modifie = false;
  return plan;
}

bool sauvegarder(foncDocBase& docbase, Securite& securite) {
  auto& messages = docbase.messages();
  // With nothing changed it only says so; false means nothing was saved.
  if (!securite.modifie) {
    messages.show(kAucuneModification, MessageIcon::None, MessageButtons::Ok);
    return false;
  }
  if (messages.show(kQuestionEnregistrer, MessageIcon::Question, MessageButtons::OkCancel) != MessageAnswer::Ok) {
    return false;
  }
  effectuer_sauvegarde(docbase, securite);
  return true;
}

bool annuler(foncDocBase& docbase, Securite& securite) {
  // True lets the caller go on: either there is nothing to save or the save went through. False
  // when the user did not answer Ok.
  if (!securite.modifie) return true;
  if (docbase.messages().show(kQuestionEnregistrer, MessageIcon::Question, MessageButtons::OkCancel) !=
      MessageAnswer::Ok) {
    return false;
  }
  effectuer_sauvegarde(docbase, securite);
  return true;
}

}  // namespace tolvane::generalprojects
