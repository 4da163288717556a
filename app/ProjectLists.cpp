/*
 * Reads the states, rows and counts for the main window's course and general lists through
 * foncDocBase queries, and supplies the order the list sorts by. The three readers share one rule:
 * a state or name that is blank after trimming is dropped. Each closes its result when its loop
 * ends, and a failed query gives nullopt. compareForList checks the system QCollator once with
 * five known French pairs. If any pair comes out wrong, every later comparison goes to
 * compareFrenchByRule, which compares the three levels of a CollationKey.
 */
#include "ProjectLists.h"

#include <QCollator>
#include <QLocale>

#include "foncDocBase.h"
#include "text/Text.h"

namespace tolvane::app {
namespace {

// Swallows what the docbase would say while the count is read.
class Silence : public MessageService {
 public:
  // Every message is dropped and answered Ok, without being shown.
  MessageAnswer show(const std::string&, MessageIcon, MessageButtons, const std::string&) override {
    return MessageAnswer::Ok;
  }
};

// A text cut into what a French reader compares, level by level: letters without accents or
// case (numbers encoded so that comparing them as text compares their values), then the accents
// of each letter, then its case.
struct CollationKey {
  QString base;
  // accents and upper always have one entry per character of base, so two keys with equal base
  // have vectors of the same length.
  std::vector<QString> accents;  // one per character of base
  std::vector<bool> upper;       // one per character of base
};

// Appends each character of text as its own base position, with no accent yet and the same case
// flag, so the three vectors stay in step.
void addBase(CollationKey& key, const QString& text, bool upper) {
  for (const QChar c : text) {
    key.base += c;
    key.accents.emplace_back();
    key.upper.push_back(upper);
  }
}

// Accents in a French dictionary's order (é before è before ê before ë), not in code point order.
int accentWeight(QChar mark) {
  // A listed mark weighs its position in order. Any other mark weighs 100 plus its code point, so
  // it comes after all listed marks and still compares with other unlisted ones.
  static const QString order =
      QStringLiteral("\u0301\u0300\u0306\u0302\u030C\u030A\u0308\u030B\u0303\u0307\u0327\u0328\u0304");
  const auto at = order.indexOf(mark);
  return at >= 0 ? static_cast<int>(at) : 100 + mark.unicode();
}

// Compares the marks on one letter pair by pair, by weight. When one list is a prefix of the other
// the shorter comes first, so a bare letter (no marks) sorts before any accented one.
int compareAccents(const QString& a, const QString& b) {
  for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
    const int d = accentWeight(a[i]) - accentWeight(b[i]);
    if (d != 0) return d;
  }
  return static_cast<int>(a.size() - b.size());
}

CollationKey collationKey(const QString& text) {
  // Form D splits an accented letter into its base letter plus combining marks, so the letter
  // reaches base and the marks reach accents.
  const QString d = text.normalized(QString::NormalizationForm_D);
  CollationKey key;
  for (qsizetype i = 0; i < d.size();) {
    const QChar c = d[i];
    if (c.category() == QChar::Mark_NonSpacing) {
      // A mark belongs to the last base character. A mark before any character has nowhere to go
      // and is dropped.
      if (!key.accents.empty()) key.accents.back() += c;
      ++i;
      continue;
    }
    // A run of digits becomes '0', one length character, then the digits without leading zeros.
    // For example 9 gives '0' U+E001 '9' and 10 gives '0' U+E002 '1' '0', so 9 sorts first on the
    // length. Also 007 and 8 both have length 1, so they compare 7 against 8. The leading '0'
    // sorts below every letter, so numbers come before words.
    if (c.isDigit()) {
      QString digits;
      for (; i < d.size() && d[i].isDigit(); ++i) {
        // An all-zero run leaves digits empty, with length 0. digitValue also maps digits of other
        // scripts to ASCII ones.
        if (!digits.isEmpty() || d[i].digitValue() != 0) digits += QChar(u'0' + d[i].digitValue());
      }
      // Its length first: a longer number is a larger one.
      const auto length = static_cast<char16_t>(0xE000 + std::min<qsizetype>(digits.size(), 0x1000));
      // Lengths above 0x1000 all share one length character.
      addBase(key, QString(QChar(u'0')) + QChar(length) + digits, false);
      continue;
    }
    // Title-case letters count as capitals. The case goes to upper and base gets the folded form,
    // so Abc and abd compare abc against abd first.
    const bool upper = c.isUpper() || c.isTitleCase();
    const char16_t lower = c.toLower().unicode();
    // Œ and Æ are spelled as two letters. Œuvres sorts as oeuvres: after Odyssée (d before e) and
    // before Ohm (e before h).
    if (lower == u'\u0153') {
      addBase(key, QStringLiteral("oe"), upper);
    } else if (lower == u'\u00E6') {
      addBase(key, QStringLiteral("ae"), upper);
    } else {
      // Other characters are case-folded one at a time. A fold that yields several characters
      // gives each of them its own position.
      addBase(key, QString(c).toCaseFolded(), upper);
    }
    ++i;
  }
  return key;
}

const QCollator& frenchCollator() {
  // Built once, on first use. Numeric mode compares digit runs by value, and case sensitivity
  // keeps texts that differ only in case from comparing equal.
  static const QCollator collator = [] {
    QCollator c(QLocale(QLocale::French, QLocale::Canada));
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  return collator;
}

// Whether the system's collation orders as French does; checked once.
bool collatorIsFrench() {
  static const bool french = [] {
    const QCollator& c = frenchCollator();
    // One wrong pair is enough to send every comparison to compareFrenchByRule for the rest of the
    // run.
    return c.compare(QStringLiteral("Dessin"), QStringLiteral("Écriture")) < 0 &&
           c.compare(QStringLiteral("Écriture"), QStringLiteral("Fin")) < 0 &&
           c.compare(QStringLiteral("cours 9"), QStringLiteral("cours 10")) < 0 &&
           c.compare(QStringLiteral("abc"), QStringLiteral("Abd")) < 0 &&
           c.compare(QStringLiteral("cote"), QStringLiteral("côte")) < 0;
  }();
  return french;
}

}  // namespace

// This label is also the state value that listQuery treats as no filter.
std::string allStates(ProjectKind kind) { return kind == ProjectKind::General ? "Tous les projets" : "Tous les cours"; }

// Widths are in twips, and twipsToPixels divides by 15: 2000 gives 133 pixels and 4500 gives 300.
// The general list has six columns and the course list five, matching the cells loadProjects
// builds for each kind.
const std::vector<ListColumn>& listColumns(ProjectKind kind) {
  static const std::vector<ListColumn> course = {{"Numéro de cours", 2000},
                                                 {"Titre du cours", 4500},
                                                 {"Programme", 4500},
                                                 {"Chargé (s) de projet", 5000},
                                                 {"État du projet", 1500}};
  static const std::vector<ListColumn> general = {{"Nom du projet", 4500},        {"Sujet", 4500},
                                                  {"Type de projet", 3500},       {"Chargé (s) de projet", 5000},
                                                  {"Services responsable", 4500}, {"État du projet", 1500}};
  return kind == ProjectKind::General ? general : course;
}

std::optional<std::vector<std::string>> loadStates(foncDocBase& docbase, ProjectKind kind) {
  // The distinct values come in the repository's order; nothing here sorts them.
  auto rows = docbase.execReadQuery(kind == ProjectKind::General ? "select distinct etat_a from dossier_projet_general"
                                                                 : "select distinct etat_a from dossier_projet_cours");
  if (!rows) return std::nullopt;
  std::vector<std::string> states;
  while (rows->next()) {
    const std::string state = rows->getTypedObject().getString("etat_a");
    // Only the test uses the trimmed text. A kept state is stored as read, so ' en production '
    // stays distinct from 'en production'.
    if (!text::trim(state).empty()) states.push_back(state);
  }
  rows->close();
  return states;
}

std::string listQuery(ProjectKind kind, const std::string& state) {
  const std::string select =
      kind == ProjectKind::General
          ? "select r_object_id, object_name, subject, projet_type, etat_a, pers_responsable, serv_responsable "
            "from dossier_projet_general"
          : "select r_object_id, object_name, titre_cours, programme, etat_a, charge_projet from dossier_projet_cours";
  // Only the exact all-states label skips the where clause. Either way, rows come in r_object_id
  // order.
  if (state == allStates(kind)) return select + " order by r_object_id";
  // The state goes between quotes after foncDocBase::doubleapostrophe, so a state such as en
  // attente d'approbation can be matched.
  return select + " where etat_a = '" + foncDocBase::doubleapostrophe(state) + "' order by r_object_id";
}

std::optional<std::vector<std::vector<std::string>>> loadProjects(foncDocBase& docbase, ProjectKind kind,
                                                                   const std::string& state) {
  auto rows = docbase.execReadQuery(listQuery(kind, state));
  if (!rows) return std::nullopt;
  std::vector<std::vector<std::string>> projects;
  while (rows->next()) {
    const auto& row = rows->getTypedObject();
    const std::string name = row.getString("object_name");
    if (text::trim(name).empty()) continue;
    if (kind == ProjectKind::General) {
      // The name only decides whether a row is listed. In general mode the first cell is the
      // folder path found from r_object_id, not the name.
      projects.push_back({docbase.retournerlepathcomplet(row.getString("r_object_id")), row.getString("subject"),
                          row.getString("projet_type"), row.getAllRepeatingStrings("pers_responsable", ", "),
                          row.getAllRepeatingStrings("serv_responsable", ", "), row.getString("etat_a")});
    } else {
      projects.push_back({name, row.getString("titre_cours"), row.getString("programme"),
                          row.getAllRepeatingStrings("charge_projet", ", "), row.getString("etat_a")});
    }
  }
  rows->close();
  return projects;
}

std::optional<std::size_t> countProjects(foncDocBase& docbase, ProjectKind kind) {
  // silence is declared before quiet, so it is destroyed after quiet and outlives the redirect
  // that refers to it.
  Silence silence;
  foncDocBase::MessageRedirect quiet(docbase, silence);
  auto rows = docbase.execReadQuery(kind == ProjectKind::General ? "select object_name from dossier_projet_general"
                                                                 : "select object_name from dossier_projet_cours");
  if (!rows) return std::nullopt;
  std::size_t count = 0;
  while (rows->next()) {
    // Uses the same blank-name rule as loadProjects, so the count matches the all-states list.
    if (!text::trim(rows->getTypedObject().getString("object_name")).empty()) ++count;
  }
  rows->close();
  return count;
}

QString visibleState(const QString& state) {
  qsizetype first = 0;
  while (first < state.size() && state[first].isSpace()) ++first;
  // A state that is all blanks becomes dots only, one per character, with no separating space. An
  // empty state stays empty.
  if (first == state.size()) return QString(state.size(), QChar(0x00B7));
  // The loop below needs no lower bound: the return above leaves at least one non-blank character,
  // so last stops above first.
  qsizetype last = state.size();
  while (state[last - 1].isSpace()) --last;
  QString shown = state.mid(first, last - first);
  // Each blank at either end becomes one dot, set off from the text by a space. For example, "  en
  // production " gives "·· en production ·". Inner blanks stay as they are.
  if (first > 0) shown = QString(first, QChar(0x00B7)) + ' ' + shown;
  if (last < state.size()) shown += ' ' + QString(state.size() - last, QChar(0x00B7));
  return shown;
}

int compareFrenchByRule(const QString& a, const QString& b) {
  const CollationKey ka = collationKey(a);
  const CollationKey kb = collationKey(b);
  // Letters decide first. Equal bases mean accent and case vectors of equal length, so the loops
  // below index both keys alike.
  if (const int d = ka.base.compare(kb.base); d != 0) return d;
  // Same letters: accents decide, read from the end of the word as French does.
  for (std::size_t i = ka.accents.size(); i-- > 0;) {
    // For example, côte against coté: the bases match, and the last letter's marks decide first
    // (none against an acute), so côte comes first even though the first difference in the text is
    // at the o.
    if (const int d = compareAccents(ka.accents[i], kb.accents[i]); d != 0) return d;
  }
  // Then case, lower case first.
  for (std::size_t i = 0; i < ka.upper.size(); ++i) {
    // For example, élève against Élève: the accents match, and the first position is lower case in
    // élève, so élève comes first.
    if (ka.upper[i] != kb.upper[i]) return ka.upper[i] ? 1 : -1;
  }
  // Texts that tie on all three levels still get a fixed order from their code units.
  return a.compare(b);
}

int compareForList(const QString& a, const QString& b) {
  if (collatorIsFrench()) {
    if (const int d = frenchCollator().compare(a, b); d != 0) return d;
    return a.compare(b);  // texts the collation holds equal still keep one order
  }
  return compareFrenchByRule(a, b);
}

}  // namespace tolvane::app
