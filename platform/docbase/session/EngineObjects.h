// The client objects the engine hands out: each wraps one ObjectState and the session core it came
// from. Owned by the caller that fetched or created them.
#pragma once

#include <memory>

#include "dfc/PersistentObject.h"
#include "objects/ObjectState.h"

namespace docbase {

class SessionCore;

// Picks the client class that fits the state's type (folder, document, ACL, group, other).
std::unique_ptr<DFCLib::PersistentObject> wrapObject(std::shared_ptr<SessionCore> core, ObjectState state);

}  // namespace docbase
