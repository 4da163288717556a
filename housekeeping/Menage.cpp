/*
 * Re-types documents folder by folder. A fixed table of DQL "change … objects" statements is built
 * once. For each folder pattern, it first moves documents of other types to dm_document, then
 * moves dm_document to the pattern's final type. effectuerlemenage runs the statements one at a
 * time outside any transaction, keeps a count for each pattern, reports progress before and after
 * each statement, records failures without stopping, and can be stopped between statements through
 * a flag.
 */
#include "Menage.h"

#include <algorithm>
#include <exception>

#include "dfc/Error.h"

namespace tolvane::housekeeping {
namespace {

constexpr const char* kDocument = "dm_document";

// For each folder pattern, the types first turned into "dm_document", in order, then the type
// "dm_document" becomes. "assemblage_cours" is kept in the technology components.
struct RegleDossier {
  const char* dossier;
  // Only the listed types pass through dm_document, so documents of an unlisted type keep it, such
  // as the final type itself or assemblage_cours under the technology components.
  std::vector<const char*> versDocument;
  const char* typeFinal;
};

const RegleDossier kReglesProjets[] = {
    {"/Projet Cours/%/Composantes imprimées finales%",
     {"gestion", "documentation", "internet", "assemblage_cours", "docu_hors_projet", "docu_projet_general"},
     "imprime"},
    {"/Projet Cours/%/Gestion du projet de cours%",
     {"imprime", "documentation", "internet", "assemblage_cours", "docu_hors_projet", "docu_projet_general"},
     "gestion"},
    {"/Projet Cours/%/Composantes technologiques finales%",
     {"imprime", "documentation", "gestion", "docu_hors_projet", "docu_projet_general"},
     "internet"},
    {"/Projet Cours/%/Documentation du projet de cours%",
     {"imprime", "gestion", "internet", "assemblage_cours", "docu_hors_projet", "docu_projet_general"},
     "documentation"},
    {"/Projet Cours/%/Suivi après diffusion%",
     {"imprime", "gestion", "internet", "assemblage_cours", "docu_hors_projet", "docu_projet_general"},
     "documentation"},
    {"/Projet General%",
     {"imprime", "gestion", "internet", "assemblage_cours", "docu_hors_projet", "documentation"},
     "docu_projet_general"},
};

// Each of these LIKE patterns gets the same kRegleCabinet steps, with the pattern as the folder.
const char* const kCabinets[] = {"/Direction%",
                                 "/Interservice%",
                                 "/Production et TI%",
                                 "/Recherche et Développement%",
                                 "/Service à la clientèle%",
                                 "/Service de la Conception%"};

// The empty folder is never used, because nettoyerlecabinet passes the cabinet pattern in its
// place.
const RegleDossier kRegleCabinet{
    "", {"imprime", "gestion", "documentation", "internet", "assemblage_cours", "docu_projet_general"},
    "docu_hors_projet"};

// The final step must come after the others so it also catches the documents those steps just
// moved to dm_document. The printed-components rule, for example, gives six steps to dm_document
// and then dm_document to imprime: seven entries.
void developper(const RegleDossier& regle, const std::string& dossier, std::vector<Changement>& table) {
  for (const char* type : regle.versDocument) table.push_back({type, kDocument, dossier});
  table.push_back({kDocument, regle.typeFinal, dossier});
}

// Gives 0 when the query returns no row. A count that is not a number makes stoll throw, and
// effectuerlemenage records that as a failure of the step.
long long compteDe(DFCLib::Collection& rows) {
  long long changes = 0;
  if (rows.next()) changes = std::stoll(rows.getTypedObject().getString("objects_changed"));
  rows.close();
  return changes;
}

}  // namespace

// folderpath goes into a LIKE, so its % signs match any text. Apostrophes are doubled in the path
// and in the type compared in the subquery, but the type names in the change clause go in as
// given.
std::string changertype(const std::string& typeori, const std::string& typedest, const std::string& folderpath) {
  return "change " + typeori + " objects to " + typedest +
         " where r_object_id IN (select s.r_object_id from dm_sysobject s,dm_sysobject_r sr,dm_sysobject_r sr3, "
         "dm_folder_r fr, dm_format f where s.i_is_deleted = 0 and sr3.r_object_id = s.r_object_id and "
         "sr3.i_position = -1 and sr.r_object_id = s.r_object_id and fr.r_object_id = sr.i_folder_id and "
         "fr.i_position = -1 and fr.r_folder_path like '" +
         foncDocBase::doubleapostrophe(folderpath) + "' and s.a_content_type=f.name and s.r_object_type = '" +
         foncDocBase::doubleapostrophe(typeori) + "')";
}

std::string changertype(const Changement& changement) {
  return changertype(changement.typeori, changement.typedest, changement.dossier);
}

std::vector<Changement> nettoyerlecabinet(const std::string& nomcab) {
  std::vector<Changement> table;
  developper(kRegleCabinet, nomcab, table);
  return table;
}

// Built on the first call and shared afterwards. The six project rules give 7+7+6+7+7+7 = 41
// steps, and the six cabinets give 7 each, 42, for 83 statements in all.
const std::vector<Changement>& tableDuMenage() {
  static const std::vector<Changement> table = [] {
    std::vector<Changement> all;
    for (const auto& regle : kReglesProjets) developper(regle, regle.dossier, all);
    for (const char* cabinet : kCabinets) {
      const auto statements = nettoyerlecabinet(cabinet);
      all.insert(all.end(), statements.begin(), statements.end());
    }
    return all;
  }();
  return table;
}

long long BilanMenage::retypes() const {
  long long all = 0;
  for (const auto& d : dossiers) all += d.retypes;
  return all;
}

std::vector<EchecMenage> BilanMenage::echecs() const {
  std::vector<EchecMenage> all;
  for (const auto& d : dossiers) all.insert(all.end(), d.echecs.begin(), d.echecs.end());
  return all;
}

BilanMenage effectuerlemenage(foncDocBase& docbase, const SuiviMenage& suivi, const std::atomic<bool>* annuler) {
  // Inside an open transaction the statements would stand or fall together, and a stop
  // part-way would not keep what was done.
  if (docbase.session() && docbase.session()->isTransactionActive()) {
    throw DFCLib::Error("le ménage ne se fait pas dans une transaction ouverte : chaque instruction est validée seule");
  }
  const auto& table = tableDuMenage();
  BilanMenage bilan;
  bilan.total = table.size();
  // What the pattern's first steps turned into "dm_document": its final step re-types the same
  // documents again, so it replaces this sum rather than adding to it.
  long long versDocument = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Checked only between statements, so every statement already run stays done and the report
    // marks the stop.
    if (annuler && annuler->load()) {
      bilan.annule = true;
      break;
    }
    const Changement& c = table[i];
    // Results are grouped by runs of the same pattern, and the sum toward dm_document starts again
    // for each run.
    if (bilan.dossiers.empty() || bilan.dossiers.back().dossier != c.dossier) {
      bilan.dossiers.push_back({c.dossier, 0, {}});
      versDocument = 0;
    }
    BilanDossier& dossier = bilan.dossiers.back();
    if (suivi) suivi({ProgressionMenage::Moment::Avant, i + 1, table.size(), c, 0, false, {}, bilan.retypes()});

    long long changes = 0;
    std::string message;
    bool echoue = false;
    // A failed step keeps changes at 0, is recorded against its folder, and the loop goes on with
    // the next statement.
    try {
      changes = compteDe(*docbase.execQuery(changertype(c)));
    } catch (const std::exception& e) {
      echoue = true;
      message = e.what();
      dossier.echecs.push_back({c, message});
    }
    // Counts failed statements as well as the ones that succeeded.
    ++bilan.executees;
    // If the first steps change 3 and 2 documents, versDocument is 5. A final step changing 5
    // leaves retypes at 5, and a final step that fails (0) still leaves 5.
    if (c.typeori == kDocument) {
      dossier.retypes = std::max(versDocument, changes);
    } else {
      versDocument += changes;
      dossier.retypes = versDocument;
    }
    if (suivi) {
      suivi({ProgressionMenage::Moment::Apres, i + 1, table.size(), c, changes, echoue, message, bilan.retypes()});
    }
  }
  return bilan;
}

}  // namespace tolvane::housekeeping
