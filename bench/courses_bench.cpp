// Opening and saving a course project's security on the benchmark docbase (5,000 course
// projects, 1,000,000 documents; see dql_bench.cpp, which generates it): what the manager waits
// for when the security window fills (repair check and the candidate and holder queries) and
// when it saves (every folder back on its ACL with its people, in one transaction).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "AccesCours.h"
#include "Reapplication.h"
#include "Engine.h"
#include "foncDocBase.h"

namespace {

class SilentMessages : public tolvane::MessageService {
 public:
  tolvane::MessageAnswer show(const std::string& text, tolvane::MessageIcon, tolvane::MessageButtons,
                              const std::string&) override {
    std::cerr << "message: " << text << "\n";
    return tolvane::MessageAnswer::Ok;
  }
};

struct Docbase {
  SilentMessages messages;
  foncDocBase docbase{messages};
  std::string cours = "500-100400-EA";
  Docbase() {
    const char* dir = std::getenv("TOLVANE_BENCH_DIR");
    ::setenv("TOLVANE_DOCBASES", dir && *dir ? dir : "/tmp/tolvane-bench", 1);
    docbase::registerEngine();
    const std::string name = "scale_5000_1000000_acl";
    if (!std::filesystem::exists(docbase::docbaseFile(name))) {
      std::cerr << "Run dql_bench first: it generates " << docbase::docbaseFile(name) << "\n";
      std::exit(1);
    }
    if (!docbase.connecterDocbase(name, "ROVIDOVUV", "tolvane")) std::exit(1);
  }
};

Docbase& fixture() {
  static Docbase d;
  return d;
}

void BM_OpenCourseSecurity(benchmark::State& state) {
  auto& f = fixture();
  std::size_t names = 0;
  for (auto _ : state) {
    const auto acces = tolvane::courses::populeracces(f.docbase, f.cours);
    names = acces.listes.cpd.size() + acces.listes.docud.size();
    benchmark::DoNotOptimize(names);
  }
  state.counters["candidates"] = static_cast<double>(names);
}
BENCHMARK(BM_OpenCourseSecurity)->Unit(benchmark::kMillisecond);

void BM_SaveCourseSecurity(benchmark::State& state) {
  auto& f = fixture();
  auto acces = tolvane::courses::populeracces(f.docbase, f.cours);
  auto& l = acces.listes;
  // A project with two leads and a few collaborators on each part.
  for (tolvane::courses::Noms* holders : {&l.cimpa, &l.cinta, &l.docua, &l.posta}) {
    holders->assign(l.docud.begin(), l.docud.begin() + std::min<std::ptrdiff_t>(3, std::ssize(l.docud)));
  }
  l.cpa.assign(l.cpd.begin(), l.cpd.begin() + std::min<std::ptrdiff_t>(2, std::ssize(l.cpd)));
  for (auto _ : state) tolvane::courses::sauvegarder(f.docbase, f.cours, l);
}
BENCHMARK(BM_SaveCourseSecurity)->Unit(benchmark::kMillisecond);

// Every course project re-applied, each in its own transaction, as "Réappliquer toutes les
// sécurités" and tolvane-admin reapply do; reported as projects per second. Run on a copy, the
// benchmark docbase itself keeps its state.
void BM_ReapplyAll(benchmark::State& state) {
  auto& f = fixture();
  std::size_t projets = 0;
  std::size_t echecs = 0;
  for (auto _ : state) {
    const auto bilan = tolvane::courses::reappliquerToutesLesSecurites(f.docbase);
    projets += bilan.reappliques;
    echecs += bilan.echecs.size();
    if (!bilan.echecs.empty()) std::cerr << "first failure: " << bilan.echecs.front().message << "\n";
  }
  state.counters["projects_per_s"] = benchmark::Counter(static_cast<double>(projets), benchmark::Counter::kIsRate);
  state.counters["failed"] = static_cast<double>(echecs);
}
BENCHMARK(BM_ReapplyAll)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
