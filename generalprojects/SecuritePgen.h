// The security window of general projects and department cabinets ("securitepgen"), apart from
// the window: its state as plain data, how it is filled from the repository, how a row's rights
// text is read back, and the saves that write the rows as ACLs, each in one transaction. The
// window renders a Securite and hands it back to these functions.
#pragma once

#include <string>
#include <vector>

#include "ProjetsGeneraux.h"
#include "foncDocBase.h"

namespace tolvane::generalprojects {

// Everything the window shows and the saves need.
struct Securite {
  Mode mode = Mode::projet;
  std::string projetencours;  // project mode: the project's folder path
  std::string cabinet;        // cabinet mode: the cabinet row last chosen ("/Direction"), "" before
  Noms cpd;                   // project mode: the users available
  Noms cpa;                   // project mode: the users assigned to the project
  // "accèspardéfautprojet" in project mode, "accespardéfaut" in cabinet mode: "name : level".
  Noms accesParDefaut;
  std::vector<Ligne> lesdroits;
  bool modifie = false;
  bool projetTrouve = false;  // project mode: the path names a folder
};

// ---- reading rights ----

// A rights text ("name+level;...") split for a row: in project mode writers hold exactly 6, in
// cabinet mode exactly 7, and the other entries of 6 or more are left out; below 6, the public
// group ("employés cad" for a project, the cabinet's own group for a cabinet) makes the folder
// "public" and every other name is a reader.
struct Groupes {
  std::string lecture;
  std::string ecriture;
  std::string publique = kPrive;
  bool operator==(const Groupes&) const = default;
};
Groupes séparerengroupe(const std::string& droits, Mode mode, const std::string& cabinet);

// A ";"-separated list as list entries.
Noms populerunlistbox(const std::string& liste);
// A rights text as "name : level name", leaving out the entries of level 1 (no access).
Noms populerleslistboxdesdroits(const std::string& droits);

// The master folders directly in the parent, each with what its rights add to the default ACL of
// its kind. A failed query gives "erreur 401 : " + the query and no row.
std::vector<Ligne> populerlesdossiermaitre(foncDocBase& docbase, const std::string& parent, Mode mode,
                                           const std::string& cabinet);

// ---- filling the window ----

// Stores the mode; cabinet mode starts with no project and no cabinet chosen.
void init_letypedeprojet(Securite& securite, const std::string& mode);
// Project mode: the available users, the default access, the assigned users (level 5 on the
// project folder) and the rows; clears the modified flag. Cabinet mode: nothing.
void populerecran(foncDocBase& docbase, Securite& securite);
// Sets the project path and fills the window.
void pgen_projetencours(foncDocBase& docbase, Securite& securite, const std::string& chemin);

// Choosing a cabinet row. When the window is modified it first asks whether to save, and on OK
// saves for the cabinet it is leaving (a failed save throws DFCLib::Error and changes nothing,
// the window stays on the old cabinet); on Cancel the edits are dropped. Then the cabinet's
// default access and rows are read.
void choisircabinet(foncDocBase& docbase, Securite& securite, const std::string& cabinet);

// "-->" and "<--" of the project's users: moves the entry at the index; false (and no change)
// when the index names no entry. A move marks the window modified.
bool affecterusager(Securite& securite, int indexCpd);
bool retirerusager(Securite& securite, int indexCpa);

// ---- saving ----

// One folder's share of a save: the ACL it is put back on, then the permissions given on top, in
// order (a later one for the same name replaces an earlier one).
struct PlanDossier {
  std::string id;
  std::string libelle;  // what the user knows it by, for messages
  std::string acl;
  std::vector<foncDocBase::Octroi> permissions;
  bool operator==(const PlanDossier&) const = default;
};

// The project save, folder by folder: the project folder (its ACL, the assigned users at 5, then
// read access at 3 for every name of every row), then each edited row's sub-folder (its default
// ACL; readers 3, "employés cad" 3 if public, writers 6, assigned users 7).
std::vector<PlanDossier> planProjet(const std::string& idProjet, const Noms& cpa, const std::vector<Ligne>& lignes);
// The cabinet save: the cabinet folder back on its own ACL, then each edited row's sub-folder
// (the cabinet's "ADOS" ACL; writers 7, readers 3, the cabinet's group 3 if public).
std::vector<PlanDossier> planCabinet(const std::string& idCabinet, const std::string& cabinet,
                                     const std::vector<Ligne>& lignes);

// Each save runs in one transaction: either every folder gets its ACL and its grants and the
// edited rows go back to "non", or nothing changes and DFCLib::Error names the step and the
// folder. They return what was saved.
std::vector<PlanDossier> sauvegarde_projet_gen(foncDocBase& docbase, const std::string& projetencours,
                                               const Noms& cpa, std::vector<Ligne>& lesdroits);
std::vector<PlanDossier> sauvegarde_cabinet_service(foncDocBase& docbase, const std::string& cabinet,
                                                    std::vector<Ligne>& lesdroits);
// The save of the window's mode; clears the modified flag once saved.
std::vector<PlanDossier> effectuer_sauvegarde(foncDocBase& docbase, Securite& securite);

// "Sauvegarder les sécurité": with nothing modified, says "Aucune modifications à sauvegarder";
// otherwise asks, and saves on OK. True when it saved. A failed save throws.
bool sauvegarder(foncDocBase& docbase, Securite& securite);
// "Annuler": true when the window may close (nothing modified, or the user said OK and the save
// went through); false when the user said Cancel. A failed save throws and the window stays.
bool annuler(foncDocBase& docbase, Securite& securite);

}  // namespace tolvane::generalprojects
