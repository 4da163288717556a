// The application's queries on a docbase of 5,000 course projects and 1,000,000 documents, each
// run as DQL through the client interface and as the best SQL one would write by hand on the same
// file, binding the same values to a prepared statement and leaving out objects marked deleted as
// DQL does. The ratio of the two is the price of the query language. Each call carries another literal (a name, an id, a path), as the application's
// calls do.
//
// Each query runs a third time as an ordinary user (a member of "conception", which the ACLs
// let write), so that the price of the permission checks shows beside the superuser's run.
//
// The docbase is generated once into $TOLVANE_BENCH_DIR (default /tmp/tolvane-bench) and kept.
// TOLVANE_BENCH_DOCUMENTS and TOLVANE_BENCH_COURSES change its size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "ScaleGenerator.h"
#include "dfc/ClientX.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

namespace {

long envOr(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::stol(value) : fallback;
}

struct Fixture {
  std::unique_ptr<DFCLib::ClientX> client;
  std::shared_ptr<DFCLib::Session> session;
  std::shared_ptr<DFCLib::Session> userSession;  // not a superuser
  std::string name;
  DFCLib::LoginInfo login;

  Fixture() {
    const char* dir = std::getenv("TOLVANE_BENCH_DIR");
    const std::filesystem::path base = dir && *dir ? dir : "/tmp/tolvane-bench";
    docbase::tools::ScaleSizes sizes;
    sizes.courseProjects = static_cast<int>(envOr("TOLVANE_BENCH_COURSES", 5000));
    sizes.documents = envOr("TOLVANE_BENCH_DOCUMENTS", 1000000);
    name =
        "scale_" + std::to_string(sizes.courseProjects) + "_" + std::to_string(sizes.documents) + "_acl";
    std::filesystem::create_directories(base);
    ::setenv("TOLVANE_DOCBASES", base.c_str(), 1);
    docbase::registerEngine();
    client = DFCLib::newClientX();
    login.setUser("ROVIDOVUV");
    login.setPassword("tolvane");
    if (!docbase::findDocbase(name)) {
      std::cerr << "Generating " << name << " in " << base.string() << " (once)...\n";
      try {
        docbase::createDocbase(name, "ROVIDOVUV", "tolvane");
        auto s = client->getLocalClient().newSession(name, login);
        docbase::tools::generateScaleDocbase(*s, TOLVANE_DEMO_TYPES, sizes);
        s->disconnect();
      } catch (...) {
        if (const auto made = docbase::findDocbase(name)) std::filesystem::remove(made->entry);
        throw;
      }
    }
    session = client->getLocalClient().newSession(name, login);
    userSession = ordinaryUser();
  }
  docbase::Connection& connection() { return docbase::engineSession(*session).core().db(); }

  // user0 of the generated docbase, given a password the first time.
  std::shared_ptr<DFCLib::Session> ordinaryUser() {
    DFCLib::LoginInfo user;
    user.setUser("user0");
    user.setPassword("tolvane");
    try {
      return client->getLocalClient().newSession(name, user);
    } catch (const DFCLib::Error&) {
      docbase::setUserPassword(*session, "user0", "tolvane");
      return client->getLocalClient().newSession(name, user);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// One query of the application, as DQL texts and as hand-written SQL with its parameters: one text
// (and one parameter list) per value, each run taking the next, so that every call carries a
// literal the engine has not just seen, as the application sends them.
struct QueryPair {
  const char* name;
  std::vector<std::string> dql;
  std::string sql;
  std::vector<std::vector<docbase::SqlValue>> params;
  std::vector<std::string> columns;
};

std::vector<std::string> column(const char* sql, int limit = 5000) {
  std::vector<std::string> values;
  for (const auto& row : fixture().connection().query(std::string(sql) + " LIMIT " + std::to_string(limit))) {
    values.push_back(row.at(0).value_or(""));
  }
  return values;
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Texts and parameters for each value: `make` gives the DQL text of one value.
template <class Make>
void fill(QueryPair& q, const std::vector<std::string>& values, Make make) {
  for (const auto& v : values) {
    q.dql.push_back(make(v));
    q.params.push_back({v});
  }
}

// The hand-written SQL speaks the store's own dialect.
bool onPostgres() { return fixture().connection().dialect().name() == "postgres"; }
std::string joined(const std::string& column) {
  return (onPostgres() ? "string_agg(" : "group_concat(") + column + ", ', ')";
}

std::vector<QueryPair> queries() {
  const std::string course = "select r_object_id, object_name, titre_cours, programme, etat_a, charge_projet "
                             "from dossier_projet_cours";
  const std::string courseSql =
      "SELECT c.r_object_id, s.object_name, c.titre_cours, c.programme, c.etat_a, " +
      joined("r.charge_projet") + " FROM dossier_projet_cours_s c "
      "JOIN dm_sysobject_s s ON s.r_object_id = c.r_object_id "
      "LEFT JOIN dossier_projet_cours_r r ON r.r_object_id = c.r_object_id ";
  const std::vector<std::string> courseColumns = {"r_object_id", "object_name", "titre_cours",
                                                  "programme",   "etat_a",      "charge_projet"};
  const auto states = column("SELECT DISTINCT etat_a FROM dossier_projet_cours_s ORDER BY 1");
  const auto courseNames = column(
      "SELECT s.object_name FROM dossier_projet_cours_s c JOIN dm_sysobject_s s ON s.r_object_id = c.r_object_id "
      "ORDER BY c.r_object_id");
  const auto courseIds = column("SELECT r_object_id FROM dossier_projet_cours_s ORDER BY r_object_id");
  const auto subFolderIds = column("SELECT r_object_id FROM dossier_maitre_s ORDER BY r_object_id");
  const auto subFolderAcls = column(
      "SELECT s.acl_name FROM dossier_maitre_s m JOIN dm_sysobject_s s ON s.r_object_id = m.r_object_id "
      "ORDER BY m.r_object_id");
  const auto coursePaths = column(
      "SELECT f.r_folder_path FROM dossier_projet_cours_s c JOIN dm_folder_r f ON f.r_object_id = c.r_object_id "
      "AND f.i_position = -1 ORDER BY c.r_object_id");
  const auto parts = column(
      "SELECT DISTINCT s.object_name FROM dossier_maitre_s m JOIN dm_sysobject_s s ON s.r_object_id = m.r_object_id");
  const auto groups = column("SELECT group_name FROM dm_group_s ORDER BY group_name");

  std::vector<QueryPair> all;
  all.push_back({"course_list", {course + " order by r_object_id"},
                 courseSql + "WHERE s.i_is_deleted = 0 GROUP BY c.r_object_id, s.object_name ORDER BY c.r_object_id", {{}},
                 courseColumns});

  QueryPair byState{"course_list_by_state", {},
                    courseSql + "WHERE c.etat_a = ? AND s.i_is_deleted = 0 GROUP BY c.r_object_id, s.object_name ORDER BY c.r_object_id",
                    {}, courseColumns};
  fill(byState, states, [&](const std::string& v) { return course + " where etat_a = " + quoted(v) + " order by r_object_id"; });
  all.push_back(byState);

  all.push_back({"course_states", {"select distinct etat_a from dossier_projet_cours"},
                 "SELECT DISTINCT c.etat_a FROM dossier_projet_cours_s c JOIN dm_sysobject_s s ON s.r_object_id = "
                 "c.r_object_id WHERE s.i_is_deleted = 0",
                 {{}}, {"etat_a"}});
  all.push_back(
      {"general_list",
       {"select r_object_id, object_name, subject, projet_type, etat_a, pers_responsable, serv_responsable "
        "from dossier_projet_general order by r_object_id"},
       "SELECT g.r_object_id, s.object_name, s.subject, g.projet_type, g.etat_a, "
       "(SELECT " + joined("pers_responsable") + " FROM dossier_projet_general_r r WHERE r.r_object_id = g.r_object_id), "
       "(SELECT " + joined("serv_responsable") + " FROM dossier_projet_general_r r WHERE r.r_object_id = g.r_object_id) "
       "FROM dossier_projet_general_s g JOIN dm_sysobject_s s ON s.r_object_id = g.r_object_id "
       "WHERE s.i_is_deleted = 0 ORDER BY g.r_object_id",
       {{}},
       {"r_object_id", "object_name", "subject", "projet_type", "etat_a", "pers_responsable", "serv_responsable"}});

  QueryPair byName{"course_by_name", {},
                   "SELECT s.r_object_id FROM dm_sysobject_s s JOIN dossier_projet_cours_s c ON c.r_object_id = "
                   "s.r_object_id WHERE s.object_name = ? AND s.i_is_deleted = 0",
                   {}, {"r_object_id"}};
  fill(byName, courseNames, [](const std::string& v) {
    return "select r_object_id from dossier_projet_cours where object_name = " + quoted(v);
  });
  all.push_back(byName);

  QueryPair subFolders{"sub_folders_by_id", {},
                       "SELECT s.r_object_id, s.object_name FROM dm_sysobject_r r JOIN dossier_maitre_s m ON "
                       "m.r_object_id = r.r_object_id JOIN dm_sysobject_s s ON s.r_object_id = r.r_object_id "
                       "WHERE r.i_folder_id = ? AND s.i_is_deleted = 0",
                       {}, {"r_object_id", "object_name"}};
  fill(subFolders, courseIds, [](const std::string& v) {
    return "SELECT r_object_id, object_name FROM dossier_maitre WHERE FOLDER (ID('" + v + "'))";
  });
  all.push_back(subFolders);

  QueryPair permissions{"acl_permissions", {},
                        "SELECT r.r_accessor_name, r.r_accessor_permit FROM dm_acl_s a JOIN dm_acl_r r ON "
                        "r.r_object_id = a.r_object_id WHERE a.object_name = ? ORDER BY r.r_accessor_name",
                        {}, {"r_accessor_name", "r_accessor_permit"}};
  fill(permissions, subFolderAcls, [](const std::string& v) {
    return "select r_accessor_name, r_accessor_permit from dm_acl_r where r_object_id = (select r_object_id from "
           "dm_acl where object_name = " + quoted(v) + ") order by r_accessor_name";
  });
  all.push_back(permissions);

  QueryPair holders{"holders_of_level", {},
                    "SELECT r.r_accessor_name FROM dm_sysobject_s s JOIN dm_acl_s a ON a.object_name = s.acl_name "
                    "JOIN dm_acl_r r ON r.r_object_id = a.r_object_id WHERE s.r_object_id = ? AND "
                    "s.i_is_deleted = 0 AND r.r_accessor_permit = 6 ORDER BY r.r_accessor_name",
                    {}, {"r_accessor_name"}};
  fill(holders, subFolderIds, [](const std::string& v) {
    return "select r_accessor_name from dm_acl_r where r_object_id = (select r_object_id from dm_acl where "
           "object_name = (select acl_name from dm_sysobject where r_object_id = '" + v +
           "')) and  r_accessor_permit = 6 order by r_accessor_name";
  });
  all.push_back(holders);

  // The groups are read first, by their names, and their rows then by id.
  QueryPair service{"service_users", {},
                    "SELECT DISTINCT r.users_names, r.groups_names FROM dm_group_s g JOIN dm_group_r r "
                    "ON r.r_object_id = g.r_object_id WHERE g.group_name IN (?, ?)",
                    {}, {"users_names", "groups_names"}};
  for (const auto& a : groups) {
    for (const auto& b : groups) {
      if (a == b) continue;
      service.dql.push_back(
          "select distinct users_names, groups_names from dm_group_r where r_object_id = (select r_object_id from "
          "dm_group where group_name = " + quoted(a) + ") or r_object_id = (select r_object_id from dm_group where "
          "group_name = " + quoted(b) + ")");
      service.params.push_back({a, b});
    }
  }
  all.push_back(service);

  // The sub-categories of a project: its folders of one type but one, directly inside it.
  QueryPair categories{"sub_categories", {},
                       "SELECT s.object_name FROM dm_folder_r p JOIN dm_sysobject_r r ON r.i_folder_id = p.r_object_id "
                       "JOIN dm_sysobject_s s ON s.r_object_id = r.r_object_id WHERE p.r_folder_path = ? AND "
                       "s.r_object_type = 'dossier_maitre' AND s.object_name <> ? AND s.i_is_deleted = 0",
                       {}, {"object_name"}};
  for (std::size_t i = 0; i < coursePaths.size(); ++i) {
    const std::string& except = parts.at(i % parts.size());
    categories.dql.push_back("select object_name from dm_sysobject where FOLDER (" + quoted(coursePaths[i]) +
                             ") and r_object_type = 'dossier_maitre' and object_name <> " + quoted(except));
    categories.params.push_back({coursePaths[i], except});
  }
  all.push_back(categories);

  QueryPair cleanup{"cleanup_selection", {},
                    "SELECT s.r_object_id FROM dm_sysobject_s s JOIN dm_sysobject_r sr ON sr.r_object_id = s.r_object_id "
                    "JOIN dm_folder_r fr ON fr.r_object_id = sr.i_folder_id AND fr.i_position = -1 "
                    "JOIN dm_format_s f ON f.name = s.a_content_type "
                    "WHERE s.i_is_deleted = 0 AND s.r_object_type = 'gestion' AND fr.r_folder_path LIKE ? AND "
                    "EXISTS (SELECT 1 FROM dm_sysobject_r sr3 WHERE sr3.r_object_id = s.r_object_id AND "
                    "sr3.i_position = -1)",
                    {}, {"r_object_id"}};
  for (const auto& part : parts) {
    const std::string pattern = "/Projet Cours/%/" + part + "%";
    cleanup.dql.push_back(
        "select s.r_object_id from dm_sysobject s,dm_sysobject_r sr,dm_sysobject_r sr3, dm_folder_r fr, dm_format f "
        "where s.i_is_deleted = 0 and sr3.r_object_id = s.r_object_id and sr3.i_position = -1 and sr.r_object_id = "
        "s.r_object_id and fr.r_object_id = sr.i_folder_id and fr.i_position = -1 and fr.r_folder_path like " +
        quoted(pattern) + " and s.a_content_type=f.name and s.r_object_type = 'gestion'");
    cleanup.params.push_back({pattern});
  }
  all.push_back(cleanup);
  return all;
}

void runDqlAs(benchmark::State& state, const QueryPair& q, DFCLib::Session& session) {
  auto& f = fixture();
  auto query = f.client->getQuery();
  std::size_t rows = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    query->setDQL(q.dql[next++ % q.dql.size()]);
    auto collection = query->execute(session, DFCLib::kReadQuery);
    rows = 0;
    while (collection->next()) {
      for (const auto& column : q.columns) benchmark::DoNotOptimize(collection->getTypedObject().getString(column));
      ++rows;
    }
    collection->close();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["texts"] = static_cast<double>(q.dql.size());
}

void runDql(benchmark::State& state, const QueryPair& q) { runDqlAs(state, q, *fixture().session); }
void runDqlAsUser(benchmark::State& state, const QueryPair& q) { runDqlAs(state, q, *fixture().userSession); }

void runSql(benchmark::State& state, const QueryPair& q) {
  auto& db = fixture().connection();
  std::size_t rows = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto result = db.query(q.sql, q.params[next++ % q.params.size()]);
    rows = result.size();
    for (const auto& row : result) {
      for (const auto& cell : row) benchmark::DoNotOptimize(cell.value_or(""));
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// The first course list on a session just opened, with the docbase file out of the system's
// cache: what a user waits for after starting the program on a machine that has not read the
// file yet. Logging in (a deliberately slow password hash) is left out.
void firstList(benchmark::State& state) {
  auto& f = fixture();
  const std::string file = docbase::docbaseFile(f.name);
  const std::string dql =
      "select r_object_id, object_name, titre_cours, programme, etat_a, charge_projet from dossier_projet_cours "
      "order by r_object_id";
  std::size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.session->disconnect();
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
    f.session = f.client->getLocalClient().newSession(f.name, f.login);
    auto query = f.client->getQuery();
    query->setDQL(dql);
    state.ResumeTiming();
    auto collection = query->execute(*f.session, DFCLib::kReadQuery);
    rows = 0;
    while (collection->next()) ++rows;
  }
  state.counters["rows"] = static_cast<double>(rows);
}

const bool registered = [] {
  // Registration needs the fixture's ids, so the docbase is opened (or generated) first.
  for (const auto& q : queries()) {
    benchmark::RegisterBenchmark((std::string(q.name) + "/dql").c_str(), runDql, q)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(q.name) + "/dql_user").c_str(), runDqlAsUser, q)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(q.name) + "/sql").c_str(), runSql, q)->Unit(benchmark::kMicrosecond);
  }
  // Last: it drops the file from the system's cache, which would slow the others.
  benchmark::RegisterBenchmark("first_list_cold", firstList)->Unit(benchmark::kMillisecond)->Iterations(5);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
