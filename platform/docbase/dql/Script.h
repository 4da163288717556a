// DQL scripts as the shell reads them: statements separated by a line that holds only "go".
#pragma once

#include <string>
#include <vector>

namespace docbase::dql {

struct ScriptStatement {
  std::string text;
  int line = 0;  // where the statement starts in the script
};

// Splits a script; blank statements and lines starting with "--" between statements are skipped.
// A last statement without its "go" is kept.
std::vector<ScriptStatement> splitScript(const std::string& script);

}  // namespace docbase::dql
