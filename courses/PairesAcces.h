// The access pairs of a course window (project leads, printed, technology, documentation and,
// in the security window, follow-up) seen together: filled from and read back into the lists
// the course logic works with. Owned by the window whose pairs they are.
#pragma once

#include "AccesCours.h"

namespace tolvane::widgets {
class PairSelector;
}

namespace tolvane::courses {

struct PairesAcces {
  widgets::PairSelector* charges = nullptr;
  widgets::PairSelector* imprimees = nullptr;
  widgets::PairSelector* technologiques = nullptr;
  widgets::PairSelector* documentation = nullptr;
  widgets::PairSelector* suivi = nullptr;  // none in the project sheet

  void remplir(const ListesAcces& listes) const;
  ListesAcces lire() const;
  void vider() const;
};

}  // namespace tolvane::courses
