// The engine's query object: holds one DQL text and runs it on an engine session.
#pragma once

#include <memory>

#include "dfc/Query.h"

namespace docbase {

std::unique_ptr<DFCLib::Query> newDqlQuery();

}  // namespace docbase
