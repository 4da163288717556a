/*
 * Serves the engine's client session calls by running each one inside guarded and reaching stored
 * objects through fetchAs. fetchAs loads an object's state by id, checks that the user may browse
 * it, ties it to the core's current transaction, wraps it in the client class for its type and
 * checks that class against the one asked for. The lookups by path, ACL name and group name first
 * resolve an id and then go through fetchAs. Disconnect and the transaction calls hand straight on
 * to the shared SessionCore.
 */
#include "session/EngineSession.h"

#include "dfc/Error.h"
#include "objects/FolderTree.h"
#include "objects/ObjectStore.h"
#include "rules/Save.h"
#include "schema/ObjectIds.h"
#include "security/AclPolicy.h"
#include "session/Boundary.h"
#include "session/EngineObjects.h"

namespace docbase {

// Returns null only when no state is stored under the id; a stored object of another class throws.
template <class T>
std::unique_ptr<T> EngineSession::fetchAs(const std::string& id, const char* what) {
  auto state = store::load(core_->db(), core_->types(), id);
  if (!state) return nullptr;
  // The access check comes before wrapping, so no client object exists for an object the user may
  // not browse.
  requireLevel(*core_, *state, access::kBrowse);
  state->transaction = core_->transaction();
  auto object = wrapObject(core_, std::move(*state));
  if (auto* typed = dynamic_cast<T*>(object.get())) {
    // Ownership moves to the typed pointer only after the cast succeeds; on a failed cast, object
    // still owns the wrapper and frees it as the throw unwinds.
    object.release();
    return std::unique_ptr<T>(typed);
  }
  throw DFCLib::Error("object " + id + " is not " + what);
}

std::unique_ptr<DFCLib::PersistentObject> EngineSession::getObject(const DFCLib::Id& id) {
  return guarded([&] {
    if (!id.isValid()) throw DFCLib::Error("'" + id.text() + "' is not an object id");
    auto object = fetchAs<DFCLib::PersistentObject>(id.text(), "an object");
    // Unlike getObjectByPath and getGroup, a missing object here is an error rather than null.
    if (!object) throw DFCLib::Error("object " + id.text() + " does not exist in docbase '" + core_->docbase() + "'");
    return object;
  });
}

std::unique_ptr<DFCLib::PersistentObject> EngineSession::newObject(std::string_view typeName) {
  return guarded([&] {
    auto type = core_->types().require(typeName);
    // Type objects are refused here, including any type derived from dm_type.
    if (type->isA("dm_type")) throw DFCLib::Error("types are made with CREATE TYPE, not as objects");
    ObjectState state = makeState(type, allocateObjectId(core_->db(), type->tag()));
    // Only sysobject types get r_object_type written into the new state.
    if (type->isSysObject()) state.put("r_object_type", type->name());
    return wrapObject(core_, std::move(state));
  });
}

std::unique_ptr<DFCLib::SysObject> EngineSession::getObjectByPath(std::string_view path) {
  return guarded([&]() -> std::unique_ptr<DFCLib::SysObject> {
    const auto id = folders::objectIdByPath(core_->db(), path);
    if (!id) return nullptr;
    return fetchAs<DFCLib::SysObject>(*id, "a sysobject");
  });
}

std::unique_ptr<DFCLib::Acl> EngineSession::getACL(std::string_view domain, std::string_view name) {
  return guarded([&] {
    const auto id = acls::aclId(core_->db(), domain, name);
    if (!id) {
      throw DFCLib::Error("ACL '" + std::string(name) + "' does not exist in domain '" + std::string(domain) + "'");
    }
    return fetchAs<DFCLib::Acl>(*id, "an ACL");
  });
}

std::unique_ptr<DFCLib::Group> EngineSession::getGroup(std::string_view name) {
  return guarded([&]() -> std::unique_ptr<DFCLib::Group> {
    const auto id =
        core_->db().scalar("SELECT r_object_id FROM dm_group_s WHERE group_name = ?", {std::string(name)});
    if (!id) return nullptr;
    return fetchAs<DFCLib::Group>(*id, "a group");
  });
}

void EngineSession::disconnect() {
  guarded([&] { core_->disconnect(); });
}
void EngineSession::beginTrans() {
  guarded([&] { core_->beginTransaction(); });
}
void EngineSession::commitTrans() {
  guarded([&] { core_->commitTransaction(); });
}
void EngineSession::abortTrans() {
  guarded([&] { core_->abortTransaction(); });
}

EngineSession& engineSession(DFCLib::Session& session) {
  auto* engine = dynamic_cast<EngineSession*>(&session);
  if (!engine) throw DFCLib::Error("this session does not belong to the embedded docbase");
  return *engine;
}

}  // namespace docbase
