/*
 * Enforces the docbase's rules on saving and deleting objects. saveObject works on a copy of the
 * caller's state inside one transaction: checkCurrent refuses stale copies, then a branch for each
 * type checks permits and fills in derived values, and checkPermitted applies the
 * administrator-only rules. Only after that is the version stamp bumped, the rows and content
 * written, and the caller's state replaced. deleteObject follows the same pattern for removal.
 */
#include "rules/Save.h"

#include <algorithm>
#include <cstdlib>

#include "dfc/Error.h"
#include "dfc/Time.h"
#include "objects/FolderTree.h"
#include "objects/ObjectStore.h"
#include "security/Accounts.h"
#include "schema/TypeRegistry.h"
#include "security/AclPolicy.h"
#include "rules/SessionCore.h"
#include "storage/Connection.h"

namespace docbase {
namespace {

// The protection of a stored sysobject as the docbase holds it now, whatever a caller holds in memory.
access::Protected storedProtection(Connection& db, const std::string& id) {
  // Reads the docbase row, not the caller's state, so permits are judged on the owner and ACL
  // already stored; it is also used for each linked folder, where a missing id throws.
  const auto rows = db.query(
      "SELECT object_name, owner_name, acl_domain, acl_name FROM dm_sysobject_s WHERE r_object_id = ?", {id});
  if (rows.empty()) throw DFCLib::Error("object " + id + " does not exist");
  return {id, rows[0][0].value_or(""), rows[0][1].value_or(""), rows[0][2].value_or(""), rows[0][3].value_or("")};
}

// Attributes whose change is a matter of protection or placement, not of writing the object.
bool isProtectionOrPlace(const std::string& attr) {
  // These four are left out when deciding whether the object itself changed; their changes are
  // judged by their own permits below.
  return attr == "acl_name" || attr == "acl_domain" || attr == "owner_name" || attr == "i_folder_id";
}

// What the user may do to a document or folder: write to change it, write on every folder it
// enters or leaves, ownership or change_permit to change its ACL, change_owner to give it away.
void checkSysObjectSave(SessionCore& core, const ObjectState& work) {
  const Actor actor = core.actor();
  if (actor.superuser) return;
  Connection& db = core.db();
  const auto& links = work.all("i_folder_id");
  // A new object needs no permit on itself: only the cabinet privilege for a cabinet, no foreign
  // owner (empty is allowed and is later filled with the user), and write on every folder it is
  // linked into.
  if (work.isNew) {
    if (work.type->isA("dm_cabinet") && (privilegesOf(db, actor.user) & kCreateCabinetPrivilege) == 0) {
      throw DFCLib::Error("permission refused: user '" + actor.user + "' lacks the create_cabinet privilege to create "
                          "cabinet '" + work.get("object_name") + "'");
    }
    const std::string owner = work.get("owner_name");
    if (!owner.empty() && owner != actor.user) {
      throw DFCLib::Error("permission refused: user '" + actor.user + "' cannot create '" + work.get("object_name") +
                          "' (" + work.id + ") for another owner ('" + owner + "')");
    }
    for (const auto& folder : links) access::requireLevel(db, actor, storedProtection(db, folder), access::kWrite);
    return;
  }
  const access::Protected stored = storedProtection(db, work.id);
  // New content counts as a plain change; otherwise the first attribute that differs from its
  // loaded original does, skipping protection, placement, r_ and i_ attributes. values and
  // original are indexed by position in allAttrs.
  bool plainChange = work.newContent.has_value();
  const auto& attrs = work.type->allAttrs();
  for (std::size_t i = 0; i < attrs.size() && !plainChange; ++i) {
    const std::string& name = attrs[i].name;
    if (isProtectionOrPlace(name) || name.starts_with("r_") || name.starts_with("i_")) continue;
    plainChange = work.values[i] != work.original[i];
  }
  const auto& before = work.wasAll("i_folder_id");
  bool linkChange = false;
  // Only folders entered or left need write: for example, links {A, C} against before {A, B} check
  // C for being entered and B for being left.
  for (const auto& folder : links) {
    if (std::find(before.begin(), before.end(), folder) != before.end()) continue;
    access::requireLevel(db, actor, storedProtection(db, folder), access::kWrite);
    linkChange = true;
  }
  for (const auto& folder : before) {
    if (std::find(links.begin(), links.end(), folder) != links.end()) continue;
    // A left id that is no longer a folder is not checked, so unlinking from a removed folder
    // still passes.
    if (folders::isFolder(db, folder)) access::requireLevel(db, actor, storedProtection(db, folder), access::kWrite);
    linkChange = true;
  }
  // Both flags compare against the stored row, and pending grants count as an ACL change.
  const bool aclChange = !work.aclChanges.empty() || work.get("acl_name") != stored.aclName ||
                         work.get("acl_domain") != stored.aclDomain;
  const bool ownerChange = work.get("owner_name") != stored.owner;
  // A save that changes nothing still dates the object, which is writing it.
  if (plainChange || !(linkChange || aclChange || ownerChange)) {
    access::requireLevel(db, actor, stored, access::kWrite);
  }
  if (aclChange) access::requireChangePermit(db, actor, stored);
  if (ownerChange) access::requireChangeOwner(db, actor, stored);
}

void prepareSysObject(SessionCore& core, ObjectState& work) {
  Connection& db = core.db();
  const std::string now = DFCLib::Time::now().toIso();
  if (work.isNew) {
    work.put("r_creation_date", now);
    work.put("r_object_type", work.type->name());
    if (work.get("owner_name").empty()) work.put("owner_name", core.user());
  }
  work.put("r_modify_date", now);
  work.put("r_modifier", core.user());

  if (work.type->isFolder()) {
    folders::placeFolder(db, work);
  } else {
    folders::checkLinks(db, work);
  }
  const auto& parents = work.all("i_folder_id");
  // Any object left with an empty acl_name takes the ACL of its first folder; if that folder's row
  // is gone, the ACL stays empty.
  if (work.get("acl_name").empty() && !parents.empty()) {
    // A new object without an ACL of its own takes its folder's.
    const auto rows = db.query("SELECT acl_domain, acl_name FROM dm_sysobject_s WHERE r_object_id = ?", {parents[0]});
    if (!rows.empty()) {
      work.put("acl_domain", rows[0][0].value_or(""));
      work.put("acl_name", rows[0][1].value_or(""));
    }
  }
  const std::string aclName = work.get("acl_name");
  const std::string aclDomain = work.get("acl_domain");
  // Existence is checked only when the ACL reference differs from the loaded one.
  const bool aclChanged = aclName != work.was("acl_name") || aclDomain != work.was("acl_domain");
  if (!aclName.empty() && aclChanged && !acls::aclId(db, aclDomain, aclName)) {
    throw DFCLib::Error("ACL '" + aclName + "' does not exist in domain '" + aclDomain + "' (object " + work.id + ")");
  }
  acls::applyPendingChanges(db, core.types(), work, core.user());
  if (work.newContent) work.put("r_content_size", std::to_string(work.newContent->size()));
}

// Empty values are refused, and the object's own id is excluded, so that resaving an object never
// collides with itself.
void checkUnique(Connection& db, const ObjectState& work, const char* table, const char* attr, const char* what) {
  const std::string value = work.get(attr);
  if (value.empty()) throw DFCLib::Error(std::string(what) + " " + work.id + " needs a " + attr);
  const auto holder = db.scalar(std::string("SELECT r_object_id FROM ") + table + " WHERE " + attr +
                                    " = ? AND r_object_id <> ?",
                                {value, work.id});
  if (holder) throw DFCLib::Error(std::string(what) + " '" + value + "' already exists (" + *holder + ")");
}

// Entries written attribute by attribute (by DQL) must still pair every accessor with a permit;
// the extended permits and group flags they leave out are filled in.
void normaliseEntries(Connection& db, ObjectState& acl) {
  const auto& names = acl.all("r_accessor_name");
  auto& permits = acl.all("r_accessor_permit");
  auto& xpermits = acl.all("r_accessor_xpermit");
  auto& groups = acl.all("r_is_group");
  const std::string aclName = acl.get("object_name");
  // Every accessor needs exactly one permit, while extended permits may be fewer and are padded: 3
  // names, 3 permits and 1 extended permit end with 3 extended permits, the last two "0".
  if (permits.size() != names.size() || xpermits.size() > names.size()) {
    throw DFCLib::Error("ACL '" + aclName + "' has " + std::to_string(names.size()) + " accessors but " +
                        std::to_string(permits.size()) + " permits and " + std::to_string(xpermits.size()) +
                        " extended permits");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int permit = std::stoi(permits[i]);
    if (names[i].empty() || permit < 1 || permit > 7) {
      throw DFCLib::Error("ACL '" + aclName + "': entry '" + names[i] + "' needs a name and a permit from 1 to 7");
    }
  }
  xpermits.resize(names.size(), "0");
  // Group flags are computed only from the first unflagged position on, and flags already present
  // are kept; dm_world counts as a group without a lookup.
  while (groups.size() < names.size()) {
    const std::string& name = names[groups.size()];
    const bool isGroup =
        name == "dm_world" || db.scalar("SELECT 1 FROM dm_group_s WHERE group_name = ?", {name}).has_value();
    groups.push_back(isGroup ? "1" : "0");
  }
}

// Users, groups and formats are the administrator's; a user may only change their own account's
// plain details. Named ACLs are their domain owner's or an administrator's; internal ACLs change
// only through grants on their object.
void checkPermitted(SessionCore& core, Connection& db, const ObjectState& work, bool deleting = false) {
  // The internal-ACL and type rules come before the superuser return, so they bind superusers too;
  // because the old value is checked, clearing r_is_internal is refused as well.
  if (work.type->isA("dm_acl") && (work.get("r_is_internal") == "1" || work.was("r_is_internal") == "1")) {
    throw DFCLib::Error("internal ACL '" + work.was("object_name") + "' (" + work.id +
                        ") changes only through grant and revoke on its object");
  }
  if (work.type->isA("dm_type")) {
    throw DFCLib::Error("type '" + work.get("name") + "' changes only through CREATE TYPE, ALTER TYPE and DROP TYPE");
  }
  if (core.isSuperuser()) return;
  const auto refuse = [&](const std::string& what) {
    throw DFCLib::Error("only a superuser may " + what + " (user '" + core.user() + "', object " + work.id + ")");
  };
  if (deleting && work.type->isA("dm_user")) refuse("delete users");
  if (work.type->isA("dm_group")) refuse("change groups");
  if (work.type->isA("dm_format")) refuse("change formats");
  if (work.type->isA("dm_user")) {
    if (work.isNew || work.get("user_name") != core.user()) refuse("change another user's account");
    const auto stored = db.query("SELECT user_name, user_privileges, user_state FROM dm_user_s WHERE r_object_id = ?",
                                 {work.id});
    // A user saving their own account must leave name, privileges and state as stored; a missing
    // row is refused too.
    if (stored.empty() || stored[0][0].value_or("") != work.get("user_name") ||
        stored[0][1].value_or("") != work.get("user_privileges") ||
        stored[0][2].value_or("") != work.get("user_state")) {
      refuse("change a user's name, privileges or state");
    }
  }
  if (work.type->isA("dm_acl")) {
    // An ACL's domain is its owner: an existing ACL must already be the user's and stay so, which
    // refuses moving one into or out of the user's domain.
    const std::string domain = work.isNew ? work.get("owner_name") : work.was("owner_name");
    if (domain != core.user() || work.get("owner_name") != core.user()) refuse("change another domain's ACLs");
  }
}

// A save from a copy older than what the docbase holds would undo another session's save.
void checkCurrent(SessionCore& core, const ObjectState& work) {
  const auto describe = [&] {
    const std::string name = work.type->isSysObject() || work.type->isA("dm_acl") ? work.was("object_name") : "";
    return (name.empty() ? "object " : "'" + name + "' (") + work.id + (name.empty() ? "" : ")");
  };
  // This runs before the new-object return, so a new object built in an aborted transaction is
  // refused too.
  if (core.wasAborted(work.transaction)) {
    throw DFCLib::Error(describe() + " was read or saved in a transaction that was aborted: fetch it again");
  }
  if (work.isNew) return;
  Connection& db = core.db();
  // The stamp lives in the _s table of the first type of the object's chain.
  const TypeInfo* root = work.type->chain().front();
  const auto stamp = db.scalar("SELECT " + std::string(kVersionStamp) + " FROM " +
                                   db.dialect().quote(root->singleTable()) + " WHERE r_object_id = ?",
                               {work.id});
  if (!stamp) throw DFCLib::Error(describe() + " no longer exists in the docbase: it cannot be saved");
  // Example: two sessions read stamp 4; the first save writes 5, and the second, still holding 4
  // as loaded, is refused.
  if (*stamp != work.was(kVersionStamp)) {
    throw DFCLib::Error("the object was changed by another session: " + describe() +
                        " was saved since it was read; fetch it again");
  }
}

}  // namespace

access::Protected protectionOf(const ObjectState& state) {
  if (!state.type->isSysObject()) return {state.id, "", "", "", ""};
  return {state.id, state.get("object_name"), state.get("owner_name"), state.get("acl_domain"), state.get("acl_name")};
}

void requireLevel(SessionCore& core, const ObjectState& state, int level) {
  // Superusers and objects other than sysobjects pass without a query; others are judged on the
  // owner and ACL held in memory.
  if (core.isSuperuser() || !state.type->isSysObject()) return;
  access::requireLevel(core.db(), core.actor(), protectionOf(state), level);
}

void saveObject(SessionCore& core, ObjectState& state) {
  Connection& db = core.db();
  // All changes go to work, and state is assigned only after txn.commit(), so a throw anywhere
  // before that leaves the caller's object as it was.
  ObjectState work = state;
  TransactionScope txn(db);
  checkCurrent(core, work);
  if (work.type->isSysObject()) {
    checkSysObjectSave(core, work);
    prepareSysObject(core, work);
  } else if (work.type->isA("dm_acl")) {
    if (work.get("object_name").empty()) throw DFCLib::Error("ACL " + work.id + " needs a name");
    // The owner is the ACL's domain; an empty one becomes the saving user before the uniqueness
    // and domain checks.
    if (work.get("owner_name").empty()) work.put("owner_name", core.user());
    normaliseEntries(db, work);
    const auto holder = acls::aclId(db, work.get("owner_name"), work.get("object_name"));
    if (holder && *holder != work.id) {
      throw DFCLib::Error("ACL '" + work.get("object_name") + "' already exists in domain '" +
                          work.get("owner_name") + "'");
    }
    // A rename or a move to another domain is refused while any object still refers to the old
    // name in the old domain.
    const bool renamed = !work.isNew && (work.changed("object_name") || work.changed("owner_name"));
    if (renamed) {
      const auto users = acls::usersOf(db, work.was("owner_name"), work.was("object_name"), "");
      if (users > 0) {
        throw DFCLib::Error("ACL '" + work.was("object_name") + "' is used by " + std::to_string(users) +
                            " objects: it cannot be renamed or moved to another domain");
      }
    }
  } else if (work.type->isA("dm_group")) {
    checkUnique(db, work, "dm_group_s", "group_name", "group");
  } else if (work.type->isA("dm_user")) {
    checkUnique(db, work, "dm_user_s", "user_name", "user");
    if (work.get("user_os_name").empty()) work.put("user_os_name", work.get("user_name"));

  } else if (work.type->isA("dm_format")) {
    checkUnique(db, work, "dm_format_s", "name", "format");
  }
  // This runs after the type branches so it sees filled-in values: a new ACL with no owner passes
  // the domain rule as the saver's.
  checkPermitted(core, db, work);
  if (work.type->isA("dm_user") && !work.isNew) {
    // A non-numeric privileges value reads as 0 through strtol, so it never counts as superuser.
    const auto isActiveSuperuser = [](const std::string& privileges, const std::string& state) {
      return (std::strtol(privileges.c_str(), nullptr, 10) & kSuperuserPrivileges) != 0 &&
             state == std::to_string(kUserActive);
    };
    if (isActiveSuperuser(work.was("user_privileges"), work.was("user_state")) &&
        !isActiveSuperuser(work.get("user_privileges"), work.get("user_state"))) {
      // Only a change from active superuser to anything else triggers the check that some
      // superuser remains.
      checkSuperusersRemain(db, work.id, "demoted or made inactive");
    }
  }
  // The stamp grows from the value as loaded, for example 4 to 5; a new object keeps the stamp it
  // carries.
  if (!work.isNew) work.put(kVersionStamp, std::to_string(std::stoll(work.was(kVersionStamp)) + 1));
  store::write(db, work);
  if (work.newContent) {
    db.execute("DELETE FROM dmr_content WHERE parent_id = ?", {work.id});
    db.execute("INSERT INTO dmr_content (parent_id, full_format, content) VALUES (?, ?, ?)",
               {work.id, work.get("a_content_type"), *work.newContent});
  }
  if (work.type->isSysObject()) {
    // Only an existing folder whose name or links changed has its descendants refreshed.
    if (work.type->isFolder() && !work.isNew && (work.changed("object_name") || work.changed("i_folder_id"))) {
      folders::refreshDescendants(db, core.types(), work.id);
    }
    if (work.changed("acl_name") || work.changed("acl_domain")) {
      acls::dropIfOrphan(db, work.was("acl_domain"), work.was("acl_name"));
    }
  }
  txn.commit();

  work.isNew = false;
  // The object is marked with the session's open transaction (0 outside one), so aborting that
  // transaction later makes it stale for checkCurrent.
  work.transaction = core.transaction();
  work.aclChanges.clear();
  work.newContent.reset();
  work.markStored();
  state = std::move(work);
}

void deleteObject(SessionCore& core, std::string_view id) {
  Connection& db = core.db();
  TransactionScope txn(db);
  const auto state = store::load(db, core.types(), id);
  if (!state) throw DFCLib::Error("object " + std::string(id) + " does not exist");
  requireLevel(core, *state, access::kDelete);
  if (state->type->isFolder() && !folders::children(db, id).empty()) {
    throw DFCLib::Error("folder '" + state->get("object_name") + "' (" + std::string(id) + ") is not empty");
  }
  checkPermitted(core, db, *state, true);
  // Unlike saving, any user holding superuser privileges counts here, whatever their state.
  if (state->type->isA("dm_user") && (std::strtol(state->get("user_privileges").c_str(), nullptr, 10) &
                                      kSuperuserPrivileges) != 0) {
    checkSuperusersRemain(db, state->id, "deleted");
  }
  if (state->type->isA("dm_acl") && acls::usersOf(db, state->get("owner_name"), state->get("object_name"), "") > 0) {
    throw DFCLib::Error("ACL '" + state->get("object_name") + "' is still in use");
  }
  store::remove(db, id);
  // This runs after removal, so the deleted object is no longer among the ACL's users.
  if (state->type->isSysObject()) acls::dropIfOrphan(db, state->get("acl_domain"), state->get("acl_name"));
  txn.commit();
}

std::string loadContent(SessionCore& core, const ObjectState& state) {
  requireLevel(core, state, access::kRead);
  return core.db().scalar("SELECT content FROM dmr_content WHERE parent_id = ?", {state.id}).value_or("");
}

}  // namespace docbase
