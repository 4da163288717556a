// How grants reach ACLs: a named or shared ACL is never changed through an object; the object gets
// a private internal copy instead, and internal ACLs nobody uses any more are deleted.
// Stateless; works inside the caller's write transaction.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "objects/ObjectState.h"

namespace docbase {

class Connection;
class TypeRegistry;

namespace acls {

std::optional<std::string> aclId(Connection& db, std::string_view domain, std::string_view name);
// Changes an ACL's own entries: a grant replaces the permit of an accessor already listed.
void applyChange(Connection& db, ObjectState& acl, const AclChange& change);
// Applies the object's pending grants to its private ACL, making that copy first when needed,
// and points the object at it. The ACL is written; the object is not.
void applyPendingChanges(Connection& db, TypeRegistry& types, ObjectState& object, std::string_view user);
// Deletes an internal ACL that no sysobject points at any more.
void dropIfOrphan(Connection& db, std::string_view domain, std::string_view name);
std::int64_t usersOf(Connection& db, std::string_view domain, std::string_view name, std::string_view exceptId);

}  // namespace acls
}  // namespace docbase
