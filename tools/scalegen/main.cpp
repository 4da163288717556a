// tolvane-scalegen: makes a large docbase for benchmarks.
//
//   tolvane-scalegen <docbase> [--courses N] [--general N] [--users N] [--documents N]
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "Engine.h"
#include "ScaleGenerator.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"

namespace {

void usage(std::ostream& out) {
  out << "usage: tolvane-scalegen <docbase> [--courses N] [--general N] [--users N] [--documents N]\n"
         "Makes a new docbase of that many course projects, general projects, users and documents,\n"
         "owned by ROVIDOVUV (password tolvane), in " << docbase::docbaseDirectory().string()
      << " (set TOLVANE_DOCBASES to change it).\n";
}

// Accepts only a whole non-negative base-10 number; empty text, trailing characters such as "10k",
// overflow and "-5" give nullopt.
std::optional<long> count(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || value < 0) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  docbase::tools::ScaleSizes sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(std::cout);
      return 0;
    }
    if (arg == "--courses" || arg == "--general" || arg == "--users" || arg == "--documents") {
      // A count flag always takes the next argument, even one starting with "-", and fails if none
      // is left.
      const auto value = i + 1 < argc ? count(argv[++i]) : std::nullopt;
      if (!value) {
        std::cerr << "tolvane-scalegen: " << arg << " takes a count\n";
        usage(std::cerr);
        return 2;
      }
      if (arg == "--courses") sizes.courseProjects = static_cast<int>(*value);
      else if (arg == "--general") sizes.generalProjects = static_cast<int>(*value);
      else if (arg == "--users") sizes.users = static_cast<int>(*value);
      else sizes.documents = *value;
    } else if (arg.starts_with("-") || !name.empty()) {
      std::cerr << "tolvane-scalegen: unknown argument '" << arg << "'\n";
      usage(std::cerr);
      return 2;
    } else {
      name = arg;
    }
  }
  if (name.empty()) {
    usage(std::cerr);
    return 2;
  }
  try {
    docbase::registerEngine();
    // The generator logs in as the owner just created, which meets its need for a superuser of an
    // empty docbase.
    docbase::createDocbase(name, "ROVIDOVUV", "tolvane");
    auto client = DFCLib::newClientX();
    DFCLib::LoginInfo login;
    login.setUser("ROVIDOVUV");
    login.setPassword("tolvane");
    auto session = client->getLocalClient().newSession(name, login);
    // The types script path is fixed at build time by the TOLVANE_SOURCE_DIR macro.
    const auto types = std::filesystem::path(TOLVANE_SOURCE_DIR) / "data" / "demo" / "01-types.dql";
    docbase::tools::generateScaleDocbase(*session, types, sizes, [](const std::string& step, long done, long total) {
      // The carriage return redraws one progress line per step, and a newline ends it once the
      // step is done.
      std::cerr << "\r" << step << ": " << done << " / " << total << std::flush;
      if (done == total) std::cerr << "\n";
    });
    std::cout << "Docbase '" << name << "' written to " << docbase::docbaseFile(name).string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    // The leading newline moves the message off a progress line left unfinished.
    std::cerr << "\ntolvane-scalegen: " << e.what() << "\n";
    return 1;
  }
}
