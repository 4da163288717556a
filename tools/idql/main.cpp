// tolvane-idql: the administrators' DQL shell for Tolvane's docbases.
//
//   tolvane-idql <docbase> -U<user> -P<password> [-R<script>]
//   tolvane-idql --create <docbase> -U<owner> -P<password>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "Engine.h"
#include "IdqlShell.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"

namespace {

// Always writes to standard error and returns 2, --help included.
int usage() {
  std::cerr << "usage: tolvane-idql <docbase> -U<user> -P<password> [-R<script>]\n"
               "       tolvane-idql --create <docbase> -U<owner> -P<password>\n"
               "Docbases live in " << docbase::docbaseDirectory().string() << " (set TOLVANE_DOCBASES to change it).\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool create = false;
  std::string docbase, user, password, script;
  // Arguments follow tolvane-dql's rules without --postgres and -T: values joined or in the next
  // argument, one bare docbase name, anything else refused.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--create") {
      create = true;
    } else if (arg == "--help" || arg == "-h") {
      return usage();
    } else if (arg.starts_with("-U")) {
      user = arg.size() > 2 ? arg.substr(2) : (i + 1 < argc ? argv[++i] : "");
    } else if (arg.starts_with("-P")) {
      password = arg.size() > 2 ? arg.substr(2) : (i + 1 < argc ? argv[++i] : "");
    } else if (arg.starts_with("-R")) {
      script = arg.size() > 2 ? arg.substr(2) : (i + 1 < argc ? argv[++i] : "");
    } else if (!arg.starts_with("-") && docbase.empty()) {
      docbase = arg;
    } else {
      std::cerr << "tolvane-idql: unknown argument '" << arg << "'\n";
      return usage();
    }
  }
  if (docbase.empty() || user.empty()) return usage();

  try {
    docbase::registerEngine();
    // --create makes a local docbase owned by the given user and exits without logging in.
    if (create) {
      docbase::createDocbase(docbase, user, password);
      std::cout << "Docbase '" << docbase << "' created in " << docbase::docbaseFile(docbase).string()
                << ", owned by " << user << ".\n";
      return 0;
    }
    auto client = DFCLib::newClientX();
    DFCLib::LoginInfo login;
    login.setUser(user);
    login.setPassword(password);
    auto session = client->getLocalClient().newSession(docbase, login);

    docbase::tools::ShellOptions options;
    // A script runs with stopOnError and its own name in error messages; the exit status is 1 if
    // any statement failed.
    if (!script.empty()) {
      std::ifstream in(script);
      if (!in) {
        std::cerr << "tolvane-idql: cannot read script '" << script << "'\n";
        return 1;
      }
      options.stopOnError = true;
      options.sourceName = script;
      docbase::tools::IdqlShell shell(*session, std::cout, std::cerr, options);
      const int failures = shell.run(in);
      session->disconnect();
      return failures == 0 ? 0 : 1;
    }
    // Interactive only on a terminal; interactive runs exit 0 whatever failed, piped input exits 1
    // on any failure.
    options.interactive = ::isatty(STDIN_FILENO) != 0;
    if (options.interactive) {
      std::cout << "Connected to docbase '" << docbase << "' as " << session->userName()
                << ". End each statement with a line holding go; quit to leave.\n";
    }
    docbase::tools::IdqlShell shell(*session, std::cout, std::cerr, options);
    const int failures = shell.run(std::cin);
    session->disconnect();
    return options.interactive || failures == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "tolvane-idql: " << e.what() << "\n";
    return 1;
  }
}
