// The embedded docbase under the load of a full course repository: creating course-like projects
// (a folder, seven sub-folders, an ACL each with ten grants) and fetching them back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "dfc/ClientX.h"
#include "dfc/Factories.h"

namespace {

// One iteration creates this many projects of eight folders each, so the fetch benchmarks later
// cycle through 40,000 ids and paths.
constexpr int kProjects = 5000;
const char* const kSubFolders[] = {"Composantes imprimées finales", "Composantes technologiques finales",
                                   "Documentation du projet de cours", "Gestion du projet de cours",
                                   "Suivi après diffusion", "Composantes examens", "Composantes corrigés"};

// All three benchmarks share this one instance through repository(). The fetch benchmarks read ids
// and paths, which only BM_CreateCourseProjects fills, so it has to run before them.
struct Repository {
  std::filesystem::path dir;
  std::unique_ptr<DFCLib::ClientX> client;
  std::shared_ptr<DFCLib::Session> session;
  std::vector<std::string> ids;
  std::vector<std::string> paths;

  Repository() {
    // The process id keeps concurrent runs apart, and any leftover directory with the same name is
    // wiped first.
    dir = std::filesystem::temp_directory_path() / ("tolvane-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("TOLVANE_DOCBASES", dir.c_str(), 1);
    docbase::registerEngine();
    docbase::createDocbase("bench", "ROVIDOVUV", "bench");
    client = DFCLib::newClientX();
    DFCLib::LoginInfo login;
    login.setUser("ROVIDOVUV");
    login.setPassword("bench");
    session = client->getLocalClient().newSession("bench", login);
    auto acl = session->newObject("dm_acl");
    acl->setString("object_name", "ACL_PROJET_COURS");
    dynamic_cast<DFCLib::Acl&>(*acl).grant("dm_world", 2, "");
    acl->save();
    auto cabinet = session->newObject("dm_cabinet");
    cabinet->setString("object_name", "Projet Cours");
    cabinet->save();
  }
  // The session is closed before its docbase files are deleted.
  ~Repository() {
    session->disconnect();
    std::filesystem::remove_all(dir);
  }

  // Each folder takes the shared ACL and then ten grants of its own: user0 to user9, with levels
  // cycling 3, 4, 5, 6 (g = 4 gives 3 again). The returned id text is what BM_FetchById later
  // looks up.
  std::string folder(const std::string& name, const std::string& parent, const DFCLib::Acl& acl) {
    auto object = session->newObject("dm_folder");
    auto& f = dynamic_cast<DFCLib::Folder&>(*object);
    f.setObjectName(name);
    f.link(parent);
    f.setACL(acl);
    for (int g = 0; g < 10; ++g) f.grant("user" + std::to_string(g), 3 + g % 4, "");
    f.save();
    return f.objectId().text();
  }

  // Number 0 gives "COURS-100000-A". The project folder and its seven parts commit as one
  // transaction, and ids and paths grow in step, so the same index names the same folder in both.
  void createProject(int number) {
    const std::string name = "COURS-" + std::to_string(100000 + number) + "-A";
    const std::string path = "/Projet Cours/" + name;
    auto acl = session->getACL("ROVIDOVUV", "ACL_PROJET_COURS");
    session->beginTrans();
    ids.push_back(folder(name, "/Projet Cours", *acl));
    paths.push_back(path);
    for (const char* sub : kSubFolders) {
      ids.push_back(folder(sub, path, *acl));
      paths.push_back(path + "/" + sub);
    }
    session->commitTrans();
  }
};

Repository& repository() {
  static Repository repo;
  return repo;
}

void BM_CreateCourseProjects(benchmark::State& state) {
  auto& repo = repository();
  for (auto _ : state) {
    // Project names depend only on i, so a second iteration would reuse them; the registration
    // below pins this benchmark to a single iteration.
    for (int i = 0; i < kProjects; ++i) repo.createProject(i);
  }
  state.SetItemsProcessed(kProjects);
  state.counters["projects"] = kProjects;
}
BENCHMARK(BM_CreateCourseProjects)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FetchByPath(benchmark::State& state) {
  auto& repo = repository();
  std::size_t i = 0;
  for (auto _ : state) {
    // Paths are taken round-robin, so each call asks for a different folder than the one before.
    auto object = repo.session->getObjectByPath(repo.paths[i++ % repo.paths.size()]);
    benchmark::DoNotOptimize(object);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchByPath)->Unit(benchmark::kMicrosecond);

void BM_FetchById(benchmark::State& state) {
  auto& repo = repository();
  std::size_t i = 0;
  for (auto _ : state) {
    auto object = repo.session->getObject(DFCLib::Id(repo.ids[i++ % repo.ids.size()]));
    benchmark::DoNotOptimize(object);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchById)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
