/*
 * Runs DQL read from a stream. run gathers lines into a statement until a line holding only "go"
 * (in any case, with blanks around it allowed). execute then runs the statement on the session and
 * prints the result as a table padded by character count, or prints the error after the source
 * name and the statement's first line. run counts failures and returns early when stopOnError is
 * set. Text left at the end of input without a "go" is reported and counted as a failure, never
 * run.
 */
#include "DqlShell.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

#include "dfc/Error.h"
#include "session/DqlQuery.h"

namespace docbase::tools {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" takes 2 bytes but adds 1
// to the width.
std::size_t displayWidth(const std::string& text) {
  std::size_t width = 0;
  for (const unsigned char c : text) width += (c & 0xc0) != 0x80;
  return width;
}

std::string padRight(const std::string& text, std::size_t width) {
  const std::size_t w = displayWidth(text);
  return w >= width ? text : text + std::string(width - w, ' ');
}

DqlShell::DqlShell(DFCLib::Session& session, std::ostream& out, std::ostream& err, ShellOptions options)
    : session_(session), out_(out), err_(err), options_(std::move(options)) {}

bool DqlShell::execute(const std::string& statement, int line) {
  dql::ResultSet result;
  try {
    result = runDql(session_, statement);
  } catch (const DFCLib::Error& e) {
    if (!options_.sourceName.empty()) err_ << options_.sourceName << ":" << line << ": ";
    err_ << e.what() << "\n";
    return false;
  }
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : result.rows) {
    std::vector<std::string> line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      std::string value = row[c].value_or("");
      // An aggregated column holds several values joined by kValueSeparator, which are shown
      // separated by ", ".
      if (result.aggregated[c]) {
        std::string joined;
        for (const char ch : value) joined += ch == dql::kValueSeparator ? std::string(", ") : std::string(1, ch);
        value = joined;
      }
      line.push_back(std::move(value));
    }
    cells.push_back(std::move(line));
  }
  // Each column is as wide as its widest header or cell, in characters.
  std::vector<std::size_t> widths;
  for (const auto& name : result.names) widths.push_back(displayWidth(name));
  for (const auto& row : cells) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], displayWidth(row[c]));
  }
  const auto print = [&](const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t c = 0; c < values.size(); ++c) text += (c ? "  " : "") + padRight(values[c], widths[c]);
    // Trailing padding is removed, so the last column leaves no spaces at the end of the line.
    text.erase(text.find_last_not_of(' ') + 1);
    out_ << text << "\n";
  };
  print(result.names);
  std::vector<std::string> rule;
  for (const auto w : widths) rule.push_back(std::string(w, '-'));
  print(rule);
  for (const auto& row : cells) print(row);
  out_ << "(" << cells.size() << (cells.size() == 1 ? " row" : " rows") << " affected)\n";
  return true;
}

int DqlShell::run(std::istream& in) {
  int failures = 0;
  int lineNumber = 0;
  int statementLine = 0;
  // lineInStatement is the number shown in the prompt; it goes back to 1 after each "go".
  int lineInStatement = 1;
  std::string statement;
  std::string line;
  for (;;) {
    if (options_.interactive) {
      out_ << lineInStatement << "> " << std::flush;
    }
    if (!std::getline(in, line)) break;
    ++lineNumber;
    std::string word = line;
    word.erase(0, word.find_first_not_of(" \t\r"));
    word.erase(word.find_last_not_of(" \t\r") + 1);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (word == "go") {
      if (statement.find_first_not_of(" \t\r\n") != std::string::npos) {
        if (!execute(statement, statementLine)) {
          ++failures;
          if (options_.stopOnError) return failures;
        }
      }
      statement.clear();
      lineInStatement = 1;
      continue;
    }
    // quit and exit end the loop only in interactive mode and only between statements; inside a
    // statement they are kept as text.
    if (options_.interactive && (word == "quit" || word == "exit") && statement.empty()) break;
    // Blank lines and "--" lines before a statement's first text are dropped, and statementLine
    // records the line of that first text for error messages. Once a statement has begun, "--"
    // lines are kept in it.
    if (statement.find_first_not_of(" \t\r\n") == std::string::npos) {
      statement.clear();
      if (word.empty() || word.starts_with("--")) continue;
      statementLine = lineNumber;
    }
    statement += line + "\n";
    ++lineInStatement;
  }
  if (statement.find_first_not_of(" \t\r\n") != std::string::npos) {
    err_ << (options_.sourceName.empty() ? "" : options_.sourceName + ":" + std::to_string(statementLine) + ": ")
         << "statement not run: it is not followed by a line holding \"go\"\n";
    ++failures;
  }
  return failures;
}

}  // namespace docbase::tools
