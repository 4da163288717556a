/*
 * Checks a docbase's store against the engine's rules by running a fixed series of read-only
 * queries and collecting each breach as a Finding, a kind plus a detail text. checkDocbase makes a
 * fresh Checker over the connection and calls run, which takes the steps in a fixed order: the
 * store's own integrity report, the type catalogue, the per-type single tables, repeating
 * positions, folder links and paths, ACL references, and the id sequence. Every step appends to
 * the same findings list, so findings come out grouped by step in that order. The catalogue step
 * reloads the type registry that the two steps after it iterate.
 */
#include "check/Checker.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "dfc/Error.h"
#include "schema/TypeRegistry.h"
#include "storage/Connection.h"

namespace docbase {
namespace {

class Checker {
 public:
  explicit Checker(Connection& db) : db_(db), types_(db) {}

  std::vector<Finding> run() {
    // A damaged file can stop a step halfway; that is a finding too, and the other steps go on.
    const std::pair<const char*, void (Checker::*)()> steps[] = {
        {"the store", &Checker::store},         {"the catalogue", &Checker::catalogue},
        {"the type tables", &Checker::rows},     {"the repeating values", &Checker::positions},
        {"the folder paths", &Checker::paths},   {"the ACLs", &Checker::acls},
        {"the id sequence", &Checker::sequence},
    };
    for (const auto& [what, step] : steps) {
      // Only DFCLib::Error is caught here; any other exception leaves run, and the findings
      // gathered so far are lost with the Checker.
      try {
        (this->*step)();
      } catch (const DFCLib::Error& e) {
        add("store", std::string("the check of ") + what + " stopped: " + e.what());
      }
    }
    return findings_;
  }

 private:
  void add(const std::string& kind, const std::string& detail) { findings_.push_back({kind, detail}); }
  // Table names come from the registry and are quoted in the store's own dialect before they go
  // into SQL text.
  std::string quote(const std::string& name) const { return db_.dialect().quote(name); }

  // The store's own view of itself: pages, indexes, and links between tables.
  void store() {
    for (const auto& problem : db_.integrityProblems()) add("store", problem);
  }

  // Types the engine would leave out: names that are no identifiers, unknown kinds, clashes.
  void catalogue() {
    // Reloading first makes findLoaded below, and types_.all() in the later steps, reflect the
    // catalogue as the store holds it now.
    types_.reload();
    for (const auto& row : db_.query("SELECT name FROM dm_type_s ORDER BY name")) {
      // A name in dm_type_s that the reload did not turn into a type is one the engine would skip.
      const std::string name = row[0].value_or("");
      if (!types_.findLoaded(name)) add("catalogue", "type '" + name + "' cannot be read from the catalogue");
    }
    // findLoaded does not reload, so each object's type is judged against the registry just
    // refreshed.
    for (const auto& row : db_.query("SELECT r_object_id, r_object_type FROM dmi_object_type ORDER BY r_object_id")) {
      if (!types_.findLoaded(row[1].value_or(""))) {
        add("catalogue", "object " + row[0].value_or("") + " is of unknown type '" + row[1].value_or("") + "'");
      }
    }
  }

  // An object has a row in the table of its type and of every supertype, and in no other.
  void rows() {
    for (const auto& type : types_.all()) {
      // kinds becomes a quoted, comma-separated SQL list of the names subtypesOf returns; for 'a'
      // and 'b' it reads 'a', 'b'. Both queries below treat objects of exactly these types as
      // needing a row in this type's single table.
      std::string kinds;
      for (const auto& sub : types_.subtypesOf(type->name())) {
        kinds += (kinds.empty() ? "'" : ", '") + sub->name() + "'";
      }
      const std::string table = quote(type->singleTable());
      // Missing rows: an object of a listed type with no row in the table.
      for (const auto& row : db_.query("SELECT o.r_object_id FROM dmi_object_type o WHERE o.r_object_type IN (" +
                                       kinds + ") AND NOT EXISTS (SELECT 1 FROM " + table +
                                       " s WHERE s.r_object_id = o.r_object_id) ORDER BY 1")) {
        add("rows", "object " + row[0].value_or("") + " has no row in " + type->singleTable());
      }
      // Extra rows: the LEFT JOIN leaves o.r_object_type NULL for a row whose object is not in
      // dmi_object_type at all, so orphan rows are reported along with rows of unlisted types.
      for (const auto& row : db_.query("SELECT s.r_object_id FROM " + table +
                                       " s LEFT JOIN dmi_object_type o ON o.r_object_id = s.r_object_id "
                                       "WHERE o.r_object_type IS NULL OR o.r_object_type NOT IN (" +
                                       kinds + ") ORDER BY 1")) {
        add("rows", "object " + row[0].value_or("") + " has a row in " + type->singleTable() +
                        " that its type does not call for");
      }
    }
  }

  // Repeating values count down from -1 without a gap.
  void positions() {
    for (const auto& type : types_.all()) {
      // For one object with n rows, the group passes only when its lowest position is -n and its
      // highest -1. Example: three rows at -1, -2 and -4 give a min of -4, not -3, and are
      // reported as positions -1 to -4 for 3 rows.
      const auto rows = db_.query("SELECT r_object_id, count(*), min(i_position), max(i_position) FROM " +
                                  quote(type->repeatingTable()) + " GROUP BY r_object_id HAVING min(i_position) <> "
                                  "-count(*) OR max(i_position) <> -1 ORDER BY 1");
      for (const auto& row : rows) {
        add("position", "object " + row[0].value_or("") + " has positions " + row[3].value_or("") + " to " +
                            row[2].value_or("") + " for " + row[1].value_or("") + " rows in " +
                            type->repeatingTable());
      }
    }
  }

  // Every folder's paths and ancestors follow from its name and its parents'; every link names
  // a folder; no two folders share a path.
  void paths() {
    // parents come from the folder's links; paths and ancestors from its own repeating rows, each
    // kept in stored value order.
    struct Folder {
      std::string name;
      bool cabinet = false;
      std::vector<std::string> parents, paths, ancestors;
    };
    std::map<std::string, Folder> folders;
    for (const auto& row : db_.query("SELECT f.r_object_id, s.object_name, c.r_object_id IS NOT NULL FROM dm_folder_s f "
                                     "JOIN dm_sysobject_s s ON s.r_object_id = f.r_object_id "
                                     "LEFT JOIN dm_cabinet_s c ON c.r_object_id = f.r_object_id")) {
      // The third column is a boolean expression, read as "1" for a folder that also has a cabinet
      // row.
      folders[row[0].value_or("")] = {row[1].value_or(""), row[2].value_or("0") == "1", {}, {}, {}};
    }
    // i_position DESC walks the negative positions from -1 downward, that is in value order. A
    // link to an unknown id is reported for any object, but only folders keep their parents, since
    // only their paths derive from them.
    for (const auto& row : db_.query("SELECT r_object_id, i_folder_id FROM dm_sysobject_r WHERE i_folder_id IS NOT "
                                     "NULL ORDER BY r_object_id, i_position DESC")) {
      const std::string id = row[0].value_or("");
      const std::string parent = row[1].value_or("");
      if (!folders.count(parent)) {
        add("link", "object " + id + " is linked into " + parent + ", which is no folder");
        continue;
      }
      if (folders.count(id)) folders[id].parents.push_back(parent);
    }
    for (const auto& row : db_.query("SELECT r_object_id, r_folder_path, i_ancestor_id FROM dm_folder_r "
                                     "ORDER BY r_object_id, i_position DESC")) {
      const auto it = folders.find(row[0].value_or(""));
      // Rows of an object that is no folder are skipped; a NULL in either column is skipped on its
      // own, so a row may carry only one of the two values.
      if (it == folders.end()) continue;
      if (row[1]) it->second.paths.push_back(*row[1]);
      if (row[2]) it->second.ancestors.push_back(*row[2]);
    }
    // The expected paths, parents first; a folder met again while its own are worked out lies
    // below itself.
    std::map<std::string, std::set<std::string>> expected;
    // working holds the folders whose paths are being worked out right now; meeting one of them
    // again means the parent links form a loop.
    std::set<std::string> working;
    std::function<const std::set<std::string>&(const std::string&)> expect =
        [&](const std::string& id) -> const std::set<std::string>& {
      if (const auto done = expected.find(id); done != expected.end()) return done->second;
      std::set<std::string> result;
      const Folder& folder = folders[id];
      if (folder.cabinet) {
        result.insert("/" + folder.name);
      } else if (working.insert(id).second) {
        for (const auto& parent : folder.parents) {
          for (const auto& path : expect(parent)) result.insert(path + "/" + folder.name);
        }
        working.erase(id);
      } else {
        add("path", "folder " + id + " lies below itself");
      }
      return expected[id] = std::move(result);
    };
    std::map<std::string, std::set<std::string>> lineage;
    std::function<const std::set<std::string>&(const std::string&, int)> ancestors =
        [&](const std::string& id, int depth) -> const std::set<std::string>& {
      if (const auto done = lineage.find(id); done != lineage.end()) return done->second;
      std::set<std::string> result{id};
      if (depth < 1000) {
        for (const auto& parent : folders[id].parents) {
          const auto& above = ancestors(parent, depth + 1);
          result.insert(above.begin(), above.end());
        }
      }
      return lineage[id] = std::move(result);
    };
    std::map<std::string, std::string> holders;
    for (const auto& [id, folder] : folders) {
      // Stored ancestors are compared as a set, so neither their order nor repeats matter here.
      if (std::set<std::string>(folder.ancestors.begin(), folder.ancestors.end()) != ancestors(id, 0)) {
        add("path", "folder " + id + " ('" + folder.name + "') holds ancestors that do not follow from its parents");
      }
      const std::set<std::string> stored(folder.paths.begin(), folder.paths.end());
      // The size check catches a path stored twice, which the set comparison alone would let pass.
      if (stored != expect(id) || stored.size() != folder.paths.size()) {
        add("path", "folder " + id + " ('" + folder.name + "') holds paths that do not follow from its parents");
      }
      if (folder.cabinet && !folder.parents.empty()) add("path", "cabinet " + id + " is linked into a folder");
      if (!folder.cabinet && folder.parents.empty()) add("path", "folder " + id + " is linked nowhere");
      for (const auto& path : folder.paths) {
        // holders keeps the first folder met for each path; a later folder with the same path is
        // reported, while a folder repeating its own path was already caught above.
        const auto [other, fresh] = holders.emplace(path, id);
        if (!fresh && other->second != id) add("path", "folders " + other->second + " and " + id + " share " + path);
      }
    }
  }

  // Every ACL a document or folder names exists; every internal ACL is some object's.
  void acls() {
    // An empty acl_name means the object names no ACL; otherwise an ACL row must match both
    // owner_name to the domain and object_name to the name.
    for (const auto& row : db_.query("SELECT s.r_object_id, s.acl_domain, s.acl_name FROM dm_sysobject_s s "
                                     "WHERE s.acl_name <> '' AND NOT EXISTS (SELECT 1 FROM dm_acl_s a "
                                     "WHERE a.owner_name = s.acl_domain AND a.object_name = s.acl_name) ORDER BY 1")) {
      add("acl", "object " + row[0].value_or("") + " names ACL '" + row[2].value_or("") + "' in domain '" +
                     row[1].value_or("") + "', which does not exist");
    }
    // An internal ACL that no object names by domain and name is reported as an orphan.
    for (const auto& row : db_.query("SELECT a.r_object_id, a.object_name FROM dm_acl_s a WHERE a.r_is_internal = 1 "
                                     "AND NOT EXISTS (SELECT 1 FROM dm_sysobject_s s WHERE s.acl_domain = "
                                     "a.owner_name AND s.acl_name = a.object_name) ORDER BY 1")) {
      add("orphan-acl", "internal ACL '" + row[1].value_or("") + "' (" + row[0].value_or("") + ") is no object's");
    }
  }

  // Ids carry this docbase's id, and the sequence lies past every one handed out.
  void sequence() {
    // The dialect's query is expected to give exactly one row: the docbase id, then the next id
    // number.
    const auto config = db_.query(db_.dialect().peekNextIdSql());
    if (config.size() != 1) {
      add("sequence", "the docbase configuration has " + std::to_string(config.size()) + " rows, not one");
      return;
    }
    const std::string docbaseId = config[0][0].value_or("");
    // The next number is read as decimal, with 0 when the column is NULL or not a number.
    const long long next = std::strtoll(config[0][1].value_or("0").c_str(), nullptr, 10);
    // substr is 1-based, so characters 3 to 8 of each 16-character id must equal the docbase id.
    for (const auto& row : db_.query("SELECT r_object_id FROM dmi_object_type WHERE length(r_object_id) <> 16 OR "
                                     "substr(r_object_id, 3, 6) <> ? ORDER BY 1",
                                     {docbaseId})) {
      add("sequence", "object " + row[0].value_or("") + " does not carry the docbase id " + docbaseId);
    }
    // The greatest id's characters from the 9th on are read as hex and must stay below next; a
    // highest suffix of 000000ff gives 255, so a next of 255 or less is reported.
    const auto highest = db_.scalar("SELECT max(substr(r_object_id, 9)) FROM dmi_object_type");
    if (highest && std::strtoll(highest->c_str(), nullptr, 16) >= next) {
      add("sequence", "the next id number " + std::to_string(next) + " is not past the highest one in use (" +
                          std::to_string(std::strtoll(highest->c_str(), nullptr, 16)) + ")");
    }
  }

  Connection& db_;
  TypeRegistry types_;
  std::vector<Finding> findings_;
};

}  // namespace

// Each call builds its own Checker, so no findings carry over between calls.
std::vector<Finding> checkDocbase(Connection& db) { return Checker(db).run(); }

}  // namespace docbase
