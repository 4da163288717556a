/*
 * Binds a parsed SELECT to the docbase's types: each query level becomes a BoundSelect holding its
 * FROM sources, a ColumnRef for each column expression, its output columns, the scopes of its
 * subqueries, the ANY groups and the extra tables each source must join. bind works through a
 * statement in a fixed order, FROM, the FOR check, the select list, WHERE, GROUP BY, HAVING, ORDER
 * BY and then the grouping check, because later clauses look up what earlier ones recorded. Every
 * error leaves through fail with a DQL code and the column it points at. The flags
 * aggregatesAllowed_ and insideAggregate_ say which clause the binder stands in; bind saves and
 * restores them so a subquery starts clean. The maps are keyed by addresses of parse-tree nodes,
 * which must outlive the bound scopes.
 */
#include "dql/Binder.h"

#include <algorithm>

#include "dql/DqlError.h"
#include "dql/Functions.h"
#include "dql/PlatformAttributes.h"
#include "schema/TypeRegistry.h"

namespace docbase::dql {
namespace {

// Walks from the type up through super() and returns the first type whose own attributes include
// attr, or nullptr when nothing in the chain declares it.
const TypeInfo* declaringType(const TypeInfo& type, const std::string& attr) {
  for (const TypeInfo* t = &type; t; t = t->super()) {
    for (const auto& a : t->ownAttrs()) {
      if (a.name == attr) return t;
    }
  }
  return nullptr;
}

// Booleans count as numbers, so type checks only keep numeric kinds apart from the rest; a string
// compared with a time passes.
bool numeric(AttrKind kind) {
  return kind == AttrKind::Integer || kind == AttrKind::Double || kind == AttrKind::Boolean;
}

// Names an operand with its kind in parentheses, for the type-error messages below.
std::string describe(const Expr& e, AttrKind kind) {
  const std::string what = "(" + std::string(kindName(kind)) + ")";
  switch (e.kind) {
    case Expr::Kind::Column:
      return "'" + e.text + "' " + what;
    case Expr::Kind::Number:
      return "the number " + e.text;
    case Expr::Kind::Function:
      return e.text + "(...) " + what;
    case Expr::Kind::Subquery:
      return "a subquery " + what;
    default:
      return "a value " + what;
  }
}

// One whole UTF-8 character, not NUL: what the store takes as an escape.
bool isOneCharacter(const std::string& text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte sets the expected length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
  // 11110xxx four, anything else 0. Example: "é" is 0xC3 0xA9, a length of 2 with one continuation
  // byte of the form 10xxxxxx, so it passes; "ab" fails because its size is not 1.
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xe  ? 3
                             : (lead >> 3) == 0x1e ? 4
                                                   : 0;
  // A size other than the lead's length rejects both several characters and a cut-off one; a NUL
  // lead is rejected too.
  if (length == 0 || text.size() != length || lead == 0) return false;
  return std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return (c & 0xc0) == 0x80; });
}

// Only these three kinds may stand bare in a select list.
bool isLiteral(const Expr& e) {
  return e.kind == Expr::Kind::String || e.kind == Expr::Kind::Number || e.kind == Expr::Kind::Boolean;
}

}  // namespace

std::unique_ptr<BoundSelect> Binder::bind(const SelectStmt& stmt, BoundSelect* outer) {
  // A subquery has its own select list and WHERE: what the enclosing clause allows stays outside.
  const bool allowed = aggregatesAllowed_;
  const bool inside = insideAggregate_;
  aggregatesAllowed_ = false;
  insideAggregate_ = false;
  auto scope = std::make_unique<BoundSelect>();
  scope->stmt = &stmt;
  scope->outer = outer;
  // Sources are bound first because every column lookup below searches scope->sources.
  for (const auto& item : stmt.from) bindSource(*scope, item);
  if (stmt.forLevel) {
    bool any = false;
    // Each document or folder source gets its ACL and owner columns joined for the FOR check;
    // permitted ends as the type declaring the last of them, owner_name.
    for (std::size_t i = 0; i < scope->sources.size(); ++i) {
      BoundSource& source = scope->sources[i];
      if (source.kind != BoundSource::Kind::Type || !source.type->isSysObject()) continue;
      for (const char* attr : {"acl_domain", "acl_name", "owner_name"}) {
        const auto ref = lookup(*scope, i, attr);
        useColumn(*scope, *ref);
        scope->sources[i].permitted = ref->owner;
      }
      any = true;
    }
    if (!any) fail("DQL_E_BAD_FOR", "FOR needs a document or folder type in FROM", stmt.forColumn);
  }
  // Aggregates are allowed while the select list is bound and again for HAVING; WHERE and GROUP BY
  // bind with them off.
  aggregatesAllowed_ = true;
  bindOutputs(*scope);
  aggregatesAllowed_ = false;
  if (stmt.where) bindExpr(*scope, *stmt.where, nullptr);
  bindGroupBy(*scope);
  if (stmt.having) {
    aggregatesAllowed_ = true;
    bindExpr(*scope, *stmt.having, nullptr);
    aggregatesAllowed_ = false;
  }
  // bindOrderBy sets and clears the flag itself, allowing aggregates only in a grouped query.
  bindOrderBy(*scope);
  // Grouping is checked last, once the select list, HAVING and ORDER BY have all recorded their
  // columns.
  if (scope->grouped()) checkGrouping(*scope);
  aggregatesAllowed_ = allowed;
  insideAggregate_ = inside;
  return scope;
}

// GROUP BY items that are not plain columns bind like any expression. A column is recorded in
// scope.columns so checkGrouping can match other references against it.
void Binder::bindGroupBy(BoundSelect& scope) {
  for (const auto& item : scope.stmt->groupBy) {
    const Expr& e = *item;
    if (e.kind != Expr::Kind::Column) {
      bindExpr(scope, e, nullptr);
      continue;
    }
    const ColumnRef ref = resolve(scope, e);
    // Only a repeating attribute listed in the source's valueJoins passes, and bindOutputs fills
    // that only for selected repeating outputs not folded per object. Example: SELECT r_object_id,
    // k ... GROUP BY k with k repeating fails without ROW_BASED, since selecting r_object_id folds
    // k instead of joining its values.
    if (ref.repeating) {
      // Grouped by value: the attribute must be selected, which gives one row per value.
      const auto& joins = scope.sources[ref.source].valueJoins;
      const auto it = joins.find(ref.owner);
      const bool selected = it != joins.end() && std::count(it->second.begin(), it->second.end(), ref.name);
      if (!selected) {
        fail("DQL_E_BAD_GROUP", "GROUP BY repeating attribute '" + e.text + "' needs it in the select list", e.column);
      }
    }
    scope.columns[&e] = ref;
    useColumn(scope, ref);
  }
}

void Binder::bindOrderBy(BoundSelect& scope) {
  aggregatesAllowed_ = scope.grouped();
  for (const auto& order : scope.stmt->orderBy) {
    const Expr& e = *order.expr;
    // Digits are capped at five so stoi cannot overflow, and the position must fall between 1 and
    // the number of outputs. Example: ORDER BY 3 over two outputs fails, as does ORDER BY 0.
    if (e.kind == Expr::Kind::Number) {
      const std::string& digits = e.text;
      const bool valid = !digits.empty() && digits.size() < 6 && digits.find_first_not_of("0123456789") == std::string::npos;
      const int position = valid ? std::stoi(digits) : 0;
      if (position < 1 || position > static_cast<int>(scope.outputs.size())) {
        fail("DQL_E_BAD_ORDER", "ORDER BY position " + digits + " is not in the select list", e.column);
      }
      continue;
    }
    // An unqualified name equal to an output name, aliases included, refers to that output and
    // needs no binding.
    if (e.kind == Expr::Kind::Column && e.qualifier.empty()) {
      const auto it = std::find_if(scope.outputs.begin(), scope.outputs.end(),
                                   [&](const OutputColumn& o) { return o.name == e.text; });
      if (it != scope.outputs.end()) continue;
    }
    if (e.kind != Expr::Kind::Column && e.kind != Expr::Kind::Function && e.kind != Expr::Kind::CountStar) {
      fail("DQL_E_BAD_ORDER", "ORDER BY takes attribute names or select-list positions", e.column);
    }
    bindExpr(scope, e, nullptr);
    // Checked after binding, once scope.columns holds the ref.
    if (e.kind == Expr::Kind::Column && scope.columns.at(&e).repeating) {
      fail("DQL_E_BAD_ORDER", "cannot order by repeating attribute '" + e.text + "'", e.column);
    }
  }
  aggregatesAllowed_ = false;
}

namespace {

// Columns of an expression outside any aggregate and any subquery.
void bareColumns(const Expr& e, std::vector<const Expr*>& out) {
  switch (e.kind) {
    case Expr::Kind::Column:
      out.push_back(&e);
      return;
    case Expr::Kind::CountStar:
      return;
    case Expr::Kind::Function:
      if (const FunctionInfo* f = findFunction(e.text); f && f->aggregate) return;
      for (std::size_t i = (findFunction(e.text) && findFunction(e.text)->datePart) ? 1 : 0; i < e.args.size(); ++i) {
        bareColumns(*e.args[i], out);
      }
      return;
    default:
      for (const auto& arg : e.args) bareColumns(*arg, out);
  }
}

}  // namespace

void Binder::checkGrouping(const BoundSelect& scope) const {
  // A reference counts as grouped when some GROUP BY column has the same scope, source and
  // attribute name.
  const auto grouped = [&](const ColumnRef& ref) {
    for (const auto& g : scope.stmt->groupBy) {
      const auto it = scope.columns.find(g.get());
      if (it != scope.columns.end() && it->second.scope == ref.scope && it->second.source == ref.source &&
          it->second.name == ref.name) {
        return true;
      }
    }
    return false;
  };
  const auto check = [&](const ColumnRef& ref, const std::string& name, int column) {
    if (ref.scope != &scope || grouped(ref)) return;  // an outer query's column is one value per group
    fail("DQL_E_BAD_AGGREGATE",
         "'" + name + "' is neither in GROUP BY nor inside an aggregate (count, min, max, sum, avg)", column);
  };
  for (const auto& out : scope.outputs) {
    // Outputs from * have no expression; an error for them points at the first FROM item.
    if (!out.expr) {  // from *
      check(*out.column, out.name, scope.stmt->from.front().column);
      continue;
    }
    std::vector<const Expr*> bare;
    bareColumns(*out.expr, bare);
    for (const Expr* c : bare) check(scope.columns.at(c), c->text, c->column);
  }
  std::vector<const Expr*> bare;
  if (scope.stmt->having) bareColumns(*scope.stmt->having, bare);
  // Only ORDER BY items that were bound or are functions are walked; names matched to outputs and
  // positions were never bound and need no check.
  for (const auto& order : scope.stmt->orderBy) {
    if (scope.columns.count(order.expr.get()) || order.expr->kind == Expr::Kind::Function) bareColumns(*order.expr, bare);
  }
  for (const Expr* c : bare) {
    const auto it = scope.columns.find(c);
    // Columns missing from scope.columns, such as a date-part word, are passed over.
    if (it != scope.columns.end()) check(it->second, c->text, c->column);
  }
}

void Binder::bindSource(BoundSelect& scope, const FromItem& item) {
  BoundSource source;
  // A name is first tried as a type; failing that, a name longer than two characters ending in _s
  // or _r is taken as that type's single or repeating table. Example: x_r binds the type x as a
  // RepeatingTable source.
  const auto classify = [&](bool reload) {
    const auto lookup = [&](std::string_view name) { return reload ? types_.find(name) : types_.findLoaded(name); };
    if (auto type = lookup(item.name)) {
      source.kind = BoundSource::Kind::Type;
      source.type = std::move(type);
    } else if (item.name.size() > 2 && (item.name.ends_with("_s") || item.name.ends_with("_r"))) {
      source.type = lookup(std::string_view(item.name).substr(0, item.name.size() - 2));
      source.kind = item.name.ends_with("_s") ? BoundSource::Kind::SingleTable : BoundSource::Kind::RepeatingTable;
    }
  };
  // Registered table names are no type names: look among the loaded types before reloading.
  classify(false);
  // A reload happens only when the loaded types match the name neither way.
  if (!source.type) classify(true);
  if (!source.type) fail("DQL_E_BAD_TYPE", "unknown type or table '" + item.name + "'", item.column);
  // Source names must differ within one FROM, compared exactly as written.
  source.name = item.alias.empty() ? item.name : item.alias;
  for (const auto& other : scope.sources) {
    if (other.name == source.name) fail("DQL_E_BAD_QUALIFIER", "'" + source.name + "' is named twice in FROM", item.column);
  }
  // aliasCounter_ is a member that bind does not reset, so the aliases t0, t1 and so on stay
  // unique across a statement and its subqueries.
  source.sqlAlias = "t" + std::to_string(aliasCounter_++);
  // With restricted_ set, a document or folder type whose chain starts with another type always
  // joins that first type's single table.
  if (restricted_ && source.kind == BoundSource::Kind::Type && source.type->isSysObject()) {
    const TypeInfo* root = source.type->chain().front();
    if (root != source.type.get()) source.singleJoins.insert(root);
  }
  // The deleted filter applies only to document or folder type sources bound without (DELETED);
  // when i_is_deleted cannot be found, nothing is hidden.
  const bool hide = source.kind == BoundSource::Kind::Type && source.type->isSysObject() && !item.withDeleted;
  scope.sources.push_back(std::move(source));
  if (hide) {
    // Objects marked deleted are out of every query that does not ask for them.
    const auto ref = lookup(scope, scope.sources.size() - 1, "i_is_deleted");
    if (ref) {
      scope.sources.back().hideDeleted = ref->owner;
      useColumn(scope, *ref);
    }
  }
}

// Returns nullopt when the source has no such attribute, leaving the error to the caller.
// r_object_id exists on every source and i_position only on a repeating table. Otherwise the
// declaring type is sought up the chain; failing that, a type source may have a platform
// attribute, which either stands for a stored attribute looked up again, is a constant, or is
// repeating in a table of its own.
std::optional<ColumnRef> Binder::lookup(const BoundSelect& scope, std::size_t index, const std::string& name) const {
  const BoundSource& source = scope.sources[index];
  const TypeInfo& type = *source.type;
  ColumnRef ref;
  ref.source = index;
  ref.scope = const_cast<BoundSelect*>(&scope);
  ref.name = name;
  if (name == "r_object_id") {
    ref.owner = &type;
    ref.kind = AttrKind::Id;
    ref.inRepeatingTable = source.kind == BoundSource::Kind::RepeatingTable;
    return ref;
  }
  if (source.kind == BoundSource::Kind::RepeatingTable && name == "i_position") {
    ref.owner = &type;
    ref.kind = AttrKind::Integer;
    ref.inRepeatingTable = true;
    return ref;
  }
  const TypeInfo* owner = declaringType(type, name);
  if (!owner) {
    const PlatformAttribute* platform = source.kind == BoundSource::Kind::Type ? platformAttribute(type, name) : nullptr;
    if (!platform) return std::nullopt;
    if (platform->stored) return lookup(scope, index, platform->stored);
    ref.kind = platform->kind;
    if (platform->constant) {
      ref.owner = &type;
      ref.constant = platform->constant;
    } else {
      ref.owner = platform->table;
      ref.repeating = true;
    }
    return ref;
  }
  const AttrDef& def = type.allAttrs()[*type.indexOf(name)];
  // A registered table's repeating attribute is not marked repeating: each row of that table holds
  // one value, so it needs no ANY.
  if (source.kind != BoundSource::Kind::Type) {
    // A registered table holds only the attributes its own type declares, single or repeating.
    const bool wantRepeating = source.kind == BoundSource::Kind::RepeatingTable;
    // Attributes inherited from a supertype, or of the other single or repeating kind, are not
    // columns of this table.
    if (owner != &type || def.repeating != wantRepeating) return std::nullopt;
    ref.inRepeatingTable = wantRepeating;
  }
  ref.owner = owner;
  ref.kind = def.kind;
  ref.repeating = source.kind == BoundSource::Kind::Type && def.repeating;
  return ref;
}

ColumnRef Binder::resolve(BoundSelect& scope, const Expr& column) {
  // Scopes are searched from the innermost outward, so a name in a subquery finds its own FROM
  // before an outer one. A qualifier that names a source settles the search: if that source lacks
  // the attribute the error is raised there and outer scopes are not tried.
  for (BoundSelect* s = &scope; s; s = s->outer) {
    if (!column.qualifier.empty()) {
      for (std::size_t i = 0; i < s->sources.size(); ++i) {
        if (s->sources[i].name != column.qualifier) continue;
        if (auto ref = lookup(*s, i, column.text)) return *ref;
        fail("DQL_E_BAD_ATTRIBUTE",
             "'" + column.text + "' is not an attribute of '" + s->sources[i].type->name() + "'" +
                 (s->sources[i].kind == BoundSource::Kind::Type ? std::string() : " in that table"),
             column.column);
      }
      continue;
    }
    std::optional<ColumnRef> found;
    // Two sources of the same scope both having the attribute is an error, even when one of them
    // would fit better.
    for (std::size_t i = 0; i < s->sources.size(); ++i) {
      if (auto ref = lookup(*s, i, column.text)) {
        if (found) fail("DQL_E_AMBIGUOUS", "attribute '" + column.text + "' is ambiguous: qualify it", column.column);
        found = ref;
      }
    }
    if (found) return *found;
  }
  if (!column.qualifier.empty()) {
    fail("DQL_E_BAD_QUALIFIER", "'" + column.qualifier + "' names nothing in FROM", column.column);
  }
  // The error names the first source's type when there is one.
  const std::string where = scope.sources.empty() ? std::string() : " of '" + scope.sources[0].type->name() + "'";
  fail("DQL_E_BAD_ATTRIBUTE", "'" + column.text + "' is not an attribute" + where, column.column);
}

// Only a non-repeating attribute declared by a supertype of a type source adds a join, of that
// supertype's single table; the source's own table and registered tables need none. The source is
// reached through ref.scope, which may be an outer query's.
void Binder::useColumn(BoundSelect&, const ColumnRef& ref) {
  BoundSource& source = ref.scope->sources[ref.source];
  if (source.kind == BoundSource::Kind::Type && !ref.repeating && ref.owner != source.type.get()) {
    source.singleJoins.insert(ref.owner);
  }
}

// Column kinds are known only after binding; an unbound column gives nullopt, which callers treat
// as compatible. A number with a '.' is Double. sum, min and max take their argument's kind, and
// any function not named here counts as a string. A subquery has its first output's kind.
std::optional<AttrKind> Binder::kindOf(const BoundSelect& scope, const Expr& e) const {
  switch (e.kind) {
    case Expr::Kind::Column: {
      const auto it = scope.columns.find(&e);
      if (it == scope.columns.end()) return std::nullopt;
      return it->second.kind;
    }
    case Expr::Kind::Number:
      return e.text.find('.') == std::string::npos ? AttrKind::Integer : AttrKind::Double;
    case Expr::Kind::Boolean:
      return AttrKind::Boolean;
    case Expr::Kind::CountStar:
      return AttrKind::Integer;
    case Expr::Kind::User:
      return AttrKind::String;
    case Expr::Kind::Function: {
      const std::string& f = e.text;
      if (f == "id") return AttrKind::Id;
      if (f == "date" || f == "dateadd" || f == "datefloor") return AttrKind::Time;
      if (f == "count" || f == "datediff") return AttrKind::Integer;
      if (f == "avg") return AttrKind::Double;
      if (f == "sum" || f == "min" || f == "max") return e.args.empty() ? std::nullopt : kindOf(scope, *e.args[0]);
      return AttrKind::String;
    }
    case Expr::Kind::Subquery: {
      const auto it = scope.subqueries.find(&e);
      if (it == scope.subqueries.end() || it->second->outputs.empty()) return std::nullopt;
      const auto& out = it->second->outputs[0];
      if (out.column) return out.column->kind;
      return out.expr ? kindOf(*it->second, *out.expr) : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

void Binder::checkComparable(const BoundSelect& scope, const Expr& a, const Expr& b, int column) const {
  const auto ka = kindOf(scope, a);
  const auto kb = kindOf(scope, b);
  // Passes when either kind is unknown or both fall on the same side of numeric. The error points
  // at a numeric literal when there is one, else at the comparison.
  if (!ka || !kb || numeric(*ka) == numeric(*kb)) return;
  const bool literalB = b.kind == Expr::Kind::Number;
  const bool literalA = a.kind == Expr::Kind::Number;
  const int where = literalB ? b.column : literalA ? a.column : column;
  fail("DQL_E_TYPE", "cannot compare " + describe(a, *ka) + " with " + describe(b, *kb), where);
}

void Binder::bindFunction(BoundSelect& scope, const Expr& e, const Expr* any) {
  std::string name = e.text;
  // The upper-cased name is used only in messages; lookups use e.text, which the parser leaves in
  // lower case.
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const FunctionInfo* f = findFunction(e.text);
  if (!f) {
    // A function the platform has but this docbase lacks gets its own error code.
    if (isMissingPlatformFunction(e.text)) fail("DQL_E_NOT_SUPPORTED", name + "() is not supported by this docbase", e.column);
    fail("DQL_E_BAD_FUNCTION", "unknown function '" + e.text + "'", e.column);
  }
  const int count = static_cast<int>(e.args.size());
  if (count < f->minArgs || count > f->maxArgs) {
    // Example: minArgs 2 and maxArgs 3 give "takes 2 or 3 arguments".
    const std::string arity = f->minArgs == f->maxArgs
                                  ? std::to_string(f->minArgs)
                                  : std::to_string(f->minArgs) + " or " + std::to_string(f->maxArgs);
    fail("DQL_E_BAD_FUNCTION", name + "() takes " + arity + (f->maxArgs == 1 ? " argument" : " arguments"), e.column);
  }
  if (e.distinct && !f->aggregate) fail("DQL_E_BAD_FUNCTION", "DISTINCT belongs in an aggregate, not in " + name + "()", e.column);
  // When a number is wanted, a known kind must be numeric and an unknown one passes unless it is a
  // string literal. When a date is wanted, unknown, Time and String kinds pass, so quoted date
  // text is allowed.
  const auto requireKind = [&](const Expr& arg, bool wantNumber, const char* what) {
    const auto kind = kindOf(scope, arg);
    const bool ok = wantNumber ? (kind ? numeric(*kind) : arg.kind != Expr::Kind::String)
                               : (!kind || *kind == AttrKind::Time || *kind == AttrKind::String);
    if (!ok) fail("DQL_E_TYPE", name + "() takes " + what + " here", arg.column);
  };
  if (f->aggregate) {
    // The argument binds with insideAggregate_ set, so any aggregate within it is rejected as
    // nested.
    if (!aggregatesAllowed_) fail("DQL_E_BAD_AGGREGATE", name + "() belongs in the select list, HAVING or ORDER BY", e.column);
    if (insideAggregate_) fail("DQL_E_BAD_AGGREGATE", "aggregates cannot be nested", e.column);
    scope.aggregated = true;
    insideAggregate_ = true;
    bindExpr(scope, *e.args[0], any);
    insideAggregate_ = false;
    if (e.text == "sum" || e.text == "avg") requireKind(*e.args[0], true, "a number");
    return;
  }
  // ID's argument is not bound: it is a quoted id, not an expression.
  if (e.text == "id") {
    if (e.args[0]->kind != Expr::Kind::String) fail("DQL_E_BAD_FUNCTION", "ID() takes a quoted id", e.column);
    return;
  }
  if (e.text == "date") {
    const Expr& first = *e.args[0];
    // TODAY, NOW, YESTERDAY and TOMORROW parse as bare column names and are accepted only alone;
    // otherwise every argument must be quoted. Neither form is bound.
    const bool word = first.kind == Expr::Kind::Column && first.qualifier.empty() && count == 1 &&
                      (first.text == "today" || first.text == "now" || first.text == "yesterday" || first.text == "tomorrow");
    const bool texts = std::all_of(e.args.begin(), e.args.end(), [](const ExprPtr& a) { return a->kind == Expr::Kind::String; });
    if (!word && !texts) {
      fail("DQL_E_BAD_FUNCTION", "DATE() takes a quoted date and pattern, or TODAY, NOW, YESTERDAY or TOMORROW", e.column);
    }
    return;
  }
  std::size_t first = 0;
  // The date part is a bare word checked by isDatePart and left unbound; binding starts after it.
  if (f->datePart) {
    const Expr& part = *e.args[0];
    if (part.kind != Expr::Kind::Column || !part.qualifier.empty() || !isDatePart(part.text)) {
      fail("DQL_E_BAD_FUNCTION", name + "() takes a date part first: year, month, week, day, hour, minute or second",
           part.column);
    }
    first = 1;
  }
  for (std::size_t i = first; i < e.args.size(); ++i) bindExpr(scope, *e.args[i], any);
  // Kind checks follow binding, since kindOf reads the kinds just recorded. substr's later
  // arguments must be numbers; dateadd takes part, amount and date; datediff two dates; datefloor
  // one.
  if (e.text == "substr") {
    for (std::size_t i = 1; i < e.args.size(); ++i) requireKind(*e.args[i], true, "a number");
  } else if (e.text == "dateadd") {
    requireKind(*e.args[1], true, "a number");
    requireKind(*e.args[2], false, "a date");
  } else if (e.text == "datediff") {
    requireKind(*e.args[1], false, "a date");
    requireKind(*e.args[2], false, "a date");
  } else if (e.text == "datefloor") {
    requireKind(*e.args[1], false, "a date");
  } else if (e.text == "datetostring") {
    requireKind(*e.args[0], false, "a date");
    if (e.args[1]->kind != Expr::Kind::String) fail("DQL_E_BAD_FUNCTION", "DATETOSTRING() takes a quoted pattern", e.args[1]->column);
  }
}

void Binder::bindOutputs(BoundSelect& scope) {
  const auto& items = scope.stmt->items;
  for (const auto& item : items) {
    const Expr& e = *item.expr;
    // * expands per source: r_object_id, then i_position for a repeating table, then the
    // attributes of the matching kind, which for a type are all non-repeating ones including
    // inherited, and for a registered table are its own non-repeating or repeating ones. Each
    // becomes an output bound at once.
    if (e.kind == Expr::Kind::Star) {
      for (std::size_t i = 0; i < scope.sources.size(); ++i) {
        const BoundSource& source = scope.sources[i];
        std::vector<std::string> names{"r_object_id"};
        if (source.kind == BoundSource::Kind::RepeatingTable) names.push_back("i_position");
        const auto& attrs = source.kind == BoundSource::Kind::Type ? source.type->allAttrs() : source.type->ownAttrs();
        for (const auto& a : attrs) {
          const bool wanted = source.kind == BoundSource::Kind::RepeatingTable ? a.repeating : !a.repeating;
          if (wanted) names.push_back(a.name);
        }
        for (const auto& name : names) {
          OutputColumn out;
          out.name = name;
          out.column = lookup(scope, i, name);
          useColumn(scope, *out.column);
          scope.outputs.push_back(std::move(out));
        }
      }
      continue;
    }
    OutputColumn out;
    out.expr = item.expr;
    switch (e.kind) {
      case Expr::Kind::Column: {
        const ColumnRef ref = resolve(scope, e);
        // A plain select-list column must belong to this query; an outer column reached through
        // resolve is refused.
        if (ref.scope != &scope) fail("DQL_E_BAD_ATTRIBUTE", "'" + e.text + "' belongs to an outer query", e.column);
        scope.columns[&e] = ref;
        useColumn(scope, ref);
        out.column = ref;
        out.name = e.text;
        break;
      }
      case Expr::Kind::CountStar:
        scope.aggregated = true;
        out.name = "count";
        break;
      case Expr::Kind::User:
        out.name = "user";
        break;
      case Expr::Kind::Function:
        bindExpr(scope, e, nullptr);
        out.name = e.text;
        break;
      default:
        if (!isLiteral(e)) {
          fail("DQL_E_BAD_SELECT", "only attributes, functions, literals and count(*) can be selected", e.column);
        }
        bindExpr(scope, e, nullptr);
        // An unnamed literal is called c plus its place among the outputs so far; a literal after
        // two outputs is c2.
        out.name = "c" + std::to_string(scope.outputs.size());
    }
    if (!item.alias.empty()) out.name = item.alias;
    scope.outputs.push_back(std::move(out));
  }
  // objectIdSelected is set only by the r_object_id of a type source, not of a registered table.
  for (const auto& out : scope.outputs) {
    if (out.column && out.column->name == "r_object_id" &&
        scope.sources[out.column->source].kind == BoundSource::Kind::Type) {
      scope.objectIdSelected = true;
    }
  }
  // With the object id selected and no ROW_BASED, a repeating output is folded into one value per
  // object; otherwise its values are joined in, one row per value, through valueJoins.
  for (auto& out : scope.outputs) {
    if (!out.column || !out.column->repeating) continue;
    if (scope.objectIdSelected && !scope.stmt->rowBased) {
      out.aggregated = true;
    } else {
      scope.sources[out.column->source].valueJoins[out.column->owner].push_back(out.column->name);
    }
  }
}

void Binder::bindExpr(BoundSelect& scope, const Expr& e, const Expr* any) {
  switch (e.kind) {
    case Expr::Kind::Column: {
      const ColumnRef ref = resolve(scope, e);
      // The ROW_BASED test reads the statement that owns the column, which may be an outer
      // query's.
      if (ref.repeating && !any && ref.scope->stmt->rowBased) {
        // ROW_BASED: each row is one value position, compared as it is.
        auto& columns = ref.scope->sources[ref.source].valueJoins[ref.owner];
        if (std::find(columns.begin(), columns.end(), ref.name) == columns.end()) columns.push_back(ref.name);
      } else if (ref.repeating) {
        if (!any) {
          // Inside a select-list function a repeating attribute gives one row per value.
          fail("DQL_E_REPEATING_NEEDS_ANY", "repeating attribute '" + e.text + "' needs ANY here", e.column);
        }
        // anys maps each ANY node to the first pair of source and declaring type met under it;
        // every later repeating column under that ANY must match, so one ANY cannot mix value
        // tables.
        const auto key = std::make_pair(ref.source, ref.owner);
        auto [it, inserted] = scope.anys.emplace(any, key);
        if (!inserted && it->second != key) {
          fail("DQL_E_BAD_ANY", "ANY can only combine repeating attributes of one type", e.column);
        }
        if (ref.scope != &scope) fail("DQL_E_BAD_ANY", "ANY cannot reach an outer query's attribute", e.column);
      }
      scope.columns[&e] = ref;
      useColumn(scope, ref);
      return;
    }
    case Expr::Kind::Any:
      // The ANY node passes itself down as any, so repeating columns below record against it.
      if (any) fail("DQL_E_BAD_ANY", "ANY cannot be nested", e.column);
      bindExpr(scope, *e.args[0], &e);
      // An ANY whose operand holds no repeating column leaves no entry and is refused.
      if (!scope.anys.count(&e)) fail("DQL_E_BAD_ANY", "ANY needs a repeating attribute", e.column);
      return;
    case Expr::Kind::Folder: {
      // Only the first FROM source counts, and it must be a document or folder type; the folder
      // literal itself is not bound.
      const bool ok = !scope.sources.empty() && scope.sources[0].kind == BoundSource::Kind::Type &&
                      scope.sources[0].type->isSysObject();
      if (!ok) fail("DQL_E_BAD_FOLDER", "FOLDER and CABINET need a document or folder type first in FROM", e.column);
      return;
    }
    case Expr::Kind::Subquery:
    case Expr::Kind::InSelect: {
      // The subquery binds with this scope as its outer, so its columns may reach this query's
      // sources.
      auto sub = bind(*e.subquery, &scope);
      if (sub->outputs.size() != 1) {
        fail("DQL_E_BAD_SUBQUERY", "a subquery used as a value must select exactly one attribute", e.column);
      }
      scope.subqueries[&e] = std::move(sub);
      // For InSelect, args holds the left operand of IN.
      for (const auto& arg : e.args) bindExpr(scope, *arg, any);
      if (e.kind == Expr::Kind::InSelect) {
        const auto& out = scope.subqueries[&e]->outputs[0];
        const auto left = kindOf(scope, *e.args[0]);
        // The right kind is known only when the subquery's single output is a column; otherwise
        // nothing is checked.
        const auto right = out.column ? std::optional(out.column->kind) : std::nullopt;
        if (left && right && numeric(*left) != numeric(*right)) {
          fail("DQL_E_TYPE",
               "cannot compare " + describe(*e.args[0], *left) + " with a subquery (" + std::string(kindName(*right)) + ")",
               e.column);
        }
      }
      return;
    }
    case Expr::Kind::Compare:
      for (const auto& arg : e.args) bindExpr(scope, *arg, any);
      checkComparable(scope, *e.args[0], *e.args[1], e.column);
      return;
    case Expr::Kind::InList:
      for (const auto& arg : e.args) bindExpr(scope, *arg, any);
      // Each list element is checked against the left operand, and an error points at that
      // element.
      for (std::size_t i = 1; i < e.args.size(); ++i) checkComparable(scope, *e.args[0], *e.args[i], e.args[i]->column);
      return;
    case Expr::Kind::Like:
      // The escape is checked before binding: it must be a string literal of exactly one non-NUL
      // UTF-8 character.
      if (e.args.size() > 2) {
        const Expr& escape = *e.args[2];
        const bool one = escape.kind == Expr::Kind::String && isOneCharacter(escape.text);
        if (!one) fail("DQL_E_BAD_ESCAPE", "ESCAPE takes one quoted character", escape.column);
      }
      for (const auto& arg : e.args) bindExpr(scope, *arg, any);
      return;
    case Expr::Kind::Star:
      fail("DQL_E_SYNTAX", "* belongs in the select list", e.column);
    // count(*) reaches here as an operand of HAVING or ORDER BY; in the select list bindOutputs
    // handles it without this check.
    case Expr::Kind::CountStar:
      if (!aggregatesAllowed_) {
        fail("DQL_E_BAD_AGGREGATE", "count(*) belongs in the select list, HAVING or ORDER BY", e.column);
      }
      scope.aggregated = true;
      return;
    case Expr::Kind::Function:
      bindFunction(scope, e, any);
      return;
    default:
      // Not, And, Or, IsNull and literals bind their operands, if any, under the same ANY.
      for (const auto& arg : e.args) bindExpr(scope, *arg, any);
  }
}

}  // namespace docbase::dql
