#include "session/DqlQuery.h"

#include "dfc/Error.h"
#include "dql/Executor.h"
#include "dql/StatementCache.h"
#include "session/Boundary.h"
#include "session/EngineSession.h"

namespace docbase {
namespace {

class DqlQuery final : public DFCLib::Query {
 public:
  void setDQL(std::string_view dql) override { dql_ = dql; }
  std::string getDQL() const override { return dql_; }
  std::unique_ptr<DFCLib::Collection> execute(DFCLib::Session& session, int) override {
    return guarded([&] { return dql::makeCollection(runDql(session, dql_)); });
  }

 private:
  std::string dql_;
};

}  // namespace

dql::ResultSet runDql(DFCLib::Session& session, const std::string& text) {
  return guarded([&] {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      throw DFCLib::Error("[DQL_E_SYNTAX] empty statement");
    }
    auto statement = dql::StatementCache::shared().get(text);
    auto& core = engineSession(session).core();
    return dql::Executor(core).run(statement);
  });
}

std::unique_ptr<DFCLib::Query> newDqlQuery() { return std::make_unique<DqlQuery>(); }

}  // namespace docbase
