/*
 * Works out a user's access to an object from its ACL entries. The user's accessor names come from
 * a recursive group query. Each matching entry raises the level to the highest one granted and ORs
 * in its extended bits. The require functions turn a shortfall into an error naming the user, the
 * permit and the object.
 */
#include "security/Access.h"

#include <algorithm>
#include <array>

#include "dfc/Error.h"
#include "storage/Connection.h"

namespace docbase::access {
namespace {

std::string describe(const Protected& object) {
  if (object.name.empty()) return "object " + object.id;
  return "'" + object.name + "' (" + object.id + ")";
}

[[noreturn]] void refuse(const Actor& actor, const std::string& permit, const Protected& object) {
  throw DFCLib::Error("permission refused: user '" + actor.user + "' lacks the " + permit + " permit on " +
                      describe(object));
}

}  // namespace

std::string levelName(int level) {
  static constexpr std::array<const char*, 7> kNames = {"none",    "browse", "read",  "relate",
                                                        "version", "write",  "delete"};
  // Levels run from 1 (none) to 7 (delete): level 6 gives kNames[5], "write". Any level outside
  // that range is written as its number.
  if (level < 1 || level > 7) return std::to_string(level);
  return kNames[static_cast<std::size_t>(level - 1)];
}

// UNION, not UNION ALL, drops repeats, so groups that list each other in a cycle still end the
// recursion.
std::vector<std::string> accessorsOf(Connection& db, std::string_view user) {
  // Upward from the user: the groups that list them, then the groups that list those.
  const auto rows = db.query(
      "WITH RECURSIVE member_of(name) AS ("
      "SELECT s.group_name FROM dm_group_r r JOIN dm_group_s s ON s.r_object_id = r.r_object_id "
      "WHERE r.users_names = ? "
      "UNION SELECT s.group_name FROM member_of m JOIN dm_group_r r ON r.groups_names = m.name "
      "JOIN dm_group_s s ON s.r_object_id = r.r_object_id) SELECT name FROM member_of",
      {std::string(user)});
  std::vector<std::string> names{std::string(user), "dm_world"};
  for (const auto& row : rows) {
    if (row[0]) names.push_back(*row[0]);
  }
  return names;
}

Rights rightsOn(Connection& db, const Actor& actor, const Protected& object) {
  if (actor.superuser) return {kDelete, ~0};
  const bool owns = object.owner == actor.user;
  // Without an ACL, only ownership counts, and it grants everything.
  if (object.aclName.empty()) return owns ? Rights{kDelete, ~0} : Rights{};
  const auto entries = db.query(
      "SELECT e.r_accessor_name, e.r_accessor_permit, e.r_accessor_xpermit FROM dm_acl_s a "
      "JOIN dm_acl_r e ON e.r_object_id = a.r_object_id WHERE a.owner_name = ? AND a.object_name = ? "
      "AND e.r_accessor_name IS NOT NULL",
      {object.aclDomain, object.aclName});
  const auto accessors = accessorsOf(db, actor.user);
  Rights rights;
  for (const auto& entry : entries) {
    const std::string& name = entry[0].value_or("");
    // dm_owner counts only for the object's owner. Example: entries for dm_world at 2 and for one
    // of the user's groups at 3 give level 3, and their extended masks are ORed together.
    const bool applies = (owns && name == "dm_owner") ||
                         std::find(accessors.begin(), accessors.end(), name) != accessors.end();
    if (!applies) continue;
    rights.level = std::max(rights.level, std::stoi(entry[1].value_or("1")));
    rights.extended |= std::stoi(entry[2].value_or("0"));
  }
  return rights;
}

void requireLevel(Connection& db, const Actor& actor, const Protected& object, int level) {
  if (actor.superuser) return;
  if (rightsOn(db, actor, object).level < level) refuse(actor, levelName(level), object);
}

void requireChangePermit(Connection& db, const Actor& actor, const Protected& object) {
  // The owner needs no change_permit bit. For change_owner, below, ownership is not enough.
  if (actor.superuser || object.owner == actor.user) return;
  if ((rightsOn(db, actor, object).extended & kChangePermit) == 0) refuse(actor, "change_permit", object);
}

void requireChangeOwner(Connection& db, const Actor& actor, const Protected& object) {
  if (actor.superuser) return;
  if ((rightsOn(db, actor, object).extended & kChangeOwner) == 0) refuse(actor, "change_owner", object);
}

}  // namespace docbase::access
