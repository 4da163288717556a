// Resolves a parsed SELECT against the docbase's types: each FROM item becomes a type (with its
// subtypes) or a registered _s/_r table, each column an attribute with its kind, table and
// repeating-ness. Checks what the language forbids. Owned by the statement being executed.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dql/Ast.h"
#include "schema/TypeInfo.h"

namespace docbase {
class TypeRegistry;
}

namespace docbase::dql {

struct BoundSource {
  enum class Kind { Type, SingleTable, RepeatingTable };
  Kind kind = Kind::Type;
  std::shared_ptr<const TypeInfo> type;
  std::string name;      // how the statement names it (its alias, else its name)
  std::string sqlAlias;  // unique over the whole statement
  // Types of the chain whose _s tables must be joined for the single attributes used.
  std::set<const TypeInfo*> singleJoins;
  // Types whose _r table is joined to give one row per value of a selected repeating attribute.
  std::map<const TypeInfo*, std::vector<std::string>> valueJoins;
  // The type declaring i_is_deleted, when objects marked deleted are left out (no (DELETED)).
  const TypeInfo* hideDeleted = nullptr;
  // The type declaring the ACL attributes, when FOR <level> keeps only objects the user holds.
  const TypeInfo* permitted = nullptr;
};

struct ColumnRef {
  std::size_t source = 0;
  struct BoundSelect* scope = nullptr;  // the SELECT that owns the source
  const TypeInfo* owner = nullptr;            // the type whose table holds the column
  std::string name;
  AttrKind kind = AttrKind::String;
  bool repeating = false;  // a repeating attribute of a type (not a plain table column)
  bool inRepeatingTable = false;
  const char* constant = nullptr;  // a platform attribute that reads as this SQL constant
};

struct OutputColumn {
  std::string name;
  ExprPtr expr;                   // null for a column that * expanded
  std::optional<ColumnRef> column;  // when the output is a plain column
  bool aggregated = false;        // all values of a repeating attribute in one row
};

struct BoundSelect {
  const SelectStmt* stmt = nullptr;
  BoundSelect* outer = nullptr;
  std::vector<BoundSource> sources;
  std::vector<OutputColumn> outputs;
  bool objectIdSelected = false;
  std::map<const Expr*, ColumnRef> columns;
  std::map<const Expr*, std::unique_ptr<BoundSelect>> subqueries;
  // For each ANY node: the source and the type whose _r table its values come from.
  std::map<const Expr*, std::pair<std::size_t, const TypeInfo*>> anys;
  // Aggregates (count, min...) or GROUP BY: one row per group, bare columns grouped.
  bool aggregated = false;
  bool grouped() const { return aggregated || !stmt->groupBy.empty() || stmt->having; }
};

class Binder {
 public:
  // A restricted binding (a user who is not a superuser) joins every document or folder source to
  // the table that holds its owner and ACL, so that rows the user may not browse can be left out.
  explicit Binder(TypeRegistry& types, bool restricted = false) : types_(types), restricted_(restricted) {}
  // Throws DFCLib::Error for unknown types, tables or attributes and for forbidden uses.
  std::unique_ptr<BoundSelect> bind(const SelectStmt& stmt, BoundSelect* outer = nullptr);

 private:
  void bindSource(BoundSelect& scope, const FromItem& item);
  void bindOutputs(BoundSelect& scope);
  void bindExpr(BoundSelect& scope, const Expr& expr, const Expr* any);
  void bindFunction(BoundSelect& scope, const Expr& e, const Expr* any);
  void bindGroupBy(BoundSelect& scope);
  void bindOrderBy(BoundSelect& scope);
  // Every column outside an aggregate must be one the rows are grouped by.
  void checkGrouping(const BoundSelect& scope) const;
  ColumnRef resolve(BoundSelect& scope, const Expr& column);
  std::optional<ColumnRef> lookup(const BoundSelect& scope, std::size_t source, const std::string& name) const;
  void useColumn(BoundSelect& scope, const ColumnRef& ref);
  // The kind of value an expression gives; none for a quoted text, which takes the kind of what
  // it is compared with (and is checked against it on each run).
  std::optional<AttrKind> kindOf(const BoundSelect& scope, const Expr& e) const;
  // A number compared with a text is refused here, before any row is read.
  void checkComparable(const BoundSelect& scope, const Expr& a, const Expr& b, int column) const;

  TypeRegistry& types_;
  bool restricted_ = false;
  int aliasCounter_ = 0;
  bool aggregatesAllowed_ = false;  // binding the select list, HAVING or ORDER BY
  bool insideAggregate_ = false;
};

}  // namespace docbase::dql
