// Folder links and paths: every folder has one path per parent link, its ancestors' ids, and no
// two folders share a path. Stateless; works inside the caller's write transaction.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/ObjectState.h"

namespace docbase {

class Connection;
class TypeRegistry;

namespace folders {

bool isFolder(Connection& db, std::string_view id);
std::optional<std::string> folderIdByPath(Connection& db, std::string_view path);
// The sysobject at a path: a folder, or a document named by its folder's path, "/" and its name.
std::optional<std::string> objectIdByPath(Connection& db, std::string_view path);
std::vector<std::string> pathsOf(Connection& db, std::string_view folderId);
// Recomputes r_folder_path and i_ancestor_id of a folder from its name and links, refusing a
// path that another folder holds and a link that would put the folder below itself.
void placeFolder(Connection& db, ObjectState& folder);
// Checks that every link of a sysobject names a folder.
void checkLinks(Connection& db, const ObjectState& object);
// After a folder was renamed or moved: the paths of everything below it follow.
void refreshDescendants(Connection& db, TypeRegistry& types, std::string_view folderId);
// The sysobjects linked directly into a folder, in creation order.
std::vector<std::string> children(Connection& db, std::string_view folderId);

}  // namespace folders
}  // namespace docbase
