/*
 * Holds one DQL text per query object and runs it through runDql, with guarded turning engine
 * failures into DFCLib::Error. runDql rejects blank text, takes the parsed statement from the
 * shared cache, and runs it on the session's core. The cached tree may have been parsed from
 * another text of the same shape. So a DqlError's column is mapped back onto the tokens of this
 * text before it is rethrown.
 */
#include "session/DqlQuery.h"

#include "dfc/Error.h"
#include "dql/DqlError.h"
#include "dql/Executor.h"
#include "dql/StatementCache.h"
#include "dql/StatementShape.h"
#include "session/Boundary.h"
#include "session/EngineSession.h"

namespace docbase {
namespace {

class DqlQuery final : public DFCLib::Query {
 public:
  void setDQL(std::string_view dql) override { dql_ = dql; }
  std::string getDQL() const override { return dql_; }
  // The int argument is not used.
  std::unique_ptr<DFCLib::Collection> execute(DFCLib::Session& session, int) override {
    return guarded([&] { return dql::makeCollection(runDql(session, dql_)); });
  }

 private:
  std::string dql_;
};

}  // namespace

dql::ResultSet runDql(DFCLib::Session& session, const std::string& text) {
  return guarded([&] {
    // Whitespace-only text fails with a syntax error at column 1 before the cache is consulted.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) dql::fail("DQL_E_SYNTAX", "empty statement", 1);
    dql::StatementShape shape;
    // The cache fills `shape` for this text. The executor gets that shape alongside the cached
    // statement.
    const auto cached = dql::StatementCache::shared().get(text, shape);
    auto& core = engineSession(session).core();
    try {
      return dql::Executor(core).run(cached.statement, shape);
    } catch (const dql::DqlError& e) {
      // The tree may come from another text of the same shape: find the error's token in this one.
      const auto columns = dql::tokenColumns(text);
      const auto& parsed = *cached.columns;
      // If the token columns match exactly, the error already points at this text.
      if (columns == parsed) throw;
      for (std::size_t i = 0; i < parsed.size() && i < columns.size(); ++i) {
        // The error column is found among the cached parse's token columns, and the same token
        // index here gives the column to report. If no token matches, the error is rethrown
        // unchanged.
        if (parsed[i] == e.column()) throw e.movedTo(columns[i]);
      }
      throw;
    }
  });
}

std::unique_ptr<DFCLib::Query> newDqlQuery() { return std::make_unique<DqlQuery>(); }

}  // namespace docbase
