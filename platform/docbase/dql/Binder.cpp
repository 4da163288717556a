#include "dql/Binder.h"

#include <algorithm>

#include "dfc/Error.h"
#include "schema/TypeRegistry.h"

namespace docbase::dql {
namespace {

[[noreturn]] void fail(const std::string& code, const std::string& message, int column) {
  throw DFCLib::Error("[" + code + "] " + message + " at column " + std::to_string(column));
}

const TypeInfo* declaringType(const TypeInfo& type, const std::string& attr) {
  for (const TypeInfo* t = &type; t; t = t->super()) {
    for (const auto& a : t->ownAttrs()) {
      if (a.name == attr) return t;
    }
  }
  return nullptr;
}

// One whole UTF-8 character, not NUL: what the store takes as an escape.
bool isOneCharacter(const std::string& text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xe  ? 3
                             : (lead >> 3) == 0x1e ? 4
                                                   : 0;
  if (length == 0 || text.size() != length || lead == 0) return false;
  return std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return (c & 0xc0) == 0x80; });
}

bool isLiteral(const Expr& e) {
  return e.kind == Expr::Kind::String || e.kind == Expr::Kind::Number || e.kind == Expr::Kind::Boolean;
}

}  // namespace

std::unique_ptr<BoundSelect> Binder::bind(const SelectStmt& stmt, BoundSelect* outer) {
  auto scope = std::make_unique<BoundSelect>();
  scope->stmt = &stmt;
  scope->outer = outer;
  for (const auto& item : stmt.from) bindSource(*scope, item);
  bindOutputs(*scope);
  if (stmt.where) bindExpr(*scope, *stmt.where, nullptr);
  for (const auto& order : stmt.orderBy) {
    const Expr& e = *order.expr;
    if (e.kind == Expr::Kind::Number) {
      const std::string& digits = e.text;
      const bool valid = !digits.empty() && digits.size() < 6 && digits.find_first_not_of("0123456789") == std::string::npos;
      const int position = valid ? std::stoi(digits) : 0;
      if (position < 1 || position > static_cast<int>(scope->outputs.size())) {
        fail("DQL_E_BAD_ORDER", "ORDER BY position " + digits + " is not in the select list", e.column);
      }
      continue;
    }
    if (e.kind == Expr::Kind::Column && e.qualifier.empty()) {
      const auto it = std::find_if(scope->outputs.begin(), scope->outputs.end(),
                                   [&](const OutputColumn& o) { return o.name == e.text; });
      if (it != scope->outputs.end()) continue;
    }
    if (e.kind != Expr::Kind::Column && e.kind != Expr::Kind::Function) {
      fail("DQL_E_BAD_ORDER", "ORDER BY takes attribute names or select-list positions", e.column);
    }
    bindExpr(*scope, e, nullptr);
    if (e.kind == Expr::Kind::Column && scope->columns.at(&e).repeating) {
      fail("DQL_E_BAD_ORDER", "cannot order by repeating attribute '" + e.text + "'", e.column);
    }
  }
  return scope;
}

void Binder::bindSource(BoundSelect& scope, const FromItem& item) {
  BoundSource source;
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
  if (!source.type) classify(true);
  if (!source.type) fail("DQL_E_BAD_TYPE", "unknown type or table '" + item.name + "'", item.column);
  source.name = item.alias.empty() ? item.name : item.alias;
  for (const auto& other : scope.sources) {
    if (other.name == source.name) fail("DQL_E_BAD_QUALIFIER", "'" + source.name + "' is named twice in FROM", item.column);
  }
  source.sqlAlias = "t" + std::to_string(aliasCounter_++);
  if (restricted_ && source.kind == BoundSource::Kind::Type && source.type->isSysObject()) {
    const TypeInfo* root = source.type->chain().front();
    if (root != source.type.get()) source.singleJoins.insert(root);
  }
  scope.sources.push_back(std::move(source));
}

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
  if (!owner) return std::nullopt;
  const AttrDef& def = type.allAttrs()[*type.indexOf(name)];
  if (source.kind != BoundSource::Kind::Type) {
    // A registered table holds only the attributes its own type declares, single or repeating.
    const bool wantRepeating = source.kind == BoundSource::Kind::RepeatingTable;
    if (owner != &type || def.repeating != wantRepeating) return std::nullopt;
    ref.inRepeatingTable = wantRepeating;
  }
  ref.owner = owner;
  ref.kind = def.kind;
  ref.repeating = source.kind == BoundSource::Kind::Type && def.repeating;
  return ref;
}

ColumnRef Binder::resolve(BoundSelect& scope, const Expr& column) {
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
  const std::string where = scope.sources.empty() ? std::string() : " of '" + scope.sources[0].type->name() + "'";
  fail("DQL_E_BAD_ATTRIBUTE", "'" + column.text + "' is not an attribute" + where, column.column);
}

void Binder::useColumn(BoundSelect&, const ColumnRef& ref) {
  BoundSource& source = ref.scope->sources[ref.source];
  if (source.kind == BoundSource::Kind::Type && !ref.repeating && ref.owner != source.type.get()) {
    source.singleJoins.insert(ref.owner);
  }
}

void Binder::bindOutputs(BoundSelect& scope) {
  const auto& items = scope.stmt->items;
  for (const auto& item : items) {
    const Expr& e = *item.expr;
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
        if (ref.scope != &scope) fail("DQL_E_BAD_ATTRIBUTE", "'" + e.text + "' belongs to an outer query", e.column);
        scope.columns[&e] = ref;
        useColumn(scope, ref);
        out.column = ref;
        out.name = e.text;
        break;
      }
      case Expr::Kind::CountStar:
        out.name = "count";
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
        out.name = "c" + std::to_string(scope.outputs.size());
    }
    if (!item.alias.empty()) out.name = item.alias;
    scope.outputs.push_back(std::move(out));
  }
  for (const auto& out : scope.outputs) {
    if (out.column && out.column->name == "r_object_id" &&
        scope.sources[out.column->source].kind == BoundSource::Kind::Type) {
      scope.objectIdSelected = true;
    }
  }
  for (auto& out : scope.outputs) {
    if (!out.column || !out.column->repeating) continue;
    if (scope.objectIdSelected) {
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
      if (ref.repeating) {
        if (!any) {
          // Inside a select-list function a repeating attribute gives one row per value.
          fail("DQL_E_REPEATING_NEEDS_ANY", "repeating attribute '" + e.text + "' needs ANY here", e.column);
        }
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
      if (any) fail("DQL_E_BAD_ANY", "ANY cannot be nested", e.column);
      bindExpr(scope, *e.args[0], &e);
      if (!scope.anys.count(&e)) fail("DQL_E_BAD_ANY", "ANY needs a repeating attribute", e.column);
      return;
    case Expr::Kind::Folder: {
      const bool ok = !scope.sources.empty() && scope.sources[0].kind == BoundSource::Kind::Type &&
                      scope.sources[0].type->isSysObject();
      if (!ok) fail("DQL_E_BAD_FOLDER", "FOLDER and CABINET need a document or folder type first in FROM", e.column);
      return;
    }
    case Expr::Kind::Subquery:
    case Expr::Kind::InSelect: {
      auto sub = bind(*e.subquery, &scope);
      if (sub->outputs.size() != 1) {
        fail("DQL_E_BAD_SUBQUERY", "a subquery used as a value must select exactly one attribute", e.column);
      }
      scope.subqueries[&e] = std::move(sub);
      for (const auto& arg : e.args) bindExpr(scope, *arg, any);
      return;
    }
    case Expr::Kind::Like:
      if (e.args.size() > 2) {
        const Expr& escape = *e.args[2];
        const bool one = escape.kind == Expr::Kind::String && isOneCharacter(escape.text);
        if (!one) fail("DQL_E_BAD_ESCAPE", "ESCAPE takes one quoted character", escape.column);
      }
      for (const auto& arg : e.args) bindExpr(scope, *arg, any);
      return;
    case Expr::Kind::Star:
    case Expr::Kind::CountStar:
      fail("DQL_E_SYNTAX", "count(*) and * belong in the select list", e.column);
    case Expr::Kind::Function:
      if (e.text == "id" || e.text == "date") {
        const bool ok = !e.args.empty() && e.args.size() <= 2 &&
                        std::all_of(e.args.begin(), e.args.end(),
                                    [](const ExprPtr& a) { return a->kind == Expr::Kind::String; }) &&
                        (e.text == "date" || e.args.size() == 1);
        if (!ok) fail("DQL_E_BAD_FUNCTION", e.text + "() takes a quoted text", e.column);
        return;
      }
      if (e.args.size() != 1) fail("DQL_E_BAD_FUNCTION", e.text + "() takes one argument", e.column);
      bindExpr(scope, *e.args[0], any);
      return;
    default:
      for (const auto& arg : e.args) bindExpr(scope, *arg, any);
  }
}

}  // namespace docbase::dql
