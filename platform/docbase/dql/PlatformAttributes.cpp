/*
 * Lists attributes of the platform's types that this docbase does not store under those names,
 * each with the way to produce it. An entry can map to another stored column ("owner_name"), to a
 * constant SQL value ("''", "0"), or to a SQL query of rows paired with an empty TypeInfo that
 * names those rows. platformAttribute finds an entry for a type and attribute name; platformRows
 * finds the entry that owns such a TypeInfo, by its address.
 */
#include "dql/PlatformAttributes.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace docbase::dql {
namespace {

// Every version of an object is its only one: labelled 1.0 and CURRENT, the same for all.
constexpr const char* kVersionLabels = "SELECT '', -1, '1.0' UNION ALL SELECT '', -2, 'CURRENT'";

// Every user of a group and of the groups it lists, nested, each once, in binary order.
constexpr const char* kAllUsers =
    "WITH RECURSIVE below(top, id) AS (SELECT r_object_id, r_object_id FROM dm_group_s UNION "
    "SELECT below.top, g.r_object_id FROM below JOIN dm_group_r r ON r.r_object_id = below.id "
    "JOIN dm_group_s g ON g.group_name = r.groups_names) "
    "SELECT top, -row_number() OVER (PARTITION BY top ORDER BY u), u FROM (SELECT DISTINCT below.top, "
    "r.users_names AS u FROM below JOIN dm_group_r r ON r.r_object_id = below.id "
    "WHERE r.users_names IS NOT NULL AND r.users_names <> '') AS members";

std::shared_ptr<const TypeInfo> standIn(const char* name) {
  // An otherwise empty TypeInfo named "platform_" plus the given name; only its address is used to
  // tell its rows apart.
  return std::make_shared<const TypeInfo>(std::string("platform_") + name, nullptr, std::vector<AttrDef>{}, "");
}

// Defined before kAttributes in the same file, so these pointers are initialized before the table
// reads them with get().
const std::shared_ptr<const TypeInfo> kVersionTable = standIn("r_version_label");
const std::shared_ptr<const TypeInfo> kAllUsersTable = standIn("i_all_users_names");

const PlatformAttribute kAttributes[] = {
    {"dm_sysobject", "i_chronicle_id", AttrKind::Id, "r_object_id", nullptr, nullptr, nullptr, false},
    // The docbase keeps no creator apart from the owner, nor check-outs.
    {"dm_sysobject", "r_creator_name", AttrKind::String, "owner_name", nullptr, nullptr, nullptr, false},
    {"dm_sysobject", "r_lock_owner", AttrKind::String, nullptr, "''", nullptr, nullptr, false},
    {"dm_sysobject", "r_version_label", AttrKind::String, nullptr, nullptr, kVersionLabels, kVersionTable.get(), true},
    {"dm_user", "user_login_name", AttrKind::String, "user_name", nullptr, nullptr, nullptr, false},
    {"dm_user", "r_is_group", AttrKind::Boolean, nullptr, "0", nullptr, nullptr, false},
    {"dm_user", "user_group_name", AttrKind::String, nullptr, "''", nullptr, nullptr, false},
    {"dm_group", "i_all_users_names", AttrKind::String, nullptr, nullptr, kAllUsers, kAllUsersTable.get(), false},
    {"dm_group", "group_address", AttrKind::String, nullptr, "''", nullptr, nullptr, false},
    {"dm_group", "owner_name", AttrKind::String, nullptr, "''", nullptr, nullptr, false},
};

}  // namespace

const PlatformAttribute* platformAttribute(const TypeInfo& type, std::string_view name) {
  // Returns the first entry in table order whose name matches and whose type the given type is or
  // derives from, through isA.
  for (const auto& a : kAttributes) {
    if (name == a.name && type.isA(a.type)) return &a;
  }
  return nullptr;
}

const PlatformAttribute* platformRows(const TypeInfo* table) {
  // Entries are matched by pointer identity; a null table, or a table of no entry, gives null.
  if (!table) return nullptr;
  const auto it = std::find_if(std::begin(kAttributes), std::end(kAttributes),
                               [&](const PlatformAttribute& a) { return a.table == table; });
  return it == std::end(kAttributes) ? nullptr : &*it;
}

}  // namespace docbase::dql
