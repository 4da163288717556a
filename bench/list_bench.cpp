// Filling the main window's lists: the 5,000 course projects and the 500 general projects of the
// benchmark docbase (see dql_bench.cpp), under the offscreen platform, with the program's resident
// memory once the course rows are shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "Engine.h"
#include "Principale.h"
#include "ScaleGenerator.h"
#include "dfc/Factories.h"

namespace {

// Answers every message with Ok at once and keeps only the latest text in last, so no dialog waits
// on a user during the offscreen run.
class SilentMessages : public tolvane::MessageService {
 public:
  tolvane::MessageAnswer show(const std::string& text, tolvane::MessageIcon, tolvane::MessageButtons,
                              const std::string&) override {
    last = text;
    return tolvane::MessageAnswer::Ok;
  }
  std::string last;
};

// VmRSS is in kB; stol skips the spaces after "VmRSS:" and stops at the unit. Gives 0 when the
// line is absent.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

struct Window {
  SilentMessages messages;
  Principale principale{messages};
  Window() {
    // TOLVANE_BENCH_DIR is used when set and non-empty, else /tmp/tolvane-bench; any
    // TOLVANE_DOCBASES already set is overwritten.
    const char* dir = std::getenv("TOLVANE_BENCH_DIR");
    ::setenv("TOLVANE_DOCBASES", dir && *dir ? dir : "/tmp/tolvane-bench", 1);
    docbase::registerEngine();
    const std::string name = "scale_5000_1000000_acl";
    // Without the generated docbase the run exits with 1 instead of timing an empty list.
    if (!std::filesystem::exists(docbase::docbaseFile(name))) {
      std::cerr << "Run dql_bench first: it generates " << docbase::docbaseFile(name) << "\n";
      std::exit(1);
    }
    // A failed connection also exits with 1; its message reaches only SilentMessages::last.
    if (!principale.docbase().connecterDocbase(name, "ROVIDOVUV", "tolvane")) std::exit(1);
  }
};

Window& window() {
  // Built on the first call and shared by both benchmarks, so setup and connection stay outside
  // the timed loops.
  static Window w;
  return w;
}

void BM_CourseList(benchmark::State& state) {
  auto& w = window();
  for (auto _ : state) w.principale.populerlalistedescours("Tous les cours");
  const auto* list = w.principale.findChild<QTreeWidget*>("listecours");
  // Read after the loop, so rows and rss_MiB describe the last fill only.
  state.counters["rows"] = list->topLevelItemCount();
  state.counters["rss_MiB"] = static_cast<double>(residentKiB()) / 1024.0;
}
BENCHMARK(BM_CourseList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GeneralList(benchmark::State& state) {
  auto& w = window();
  for (auto _ : state) w.principale.populerlalistedesprojets("Tous les projets");
  state.counters["rows"] = w.principale.findChild<QTreeWidget*>("listecours")->topLevelItemCount();
}
BENCHMARK(BM_GeneralList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // QT_QPA_PLATFORM is set to offscreen above only when not already set, and before QApplication,
  // which must exist before any widget.
  QApplication app(argc, argv);
  // QApplication has already taken Qt's own options out of argc/argv; benchmark then reads its
  // flags.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
