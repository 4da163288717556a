/*
 * Looks up ACLs by domain and name, counts the sysobjects that point at an ACL, and edits the four
 * parallel accessor lists held on an ACL. applyPendingChanges loads the object's current ACL and
 * decides whether it can be edited in place, which needs an internal ACL used by no other
 * sysobject. Otherwise it builds a new internal copy owned by the object's owner. It then replays
 * the object's queued changes through applyChange, writes the ACL and points the object at it.
 * dropIfOrphan uses usersOf to delete an internal ACL once no sysobject references it.
 */
#include "security/AclPolicy.h"

#include "dfc/Error.h"
#include "objects/ObjectStore.h"
#include "schema/ObjectIds.h"
#include "schema/TypeRegistry.h"
#include "security/Permits.h"
#include "storage/Connection.h"

namespace docbase::acls {

std::optional<std::string> aclId(Connection& db, std::string_view domain, std::string_view name) {
  return db.scalar("SELECT r_object_id FROM dm_acl_s WHERE owner_name = ? AND object_name = ?",
                   {std::string(domain), std::string(name)});
}

std::int64_t usersOf(Connection& db, std::string_view domain, std::string_view name, std::string_view exceptId) {
  // value_or("0") turns an empty result into a zero count. dropIfOrphan passes an empty exceptId
  // so that the count covers every referencing object.
  return std::stoll(db.scalar("SELECT count(*) FROM dm_sysobject_s WHERE acl_domain = ? AND acl_name = ? "
                              "AND r_object_id <> ?",
                              {std::string(domain), std::string(name), std::string(exceptId)})
                        .value_or("0"));
}

void applyChange(Connection& db, ObjectState& acl, const AclChange& change) {
  // This check runs before the revoke branch, so an empty accessor fails for grants and revokes
  // alike.
  if (change.accessor.empty()) throw DFCLib::Error("an accessor name is needed to change ACL " + acl.id);
  auto& names = acl.all("r_accessor_name");
  auto& permits = acl.all("r_accessor_permit");
  auto& xpermits = acl.all("r_accessor_xpermit");
  auto& groups = acl.all("r_is_group");
  // r_accessor_name is the reference list. The other three are padded with "0" to its length so
  // that index `at` names the same accessor in all four.
  permits.resize(names.size(), "0");
  xpermits.resize(names.size(), "0");
  groups.resize(names.size(), "0");
  std::size_t at = 0;
  while (at < names.size() && names[at] != change.accessor) ++at;
  if (change.revoke) {
    // Revoking an accessor that is not listed changes nothing.
    if (at < names.size()) {
      // The entry is erased at the same index from all four lists, which keeps them aligned.
      for (auto* values : {&names, &permits, &xpermits, &groups}) values->erase(values->begin() + static_cast<long>(at));
    }
    return;
  }
  // The range is checked only for grants, because revokes carry permit 0.
  if (change.permit < kMinPermit || change.permit > kMaxPermit) {
    throw DFCLib::Error("permit " + std::to_string(change.permit) + " for '" + change.accessor + "' on ACL '" +
                        acl.get("object_name") + "' is not between 1 and 7");
  }
  // dm_world counts as a group without a lookup. Any other accessor is a group only if a dm_group
  // row has that name.
  const bool isGroup = change.accessor == "dm_world" ||
                       db.scalar("SELECT 1 FROM dm_group_s WHERE group_name = ?", {change.accessor}).has_value();
  // A new accessor gets empty slots that are filled below. A listed one is overwritten, so a grant
  // replaces its permit: with names [dm_owner, alice], granting alice 6 sets permits[1] to "6".
  if (at == names.size()) {
    names.push_back(change.accessor);
    permits.emplace_back();
    xpermits.emplace_back();
    groups.emplace_back();
  }
  permits[at] = std::to_string(change.permit);
  xpermits[at] = std::to_string(change.xpermit);
  groups[at] = isGroup ? "1" : "0";
}

void applyPendingChanges(Connection& db, TypeRegistry& types, ObjectState& object, std::string_view user) {
  // With no queued changes nothing is loaded or written, and the object keeps its ACL.
  if (object.aclChanges.empty()) return;
  const std::string domain = object.get("acl_domain");
  const std::string name = object.get("acl_name");
  std::optional<ObjectState> acl;
  // An empty acl_name means the object has no ACL yet. The copy made below then starts with no
  // entries.
  if (!name.empty()) {
    const auto id = aclId(db, domain, name);
    if (!id) {
      throw DFCLib::Error("ACL '" + name + "' in domain '" + domain + "' of object " + object.id + " does not exist");
    }
    acl = store::load(db, types, *id);
  }
  // In-place editing needs an internal ACL that no other sysobject uses. usersOf excludes this
  // object's own id, so an ACL it alone uses counts 0.
  const bool privateToObject = acl && acl->get("r_is_internal") == "1" && usersOf(db, domain, name, object.id) == 0;
  if (!privateToObject) {
    std::string owner = object.get("owner_name");
    // An object with no owner gives its new ACL to the session user.
    if (owner.empty()) owner = std::string(user);
    ObjectState copy = makeState(types.require("dm_acl"), allocateObjectId(db, "45"));
    if (acl) {
      for (const char* attr : {"description", "acl_class", "r_accessor_name", "r_accessor_permit",
                               "r_accessor_xpermit", "r_is_group"}) {
        copy.all(attr) = acl->all(attr);
      }
    }
    // The name is derived from the copy's own new id, so each copy gets a distinct name within its
    // owner's domain.
    copy.put("object_name", "dm_" + copy.id);
    copy.put("owner_name", owner);
    copy.put("r_is_internal", "1");
    acl = std::move(copy);
  }
  for (const auto& change : object.aclChanges) applyChange(db, *acl, change);
  // The version stamp is bumped from the value read at load, and only for an ACL that already
  // exists in the store.
  if (!acl->isNew) acl->put(kVersionStamp, std::to_string(std::stoll(acl->was(kVersionStamp)) + 1));
  store::write(db, *acl);
  // The object refers to the ACL by the same owner_name/object_name pair that aclId resolves. The
  // caller saves the object.
  object.put("acl_domain", acl->get("owner_name"));
  object.put("acl_name", acl->get("object_name"));
}

void dropIfOrphan(Connection& db, std::string_view domain, std::string_view name) {
  if (name.empty()) return;
  const auto rows = db.query("SELECT r_object_id, r_is_internal FROM dm_acl_s WHERE owner_name = ? AND object_name = ?",
                             {std::string(domain), std::string(name)});
  // Only an existing internal ACL is considered; named ACLs are kept even when unused. If several
  // rows match, only the first is looked at.
  if (rows.empty() || rows[0][1].value_or("0") != "1") return;
  if (usersOf(db, domain, name, "") == 0) store::remove(db, *rows[0][0]);
}

}  // namespace docbase::acls
