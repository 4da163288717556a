// The DQL shell's work, apart from its command line: reads statements ended by "go", runs them on
// a session and prints results as aligned columns. Owned by the shell's main or by a test.
#pragma once

#include <iosfwd>
#include <string>

namespace DFCLib {
class Session;
}

namespace docbase::tools {

struct ShellOptions {
  bool interactive = false;   // prompt before each line
  bool stopOnError = false;   // scripts stop at their first failing statement
  std::string sourceName;     // named in error messages ("demo.dql")
};

class DqlShell {
 public:
  DqlShell(DFCLib::Session& session, std::ostream& out, std::ostream& err, ShellOptions options);
  // Reads statements until the end of input. Returns the number of statements that failed.
  int run(std::istream& in);
  // Runs one statement and prints its result or its error; false when it failed.
  bool execute(const std::string& statement, int line);

 private:
  DFCLib::Session& session_;
  std::ostream& out_;
  std::ostream& err_;
  ShellOptions options_;
};

// Pads to a width counted in characters, not bytes, so accented names line up.
std::string padRight(const std::string& text, std::size_t width);
std::size_t displayWidth(const std::string& text);

}  // namespace docbase::tools
