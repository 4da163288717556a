/*
 * Splits a script into statements at lines that hold only go, in any case and with any surrounding
 * whitespace, and records the script line where each statement's kept text begins.
 */
#include "dql/Script.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace docbase::dql {
namespace {

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool isGo(const std::string& line) {
  std::string t = trim(line);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t == "go";
}

}  // namespace

std::vector<ScriptStatement> splitScript(const std::string& script) {
  std::vector<ScriptStatement> statements;
  std::istringstream in(script);
  std::string line;
  ScriptStatement current;
  int number = 0;
  // Only text with something besides whitespace is kept, and current is reset each time, so
  // consecutive go lines add nothing.
  const auto flush = [&] {
    if (!trim(current.text).empty()) statements.push_back(current);
    current = {};
  };
  while (std::getline(in, line)) {
    ++number;
    if (isGo(line)) {
      flush();
      continue;
    }
    // Blank and -- lines are dropped only before a statement starts; once it has text they are
    // kept, and line is the first kept line.
    if (trim(current.text).empty()) {
      if (trim(line).empty() || trim(line).starts_with("--")) continue;
      current.line = number;
    }
    current.text += line + "\n";
  }
  flush();
  return statements;
}

}  // namespace docbase::dql
