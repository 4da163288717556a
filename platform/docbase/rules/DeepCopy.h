// Deep copy of sysobjects into a folder: the object with its name, type, attributes, ACL reference
// and content, and for a folder everything below it, with new ids and dates.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

class SessionCore;

// Returns the new id; the caller holds the transaction. Throws when the destination is not a
// folder, lies inside the source, or already holds the copy's path.
std::string copyInto(SessionCore& core, std::string_view sourceId, std::string_view destinationFolderId);

}  // namespace docbase
