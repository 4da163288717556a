// Writes the SQL of a bound SELECT for the store's dialect: the type's _s table with the supertype
// tables it needs, _r tables for repeating values, EXISTS for ANY and FOLDER. Values travel as
// parameters, never inside the SQL text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dql/Binder.h"
#include "storage/Dialect.h"
#include "storage/SqlValue.h"

namespace docbase::dql {

struct GeneratedSql {
  std::string sql;
  std::vector<SqlValue> params;
};

class SqlGenerator {
 public:
  explicit SqlGenerator(const Dialect& dialect) : dialect_(dialect) {}
  // For a user who is not a superuser: only the documents and folders they may browse come out.
  SqlGenerator(const Dialect& dialect, std::string viewer) : dialect_(dialect), viewer_(std::move(viewer)) {}
  GeneratedSql generate(const BoundSelect& select);

 private:
  std::string selectSql(const BoundSelect& scope);
  std::string fromSql(const BoundSelect& scope);
  std::string outputSql(const BoundSelect& scope, const OutputColumn& out);
  std::string exprSql(const BoundSelect& scope, const Expr& e);
  std::string chainSql(const BoundSelect& scope, const Expr& e, std::size_t first, std::size_t last);
  std::string compareSql(const BoundSelect& scope, const Expr& e);
  std::string columnSql(const ColumnRef& ref) const;
  std::string folderSql(const BoundSelect& scope, const Expr& e);
  std::string literal(const Expr& e, const ColumnRef* against);
  std::string operandSql(const BoundSelect& scope, const Expr& e, const ColumnRef* against);
  std::string param(SqlValue value);
  std::string folderIds(const Expr& e);
  const Expr* drivingFolder(const BoundSelect& scope) const;
  std::string visibleSql(const std::string& sysobjectAlias);
  std::string visibilitySql(const BoundSelect& scope);

  const Dialect& dialect_;
  std::optional<std::string> viewer_;
  std::vector<SqlValue> params_;
  // The alias of the _r table an ANY walks, by (scope, source, type).
  std::map<std::tuple<const BoundSelect*, std::size_t, const TypeInfo*>, std::string> anyAliases_;
  int counter_ = 0;
  // FOLDER predicates that drive a SELECT as its first table instead of filtering it.
  std::map<const BoundSelect*, const Expr*> drivers_;
};

// Alias of the table that holds a type's single attributes (or repeating values) for a source.
std::string singleJoinAlias(const BoundSource& source, const TypeInfo* owner);
std::string valueJoinAlias(const BoundSource& source, const TypeInfo* owner);

}  // namespace docbase::dql
