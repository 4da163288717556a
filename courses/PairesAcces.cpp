/*
 * Moves the access lists between a ListesAcces and a window's PairSelector widgets. liens pairs
 * each selector with pointers to its candidate and holder members of ListesAcces. remplir, lire
 * and vider all walk that table.
 */
#include "PairesAcces.h"

#include "PairSelector.h"

namespace tolvane::courses {
namespace {

struct Lien {
  widgets::PairSelector* paire;
  Noms ListesAcces::*candidats;
  Noms ListesAcces::*detenteurs;
};

std::vector<Lien> liens(const PairesAcces& p) {
  std::vector<Lien> all{{p.charges, &ListesAcces::cpd, &ListesAcces::cpa},
                        {p.documentation, &ListesAcces::docud, &ListesAcces::docua},
                        {p.imprimees, &ListesAcces::cimpd, &ListesAcces::cimpa},
                        {p.technologiques, &ListesAcces::cintd, &ListesAcces::cinta},
                        {p.suivi, &ListesAcces::postd, &ListesAcces::posta}};
  // Selectors left null, such as suivi in the project sheet, are dropped, so lire leaves their
  // lists at their defaults.
  std::erase_if(all, [](const Lien& l) { return l.paire == nullptr; });
  return all;
}

}  // namespace

void PairesAcces::remplir(const ListesAcces& listes) const {
  for (const auto& l : liens(*this)) {
    l.paire->setCandidates(listes.*l.candidats);
    l.paire->setHolders(listes.*l.detenteurs);
  }
}

ListesAcces PairesAcces::lire() const {
  ListesAcces listes;
  for (const auto& l : liens(*this)) {
    listes.*l.candidats = l.paire->candidates();
    listes.*l.detenteurs = l.paire->holders();
  }
  return listes;
}

void PairesAcces::vider() const {
  for (const auto& l : liens(*this)) l.paire->clear();
}

}  // namespace tolvane::courses
