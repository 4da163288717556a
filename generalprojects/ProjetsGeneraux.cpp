/*
 * Implements the shared helpers: parsing the mode text, the cabinet list, the names derived from a
 * cabinet path, the move between the lists of an arrow button, and the conversion of a row to and
 * from its seven cells.
 */
#include "ProjetsGeneraux.h"

#include "text/Text.h"

namespace tolvane::generalprojects {

Mode modeDe(const std::string& texte) { return texte == "projet" ? Mode::projet : Mode::cabinet; }

Noms populercabinet() { return Noms(kCabinets.begin(), kCabinets.end()); }

std::string sansPremierCaractere(const std::string& texte) {
  if (texte.empty()) return {};
  std::size_t longueur = 1;
  // Continuation bytes of a UTF-8 letter go with it.
  while (longueur < texte.size() && (static_cast<unsigned char>(texte[longueur]) & 0xC0) == 0x80) ++longueur;
  return texte.substr(longueur);
}

std::string aclCabinet(const std::string& cabinet) { return text::upper("ACAB " + sansPremierCaractere(cabinet)); }

std::string aclSousDossiersCabinet(const std::string& cabinet) {
  return text::upper("ADOS " + sansPremierCaractere(cabinet));
}

std::string groupeCabinet(const std::string& cabinet) { return text::lower(sansPremierCaractere(cabinet)); }

bool deplacer(Noms& source, int index, Noms& cible) {
  if (index < 0 || static_cast<std::size_t>(index) >= source.size()) return false;
  cible.push_back(source[static_cast<std::size_t>(index)]);
  // The entry is copied to the target before it is erased from the source; the other entries keep
  // their order.
  source.erase(source.begin() + index);
  return true;
}

Ligne::Cellules Ligne::cellules() const { return {nom, ecriture, lecture, publique, userdisp, id, modifie}; }

// Cells are read in the column order of kColonnes, the same order cellules writes.
Ligne Ligne::depuis(const Cellules& c) { return {c[0], c[1], c[2], c[3], c[4], c[5], c[6]}; }

}  // namespace tolvane::generalprojects
