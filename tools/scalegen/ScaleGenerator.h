// Fills a docbase with a course repository of any size, for benchmarks: the demo's types and
// ACLs, users and groups, course projects with their seven sub-folders, general projects and
// documents spread over the sub-folders. Deterministic for given sizes.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace DFCLib {
class Session;
}

namespace docbase::tools {

struct ScaleSizes {
  int courseProjects = 5000;
  int generalProjects = 500;
  int users = 200;
  long documents = 1000000;
};

// The session must belong to a superuser of a docbase that holds nothing yet.
// progress(step, done, total) is called now and then.
void generateScaleDocbase(DFCLib::Session& session, const std::filesystem::path& typesScript, const ScaleSizes& sizes,
                          const std::function<void(const std::string&, long, long)>& progress = {});

// The states the generated course projects are spread over.
const char* const* scaleStates();
int scaleStateCount();

}  // namespace docbase::tools
