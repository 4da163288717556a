/*
 * Decides membership by a breadth-first walk from the group through the group names listed in each
 * group's repeating rows. A user match in any reached group answers true. The visited set makes
 * each group be queried once, so cycles end.
 */
#include "security/Membership.h"

#include <deque>
#include <set>
#include <string>

#include "storage/Connection.h"

namespace docbase {

bool isUserInGroup(Connection& db, std::string_view group, std::string_view user) {
  std::deque<std::string> queue{std::string(group)};
  std::set<std::string> visited;
  while (!queue.empty()) {
    std::string current = std::move(queue.front());
    queue.pop_front();
    // A group reached again, as in A→B→A, is skipped.
    if (!visited.insert(current).second) continue;
    const auto rows = db.query(
        "SELECT r.users_names, r.groups_names FROM dm_group_r r JOIN dm_group_s s ON s.r_object_id = r.r_object_id "
        "WHERE s.group_name = ?",
        {current});
    for (const auto& row : rows) {
      if (row[0] && *row[0] == user) return true;
      // Each row may carry a user name, a nested group name or both, so the two are checked
      // independently.
      if (row[1] && !row[1]->empty()) queue.push_back(*row[1]);
    }
  }
  return false;
}

}  // namespace docbase
