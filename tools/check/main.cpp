// tolvane-check: the consistency of a docbase, for an administrator with the file in reach.
//
//   tolvane-check <docbase>
#include <filesystem>
#include <iostream>
#include <string>

#include "Engine.h"
#include "check/Checker.h"
#include "schema/Schema.h"
#include "storage/Connection.h"

namespace {

// Returns the status it is given, so a caller can print the help and exit in one statement: on
// standard output with 0 for --help, on standard error with 2 for bad usage.
int usage(std::ostream& out, int status) {
  out << "usage: tolvane-check <docbase>\n"
         "Checks a docbase: the store's integrity, every object's rows in the tables of its type and\n"
         "supertypes, folder paths against parent links, ACL references, internal ACLs no object uses,\n"
         "repeating value positions and the id sequence. Prints one line per finding.\n"
         "<docbase> is a name in "
      << docbase::docbaseDirectory().string()
      << " (set TOLVANE_DOCBASES to change it) or the path of a docbase file.\n"
         "Exit status: 0 no finding, 1 findings, 2 bad usage or a file that is no docbase.\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string target;
  // Exactly one argument that does not start with "-" is accepted. A second one, or any other
  // option, stops with status 2; --help or -h only wins when it comes before such an argument.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return usage(std::cout, 0);
    if (arg.starts_with("-") || !target.empty()) {
      std::cerr << "tolvane-check: unknown argument '" << arg << "'\n";
      return usage(std::cerr, 2);
    }
    target = arg;
  }
  if (target.empty()) return usage(std::cerr, 2);
  try {
    // A target with a slash or a .docbase or .pgdocbase ending is taken as a file path; anything
    // else is a name looked up by findDocbase. A path that does not exist leaves location empty.
    const bool path = target.find('/') != std::string::npos || target.ends_with(".docbase") ||
                      target.ends_with(".pgdocbase");
    std::optional<docbase::DocbaseLocation> location;
    if (path) {
      if (std::filesystem::exists(target)) location = docbase::locationOfEntry(target);
    } else {
      location = docbase::findDocbase(target);
    }
    if (!location) {
      std::cerr << "tolvane-check: no docbase at " << (path ? target : docbase::docbaseFile(target).string()) << "\n";
      return 2;
    }
    // A shared docbase is shown by its name with its entry in parentheses; any other by its entry
    // path.
    const std::string file = location->shared ? location->name + " (" + location->entry.string() + ")"
                                              : location->entry.string();
    auto db = docbase::openStore(*location);
    const auto version = db->scalar("SELECT layout_version FROM dmi_docbase_config");
    // The layout version must equal kLayoutVersion exactly. A missing version shows as "(none)",
    // and the program stops with 2 before any check runs.
    if (version != std::to_string(docbase::kLayoutVersion)) {
      std::cerr << "tolvane-check: " << file << " has layout version " << version.value_or("(none)")
                << "; this checker reads " << docbase::kLayoutVersion << " (logging in upgrades an older one)\n";
      return 2;
    }
    const auto findings = docbase::checkDocbase(*db);
    for (const auto& f : findings) std::cout << f.kind << ": " << f.detail << "\n";
    std::cout << file << ": " << findings.size() << (findings.size() == 1 ? " finding" : " findings")
              << "\n";
    // Any exception thrown while opening or checking ends in status 2 below, never in 0 or 1.
    return findings.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "tolvane-check: " << e.what() << "\n";
    return 2;
  }
}
