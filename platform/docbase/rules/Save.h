// Saving an object with every rule the docbase keeps: permits, dates and modifier, folder paths,
// ACL copy-on-grant and clean-up, content. All or nothing: on failure neither the docbase nor the
// in-memory object changes.
#pragma once

#include <string>
#include <string_view>

#include "objects/ObjectState.h"
#include "security/Access.h"

namespace docbase {

class SessionCore;

void saveObject(SessionCore& core, ObjectState& state);
// Deletes an object, refusing a folder that still holds anything; drops its ACL if now unused.
void deleteObject(SessionCore& core, std::string_view id);
// The content of a document; needs the read permit.
std::string loadContent(SessionCore& core, const ObjectState& state);

// The owner and ACL of a sysobject as held in memory (only the id for other objects).
access::Protected protectionOf(const ObjectState& state);
// Throws the refusal when the session's user lacks the level on a sysobject; other objects pass.
void requireLevel(SessionCore& core, const ObjectState& state, int level);

}  // namespace docbase
