/*
 * Copies a document or folder into a destination folder by loading the source, cloning its state
 * under a new id and saving the clone through saveObject, so every save rule applies to it. For a
 * folder, each child is then copied into the new folder by a recursive call that loads and checks
 * that child afresh.
 */
#include "rules/DeepCopy.h"

#include <algorithm>

#include "dfc/Error.h"
#include "objects/FolderTree.h"
#include "objects/ObjectStore.h"
#include "rules/Save.h"
#include "schema/ObjectIds.h"
#include "schema/TypeRegistry.h"
#include "rules/SessionCore.h"

namespace docbase {

std::string copyInto(SessionCore& core, std::string_view sourceId, std::string_view destinationFolderId) {
  Connection& db = core.db();
  auto source = store::load(db, core.types(), sourceId);
  if (!source) throw DFCLib::Error("cannot copy object " + std::string(sourceId) + ": it does not exist");
  if (!source->type->isSysObject()) {
    throw DFCLib::Error("cannot copy object " + std::string(sourceId) + ": only documents and folders can be copied");
  }
  auto destination = store::load(db, core.types(), destinationFolderId);
  if (!destination || !destination->type->isFolder()) {
    throw DFCLib::Error("cannot copy into " + std::string(destinationFolderId) + ": it is not a folder");
  }
  // The destination's ancestor ids are searched for the source, so a folder is never copied below
  // itself.
  const auto& ancestors = destination->all("i_ancestor_id");
  if (std::find(ancestors.begin(), ancestors.end(), source->id) != ancestors.end()) {
    throw DFCLib::Error("cannot copy folder '" + source->get("object_name") + "' into itself");
  }

  requireLevel(core, *source, access::kRead);

  // Read the children before the copy exists, so that the copy is never its own source.
  const auto children = source->type->isFolder() ? folders::children(db, sourceId) : std::vector<std::string>{};
  // The clone drops what ties it to the source's stored row: stamp 0, no loaded originals and no
  // pending grants, and transaction 0, which is never an aborted number, so checkCurrent lets it
  // pass.
  ObjectState copy = *source;
  copy.id = allocateObjectId(db, source->type->tag());
  copy.isNew = true;
  copy.original.clear();
  copy.put(kVersionStamp, "0");
  copy.transaction = 0;
  copy.aclChanges.clear();
  // The copy is the copier's, as anything they create.
  copy.put("owner_name", core.user());
  copy.all("i_folder_id") = {std::string(destinationFolderId)};
  if (auto content = db.scalar("SELECT content FROM dmr_content WHERE parent_id = ?", {source->id})) {
    copy.newContent = std::move(*content);
  }
  // As a new object it needs write on the destination folder and an owner equal to the saving
  // user, which the owner_name set above satisfies.
  saveObject(core, copy);
  for (const auto& child : children) copyInto(core, child, copy.id);
  return copy.id;
}

}  // namespace docbase
