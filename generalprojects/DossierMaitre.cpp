/*
 * Validates a name, asks the user, and creates one master folder under a project or cabinet path
 * with the ACL that the parent's kind calls for. ajouterdossiermaitre does the checks and the
 * question through the docbase's messages. It then hands on to creerdossiermaitre, which creates
 * the folder and sets its ACL inside one transaction. creerdossiermaitre then builds the row that
 * the security window adds.
 */
#include "DossierMaitre.h"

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

bool nomValide(const std::string& nom) { return !nom.empty() && nom.find('/') == std::string::npos; }

}  // namespace

std::string cheminDossierMaitre(const std::string& parent, const std::string& nom) {
  std::string chemin = parent;
  // A trailing "/" is dropped, so "/Direction/" and "ne" give "/Direction/ne"; the size check
  // keeps a lone "/" intact.
  if (chemin.size() > 1 && chemin.back() == '/') chemin.pop_back();
  return chemin + "/" + nom;
}

std::string questionDossierMaitre(const std::string& nom) { return "voulez-vous créer le dossier maître " + nom + " ?"; }

Ligne creerdossiermaitre(foncDocBase& docbase, const std::string& parent, const std::string& typedossierparent,
                         const std::string& nom) {
  const std::string chemin = cheminDossierMaitre(parent, nom);
  const std::string quoi = "création du dossier maître " + chemin;
  if (!nomValide(nom)) throw DFCLib::Error(quoi + " : nom de dossier invalide, rien n'a été créé");
  const Mode mode = modeDe(typedossierparent);
  // Cabinet mode derives the ACL from the parent path itself: "/Direction" gives "ADOS DIRECTION".
  const std::string acl = mode == Mode::projet ? std::string(kAclSousDossier) : aclSousDossiersCabinet(parent);
  std::string id;
  {
    ScopedTransaction transaction(docbase);
    // Checked by its full path: the same name may well exist under another parent.
    if (docbase.dossiermaitreexiste(chemin)) {
      throw DFCLib::Error(quoi + " : le dossier existe déjà, rien n'a été créé");
    }
    etape(quoi + ", dossier", [&] { docbase.creerRepertoire(chemin, kTypeMaitre); });
    // The id is looked up again by path after creation; an empty id throws before commit.
    id = docbase.iddudossiermaitre(chemin);
    if (trim(id).empty()) throw DFCLib::Error(quoi + " : le dossier est introuvable après sa création");
    etape(quoi + ", ACL " + acl, [&] { docbase.affecteracl(id, acl); });
    transaction.commit();
  }
  // The row is built after the transaction has closed; publique and modifie keep their defaults
  // "privé" and "non".
  Ligne ligne;
  ligne.nom = nom;
  ligne.id = id;
  // These are the names the rights dialog offers: all users for a project, or the cabinet path
  // without its "/" for a cabinet.
  ligne.userdisp = docbase.listeuser(mode == Mode::projet ? std::string("tous") : sansPremierCaractere(parent));
  return ligne;
}

ResultatDossierMaitre ajouterdossiermaitre(foncDocBase& docbase, const std::string& parent,
                                           const std::string& typedossierparent, const std::string& nom) {
  auto& messages = docbase.messages();
  if (!nomValide(nom)) {
    messages.show(kNomInvalide, MessageIcon::None, MessageButtons::Ok);
    return {IssueDossierMaitre::NomInvalide, {}};
  }
  if (messages.show(questionDossierMaitre(nom), MessageIcon::Question, MessageButtons::OkCancel) !=
      MessageAnswer::Ok) {
    return {IssueDossierMaitre::Annule, {}};
  }
  // Only the exact path counts here, whereas project creation also rejects the name anywhere.
  if (docbase.dossiermaitreexiste(cheminDossierMaitre(parent, nom))) {
    messages.show(kDossierExistant, MessageIcon::None, MessageButtons::Ok);
    return {IssueDossierMaitre::Existant, {}};
  }
  return {IssueDossierMaitre::Cree, creerdossiermaitre(docbase, parent, typedossierparent, nom)};
}

}  // namespace tolvane::generalprojects
