// Who may do what to an object: the level and extended permits a user holds through an ACL, and
// the refusals that name the permit, the object and the user. Superusers hold everything.
// Stateless; reads through the caller's connection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace docbase {

class Connection;

// The logged-in user as the rules see them.
struct Actor {
  std::string user;
  bool superuser = false;
};

namespace access {

constexpr int kNone = 1;
constexpr int kBrowse = 2;
constexpr int kRead = 3;
constexpr int kWrite = 6;
constexpr int kDelete = 7;

constexpr int kChangePermit = 8;
constexpr int kChangeOwner = 16;

// An object as far as its protection goes.
struct Protected {
  std::string id;
  std::string name;
  std::string owner;
  std::string aclDomain;
  std::string aclName;
};

struct Rights {
  int level = kNone;
  int extended = 0;  // bit mask
};

// The user, dm_world and every group the user belongs to, directly or through nested groups.
std::vector<std::string> accessorsOf(Connection& db, std::string_view user);
// The highest level granted to the actor (to them, dm_world, their groups, dm_owner when they own
// the object) and the union of the extended permits of those entries. An object without an ACL
// gives its owner everything and nobody else anything.
Rights rightsOn(Connection& db, const Actor& actor, const Protected& object);

// Throw DFCLib::Error naming the permit, the object and the user when the actor lacks it.
void requireLevel(Connection& db, const Actor& actor, const Protected& object, int level);
// Ownership or change_permit: to grant, revoke or set the ACL.
void requireChangePermit(Connection& db, const Actor& actor, const Protected& object);
void requireChangeOwner(Connection& db, const Actor& actor, const Protected& object);

std::string levelName(int level);

}  // namespace access
}  // namespace docbase
