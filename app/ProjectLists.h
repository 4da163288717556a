// What the main window lists, apart from the window: the state filters and the rows of the
// course and general project lists, read through foncDocBase.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class foncDocBase;

namespace tolvane::app {

enum class ProjectKind { Course, General };

inline constexpr const char* kModeCours = "Gérer les projets de cours";
inline constexpr const char* kModeGeneral = "Gérer les projets généraux";

struct ListColumn {
  const char* header;
  int widthTwips;
};

// The all-states entry: "Tous les cours" or "Tous les projets".
std::string allStates(ProjectKind kind);
const std::vector<ListColumn>& listColumns(ProjectKind kind);
// Twips to pixels, 15 to one.
inline int twipsToPixels(int twips) { return twips / 15; }

// The distinct states, in the order the repository gives them, blank ones left out; none when
// the query failed (execReadQuery has told the user why).
std::optional<std::vector<std::string>> loadStates(foncDocBase& docbase, ProjectKind kind);
// The query that lists the projects in a state, or all of them for the all-states entry. The
// state is quoted as a DQL literal, so any text is a state and never part of the statement.
std::string listQuery(ProjectKind kind, const std::string& state);
// One row of cells per project with a name, as the columns say; none when the query failed.
std::optional<std::vector<std::vector<std::string>>> loadProjects(foncDocBase& docbase, ProjectKind kind,
                                                                   const std::string& state);
// How many projects of that kind the list shows with no state chosen; none when the query
// failed. Says nothing to the user: the list's own query reports a broken session.
std::optional<std::size_t> countProjects(foncDocBase& docbase, ProjectKind kind);

// A state as the filter shows it: each blank at either end drawn as "·", so that "en production"
// and "en production " never look the same.
QString visibleState(const QString& state);

// The list's order: French collation (accents, then case, as a French reader expects), digits
// compared as numbers. Negative, zero or positive, as for any comparison.
int compareForList(const QString& a, const QString& b);
// The same rules written out, used when the system's collation does not follow them (a Qt
// built without ICU falls back to code points).
int compareFrenchByRule(const QString& a, const QString& b);

}  // namespace tolvane::app
