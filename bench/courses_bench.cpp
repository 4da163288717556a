// Opening and saving a course project's security on the benchmark docbase (5,000 course
// projects, 1,000,000 documents; see dql_bench.cpp, which generates it): what the manager waits
// for when the security window fills (repair check and the candidate and holder queries) and
// when it saves (every folder back on its ACL with its people, in one transaction).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <iostream>

#include "AccesCours.h"
#include "CreationCours.h"
#include "Menage.h"
#include "Reapplication.h"
#include "Engine.h"
#include "foncDocBase.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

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
  std::string name;
  Docbase() {
    const char* dir = std::getenv("TOLVANE_BENCH_DIR");
    ::setenv("TOLVANE_DOCBASES", dir && *dir ? dir : "/tmp/tolvane-bench", 1);
    docbase::registerEngine();
    const auto size = [](const char* variable, const char* fallback) {
      const char* value = std::getenv(variable);
      return std::string(value && *value ? value : fallback);
    };
    name = "scale_" + size("TOLVANE_BENCH_COURSES", "5000") + "_" + size("TOLVANE_BENCH_DOCUMENTS", "1000000") + "_acl";
    if (!docbase::findDocbase(name)) {
      std::cerr << "Run dql_bench first, with the same TOLVANE_BENCH_* settings: it generates " << name << "\n";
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

// The same re-apply shared among several desks at once, each a process with its own login
// taking every n-th project: what a shared docbase gives when managers re-apply together.
void BM_ReapplyDesks(benchmark::State& state) {
  auto& f = fixture();
  const int desks = static_cast<int>(state.range(0));
  std::vector<std::string> projets;
  {
    auto rows = f.docbase.execQuery(tolvane::courses::kRequeteProjetsCours);
    while (rows->next()) projets.push_back(rows->getTypedObject().getString("object_name"));
    rows->close();
  }
  std::size_t failed = 0;
  for (auto _ : state) {
    std::vector<pid_t> children;
    for (int d = 0; d < desks; ++d) {
      const pid_t child = ::fork();
      if (child == 0) {
        SilentMessages messages;
        foncDocBase desk(messages);
        if (!desk.connecterDocbase(f.name, "ROVIDOVUV", "tolvane")) ::_exit(2);
        int status = 0;
        for (std::size_t i = static_cast<std::size_t>(d); i < projets.size(); i += static_cast<std::size_t>(desks)) {
          try {
            tolvane::courses::reappliquerUnProjet(desk, projets[i]);
          } catch (const std::exception& e) {
            std::cerr << "desk " << d << ", " << projets[i] << ": " << e.what() << "\n";
            status = 1;
          }
        }
        ::_exit(status);
      }
      children.push_back(child);
    }
    for (const pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
  }
  state.counters["projects_per_s"] = benchmark::Counter(static_cast<double>(projets.size() * state.iterations()),
                                                        benchmark::Counter::kIsRate);
  state.counters["failed_desks"] = static_cast<double>(failed);
}
BENCHMARK(BM_ReapplyDesks)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// What the process has written to storage so far, as the kernel counts it.
long long bytesWritten() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("write_bytes:", 0) == 0) return std::stoll(line.substr(12));
  }
  return 0;
}

// Creating a course project from its template: the time, and the bytes written to disk for it
// (the docbase file and its journal). The benchmark docbase has no template: it gets one first.
void BM_CreateCourse(benchmark::State& state) {
  auto& f = fixture();
  auto* session = f.docbase.session();
  if (!session->getObjectByPath("/Projet Cours/Gabarit No. de projet de cours")) {
    // As in the demo, each template part already carries the ACL its copies get.
    f.docbase.creerRepertoire("/Projet Cours/Gabarit No. de projet de cours", "dm_folder");
    const std::pair<const char*, const char*> parts[] = {
        {"Composantes imprimées finales", "ACL_COMPOSANTES_IMPRIMEES"},
        {"Composantes technologiques finales", "ACL_COMPOSANTES_INTERNET"},
        {"Documentation du projet de cours", "ACL_DOCUMENTATION_PROJET_COURS"},
        {"Gestion du projet de cours", "ACL_GESTION_PROJET_COURS"},
        {"Suivi après diffusion", "ACL_SUIVI_POST_IMPLANTATION"},
        {"Composantes examens", "ACL_COMPOSANTES_EXAMENS"},
        {"Composantes corrigés", "ACL_COMPOSANTES_CORRIGES"}};
    for (const auto& [part, acl] : parts) {
      const std::string path = std::string("/Projet Cours/Gabarit No. de projet de cours/") + part;
      f.docbase.creerRepertoire(path, "dossier_maitre");
      f.docbase.affecteracl(session->getObjectByPath(path)->objectId().text(), acl);
    }
  }
  int n = 0;
  long long written = 0;
  for (auto _ : state) {
    const long long before = bytesWritten();
    tolvane::courses::creerProjetCours(f.docbase, "BEN-CH" + std::to_string(100 + n / 100) + "-" +
                                                      std::to_string(10 + n % 90) + "-00-1");
    written += bytesWritten() - before;
    ++n;
  }
  state.counters["bytes_written_per_project"] = static_cast<double>(written) / n;
}
BENCHMARK(BM_CreateCourse)->Unit(benchmark::kMillisecond)->Iterations(50);

// The whole clean-up table on the million documents, each statement run by the docbase itself.
void BM_MenageAll(benchmark::State& state) {
  auto& f = fixture();
  long long retypes = 0;
  std::size_t echecs = 0;
  for (auto _ : state) {
    const auto bilan = tolvane::housekeeping::effectuerlemenage(f.docbase);
    retypes += bilan.retypes();
    echecs += bilan.echecs().size();
    if (!bilan.echecs().empty()) std::cerr << "first failure: " << bilan.echecs().front().message << "\n";
  }
  state.counters["retyped"] = static_cast<double>(retypes);
  state.counters["failed"] = static_cast<double>(echecs);
}
BENCHMARK(BM_MenageAll)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The same table written by hand in SQL on the store: for each (type, pattern) pair the matching
// documents gathered by one join, then re-typed by set statements. Run it on a fresh copy, not
// after BM_MenageAll, which leaves it nothing to do.
void BM_MenageHandSql(benchmark::State& state) {
  auto& f = fixture();
  docbase::Connection& db = docbase::engineSession(*f.docbase.session()).core().db();
  long long retypes = 0;
  const std::string now = "2026-12-12T00:00:00";
  for (auto _ : state) {
    for (const auto& c : tolvane::housekeeping::tableDuMenage()) {
      db.execute("BEGIN");
      db.executeScript("CREATE TEMP TABLE IF NOT EXISTS hand_ids (r_object_id TEXT PRIMARY KEY)");
      db.execute(
          "INSERT OR IGNORE INTO temp.hand_ids SELECT s.r_object_id FROM dm_sysobject_s s "
          "JOIN dm_sysobject_r sr ON sr.r_object_id = s.r_object_id "
          "JOIN dm_sysobject_r sr3 ON sr3.r_object_id = s.r_object_id AND sr3.i_position = -1 "
          "JOIN dm_folder_r fr ON fr.r_object_id = sr.i_folder_id AND fr.i_position = -1 "
          "JOIN dm_format_s f ON f.name = s.a_content_type "
          "WHERE s.i_is_deleted = 0 AND fr.r_folder_path LIKE ? AND s.r_object_type = ?",
          {c.dossier, c.typeori});
      const bool down = c.typeori == "dm_document";
      if (down) {
        db.execute("INSERT INTO \"" + c.typedest + "_s\" (r_object_id) SELECT r_object_id FROM temp.hand_ids");
      } else {
        db.execute("DELETE FROM \"" + c.typeori + "_s\" WHERE r_object_id IN (SELECT r_object_id FROM temp.hand_ids)");
      }
      db.execute("UPDATE dm_sysobject_s SET r_object_type = ?, r_modify_date = ?, r_modifier = 'bench' WHERE "
                 "r_object_id IN (SELECT r_object_id FROM temp.hand_ids)",
                 {c.typedest, now});
      db.execute("UPDATE dmi_object_type SET r_object_type = ? WHERE r_object_id IN (SELECT r_object_id FROM "
                 "temp.hand_ids)",
                 {c.typedest});
      retypes += std::stoll(db.scalar("SELECT count(*) FROM temp.hand_ids").value_or("0"));
      db.execute("DELETE FROM temp.hand_ids");
      db.execute("COMMIT");
    }
  }
  state.counters["retyped"] = static_cast<double>(retypes);
}
BENCHMARK(BM_MenageHandSql)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
