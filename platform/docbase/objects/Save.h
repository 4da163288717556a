// Saving an object with every rule the docbase keeps: dates and modifier, folder paths, ACL
// copy-on-grant and clean-up, content. All or nothing: on failure neither the docbase nor the
// in-memory object changes.
#pragma once

#include <string>
#include <string_view>

#include "objects/ObjectState.h"

namespace docbase {

class SessionCore;

void saveObject(SessionCore& core, ObjectState& state);
// Deletes an object, refusing a folder that still holds anything; drops its ACL if now unused.
void deleteObject(SessionCore& core, std::string_view id);
std::string loadContent(SessionCore& core, std::string_view id);

}  // namespace docbase
