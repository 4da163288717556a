#include "schema/Schema.h"

#include <optional>

#include "dfc/Error.h"
#include "schema/TypeRegistry.h"
#include "storage/Connection.h"

namespace docbase {
namespace {

std::optional<int> layoutVersion(Connection& db) {
  try {
    const auto version = db.scalar("SELECT layout_version FROM dmi_docbase_config");
    if (version && !version->empty() && version->find_first_not_of("0123456789") == std::string::npos &&
        version->size() < 6) {
      return std::stoi(*version);
    }
  } catch (const DFCLib::Error&) {
  }
  return std::nullopt;
}

// Layout 1 to 2: the version stamp on every type without a supertype, and the index that finds
// the groups holding a group.
void upgradeTo2(Connection& db) {
  const auto roots = db.query("SELECT r_object_id, name FROM dm_type_s WHERE super_name = ''");
  for (const auto& row : roots) {
    const std::string id = row[0].value_or("");
    const std::string name = row[1].value_or("");
    if (!TypeRegistry::isIdentifier(name)) throw DFCLib::Error("the type catalogue holds an invalid type name");
    db.executeScript("ALTER TABLE " + db.dialect().quote(name + "_s") + " ADD COLUMN " + kVersionStamp +
                     " INTEGER NOT NULL DEFAULT 0");
    const auto last = db.scalar("SELECT min(i_position) FROM dm_type_r WHERE r_object_id = ?", {id});
    const std::int64_t position = last ? std::stoll(*last) - 1 : -1;
    db.execute(
        "INSERT INTO dm_type_r (r_object_id, i_position, attr_name, attr_type, attr_length, attr_repeating) "
        "VALUES (?, ?, ?, ?, 0, 0)",
        {id, position, std::string(kVersionStamp), static_cast<std::int64_t>(AttrKind::Integer)});
  }
  // Partial: most rows hold no sub-group, and an index counting them would look useless to the
  // planner.
  db.executeScript(
      "CREATE INDEX IF NOT EXISTS dm_group_groups ON dm_group_r (groups_names) WHERE groups_names IS NOT NULL");
}

// Layout 2 to 3: passwords belong to the user object (by its id), not to a user name.
void upgradeTo3(Connection& db) {
  db.executeScript(
      "CREATE TABLE dmi_user_password_by_id (user_id TEXT PRIMARY KEY REFERENCES dmi_object_type(r_object_id) "
      "ON DELETE CASCADE, password_hash TEXT NOT NULL);"
      "INSERT INTO dmi_user_password_by_id (user_id, password_hash) SELECT u.r_object_id, p.password_hash "
      "FROM dmi_user_password p JOIN dm_user_s u ON u.user_name = p.user_name;"
      "DROP TABLE dmi_user_password;"
      "ALTER TABLE dmi_user_password_by_id RENAME TO dmi_user_password;");
}

}  // namespace

void openLayout(Connection& db, std::string_view path) {
  const auto found = layoutVersion(db);
  if (!found) throw DFCLib::Error("'" + std::string(path) + "' is not a docbase");
  if (*found == kLayoutVersion) return;
  if (*found > kLayoutVersion) {
    throw DFCLib::Error("docbase '" + std::string(path) + "' has layout version " + std::to_string(*found) +
                        "; this engine reads up to " + std::to_string(kLayoutVersion));
  }
  TransactionScope txn(db);
  // Another session may have upgraded it while this one waited for the write lock.
  int version = layoutVersion(db).value_or(kLayoutVersion);
  if (version < 2) upgradeTo2(db);
  if (version < 3) upgradeTo3(db);
  version = kLayoutVersion;
  db.execute("UPDATE dmi_docbase_config SET layout_version = ?", {std::int64_t{version}});
  txn.commit();
}

}  // namespace docbase
