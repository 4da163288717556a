// tolvane-dql: the administrators' DQL shell for Tolvane's docbases.
//
//   tolvane-dql <docbase> -U<user> -P<password> [-R<script>] [-T<seconds>]
//   tolvane-dql --create <docbase> [--postgres '<connection string>'] -U<owner> -P<password>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "Engine.h"
#include "DqlShell.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"

namespace {

// Passes the status through so callers can return usage(...) directly: standard output and 0 for
// --help, standard error and 2 for bad arguments.
int usage(std::ostream& out, int status) {
  out << "usage: tolvane-dql <docbase> -U<user> -P<password> [-R<script>] [-T<seconds>]\n"
         "       tolvane-dql --create <docbase> [--postgres '<connection string>'] -U<owner> -P<password>\n"
         "Runs DQL statements, each ended by a line holding go, from the script or standard input.\n"
         "  -R<script>   run a script and stop at its first failing statement\n"
         "  -T<seconds>  stop a statement that runs longer (60 s unless given)\n"
         "  --create     make a new docbase owned by the user given, a superuser\n"
         "  --postgres   make it in the empty PostgreSQL database the libpq connection string\n"
         "               names (host=... dbname=..., or service=...), shared by every desk;\n"
         "               the server's password comes from ~/.pgpass or the service file\n"
         "Docbases live in "
      << docbase::docbaseDirectory().string() << " (set TOLVANE_DOCBASES to change it).\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  bool create = false;
  std::optional<std::string> server;
  std::string docbase, user, password, script, seconds;
  // Options take their value joined (-Uowner) or as the next argument (-U owner); a flag last on
  // the line with nothing after it gets an empty value. Only the first bare word is the docbase,
  // and a second one is an unknown argument.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--create") {
      create = true;
    } else if (arg == "--postgres" || arg.starts_with("--postgres=")) {
      // "--postgres" is 10 characters, so a longer argument is the "--postgres=" form and its
      // value starts after the '=': "--postgres=service=docs" gives "service=docs".
      if (arg.size() > 10) {
        server = arg.substr(11);
      } else if (i + 1 < argc) {
        server = argv[++i];
      } else {
        std::cerr << "tolvane-dql: --postgres takes a connection string\n";
        return usage(std::cerr, 2);
      }
    } else if (arg == "--help" || arg == "-h") {
      return usage(std::cout, 0);
    } else if (arg.starts_with("-U")) {
      user = arg.size() > 2 ? arg.substr(2) : (i + 1 < argc ? argv[++i] : "");
    } else if (arg.starts_with("-P")) {
      password = arg.size() > 2 ? arg.substr(2) : (i + 1 < argc ? argv[++i] : "");
    } else if (arg.starts_with("-R")) {
      script = arg.size() > 2 ? arg.substr(2) : (i + 1 < argc ? argv[++i] : "");
    } else if (arg.starts_with("-T")) {
      seconds = arg.size() > 2 ? arg.substr(2) : (i + 1 < argc ? argv[++i] : "");
    } else if (!arg.starts_with("-") && docbase.empty()) {
      docbase = arg;
    } else {
      std::cerr << "tolvane-dql: unknown argument '" << arg << "'\n";
      return usage(std::cerr, 2);
    }
  }
  // An empty password is accepted here, but a missing docbase or user is not.
  if (docbase.empty() || user.empty()) return usage(std::cerr, 2);
  if (server && !create) {
    std::cerr << "tolvane-dql: --postgres goes with --create\n";
    return usage(std::cerr, 2);
  }
  // Zero stands for "no -T given", and then no limit is set on the session.
  std::chrono::milliseconds limit{0};
  if (!seconds.empty()) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(seconds.c_str(), &end);
    // end must reach the terminator, so "5s" is refused. !(value > 0) also refuses NaN, and the
    // upper bound keeps the millisecond count well inside long long.
    if (*end != '\0' || errno == ERANGE || !(value > 0) || value > 1e6) {
      std::cerr << "tolvane-dql: -T takes a number of seconds above zero\n";
      return usage(std::cerr, 2);
    }
    // Rounds to the nearest millisecond: "1.5" gives 1500 ms and "0.0016" gives 1.6 + 0.5, cut to
    // 2 ms.
    limit = std::chrono::milliseconds(static_cast<long long>(value * 1000 + 0.5));
  }

  try {
    docbase::registerEngine();
    if (create) {
      if (server) {
        docbase::createSharedDocbase(docbase, *server, user, password);
      } else {
        docbase::createDocbase(docbase, user, password);
      }
      // When the docbase is found, its location tells a server-held docbase from a local one and
      // names its entry; otherwise the message falls back to the local docbase file path.
      const auto location = docbase::findDocbase(docbase);
      std::cout << "Docbase '" << docbase << "' created "
                << (location && location->shared ? "on its server, entry " : "in ")
                << (location ? location->entry.string() : docbase::docbaseFile(docbase).string()) << ", owned by "
                << user << ".\n";
      return 0;
    }
    auto client = DFCLib::newClientX();
    DFCLib::LoginInfo login;
    login.setUser(user);
    login.setPassword(password);
    auto session = client->getLocalClient().newSession(docbase, login);
    if (limit.count() > 0) docbase::setStatementTimeLimit(*session, limit);

    docbase::tools::ShellOptions options;
    // A script stops at its first failing statement, names itself in error messages and makes the
    // exit status 1 on any failure; the file must open before a shell is built.
    if (!script.empty()) {
      std::ifstream in(script);
      if (!in) {
        std::cerr << "tolvane-dql: cannot read script '" << script << "'\n";
        return 1;
      }
      options.stopOnError = true;
      options.sourceName = script;
      docbase::tools::DqlShell shell(*session, std::cout, std::cerr, options);
      const int failures = shell.run(in);
      session->disconnect();
      return failures == 0 ? 0 : 1;
    }
    // Standard input counts as interactive only on a terminal. An interactive run prints a
    // greeting and exits 0 whatever failed, while piped input exits 1 if any statement failed.
    options.interactive = ::isatty(STDIN_FILENO) != 0;
    if (options.interactive) {
      std::cout << "Connected to docbase '" << docbase << "' as " << session->userName()
                << ". End each statement with a line holding go; quit to leave.\n";
    }
    docbase::tools::DqlShell shell(*session, std::cout, std::cerr, options);
    const int failures = shell.run(std::cin);
    session->disconnect();
    return options.interactive || failures == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "tolvane-dql: " << e.what() << "\n";
    return 1;
  }
}
