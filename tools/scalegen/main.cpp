// tolvane-scalegen: makes a large docbase for benchmarks.
//
//   tolvane-scalegen <docbase> [--courses N] [--general N] [--users N] [--documents N]
#include <filesystem>
#include <iostream>
#include <string>

#include "Engine.h"
#include "ScaleGenerator.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: tolvane-scalegen <docbase> [--courses N] [--general N] [--users N] [--documents N]\n";
    return 2;
  }
  const std::string name = argv[1];
  docbase::tools::ScaleSizes sizes;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const long value = std::stol(argv[i + 1]);
    if (flag == "--courses") sizes.courseProjects = static_cast<int>(value);
    else if (flag == "--general") sizes.generalProjects = static_cast<int>(value);
    else if (flag == "--users") sizes.users = static_cast<int>(value);
    else if (flag == "--documents") sizes.documents = value;
    else {
      std::cerr << "tolvane-scalegen: unknown option " << flag << "\n";
      return 2;
    }
  }
  try {
    docbase::registerEngine();
    docbase::createDocbase(name, "ROVIDOVUV", "tolvane");
    auto client = DFCLib::newClientX();
    DFCLib::LoginInfo login;
    login.setUser("ROVIDOVUV");
    login.setPassword("tolvane");
    auto session = client->getLocalClient().newSession(name, login);
    const auto types = std::filesystem::path(TOLVANE_SOURCE_DIR) / "data" / "demo" / "01-types.dql";
    docbase::tools::generateScaleDocbase(*session, types, sizes, [](const std::string& step, long done, long total) {
      std::cerr << "\r" << step << ": " << done << " / " << total << std::flush;
      if (done == total) std::cerr << "\n";
    });
    std::cout << "Docbase '" << name << "' written to " << docbase::docbaseFile(name).string() << "\n";
    return 0;
  } catch (const DFCLib::Error& e) {
    std::cerr << "\ntolvane-scalegen: " << e.what() << "\n";
    return 1;
  }
}
