#include "dql/SqlGenerator.h"

#include <cstdlib>
#include <map>

#include "dfc/Error.h"
#include "dfc/Time.h"
#include "dql/PlatformAttributes.h"

namespace docbase::dql {
namespace {

int depthOf(const TypeInfo* type) {
  int depth = 0;
  for (const TypeInfo* t = type; t->super(); t = t->super()) ++depth;
  return depth;
}

std::string mirror(const std::string& op) {
  if (op == "<") return ">";
  if (op == ">") return "<";
  if (op == "<=") return ">=";
  if (op == ">=") return "<=";
  return op;
}

bool numericKind(AttrKind kind) {
  return kind == AttrKind::Integer || kind == AttrKind::Boolean || kind == AttrKind::Double;
}

}  // namespace

std::string singleJoinAlias(const BoundSource& source, const TypeInfo* owner) {
  return owner == source.type.get() ? source.sqlAlias : source.sqlAlias + "_s" + std::to_string(depthOf(owner));
}

std::string valueJoinAlias(const BoundSource& source, const TypeInfo* owner) {
  if (platformRows(owner)) return source.sqlAlias + "_" + owner->name();
  return source.sqlAlias + "_v" + std::to_string(depthOf(owner));
}

std::string SqlGenerator::repeatingTable(const TypeInfo* owner) {
  if (platformRows(owner)) platformTables_.insert(owner);
  return owner->repeatingTable();
}

// What the rows of a repeating table are matched on: the object's id, or, for rows that hold
// the values of every object, their own (empty) id, which always matches.
static std::string idFor(const TypeInfo* owner, const std::string& rowsAlias, const std::string& objectId) {
  const PlatformAttribute* platform = platformRows(owner);
  return platform && platform->sameForAll ? rowsAlias + ".r_object_id" : objectId;
}

GeneratedSql SqlGenerator::generate(const BoundSelect& select) {
  params_.clear();
  anyAliases_.clear();
  drivers_.clear();
  joinsOf_.clear();
  joined_.clear();
  counter_ = 0;
  platformTables_.clear();
  root_ = &select;
  GeneratedSql out;
  out.sql = selectSql(select);
  std::vector<std::string> tables;
  if (viewer_) {
    // Who the viewer is to the ACLs: their name, dm_world and every group holding them, nested.
    tables.push_back("dq_viewer(name) AS (SELECT ? UNION SELECT 'dm_world' UNION "
                     "SELECT g.group_name FROM dm_group_r m JOIN dm_group_s g ON g.r_object_id = m.r_object_id "
                     "WHERE m.users_names = ? UNION SELECT g.group_name FROM dq_viewer v JOIN dm_group_r m "
                     "ON m.groups_names = v.name JOIN dm_group_s g ON g.r_object_id = m.r_object_id)");
    ParamSpec viewer;
    viewer.kind = ParamSpec::Kind::Viewer;
    params_.insert(params_.begin(), 2, viewer);
  }
  // Rows of platform attributes, named like repeating tables; computed only for the objects read.
  for (const TypeInfo* table : platformTables_) {
    const PlatformAttribute* platform = platformRows(table);
    tables.push_back(dialect_.quote(table->repeatingTable()) + "(r_object_id, i_position, " +
                     dialect_.quote(platform->name) + ") AS NOT MATERIALIZED (" + platform->rows + ")");
  }
  if (!tables.empty()) {
    std::string with = viewer_ ? "WITH RECURSIVE " : "WITH ";
    for (std::size_t i = 0; i < tables.size(); ++i) with += (i ? ", " : "") + tables[i];
    out.sql = with + " " + out.sql;
  }
  out.params = std::move(params_);
  return out;
}

std::string SqlGenerator::param(SqlValue value) {
  ParamSpec spec;
  spec.fixed = std::move(value);
  return param(std::move(spec));
}

std::string SqlGenerator::param(ParamSpec spec) {
  params_.push_back(std::move(spec));
  return "?";
}

std::string SqlGenerator::viewerParam() {
  ParamSpec spec;
  spec.kind = ParamSpec::Kind::Viewer;
  return param(std::move(spec));
}

std::string SqlGenerator::textParam(const Expr& e) {
  ParamSpec spec;
  spec.kind = ParamSpec::Kind::Text;
  spec.slot = e.slot;
  spec.parsed = e.text;
  spec.column = e.column;
  return param(std::move(spec));
}

const Expr* SqlGenerator::drivingFolder(const BoundSelect& scope) const {
  // Only a FOLDER that every row must satisfy (a conjunct of the whole WHERE) can lead the join.
  std::vector<const Expr*> pending;
  if (scope.stmt->where) pending.push_back(scope.stmt->where.get());
  while (!pending.empty()) {
    const Expr* e = pending.back();
    pending.pop_back();
    if (e->kind == Expr::Kind::Folder) return e;
    if (e->kind == Expr::Kind::And) {
      for (auto it = e->args.rbegin(); it != e->args.rend(); ++it) pending.push_back(it->get());
    }
  }
  return nullptr;
}

// The conditions every row must meet: the WHERE's top-level conjuncts.
static std::vector<const Expr*> conjuncts(const Expr* where) {
  if (!where) return {};
  if (where->kind != Expr::Kind::And) return {where};
  std::vector<const Expr*> all;
  for (const auto& arg : where->args) all.push_back(arg.get());
  return all;
}

bool SqlGenerator::joinable(const BoundSelect& sub) const {
  if (sub.sources.size() != 1 || sub.outputs.size() != 1 || sub.grouped()) return false;
  const BoundSource& source = sub.sources[0];
  if (source.kind == BoundSource::Kind::RepeatingTable || !source.valueJoins.empty()) return false;
  const OutputColumn& out = sub.outputs[0];
  if (!out.column || out.aggregated || out.column->repeating || out.column->scope != &sub) return false;
  // Ids are unique in a type's own table: each row meets one partner at most.
  if (out.column->name == "r_object_id") return true;
  // Otherwise the subquery must name its one object by id.
  for (const Expr* c : conjuncts(sub.stmt->where.get())) {
    if (c->kind != Expr::Kind::Compare || c->op != "=") continue;
    for (int side = 0; side < 2; ++side) {
      const Expr& id = *c->args[side];
      const Expr& value = *c->args[1 - side];
      const auto it = sub.columns.find(&id);
      const bool isId = it != sub.columns.end() && it->second.scope == &sub && it->second.name == "r_object_id";
      const bool literal = value.kind == Expr::Kind::String ||
                           (value.kind == Expr::Kind::Function && value.text == "id");
      if (isId && literal) return true;
    }
  }
  return false;
}

// The subquery of `column = (subquery)` or `column IN (subquery)`, with the column.
const BoundSelect* SqlGenerator::subqueryOf(const BoundSelect& scope, const Expr& p, const Expr** column) const {
  const Expr* left = nullptr;
  const Expr* sub = nullptr;
  if (p.kind == Expr::Kind::InSelect && !p.negated) {
    left = p.args[0].get();
    sub = &p;
  } else if (p.kind == Expr::Kind::Compare && p.op == "=") {
    left = p.args[0].get();
    sub = p.args[1].get();
    if (left->kind == Expr::Kind::Subquery) std::swap(left, sub);
    if (sub->kind != Expr::Kind::Subquery) return nullptr;
  } else {
    return nullptr;
  }
  const auto ref = scope.columns.find(left);
  if (left->kind != Expr::Kind::Column || ref == scope.columns.end() || ref->second.repeating) return nullptr;
  *column = left;
  return scope.subqueries.at(sub).get();
}

void SqlGenerator::planJoins(const BoundSelect& target, const BoundSelect& scope) {
  for (const Expr* c : conjuncts(scope.stmt->where.get())) {
    const Expr* column = nullptr;
    if (const BoundSelect* sub = subqueryOf(scope, *c, &column)) {
      if (!joinable(*sub)) continue;
      joined_[c] = Joined{column, {sub}, {}};
      joinsOf_[&target].push_back(c);
      planJoins(target, *sub);  // its own conditions join the same SELECT
      continue;
    }
    if (c->kind != Expr::Kind::Or) continue;
    Joined joined;
    std::string columnSqlText;
    for (const auto& arg : c->args) {
      const Expr* col = nullptr;
      const BoundSelect* sub = subqueryOf(scope, *arg, &col);
      if (!sub || !sub->stmt->orderBy.empty()) {
        joined.subqueries.clear();
        break;
      }
      const std::string text = columnSql(scope.columns.at(col));
      if (joined.column && text != columnSqlText) {
        joined.subqueries.clear();
        break;
      }
      joined.column = col;
      columnSqlText = text;
      joined.subqueries.push_back(sub);
    }
    if (joined.subqueries.size() < 2) continue;
    joined.alias = "du" + std::to_string(counter_++);
    joined_[c] = std::move(joined);
    joinsOf_[&target].push_back(c);
  }
}

std::string SqlGenerator::joinedSql(const BoundSelect& scope, const Expr& predicate) {
  const Joined& joined = joined_.at(&predicate);
  const std::string column = columnSql(scope.columns.at(joined.column));
  if (!joined.alias.empty()) return column + " = " + joined.alias + ".c0";
  const BoundSelect& sub = *joined.subqueries[0];
  std::string sql = "(" + column + " = " + outputSql(sub, sub.outputs[0]);
  if (sub.stmt->where) sql += " AND " + exprSql(sub, *sub.stmt->where);
  // Objects marked deleted and, for a viewer, rows they may not browse: its tables now sit in
  // this SELECT's FROM, and must let through no more than the subquery would.
  sql += sourceFilters(sub);
  if (viewer_) {
    const std::string visible = visibilitySql(sub);
    if (!visible.empty()) sql += " AND " + visible;
  }
  return sql + ")";
}

std::string SqlGenerator::selectSql(const BoundSelect& scope) {
  if (const Expr* driver = drivingFolder(scope)) drivers_[&scope] = driver;
  planJoins(scope, scope);
  std::string sql = scope.stmt->distinct ? "SELECT DISTINCT " : "SELECT ";
  for (std::size_t i = 0; i < scope.outputs.size(); ++i) {
    if (i) sql += ", ";
    sql += outputSql(scope, scope.outputs[i]) + " AS c" + std::to_string(i);
  }
  sql += " FROM " + fromSql(scope);
  // The WHERE first: parameters are numbered in the order the text is written.
  if (scope.stmt->where) sql += " WHERE " + exprSql(scope, *scope.stmt->where);
  std::string filters = sourceFilters(scope);
  if (viewer_) {
    const std::string visible = visibilitySql(scope);
    if (!visible.empty()) filters += " AND " + visible;
  }
  if (!filters.empty()) sql += scope.stmt->where ? filters : " WHERE " + filters.substr(5);
  for (std::size_t i = 0; i < scope.stmt->groupBy.size(); ++i) {
    sql += i ? ", " : " GROUP BY ";
    sql += operandSql(scope, *scope.stmt->groupBy[i], nullptr);
  }
  if (scope.stmt->having) sql += " HAVING " + exprSql(scope, *scope.stmt->having);
  const auto& order = scope.stmt->orderBy;
  std::vector<std::string> valueOrder;
  if (!scope.stmt->distinct && !scope.grouped()) {
    // Each object's values come in their own order, after whatever order the statement asks.
    for (const auto& source : scope.sources) {
      if (source.valueJoins.empty()) continue;
      valueOrder.push_back(source.sqlAlias + ".r_object_id");
      for (const auto& [owner, columns] : source.valueJoins) {
        valueOrder.push_back(valueJoinAlias(source, owner) + ".i_position DESC");
      }
    }
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    sql += i ? ", " : " ORDER BY ";
    const Expr& e = *order[i].expr;
    std::string term;
    if (e.kind == Expr::Kind::Number) {
      term = e.text;
    } else if (e.kind == Expr::Kind::Column && e.qualifier.empty() && !scope.columns.count(&e)) {
      for (std::size_t o = 0; o < scope.outputs.size(); ++o) {
        if (scope.outputs[o].name == e.text) {
          term = std::to_string(o + 1);
          break;
        }
      }
    } else {
      term = exprSql(scope, e);
    }
    sql += dialect_.orderTerm(term, order[i].descending);
  }
  for (std::size_t i = 0; i < valueOrder.size(); ++i) sql += (i == 0 && order.empty() ? " ORDER BY " : ", ") + valueOrder[i];
  // Distinct rows with no order asked come in the order of their values: the stores would
  // otherwise each give their own.
  if (&scope == root_ && scope.stmt->distinct && order.empty() && !scope.grouped()) {
    for (std::size_t i = 0; i < scope.outputs.size(); ++i) {
      sql += (i == 0 ? " ORDER BY " : ", ") + dialect_.orderTerm(std::to_string(i + 1), false);
    }
  }
  if (scope.stmt->returnTop) sql += " LIMIT " + literal(*scope.stmt->returnTop, nullptr);
  return sql;
}

std::string SqlGenerator::sourceFilters(const BoundSelect& scope) {
  std::string sql;
  for (const auto& source : scope.sources) {
    if (source.hideDeleted) sql += " AND " + singleJoinAlias(source, source.hideDeleted) + ".\"i_is_deleted\" = 0";
    if (source.permitted && viewer_) sql += " AND " + permitFilter(source, scope.stmt->forLevel);
  }
  return sql;
}

// A row of dm_sysobject_s the viewer may browse: an entry of its ACL at browse or above for them,
// dm_world, one of their groups, or dm_owner when they own it; without an ACL, its owner only.
std::string SqlGenerator::visibleSql(const std::string& p) {
  std::string sql = "((" + p + ".acl_name = '' AND " + p + ".owner_name = " + viewerParam() + ") OR EXISTS (";
  sql += "SELECT 1 FROM dm_acl_s va JOIN dm_acl_r ve ON ve.r_object_id = va.r_object_id WHERE va.owner_name = " + p +
         ".acl_domain AND va.object_name = " + p + ".acl_name AND ve.r_accessor_permit >= 2 AND " +
         "(ve.r_accessor_name IN (SELECT name FROM dq_viewer) OR (ve.r_accessor_name = 'dm_owner' AND " + p +
         ".owner_name = ";
  sql += viewerParam() + "))))";
  return sql;
}

std::string SqlGenerator::visibilitySql(const BoundSelect& scope) {
  std::string sql;
  for (const auto& s : scope.sources) {
    if (!s.type->isSysObject()) continue;
    const TypeInfo* root = s.type->chain().front();
    std::string predicate;
    if (s.kind == BoundSource::Kind::Type) {
      predicate = visibleSql(singleJoinAlias(s, root));
    } else if (s.kind == BoundSource::Kind::SingleTable && s.type.get() == root) {
      predicate = visibleSql(s.sqlAlias);
    } else {
      const std::string alias = s.sqlAlias + "_p";
      predicate = "EXISTS (SELECT 1 FROM " + dialect_.quote(root->singleTable()) + " " + alias + " WHERE " + alias +
                  ".r_object_id = " + s.sqlAlias + ".r_object_id AND ";
      predicate += visibleSql(alias) + ")";
    }
    sql += (sql.empty() ? "" : " AND ") + predicate;
  }
  return sql;
}

// The object's ACL grants the level to the user, to dm_world, to dm_owner when the user owns it,
// or to a group the user belongs to, directly or through groups listed in groups; an object
// without an ACL is its owner's alone, at every level.
std::string SqlGenerator::permitFilter(const BoundSource& source, int level) {
  const std::string object = singleJoinAlias(source, source.permitted);
  const std::string a = source.sqlAlias + "_pa";
  const std::string r = source.sqlAlias + "_pr";
  std::string sql = "((" + object + ".acl_name = '' AND " + object + ".owner_name = " + viewerParam() + ") OR ";
  sql += "EXISTS (SELECT 1 FROM dm_acl_s " + a + " JOIN dm_acl_r " + r + " ON " + r + ".r_object_id = " + a +
         ".r_object_id WHERE " + a + ".owner_name = " + object + ".acl_domain AND " + a + ".object_name = " + object +
         ".acl_name AND " + r + ".r_accessor_permit >= ";
  sql += param(std::int64_t{level});
  sql += " AND (" + r + ".r_accessor_name IN (SELECT name FROM dq_viewer) OR (" + r +
         ".r_accessor_name = 'dm_owner' AND " + object + ".owner_name = ";
  sql += viewerParam();
  sql += "))))";
  return sql;
}

std::string SqlGenerator::fromSql(const BoundSelect& scope) {
  std::string sql;
  for (std::size_t i = 0; i < scope.sources.size(); ++i) {
    if (i) sql += ", ";
    sql += sourceSql(scope, i, true);
  }
  const auto joins = joinsOf_.find(&scope);
  if (joins == joinsOf_.end()) return sql;
  for (const Expr* predicate : joins->second) {
    const Joined& joined = joined_.at(predicate);
    if (joined.alias.empty()) {
      const BoundSelect& sub = *joined.subqueries[0];
      for (std::size_t i = 0; i < sub.sources.size(); ++i) sql += ", " + sourceSql(sub, i, false);
      continue;
    }
    // UNION, not UNION ALL: a value found by two subqueries must still give each row once.
    sql += ", (";
    for (std::size_t i = 0; i < joined.subqueries.size(); ++i) {
      sql += (i ? " UNION " : "") + selectSql(*joined.subqueries[i]);
    }
    sql += ") " + joined.alias;
  }
  return sql;
}

std::string SqlGenerator::sourceSql(const BoundSelect& scope, std::size_t i, bool mayDrive) {
  std::string sql;
  {
    const BoundSource& s = scope.sources[i];
    const std::string table = s.kind == BoundSource::Kind::RepeatingTable ? s.type->repeatingTable() : s.type->singleTable();
    const auto driver = drivers_.find(&scope);
    if (i == 0 && mayDrive && driver != drivers_.end()) {
      // The folder's members lead, and the type's table is probed by id for each of them.
      const Expr& folder = *driver->second;
      const std::string link = s.sqlAlias + "_f";
      if (folder.descend) {
        sql += "(SELECT DISTINCT r_object_id FROM dm_sysobject_r WHERE i_folder_id IN (" + folderIds(folder) + ")) " +
               link + " JOIN " + dialect_.quote(table) + " " + s.sqlAlias + " ON " + s.sqlAlias +
               ".r_object_id = " + link + ".r_object_id";
      } else {
        // One folder holds an object at most once: no duplicates to remove.
        sql += "dm_sysobject_r " + link + " JOIN " + dialect_.quote(table) + " " + s.sqlAlias + " ON " + s.sqlAlias +
               ".r_object_id = " + link + ".r_object_id AND " + link + ".i_folder_id = (" + folderIds(folder) + ")";
      }
    } else {
      sql += dialect_.quote(table) + " " + s.sqlAlias;
    }
    if (s.kind != BoundSource::Kind::Type) return sql;
    for (const TypeInfo* owner : s.singleJoins) {
      const std::string alias = singleJoinAlias(s, owner);
      sql += " JOIN " + dialect_.quote(owner->singleTable()) + " " + alias + " ON " + alias +
             ".r_object_id = " + s.sqlAlias + ".r_object_id";
    }
    for (const auto& [owner, columns] : s.valueJoins) {
      // One row per value position; an object without values still gives one row.
      const std::string alias = valueJoinAlias(s, owner);
      sql += " LEFT JOIN " + dialect_.quote(repeatingTable(owner)) + " " + alias + " ON " + alias +
             ".r_object_id = " + idFor(owner, alias, s.sqlAlias + ".r_object_id") + " AND (";
      for (std::size_t c = 0; c < columns.size(); ++c) {
        sql += (c ? " OR " : "") + alias + "." + dialect_.quote(columns[c]) + " IS NOT NULL";
      }
      sql += ")";
    }
  }
  return sql;
}

std::string SqlGenerator::columnSql(const ColumnRef& ref) const {
  if (ref.constant) return ref.constant;
  const BoundSource& source = ref.scope->sources[ref.source];
  const std::string column = dialect_.quote(ref.name);
  if (source.kind != BoundSource::Kind::Type || ref.name == "r_object_id") return source.sqlAlias + "." + column;
  if (ref.repeating) {
    const auto any = anyAliases_.find({ref.scope, ref.source, ref.owner});
    if (any != anyAliases_.end()) return any->second + "." + column;
    return valueJoinAlias(source, ref.owner) + "." + column;
  }
  return singleJoinAlias(source, ref.owner) + "." + column;
}

std::string SqlGenerator::outputSql(const BoundSelect& scope, const OutputColumn& out) {
  if (out.column) {
    if (out.aggregated) {
      const BoundSource& source = scope.sources[out.column->source];
      const std::string table = repeatingTable(out.column->owner);
      return dialect_.orderedValues(table, out.column->name,
                                    idFor(out.column->owner, dialect_.quote(table), source.sqlAlias + ".r_object_id"));
    }
    return columnSql(*out.column);
  }
  if (out.expr->kind == Expr::Kind::CountStar) return "count(*)";
  return operandSql(scope, *out.expr, nullptr);
}

std::string SqlGenerator::literal(const Expr& e, const ColumnRef* against) {
  const bool numericColumn = against && numericKind(against->kind);
  switch (e.kind) {
    case Expr::Kind::String:
      if (numericColumn) {
        // '3' against an integer attribute compares as the number it spells; 'abc' is refused.
        ParamSpec spec;
        spec.kind = ParamSpec::Kind::NumericText;
        spec.slot = e.slot;
        spec.parsed = e.text;
        spec.column = e.column;
        spec.against = against->kind;
        spec.attribute = against->name;
        return param(std::move(spec));
      }
      return textParam(e);
    case Expr::Kind::Number: {
      ParamSpec spec;
      spec.kind = ParamSpec::Kind::Number;
      spec.slot = e.slot;
      spec.minus = !e.text.empty() && e.text[0] == '-';
      spec.parsed = spec.minus ? e.text.substr(1) : e.text;
      spec.column = e.column;
      return param(std::move(spec));
    }
    case Expr::Kind::Boolean:
      return param(static_cast<std::int64_t>(e.text == "1"));
    default:
      return "NULL";
  }
}

std::string SqlGenerator::operandSql(const BoundSelect& scope, const Expr& e, const ColumnRef* against) {
  switch (e.kind) {
    case Expr::Kind::String:
    case Expr::Kind::Number:
    case Expr::Kind::Boolean:
    case Expr::Kind::Null:
      return literal(e, against);
    case Expr::Kind::Function:
      return functionSql(scope, e);
    case Expr::Kind::CountStar:
      return "count(*)";
    case Expr::Kind::User:
      return viewerParam();
    case Expr::Kind::Subquery:
      return "(" + selectSql(*scope.subqueries.at(&e)) + ")";
    default:
      return exprSql(scope, e);
  }
}

// Each piece is written in the order the text reads, since parameters number that way: an
// argument used twice is written (and its parameters taken) twice.
std::string SqlGenerator::functionSql(const BoundSelect& scope, const Expr& e) {
  const std::string& f = e.text;
  const auto arg = [&](std::size_t i) { return operandSql(scope, *e.args[i], nullptr); };
  if (f == "id") return textParam(*e.args[0]);
  if (f == "date") {
    const Expr& first = *e.args[0];
    ParamSpec spec;
    if (first.kind == Expr::Kind::Column) {  // TODAY, NOW, YESTERDAY, TOMORROW: the time of each run
      spec.kind = ParamSpec::Kind::Clock;
      spec.midnight = first.text != "now";
      spec.days = first.text == "yesterday" ? -1 : first.text == "tomorrow" ? 1 : 0;
      return param(std::move(spec));
    }
    spec.kind = ParamSpec::Kind::Date;
    spec.slot = first.slot;
    spec.parsed = first.text;
    spec.column = first.column;
    if (e.args.size() > 1) {
      spec.hasPattern = true;
      spec.patternSlot = e.args[1]->slot;
      spec.patternParsed = e.args[1]->text;
    }
    return param(std::move(spec));
  }
  if (f == "avg") {
    std::string inner = e.distinct ? "DISTINCT " : "";
    inner += arg(0);
    return dialect_.average(inner);
  }
  if (f == "count" || f == "sum" || f == "min" || f == "max") {
    std::string sql = f + "(" + (e.distinct ? "DISTINCT " : "");
    sql += arg(0);
    return sql + ")";
  }
  if (f == "upper" || f == "lower") {
    std::string sql = f + "(";
    sql += arg(0);
    return sql + ")";
  }
  if (f == "substr") {
    std::string sql = "substr(";
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      if (i) sql += ", ";
      sql += arg(i);
    }
    return sql + ")";
  }
  if (f == "datetostring") {
    const auto pattern = [&] {
      ParamSpec spec;
      spec.kind = ParamSpec::Kind::DatePattern;
      spec.slot = e.args[1]->slot;
      spec.parsed = e.args[1]->text;
      spec.column = e.args[1]->column;
      spec.dialect = &dialect_;
      return param(std::move(spec));
    };
    return dialect_.formatDate(pattern, [&] { return arg(0); });
  }
  const std::string& part = e.args[0]->text;
  // The null date (the empty text) stays null; a week is seven days.
  if (f == "dateadd") return dialect_.addToDate(part, [&] { return arg(1); }, [&] { return arg(2); });
  if (f == "datefloor") return dialect_.floorDate(part, [&] { return arg(1); });
  // datediff: boundaries crossed from the first date to the second, in whole parts.
  std::string sql;
  if (part == "year" || part == "month") {
    const auto field = [&](std::size_t i, const char* which) { return dialect_.dateField(which, [&] { return arg(i); }); };
    sql = "(";
    if (part == "month") {
      sql += field(2, "%Y") + " * 12 + ";
      sql += field(2, "%m");
      sql += " - ";
      sql += field(1, "%Y") + " * 12 - ";
      sql += field(1, "%m");
    } else {
      sql += field(2, "%Y");
      sql += " - ";
      sql += field(1, "%Y");
    }
    return sql + ")";
  }
  // Whole weeks between the two days (toward zero); days, hours... rounded off the floating
  // point of Julian days.
  static const std::map<std::string, const char*> kScale = {
      {"week", " / 7"}, {"day", ""}, {"hour", " * 24"}, {"minute", " * 1440"}, {"second", " * 86400"}};
  const std::string unit = part == "week" ? "day" : part;
  const auto day = [&](std::size_t i) { return dialect_.julianDayAt(unit, [&] { return arg(i); }); };
  sql = "(" + day(2);
  sql += " - ";
  sql += day(1);
  sql += std::string(")") + kScale.at(part);
  return part == "week" ? dialect_.wholePart(sql) : "CAST(round(" + sql + ") AS INTEGER)";
}

std::string SqlGenerator::compareSql(const BoundSelect& scope, const Expr& e) {
  const Expr* left = e.args[0].get();
  const Expr* right = e.args[1].get();
  std::string op = e.op;
  if (left->kind == Expr::Kind::Subquery && right->kind != Expr::Kind::Subquery) {
    std::swap(left, right);
    op = mirror(op);
  }
  const ColumnRef* leftColumn = scope.columns.count(left) ? &scope.columns.at(left) : nullptr;
  const ColumnRef* rightColumn = scope.columns.count(right) ? &scope.columns.at(right) : nullptr;
  if (right->kind == Expr::Kind::Subquery) {
    // Against several rows the comparison holds when any row matches; against none, never.
    // Each form is written in the order its text reads, since parameters number that way.
    if (op == "=") {
      const std::string l = operandSql(scope, *left, rightColumn);
      return l + " IN (" + selectSql(*scope.subqueries.at(right)) + ")";
    }
    const std::string sub = selectSql(*scope.subqueries.at(right));
    const std::string l = operandSql(scope, *left, rightColumn);
    const std::string alias = "dq" + std::to_string(counter_++);
    return "EXISTS (SELECT 1 FROM (" + sub + ") " + alias + " WHERE " + l + " " + op + " " + alias + ".c0)";
  }
  const std::string l = operandSql(scope, *left, rightColumn);
  const std::string r = operandSql(scope, *right, leftColumn);
  return l + " " + op + " " + r;
}

// The folders a FOLDER predicate names: for DESCEND every folder at or below the named one.
// CABINET names a cabinet only: any other folder there names nothing.
std::string SqlGenerator::folderIds(const Expr& e) {
  const std::string cabinet = e.op == "cabinet" ? " AND r_object_id IN (SELECT r_object_id FROM dm_cabinet_s)" : "";
  if (e.byId) {
    const std::string named = cabinet.empty() ? "SELECT " + textParam(e)
                                              : "SELECT r_object_id FROM dm_cabinet_s WHERE r_object_id = " +
                                                    textParam(e);
    return e.descend ? "SELECT r_object_id FROM dm_folder_r WHERE i_ancestor_id IN (" + named + ")" : named;
  }
  if (e.descend) {
    return "SELECT r_object_id FROM dm_folder_r WHERE i_ancestor_id IN "
           "(SELECT r_object_id FROM dm_folder_r WHERE r_folder_path = " + textParam(e) + cabinet + ")";
  }
  return "SELECT r_object_id FROM dm_folder_r WHERE r_folder_path = " + textParam(e) + cabinet;
}

std::string SqlGenerator::folderSql(const BoundSelect& scope, const Expr& e) {
  const auto driver = drivers_.find(&scope);
  if (driver != drivers_.end() && driver->second == &e) return "1 = 1";  // already the join's lead
  const std::string object = scope.sources[0].sqlAlias + ".r_object_id";
  return object + " IN (SELECT r_object_id FROM dm_sysobject_r WHERE i_folder_id IN (" + folderIds(e) + "))";
}

// A run of ANDs or ORs, nested as a balanced tree: the store parses a flat chain into a tree as
// deep as the chain is long, and refuses thousands of terms. Parameters are numbered in text
// order: operands are written left to right.
std::string SqlGenerator::chainSql(const BoundSelect& scope, const Expr& e, std::size_t first, std::size_t last) {
  constexpr std::size_t kFlat = 16;
  const char* op = e.kind == Expr::Kind::And ? " AND " : " OR ";
  std::string sql = "(";
  if (last - first <= kFlat) {
    for (std::size_t i = first; i < last; ++i) sql += (i > first ? op : "") + exprSql(scope, *e.args[i]);
  } else {
    const std::size_t middle = first + (last - first) / 2;
    sql += chainSql(scope, e, first, middle);
    sql += op;
    sql += chainSql(scope, e, middle, last);
  }
  return sql + ")";
}

std::string SqlGenerator::exprSql(const BoundSelect& scope, const Expr& e) {
  if (joined_.count(&e)) return joinedSql(scope, e);
  switch (e.kind) {
    case Expr::Kind::Column:
      return columnSql(scope.columns.at(&e));
    case Expr::Kind::Not:
      return "NOT (" + exprSql(scope, *e.args[0]) + ")";
    case Expr::Kind::And:
    case Expr::Kind::Or:
      return chainSql(scope, e, 0, e.args.size());
    case Expr::Kind::Compare:
      return compareSql(scope, e);
    case Expr::Kind::Like: {
      const ColumnRef* column = scope.columns.count(e.args[0].get()) ? &scope.columns.at(e.args[0].get()) : nullptr;
      std::string sql = operandSql(scope, *e.args[0], nullptr);
      sql += e.negated ? " NOT LIKE " : " LIKE ";
      // A bound pattern still lets the store range over an index by its fixed prefix: it plans
      // again when the pattern changes.
      sql += operandSql(scope, *e.args[1], column && !numericKind(column->kind) ? column : nullptr);
      if (e.args.size() > 2) {
        sql += " ESCAPE " + operandSql(scope, *e.args[2], nullptr);
      } else {
        sql += dialect_.likeWithoutEscape();
      }
      return sql;
    }
    case Expr::Kind::InList: {
      const ColumnRef* column = scope.columns.count(e.args[0].get()) ? &scope.columns.at(e.args[0].get()) : nullptr;
      std::string sql = operandSql(scope, *e.args[0], nullptr);
      sql += e.negated ? " NOT IN (" : " IN (";
      for (std::size_t i = 1; i < e.args.size(); ++i) sql += (i > 1 ? ", " : "") + operandSql(scope, *e.args[i], column);
      return sql + ")";
    }
    case Expr::Kind::InSelect: {
      std::string sql = operandSql(scope, *e.args[0], nullptr);
      if (!e.negated) return sql + " IN (" + selectSql(*scope.subqueries.at(&e)) + ")";
      // An object without values gives a NULL row, and NOT IN a list holding NULL is never true.
      const std::string alias = "dn" + std::to_string(counter_++);
      return sql + " NOT IN (SELECT " + alias + ".c0 FROM (" + selectSql(*scope.subqueries.at(&e)) + ") " + alias +
             " WHERE " + alias + ".c0 IS NOT NULL)";
    }
    case Expr::Kind::IsNull: {
      const std::string value = operandSql(scope, *e.args[0], nullptr);
      // The null values of the platform: the empty text, the empty date, the zero id and 0;
      // a repeating attribute's missing position reads as NULL.
      // A position past the end of a repeating attribute's values holds no value at all.
      const auto column = scope.columns.find(e.args[0].get());
      const bool repeating = column != scope.columns.end() && column->second.repeating;
      const std::string v = repeating ? value : "coalesce(" + value + ", " + (e.op == "nullint" ? "0)" : "'')");
      std::string test;
      if (e.op == "nullstring" || e.op == "nulldate") test = v + " = ''";
      else if (e.op == "nullid") test = v + " IN ('', '0000000000000000')";
      else if (e.op == "nullint") test = v + " = 0";
      else return value + (e.negated ? " IS NOT NULL" : " IS NULL");
      if (repeating && e.negated) return "(" + value + " IS NOT NULL AND NOT (" + test + "))";
      return e.negated ? "NOT (" + test + ")" : test;
    }
    case Expr::Kind::Any: {
      const auto& [source, owner] = scope.anys.at(&e);
      const std::string alias = "any" + std::to_string(counter_++);
      anyAliases_[{&scope, source, owner}] = alias;
      const std::string predicate = exprSql(scope, *e.args[0]);
      const std::string sql = "EXISTS (SELECT 1 FROM " + dialect_.quote(repeatingTable(owner)) + " " + alias +
                              " WHERE " + alias + ".r_object_id = " +
                              idFor(owner, alias, scope.sources[source].sqlAlias + ".r_object_id") + " AND " +
                              predicate + ")";
      anyAliases_.erase({&scope, source, owner});
      return sql;
    }
    case Expr::Kind::Folder:
      return folderSql(scope, e);
    default:
      return operandSql(scope, e, nullptr);
  }
}

}  // namespace docbase::dql
