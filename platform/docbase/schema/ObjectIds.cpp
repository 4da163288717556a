/*
 * Builds object ids from a type tag, the docbase's id and a sequence read from the configuration,
 * and maps base types to their fixed tags.
 */
#include "schema/ObjectIds.h"

#include <cstdio>
#include <map>

#include "dfc/Error.h"
#include "storage/Connection.h"

namespace docbase {

std::string allocateObjectId(Connection& db, std::string_view tag) {
  TransactionScope txn(db);
  const auto rows = db.query(db.dialect().nextIdSql(), std::vector<SqlValue>{});
  // Exactly one configuration row, holding both the docbase id and the sequence, is required.
  if (rows.size() != 1 || !rows[0][0] || !rows[0][1]) throw DFCLib::Error("docbase configuration is missing");
  const long long sequence = std::stoll(*rows[0][1]);
  // The id may outlive the transaction (an object held in memory): a rollback must not hand it out again.
  if (!db.dialect().idsSurviveRollback()) {
    db.keepAcrossRollback("UPDATE dmi_docbase_config SET next_sequence = max(next_sequence, ?)",
                          {static_cast<std::int64_t>(sequence + 1)});
  }
  txn.commit();
  // Eight hex digits hold at most 0xffffffff, so a larger sequence is refused.
  if (sequence > 0xffffffffLL) throw DFCLib::Error("docbase has run out of object ids");
  char buffer[32];
  // The id is two tag characters, six of the docbase id, and the sequence as eight lowercase hex
  // digits; sequence 255 ends in 000000ff.
  std::snprintf(buffer, sizeof buffer, "%.2s%.6s%08llx", std::string(tag).c_str(), rows[0][0]->c_str(), sequence);
  return buffer;
}

std::string tagForBaseType(std::string_view typeName) {
  static const std::map<std::string, std::string, std::less<>> tags = {
      {"dm_sysobject", "08"}, {"dm_document", "09"}, {"dm_folder", "0b"}, {"dm_cabinet", "0c"},
      {"dm_acl", "45"},       {"dm_group", "12"},    {"dm_user", "11"},   {"dm_format", "27"},
      {"dm_type", "03"},
  };
  const auto it = tags.find(typeName);
  // Types without a fixed tag give an empty string.
  return it == tags.end() ? std::string() : it->second;
}

}  // namespace docbase
