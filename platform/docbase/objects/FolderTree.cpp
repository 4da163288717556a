/*
 * Derives each folder's paths and ancestor ids from its name and parent links, and resolves paths
 * back to ids, all by querying the caller's connection. placeFolder reads the parents' stored
 * r_folder_path and i_ancestor_id and sets the folder's own values in memory. refreshDescendants
 * walks the folders below a changed one, placing each again and writing it before its children are
 * placed. Every folder's ancestor list starts with its own id, so a parent's list is enough to
 * reveal a link that would form a cycle.
 */
#include "objects/FolderTree.h"

#include <algorithm>
#include <deque>

#include "dfc/Error.h"
#include "objects/ObjectStore.h"
#include "schema/TypeRegistry.h"
#include "storage/Connection.h"

namespace docbase::folders {
namespace {

// Takes the first column of each row and skips NULLs, which appear where a repeating table pads a
// shorter list.
std::vector<std::string> column(const std::vector<SqlRow>& rows) {
  std::vector<std::string> values;
  for (const auto& row : rows) {
    if (row[0]) values.push_back(*row[0]);
  }
  return values;
}

// Repeating positions are stored as -1, -2 and so on, so descending order returns the values in
// their stored order.
std::vector<std::string> ancestorsOf(Connection& db, std::string_view folderId) {
  return column(db.query(
      "SELECT i_ancestor_id FROM dm_folder_r WHERE r_object_id = ? AND i_ancestor_id IS NOT NULL "
      "ORDER BY i_position DESC",
      {std::string(folderId)}));
}

}  // namespace

bool isFolder(Connection& db, std::string_view id) {
  return db.scalar("SELECT 1 FROM dm_folder_s WHERE r_object_id = ?", {std::string(id)}).has_value();
}

std::optional<std::string> folderIdByPath(Connection& db, std::string_view path) {
  return db.scalar("SELECT r_object_id FROM dm_folder_r WHERE r_folder_path = ?", {std::string(path)});
}

// Tries the whole path as a folder first, otherwise splits at the last slash: "/Cab/Sub/report"
// looks for "report" linked into the folder at "/Cab/Sub". A path with no slash or only a leading
// one, such as "/report", has no parent folder and yields nothing.
std::optional<std::string> objectIdByPath(Connection& db, std::string_view path) {
  if (auto folder = folderIdByPath(db, path)) return folder;
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  const auto parent = folderIdByPath(db, path.substr(0, slash));
  if (!parent) return std::nullopt;
  // If several objects in the folder share the name, the ordering picks the smallest id.
  return db.scalar(
      "SELECT s.r_object_id FROM dm_sysobject_s s JOIN dm_sysobject_r r ON r.r_object_id = s.r_object_id "
      "WHERE r.i_folder_id = ? AND s.object_name = ? ORDER BY s.r_object_id",
      {*parent, std::string(path.substr(slash + 1))});
}

std::vector<std::string> pathsOf(Connection& db, std::string_view folderId) {
  return column(db.query(
      "SELECT r_folder_path FROM dm_folder_r WHERE r_object_id = ? AND r_folder_path IS NOT NULL "
      "ORDER BY i_position DESC",
      {std::string(folderId)}));
}

std::vector<std::string> children(Connection& db, std::string_view folderId) {
  return column(db.query("SELECT r_object_id FROM dm_sysobject_r WHERE i_folder_id = ? ORDER BY r_object_id",
                         {std::string(folderId)}));
}

void checkLinks(Connection& db, const ObjectState& object) {
  for (const auto& parent : object.all("i_folder_id")) {
    if (!isFolder(db, parent)) {
      throw DFCLib::Error("object " + object.id + " cannot be linked into " + parent + ": it is not a folder");
    }
  }
}

void placeFolder(Connection& db, ObjectState& folder) {
  const std::string name = folder.get("object_name");
  if (name.empty()) throw DFCLib::Error("folder " + folder.id + " has no name");
  // A slash would make the joined paths ambiguous and break the split in objectIdByPath.
  if (name.find('/') != std::string::npos) {
    throw DFCLib::Error("folder name '" + name + "' of " + folder.id + " must not contain '/'");
  }
  const auto& parents = folder.all("i_folder_id");
  std::vector<std::string> paths;
  std::vector<std::string> ancestors{folder.id};
  if (folder.type->isA("dm_cabinet")) {
    if (!parents.empty()) throw DFCLib::Error("cabinet '" + name + "' cannot be linked into a folder");
    // A cabinet is a root: its only path is "/" plus its name, for example "/Cab".
    paths.push_back("/" + name);
  } else {
    if (parents.empty()) {
      throw DFCLib::Error("folder '" + name + "' (" + folder.id + ") must be linked into a folder or cabinet");
    }
    for (const auto& parent : parents) {
      if (!isFolder(db, parent)) {
        throw DFCLib::Error("folder '" + name + "' cannot be linked into " + parent + ": it is not a folder");
      }
      const auto parentAncestors = ancestorsOf(db, parent);
      if (parent == folder.id || std::find(parentAncestors.begin(), parentAncestors.end(), folder.id) !=
                                     parentAncestors.end()) {
        throw DFCLib::Error("folder '" + name + "' (" + folder.id + ") cannot be linked below itself");
      }
      // Gives one path for each path of each parent: a parent at "/A/P" and "/B/P" gives
      // "/A/P/Sub" and "/B/P/Sub" for a folder named Sub.
      for (const auto& parentPath : pathsOf(db, parent)) paths.push_back(parentPath + "/" + name);
      for (const auto& a : parentAncestors) {
        // Ancestors shared by several parents are kept once, in the order first met.
        if (std::find(ancestors.begin(), ancestors.end(), a) == ancestors.end()) ancestors.push_back(a);
      }
    }
  }
  for (const auto& path : paths) {
    // The folder's own current rows are excluded, so saving a folder whose paths are unchanged
    // does not clash with itself.
    const auto holder = db.scalar("SELECT r_object_id FROM dm_folder_r WHERE r_folder_path = ? AND r_object_id <> ?",
                                  {path, folder.id});
    if (holder) throw DFCLib::Error("folder path '" + path + "' already exists (held by " + *holder + ")");
  }
  // Only the state in memory changes here; writing it is up to the caller.
  folder.all("r_folder_path") = std::move(paths);
  folder.all("i_ancestor_id") = std::move(ancestors);
}

void refreshDescendants(Connection& db, TypeRegistry& types, std::string_view folderId) {
  // A folder below may hang from several rewritten parents at different depths: it is placed
  // again whenever one of them changes, and its own children follow whenever it changed.
  // Links never form a cycle, so this ends.
  std::deque<std::string> queue{std::string(folderId)};
  while (!queue.empty()) {
    const std::string parent = queue.front();
    queue.pop_front();
    for (const auto& child : children(db, parent)) {
      if (!isFolder(db, child)) continue;
      auto state = store::load(db, types, child);
      if (!state) continue;
      const auto paths = state->all("r_folder_path");
      const auto ancestors = state->all("i_ancestor_id");
      placeFolder(db, *state);
      // If the paths and ancestors are unchanged, nothing below this folder depends on it, so its
      // branch is not walked further.
      if (state->all("r_folder_path") == paths && state->all("i_ancestor_id") == ancestors) continue;
      // Written before its children are queued, because their placement reads this folder's paths
      // and ancestors from the docbase.
      store::write(db, *state);
      queue.push_back(child);
    }
  }
}

}  // namespace docbase::folders
