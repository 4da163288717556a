// One DQL statement to run on a session. Owned by its creator.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dfc/Collection.h"
#include "dfc/Session.h"

namespace DFCLib {

enum QueryType : int { kReadQuery = 0, kQuery = 1, kExecQuery = 3 };

class Query {
 public:
  virtual ~Query() = default;
  virtual void setDQL(std::string_view dql) = 0;
  virtual std::string getDQL() const = 0;
  // Any statement may run whatever the query type. Throws Error on a bad statement.
  virtual std::unique_ptr<Collection> execute(Session& session, int queryType) = 0;
};

}  // namespace DFCLib
