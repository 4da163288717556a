/*
 * Converts one security-window row into the rights dialog's three lists and back. ouvrirdroits
 * copies a row into a DroitsDossier, and the Command functions move names between its lists
 * through deplacer. validerdroits joins the lists with ";" and writes them into the same row. It
 * also marks that row "oui" so the save rewrites it.
 */
#include "DroitsDossiers.h"

namespace tolvane::generalprojects {

DroitsDossier initialiserleschamps(const std::string& alecture, const std::string& aecriture,
                                   const std::string& udisponibles, const std::string& etat,
                                   int lindexdelarangeedulistview, const std::string& iddudossier) {
  DroitsDossier d;
  d.dl = populerunlistbox(alecture);
  d.de = populerunlistbox(aecriture);
  d.dispo = populerunlistbox(udisponibles);
  // Only the exact text "public" ticks the box.
  d.dossierpublic = etat == kPublic;
  d.index = lindexdelarangeedulistview;
  d.id = iddudossier;
  return d;
}

std::string grouperlistview(const Noms& liste) {
  std::string texte;
  for (const auto& entree : liste) {
    // The separator goes only between entries: {"a","b"} gives "a;b", and an empty list gives "".
    if (!texte.empty()) texte += ";";
    texte += entree;
  }
  return texte;
}

bool Command1(DroitsDossier& d, int indexDispo) { return deplacer(d.dispo, indexDispo, d.dl); }
bool Command2(DroitsDossier& d, int indexDl) { return deplacer(d.dl, indexDl, d.dispo); }
bool Command3(DroitsDossier& d, int indexDe) { return deplacer(d.de, indexDe, d.dispo); }
bool Command4(DroitsDossier& d, int indexDispo) { return deplacer(d.dispo, indexDispo, d.de); }

bool ouvrirdroits(Securite& securite, int index, DroitsDossier& dialogue) {
  if (index < 0 || static_cast<std::size_t>(index) >= securite.lesdroits.size()) return false;
  // Opening the dialog already marks the window modified, even if OK is never pressed.
  securite.modifie = true;
  const Ligne& ligne = securite.lesdroits[static_cast<std::size_t>(index)];
  dialogue = initialiserleschamps(ligne.lecture, ligne.ecriture, ligne.userdisp, ligne.publique, index, ligne.id);
  dialogue.nomdossier = ligne.nom;
  return true;
}

bool validerdroits(Securite& securite, const DroitsDossier& dialogue) {
  if (dialogue.index < 0 || static_cast<std::size_t>(dialogue.index) >= securite.lesdroits.size()) return false;
  Ligne& ligne = securite.lesdroits[static_cast<std::size_t>(dialogue.index)];
  // A refill since the dialog opened may have put another folder at that index.
  if (!dialogue.id.empty() && ligne.id != dialogue.id) return false;
  ligne.ecriture = grouperlistview(dialogue.de);
  ligne.lecture = grouperlistview(dialogue.dl);
  ligne.userdisp = grouperlistview(dialogue.dispo);
  ligne.publique = dialogue.dossierpublic ? kPublic : kPrive;
  // The "oui" mark is what makes planProjet and planCabinet rewrite this sub-folder's ACL.
  ligne.modifie = kOui;
  return true;
}

}  // namespace tolvane::generalprojects
