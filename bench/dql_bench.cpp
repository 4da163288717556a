// The application's queries on a docbase of 5,000 course projects and 1,000,000 documents, each
// run as DQL through the client interface and as the SQL one would write by hand on the same
// file. The ratio of the two is the price of the query language.
//
// Each query runs a third time as an ordinary user (a member of "conception", which the ACLs
// let write), so that the price of the permission checks shows beside the superuser's run.
//
// The docbase is generated once into $TOLVANE_BENCH_DIR (default /tmp/tolvane-bench) and kept.
// TOLVANE_BENCH_DOCUMENTS and TOLVANE_BENCH_COURSES change its size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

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
  std::string projectId;
  std::string subFolderId;

  Fixture() {
    const char* dir = std::getenv("TOLVANE_BENCH_DIR");
    const std::filesystem::path base = dir && *dir ? dir : "/tmp/tolvane-bench";
    docbase::tools::ScaleSizes sizes;
    sizes.courseProjects = static_cast<int>(envOr("TOLVANE_BENCH_COURSES", 5000));
    sizes.documents = envOr("TOLVANE_BENCH_DOCUMENTS", 1000000);
    const std::string name =
        "scale_" + std::to_string(sizes.courseProjects) + "_" + std::to_string(sizes.documents) + "_acl";
    std::filesystem::create_directories(base);
    ::setenv("TOLVANE_DOCBASES", base.c_str(), 1);
    docbase::registerEngine();
    client = DFCLib::newClientX();
    DFCLib::LoginInfo login;
    login.setUser("ROVIDOVUV");
    login.setPassword("tolvane");
    if (!std::filesystem::exists(docbase::docbaseFile(name))) {
      std::cerr << "Generating " << docbase::docbaseFile(name) << " (once)...\n";
      try {
        docbase::createDocbase(name, "ROVIDOVUV", "tolvane");
        auto s = client->getLocalClient().newSession(name, login);
        docbase::tools::generateScaleDocbase(*s, TOLVANE_DEMO_TYPES, sizes);
        s->disconnect();
      } catch (...) {
        std::filesystem::remove(docbase::docbaseFile(name));
        throw;
      }
    }
    session = client->getLocalClient().newSession(name, login);
    userSession = ordinaryUser(name);
    auto& db = connection();
    projectId = db.scalar("SELECT r_object_id FROM dm_sysobject_s WHERE object_name = '500-100400-EA'").value_or("");
    subFolderId = db.scalar("SELECT r_object_id FROM dm_folder_r WHERE r_folder_path = "
                            "'/Projet Cours/500-100400-EA/Composantes imprimées finales'")
                      .value_or("");
  }
  docbase::Connection& connection() { return docbase::engineSession(*session).core().db(); }

  // user0 of the generated docbase, given a password the first time.
  std::shared_ptr<DFCLib::Session> ordinaryUser(const std::string& name) {
    DFCLib::LoginInfo login;
    login.setUser("user0");
    login.setPassword("tolvane");
    try {
      return client->getLocalClient().newSession(name, login);
    } catch (const DFCLib::Error&) {
      docbase::setUserPassword(*session, "user0", "tolvane");
      return client->getLocalClient().newSession(name, login);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

struct QueryPair {
  const char* name;
  std::string dql;
  std::string sql;
  std::vector<docbase::SqlValue> params;
  std::vector<std::string> columns;
};

std::vector<QueryPair> queries() {
  auto& f = fixture();
  const std::string course = "select r_object_id, object_name, titre_cours, programme, etat_a, charge_projet "
                             "from dossier_projet_cours";
  const std::string courseSql =
      "SELECT c.r_object_id, s.object_name, c.titre_cours, c.programme, c.etat_a, "
      "group_concat(r.charge_projet, ', ') FROM dossier_projet_cours_s c "
      "JOIN dm_sysobject_s s ON s.r_object_id = c.r_object_id "
      "LEFT JOIN dossier_projet_cours_r r ON r.r_object_id = c.r_object_id ";
  const std::vector<std::string> courseColumns = {"r_object_id", "object_name", "titre_cours",
                                                  "programme",   "etat_a",      "charge_projet"};
  return {
      {"course_list", course + " order by r_object_id", courseSql + "GROUP BY c.r_object_id ORDER BY c.r_object_id", {},
       courseColumns},
      {"course_list_by_state", course + " where etat_a = 'en production' order by r_object_id",
       courseSql + "WHERE c.etat_a = ? GROUP BY c.r_object_id ORDER BY c.r_object_id", {std::string("en production")},
       courseColumns},
      {"course_states", "select distinct etat_a from dossier_projet_cours",
       "SELECT DISTINCT etat_a FROM dossier_projet_cours_s", {}, {"etat_a"}},
      {"general_list",
       "select r_object_id, object_name, subject, projet_type, etat_a, pers_responsable, serv_responsable "
       "from dossier_projet_general order by r_object_id",
       "SELECT g.r_object_id, s.object_name, s.subject, g.projet_type, g.etat_a, "
       "(SELECT group_concat(pers_responsable, ', ') FROM dossier_projet_general_r r WHERE r.r_object_id = g.r_object_id), "
       "(SELECT group_concat(serv_responsable, ', ') FROM dossier_projet_general_r r WHERE r.r_object_id = g.r_object_id) "
       "FROM dossier_projet_general_s g JOIN dm_sysobject_s s ON s.r_object_id = g.r_object_id ORDER BY g.r_object_id",
       {}, {"r_object_id", "object_name", "subject", "projet_type", "etat_a", "pers_responsable", "serv_responsable"}},
      {"course_by_name", "select r_object_id from dossier_projet_cours where object_name = '500-100400-EA'",
       "SELECT s.r_object_id FROM dm_sysobject_s s JOIN dossier_projet_cours_s c ON c.r_object_id = s.r_object_id "
       "WHERE s.object_name = ?",
       {std::string("500-100400-EA")}, {"r_object_id"}},
      {"sub_folders_by_id",
       "SELECT r_object_id, object_name FROM dossier_maitre WHERE FOLDER (ID('" + f.projectId + "'))",
       "SELECT s.r_object_id, s.object_name FROM dm_sysobject_r r JOIN dossier_maitre_s m ON m.r_object_id = "
       "r.r_object_id JOIN dm_sysobject_s s ON s.r_object_id = r.r_object_id WHERE r.i_folder_id = ?",
       {f.projectId}, {"r_object_id", "object_name"}},
      {"acl_permissions",
       "select r_accessor_name, r_accessor_permit from dm_acl_r where r_object_id = (select r_object_id from dm_acl "
       "where object_name = 'ACL_GESTION_PROJET_COURS') order by r_accessor_name",
       "SELECT r.r_accessor_name, r.r_accessor_permit FROM dm_acl_r r JOIN dm_acl_s a ON a.r_object_id = "
       "r.r_object_id WHERE a.object_name = ? ORDER BY r.r_accessor_name",
       {std::string("ACL_GESTION_PROJET_COURS")}, {"r_accessor_name", "r_accessor_permit"}},
      {"holders_of_level",
       "select r_accessor_name from dm_acl_r where r_object_id = (select r_object_id from dm_acl where object_name = "
       "(select acl_name from dm_sysobject where r_object_id = '" + f.subFolderId +
           "')) and  r_accessor_permit = 6 order by r_accessor_name",
       "SELECT r.r_accessor_name FROM dm_sysobject_s s JOIN dm_acl_s a ON a.object_name = s.acl_name "
       "JOIN dm_acl_r r ON r.r_object_id = a.r_object_id WHERE s.r_object_id = ? AND r.r_accessor_permit = 6 "
       "ORDER BY r.r_accessor_name",
       {f.subFolderId}, {"r_accessor_name"}},
      {"service_users",
       "select distinct users_names, groups_names from dm_group_r where r_object_id = (select r_object_id from "
       "dm_group where group_name = 'interservice') or r_object_id = (select r_object_id from dm_group where "
       "group_name = 'collaborateurs externes')",
       "SELECT DISTINCT r.users_names, r.groups_names FROM dm_group_r r JOIN dm_group_s g ON g.r_object_id = "
       "r.r_object_id WHERE g.group_name IN (?, ?)",
       {std::string("interservice"), std::string("collaborateurs externes")}, {"users_names", "groups_names"}},
      {"sub_categories",
       "select object_name from dm_sysobject where FOLDER ('/Projet General') and r_object_type = 'dm_folder' and "
       "object_name <> 'Gabarit No. projet général'",
       "SELECT s.object_name FROM dm_folder_r p JOIN dm_sysobject_r r ON r.i_folder_id = p.r_object_id "
       "JOIN dm_sysobject_s s ON s.r_object_id = r.r_object_id WHERE p.r_folder_path = ? AND "
       "s.r_object_type = 'dm_folder' AND s.object_name <> ?",
       {std::string("/Projet General"), std::string("Gabarit No. projet général")}, {"object_name"}},
      {"cleanup_selection",
       "select s.r_object_id from dm_sysobject s,dm_sysobject_r sr,dm_sysobject_r sr3, dm_folder_r fr, dm_format f "
       "where s.i_is_deleted = 0 and sr3.r_object_id = s.r_object_id and sr3.i_position = -1 and sr.r_object_id = "
       "s.r_object_id and fr.r_object_id = sr.i_folder_id and fr.i_position = -1 and fr.r_folder_path like "
       "'/Projet Cours/%/Composantes imprimées finales%' and s.a_content_type=f.name and s.r_object_type = 'gestion'",
       "SELECT s.r_object_id FROM dm_sysobject_s s JOIN dm_sysobject_r sr ON sr.r_object_id = s.r_object_id "
       "JOIN dm_folder_r fr ON fr.r_object_id = sr.i_folder_id AND fr.i_position = -1 "
       "JOIN dm_format_s f ON f.name = s.a_content_type "
       "WHERE s.i_is_deleted = 0 AND s.r_object_type = 'gestion' AND fr.r_folder_path LIKE ? AND "
       "EXISTS (SELECT 1 FROM dm_sysobject_r sr3 WHERE sr3.r_object_id = s.r_object_id AND sr3.i_position = -1)",
       {std::string("/Projet Cours/%/Composantes imprimées finales%")}, {"r_object_id"}},
  };
}

void runDqlAs(benchmark::State& state, const QueryPair& q, DFCLib::Session& session) {
  auto& f = fixture();
  auto query = f.client->getQuery();
  std::size_t rows = 0;
  for (auto _ : state) {
    query->setDQL(q.dql);
    auto collection = query->execute(session, DFCLib::kReadQuery);
    rows = 0;
    while (collection->next()) {
      for (const auto& column : q.columns) benchmark::DoNotOptimize(collection->getTypedObject().getString(column));
      ++rows;
    }
    collection->close();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void runDql(benchmark::State& state, const QueryPair& q) { runDqlAs(state, q, *fixture().session); }
void runDqlAsUser(benchmark::State& state, const QueryPair& q) { runDqlAs(state, q, *fixture().userSession); }

void runSql(benchmark::State& state, const QueryPair& q) {
  auto& db = fixture().connection();
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto result = db.query(q.sql, q.params);
    rows = result.size();
    for (const auto& row : result) {
      for (const auto& cell : row) benchmark::DoNotOptimize(cell.value_or(""));
    }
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
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
