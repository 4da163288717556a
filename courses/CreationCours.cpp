/*
 * Builds a course number from what the user typed and creates that course project in the docbase.
 * numeroDeCours checks the masked number, trims the option and version, and joins them.
 * creerProjetCours opens a ScopedTransaction and checks that the project is new under it. It then
 * creates the folder, copies each template sub-folder in kOrdreCreation order, sets code_cours and
 * the ACLs, and commits. Each write is wrapped in etape with a label naming the step and the
 * object it touches.
 */
#include "CreationCours.h"

#include "Etape.h"
#include "GabaritCours.h"
#include "ScopedTransaction.h"
#include "dfc/Error.h"
#include "text/Text.h"

using tolvane::text::trim;
using tolvane::text::upper;

namespace tolvane::courses {

std::optional<std::string> numeroDeCours(const SaisieCours& saisie) {
  // Three, three and two letters or digits; the mask keeps the hyphens in place.
  const std::string numero = saisie.numero;
  // An unfilled mask position keeps its '_' blank, so incomplete input fails the isalnum test:
  // "AB_-123-45" is refused at index 2.
  if (numero.size() != 10 || numero[3] != '-' || numero[7] != '-') return std::nullopt;
  for (std::size_t i = 0; i < numero.size(); ++i) {
    if (i == 3 || i == 7) continue;
    const unsigned char c = static_cast<unsigned char>(numero[i]);
    if (!std::isalnum(c)) return std::nullopt;
  }
  const std::string option = trim(saisie.option);
  const std::string version = trim(saisie.version);
  if (option.empty() || version.empty()) return std::nullopt;
  if (option.find('/') != std::string::npos || version.find('/') != std::string::npos) return std::nullopt;
  // Only the number part is upper-cased: "abc-123-de" with option " 2 " and version "1" gives
  // "ABC-123-DE-2-1".
  return upper(numero) + "-" + option + "-" + version;
}

std::optional<std::string> creerProjetCours(foncDocBase& docbase, const std::string& numero) {
  const std::string chemin = std::string(kCabinetCours) + "/" + numero;
  const std::string quoi = "création du projet de cours " + numero;
  ScopedTransaction transaction(docbase);
  if (docbase.dossiercoursexiste(numero)) return std::nullopt;
  etape(quoi + ", dossier " + chemin, [&] { docbase.creerRepertoire(chemin, "dossier_projet_cours"); });
  // The id is read back by number; a blank one throws before commit, so nothing created so far is
  // kept.
  const std::string id = docbase.iddudossiercours(numero);
  if (trim(id).empty()) throw DFCLib::Error(quoi + " : le dossier " + chemin + " est introuvable après sa création");
  for (const int i : kOrdreCreation) {
    const auto& s = kSousDossiersCours[static_cast<std::size_t>(i)];
    etape(quoi + ", copie du gabarit " + s.gabarit(), [&] { docbase.copierfolder(s.gabarit(), id); });
  }
  etape(quoi + ", attribut code_cours", [&] { docbase.setterunestring(id, "code_cours", numero); });
  etape(quoi + ", ACL " + kAclProjet + " sur " + chemin, [&] { docbase.affecteracl(id, kAclProjet); });
  foncDocBase::SousDossiers ids;
  // GetIDdesc fills the sub-folder ids under the project, and each entry's pointer-to-member s.id
  // picks its own field out of them.
  docbase.GetIDdesc(id, ids);
  for (const int i : kOrdreCreation) {
    const auto& s = kSousDossiersCours[static_cast<std::size_t>(i)];
    const std::string& sousId = ids.*s.id;
    if (trim(sousId).empty()) {
      throw DFCLib::Error(quoi + " : le sous-dossier « " + s.nom + " » est introuvable après la copie du gabarit");
    }
    etape(quoi + ", ACL " + s.acl + " sur « " + s.nom + " »", [&] { docbase.affecteracl(sousId, s.acl); });
  }
  // This is reached only when every step above succeeded; any throw skips it.
  transaction.commit();
  return id;
}

}  // namespace tolvane::courses
