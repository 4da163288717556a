// The rights dialog of one master sub-folder ("droitsdossierspgen"), apart from the window: it
// edits the cells of one row of the security window and nothing else; the save acts on what it
// writes back.
#pragma once

#include <string>

#include "ProjetsGeneraux.h"
#include "SecuritePgen.h"

namespace tolvane::generalprojects {

struct DroitsDossier {
  std::string nomdossier;      // shown in the dialog
  Noms de;                     // writers ("Droits d'écriture")
  Noms dl;                     // readers ("Droits de lecture")
  Noms dispo;                  // available names
  bool dossierpublic = false;  // the check box
  int index = -1;              // the edited row of lesdroits
  std::string id;              // the folder id: carried, not used
  bool operator==(const DroitsDossier&) const = default;
};

// Fills the dialog from the row's texts; an empty text gives an empty list, and the box is
// ticked only for "public".
DroitsDossier initialiserleschamps(const std::string& alecture, const std::string& aecriture,
                                   const std::string& udisponibles, const std::string& etat,
                                   int lindexdelarangeedulistview, const std::string& iddudossier);

// The entries joined by ";".
std::string grouperlistview(const Noms& liste);

// The arrow buttons; the index is the source list's selected entry, -1 for none.
bool Command1(DroitsDossier& d, int indexDispo);  // dispo --> dl
bool Command2(DroitsDossier& d, int indexDl);     // dl --> dispo
bool Command3(DroitsDossier& d, int indexDe);     // de --> dispo
bool Command4(DroitsDossier& d, int indexDispo);  // dispo --> de

// A row double-clicked in the security window: marks the window modified and gives the dialog
// that row's cells. False (and nothing marked) when the index names no row.
bool ouvrirdroits(Securite& securite, int index, DroitsDossier& dialogue);

// OK: the dialog's lists go back into its row, which is marked "oui". False when that row is gone
// or holds another folder (the list was refilled meanwhile); nothing is written then.
bool validerdroits(Securite& securite, const DroitsDossier& dialogue);

}  // namespace tolvane::generalprojects
