// Writes the SQL of a bound SELECT for the store's dialect: the type's _s table with the supertype
// tables it needs, _r tables for repeating values, EXISTS for ANY and FOLDER. Values travel as
// parameters, never inside the SQL text, and are read off each run's literals: one SQL text
// serves every text of the statement's shape.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dql/Binder.h"
#include "dql/Parameters.h"
#include "storage/Dialect.h"
#include "storage/SqlValue.h"

namespace docbase::dql {

struct GeneratedSql {
  std::string sql;
  std::vector<ParamSpec> params;
};

class SqlGenerator {
 public:
  // A superuser's SQL: every row. USER and the permission filter bind the session's user on each
  // run (ParamSpec::Kind::Viewer), so that no plan holds a user's name.
  explicit SqlGenerator(const Dialect& dialect) : dialect_(dialect) {}
  // For a user who is not a superuser: only the documents and folders they may browse come out.
  SqlGenerator(const Dialect& dialect, std::string viewer) : dialect_(dialect), viewer_(std::move(viewer)) {}
  GeneratedSql generate(const BoundSelect& select);

 private:
  std::string selectSql(const BoundSelect& scope);
  std::string fromSql(const BoundSelect& scope);
  std::string sourceSql(const BoundSelect& scope, std::size_t index, bool mayDrive);
  // Subqueries compared with a column in a condition every row must meet become joins.
  void planJoins(const BoundSelect& target, const BoundSelect& scope);
  const BoundSelect* subqueryOf(const BoundSelect& scope, const Expr& predicate, const Expr** column) const;
  bool joinable(const BoundSelect& sub) const;
  std::string joinedSql(const BoundSelect& scope, const Expr& predicate);
  // Conditions the sources set themselves (objects marked deleted left out, the level FOR asks),
  // each with " AND ".
  std::string sourceFilters(const BoundSelect& scope);
  // The repeating table of a type, or of a platform attribute computed when the query runs.
  std::string repeatingTable(const TypeInfo* owner);
  std::string permitFilter(const BoundSource& source, int level);
  std::string outputSql(const BoundSelect& scope, const OutputColumn& out);
  std::string exprSql(const BoundSelect& scope, const Expr& e);
  std::string chainSql(const BoundSelect& scope, const Expr& e, std::size_t first, std::size_t last);
  std::string compareSql(const BoundSelect& scope, const Expr& e);
  std::string columnSql(const ColumnRef& ref) const;
  std::string folderSql(const BoundSelect& scope, const Expr& e);
  std::string literal(const Expr& e, const ColumnRef* against);
  std::string operandSql(const BoundSelect& scope, const Expr& e, const ColumnRef* against);
  std::string functionSql(const BoundSelect& scope, const Expr& e);
  std::string param(SqlValue value);
  std::string param(ParamSpec spec);
  // A parameter read off a literal of the statement (String or Number) as text.
  std::string textParam(const Expr& e);
  // The viewer's name, bound on each run rather than written into the plan.
  std::string viewerParam();
  std::string folderIds(const Expr& e);
  const Expr* drivingFolder(const BoundSelect& scope) const;
  std::string visibleSql(const std::string& sysobjectAlias);
  std::string visibilitySql(const BoundSelect& scope);

  const Dialect& dialect_;
  std::optional<std::string> viewer_;
  std::vector<ParamSpec> params_;
  // The alias of the _r table an ANY walks, by (scope, source, type).
  std::map<std::tuple<const BoundSelect*, std::size_t, const TypeInfo*>, std::string> anyAliases_;
  const BoundSelect* root_ = nullptr;  // the statement itself, not one of its subqueries
  int counter_ = 0;
  // FOLDER predicates that drive a SELECT as its first table instead of filtering it.
  std::map<const BoundSelect*, const Expr*> drivers_;
  // A condition `column = (subquery)` or `column IN (subquery)` that every row must meet, written
  // as a join: the subquery's tables join the SELECT when each row finds at most one partner
  // (the subquery gives ids, or one object at most); a run of ORs over one column joins the
  // union of its subqueries.
  struct Joined {
    const Expr* column = nullptr;
    std::vector<const BoundSelect*> subqueries;  // one: its tables join; several: their union
    std::string alias;                           // the union's
  };
  std::map<const BoundSelect*, std::vector<const Expr*>> joinsOf_;  // by the SELECT they join
  std::map<const Expr*, Joined> joined_;                            // by their condition
  std::set<const TypeInfo*> platformTables_;  // rows of platform attributes the query reads
};

// Alias of the table that holds a type's single attributes (or repeating values) for a source.
std::string singleJoinAlias(const BoundSource& source, const TypeInfo* owner);
std::string valueJoinAlias(const BoundSource& source, const TypeInfo* owner);

}  // namespace docbase::dql
