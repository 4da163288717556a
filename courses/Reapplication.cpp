#include "Reapplication.h"

#include <exception>

#include "AccesCours.h"
#include "ScopedTransaction.h"
#include "dfc/Error.h"
#include "text/Text.h"

using tolvane::text::trim;

namespace tolvane::courses {
namespace {

// Keeps what the fill and the save would have shown, for the project's line in the summary.
// Nobody is there to answer a question: it gets the cautious answer.
class MessagesCollectes : public MessageService {
 public:
  MessageAnswer show(const std::string& text, MessageIcon, MessageButtons buttons, const std::string&) override {
    textes_.push_back(text);
    switch (buttons) {
      case MessageButtons::Ok:
        return MessageAnswer::Ok;
      case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
      case MessageButtons::YesNo:
        return MessageAnswer::No;
    }
    return MessageAnswer::Cancel;
  }
  bool vide() const { return textes_.empty(); }
  void vider() { textes_.clear(); }
  std::string texte() const {
    std::string all;
    for (const auto& t : textes_) all += (all.empty() ? "" : "; ") + t;
    return all;
  }

 private:
  std::vector<std::string> textes_;
};

std::vector<std::string> listerProjets(foncDocBase& docbase) {
  std::vector<std::string> projets;
  auto rows = docbase.execQuery(kRequeteProjetsCours);
  while (rows->next()) {
    const std::string nom = trim(rows->getTypedObject().getString("object_name"));
    if (!nom.empty()) projets.push_back(nom);
  }
  rows->close();
  return projets;
}

// One project, all or nothing. Returns the sub-folders re-created; throws with what went wrong.
std::vector<std::string> reappliquer(foncDocBase& docbase, const std::string& projet, MessagesCollectes& messages) {
  messages.vider();
  // The repair and the save join this transaction, so a failed save takes the repair back too.
  ScopedTransaction transaction(docbase);
  // The save reads only the holders; the candidates would be the same for every project.
  const AccesProjet acces = populerdetenteurs(docbase, projet);
  if (!messages.vide()) throw DFCLib::Error(messages.texte());
  sauvegarder(docbase, acces, projet, acces.listes);
  if (!messages.vide()) throw DFCLib::Error(messages.texte());
  transaction.commit();
  return acces.repares;
}

}  // namespace

std::optional<Duree> tempsRestant(const ProgressionReapplication& p) {
  const std::size_t faits = p.moment == ProgressionReapplication::Moment::Apres ? p.rang : p.rang - 1;
  if (faits == 0 || p.total < faits) return std::nullopt;
  return p.ecoule / static_cast<long long>(faits) * static_cast<long long>(p.total - faits);
}

std::vector<std::string> reappliquerUnProjet(foncDocBase& docbase, const std::string& projet) {
  MessagesCollectes messages;
  const foncDocBase::MessageRedirect redirection(docbase, messages);
  return reappliquer(docbase, projet, messages);
}

BilanReapplication reappliquerToutesLesSecurites(foncDocBase& docbase, const SuiviReapplication& suivi,
                                                 const std::atomic<bool>* annuler) {
  const auto debut = std::chrono::steady_clock::now();
  if (!docbase.session()) throw DFCLib::Error("aucune session ouverte pour réappliquer les sécurités");
  if (docbase.session()->isTransactionActive()) {
    throw DFCLib::Error("réappliquer les sécurités dans une transaction ouverte mettrait tous les projets dans la même");
  }
  BilanReapplication bilan;
  std::vector<std::string> projets;
  try {
    projets = listerProjets(docbase);
  } catch (const std::exception& e) {
    bilan.echecListe = std::string("la requete marche pas : ") + e.what();
    bilan.duree = std::chrono::steady_clock::now() - debut;
    return bilan;
  }
  bilan.total = projets.size();

  MessagesCollectes messages;
  const foncDocBase::MessageRedirect redirection(docbase, messages);
  for (std::size_t i = 0; i < projets.size(); ++i) {
    if (annuler && annuler->load()) {
      bilan.annule = true;
      break;
    }
    ProgressionReapplication p;
    p.rang = i + 1;
    p.total = projets.size();
    p.projet = projets[i];
    p.ecoule = std::chrono::steady_clock::now() - debut;
    if (suivi) suivi(p);

    try {
      p.repares = reappliquer(docbase, projets[i], messages);
      ++bilan.reappliques;
      if (!p.repares.empty()) bilan.reparations.push_back({projets[i], p.repares});
    } catch (const std::exception& e) {
      p.echoue = true;
      p.message = e.what();
      bilan.echecs.push_back({projets[i], p.message});
      // A commit that failed half-way must not leave a transaction for the next project to join.
      try {
        if (docbase.session() && docbase.session()->isTransactionActive()) docbase.session()->abortTrans();
      } catch (const std::exception&) {
        // The store has dropped it already.
      }
    }
    p.moment = ProgressionReapplication::Moment::Apres;
    p.ecoule = std::chrono::steady_clock::now() - debut;
    if (suivi) suivi(p);
  }
  bilan.duree = std::chrono::steady_clock::now() - debut;
  return bilan;
}

}  // namespace tolvane::courses
