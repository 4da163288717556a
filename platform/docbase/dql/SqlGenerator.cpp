#include "dql/SqlGenerator.h"

#include <cstdlib>

#include "dfc/Error.h"
#include "dfc/Time.h"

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
  return source.sqlAlias + "_v" + std::to_string(depthOf(owner));
}

GeneratedSql SqlGenerator::generate(const BoundSelect& select) {
  params_.clear();
  anyAliases_.clear();
  drivers_.clear();
  counter_ = 0;
  GeneratedSql out;
  out.sql = selectSql(select);
  if (viewer_) {
    // Who the viewer is to the ACLs: their name, dm_world and every group holding them, nested.
    out.sql = "WITH RECURSIVE dq_viewer(name) AS (SELECT ? UNION SELECT 'dm_world' UNION "
              "SELECT g.group_name FROM dm_group_r m JOIN dm_group_s g ON g.r_object_id = m.r_object_id "
              "WHERE m.users_names = ? UNION SELECT g.group_name FROM dq_viewer v JOIN dm_group_r m "
              "ON m.groups_names = v.name JOIN dm_group_s g ON g.r_object_id = m.r_object_id) " +
              out.sql;
    params_.insert(params_.begin(), {SqlValue(*viewer_), SqlValue(*viewer_)});
  }
  out.params = std::move(params_);
  return out;
}

std::string SqlGenerator::param(SqlValue value) {
  params_.push_back(std::move(value));
  return "?";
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

std::string SqlGenerator::selectSql(const BoundSelect& scope) {
  if (const Expr* driver = drivingFolder(scope)) drivers_[&scope] = driver;
  std::string sql = scope.stmt->distinct ? "SELECT DISTINCT " : "SELECT ";
  for (std::size_t i = 0; i < scope.outputs.size(); ++i) {
    if (i) sql += ", ";
    sql += outputSql(scope, scope.outputs[i]) + " AS c" + std::to_string(i);
  }
  sql += " FROM " + fromSql(scope);
  if (scope.stmt->where) sql += " WHERE " + exprSql(scope, *scope.stmt->where);
  if (viewer_) {
    const std::string visible = visibilitySql(scope);
    if (!visible.empty()) sql += (scope.stmt->where ? " AND " : " WHERE ") + visible;
  }
  const auto& order = scope.stmt->orderBy;
  std::vector<std::string> valueOrder;
  if (!scope.stmt->distinct) {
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
    sql += term + (order[i].descending ? " DESC" : "");
  }
  for (std::size_t i = 0; i < valueOrder.size(); ++i) sql += (i == 0 && order.empty() ? " ORDER BY " : ", ") + valueOrder[i];
  return sql;
}

// A row of dm_sysobject_s the viewer may browse: an entry of its ACL at browse or above for them,
// dm_world, one of their groups, or dm_owner when they own it; without an ACL, its owner only.
std::string SqlGenerator::visibleSql(const std::string& p) {
  std::string sql = "((" + p + ".acl_name = '' AND " + p + ".owner_name = " + param(*viewer_) + ") OR EXISTS (";
  sql += "SELECT 1 FROM dm_acl_s va JOIN dm_acl_r ve ON ve.r_object_id = va.r_object_id WHERE va.owner_name = " + p +
         ".acl_domain AND va.object_name = " + p + ".acl_name AND ve.r_accessor_permit >= 2 AND " +
         "(ve.r_accessor_name IN (SELECT name FROM dq_viewer) OR (ve.r_accessor_name = 'dm_owner' AND " + p +
         ".owner_name = ";
  sql += param(*viewer_) + "))))";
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

std::string SqlGenerator::fromSql(const BoundSelect& scope) {
  std::string sql;
  for (std::size_t i = 0; i < scope.sources.size(); ++i) {
    const BoundSource& s = scope.sources[i];
    if (i) sql += ", ";
    const std::string table = s.kind == BoundSource::Kind::RepeatingTable ? s.type->repeatingTable() : s.type->singleTable();
    const auto driver = drivers_.find(&scope);
    if (i == 0 && driver != drivers_.end()) {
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
    if (s.kind != BoundSource::Kind::Type) continue;
    for (const TypeInfo* owner : s.singleJoins) {
      const std::string alias = singleJoinAlias(s, owner);
      sql += " JOIN " + dialect_.quote(owner->singleTable()) + " " + alias + " ON " + alias +
             ".r_object_id = " + s.sqlAlias + ".r_object_id";
    }
    for (const auto& [owner, columns] : s.valueJoins) {
      // One row per value position; an object without values still gives one row.
      const std::string alias = valueJoinAlias(s, owner);
      sql += " LEFT JOIN " + dialect_.quote(owner->repeatingTable()) + " " + alias + " ON " + alias +
             ".r_object_id = " + s.sqlAlias + ".r_object_id AND (";
      for (std::size_t c = 0; c < columns.size(); ++c) {
        sql += (c ? " OR " : "") + alias + "." + dialect_.quote(columns[c]) + " IS NOT NULL";
      }
      sql += ")";
    }
  }
  return sql;
}

std::string SqlGenerator::columnSql(const ColumnRef& ref) const {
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
      return dialect_.orderedValues(out.column->owner->repeatingTable(), out.column->name,
                                    source.sqlAlias + ".r_object_id");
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
        // '3' against an integer attribute compares as the number it spells.
        char* end = nullptr;
        const long long v = std::strtoll(e.text.c_str(), &end, 10);
        if (!e.text.empty() && *end == '\0') return param(static_cast<std::int64_t>(v));
        if (e.text == "T" || e.text == "F") return param(std::int64_t{e.text == "T"});
      }
      return param(e.text);
    case Expr::Kind::Number:
      if (e.text.find('.') != std::string::npos) return param(std::strtod(e.text.c_str(), nullptr));
      if (e.text.size() > 18) return param(std::strtod(e.text.c_str(), nullptr));
      return param(static_cast<std::int64_t>(std::strtoll(e.text.c_str(), nullptr, 10)));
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
      if (e.text == "id") return param(e.args[0]->text);
      if (e.text == "date") {
        const std::string pattern = e.args.size() > 1 ? e.args[1]->text : std::string();
        try {
          const auto when = pattern.empty() ? DFCLib::Time::fromIso(e.args[0]->text)
                                            : DFCLib::Time::parse(e.args[0]->text, pattern);
          return when.isNull() ? "NULL" : param(when.toIso());
        } catch (const DFCLib::Error& error) {
          throw DFCLib::Error("[DQL_E_BAD_DATE] " + std::string(error.what()) + " at column " + std::to_string(e.column));
        }
      }
      return e.text + "(" + operandSql(scope, *e.args[0], nullptr) + ")";
    case Expr::Kind::Subquery:
      return "(" + selectSql(*scope.subqueries.at(&e)) + ")";
    default:
      return exprSql(scope, e);
  }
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
    const std::string named = cabinet.empty() ? "SELECT " + param(e.text)
                                              : "SELECT r_object_id FROM dm_cabinet_s WHERE r_object_id = " +
                                                    param(e.text);
    return e.descend ? "SELECT r_object_id FROM dm_folder_r WHERE i_ancestor_id IN (" + named + ")" : named;
  }
  if (e.descend) {
    return "SELECT r_object_id FROM dm_folder_r WHERE i_ancestor_id IN "
           "(SELECT r_object_id FROM dm_folder_r WHERE r_folder_path = " + param(e.text) + cabinet + ")";
  }
  return "SELECT r_object_id FROM dm_folder_r WHERE r_folder_path = " + param(e.text) + cabinet;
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
      const Expr& pattern = *e.args[1];
      if (pattern.kind == Expr::Kind::String && pattern.text.find('\0') == std::string::npos) {
        // Written out rather than bound, so that the planner can read a fixed prefix off the
        // pattern and range over an index; quotes doubled, nothing else to escape in SQL text.
        std::string quoted = "'";
        for (const char c : pattern.text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        sql += quoted + "'";
      } else {
        sql += operandSql(scope, pattern, column);
      }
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
      if (e.op == "nullstring") return value + (e.negated ? " <> ''" : " = ''");
      if (e.op == "nullint") return value + (e.negated ? " <> 0" : " = 0");
      return value + (e.negated ? " IS NOT NULL" : " IS NULL");
    }
    case Expr::Kind::Any: {
      const auto& [source, owner] = scope.anys.at(&e);
      const std::string alias = "any" + std::to_string(counter_++);
      anyAliases_[{&scope, source, owner}] = alias;
      const std::string predicate = exprSql(scope, *e.args[0]);
      const std::string sql = "EXISTS (SELECT 1 FROM " + dialect_.quote(owner->repeatingTable()) + " " + alias +
                              " WHERE " + alias + ".r_object_id = " + scope.sources[source].sqlAlias +
                              ".r_object_id AND " + predicate + ")";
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
