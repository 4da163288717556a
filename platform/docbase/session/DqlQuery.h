// The engine's query object: holds one DQL text and runs it on an engine session.
#pragma once

#include <memory>
#include <string>

#include "dfc/Query.h"
#include "dql/ResultSet.h"

namespace docbase {

std::unique_ptr<DFCLib::Query> newDqlQuery();
// Runs one statement on an engine session; throws DFCLib::Error with the engine's message.
dql::ResultSet runDql(DFCLib::Session& session, const std::string& text);

}  // namespace docbase
