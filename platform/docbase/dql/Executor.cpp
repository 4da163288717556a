/*
 * Runs parsed DQL statements against one engine session. A SELECT is bound by Binder, turned into
 * SQL by SqlGenerator and queried; the entry point that takes a shape also keeps plans in a
 * PlanCache keyed by statement, type generation and restriction. Changes, updates, creates,
 * deletes and the group, user and type statements check rights and input first, most then work
 * inside a TransactionScope, and each answers with a one-row count or object id. run turns the
 * docbase's errors into DqlErrors carrying a code and the statement's column, hiding the store's
 * own wording.
 */
#include "dql/Executor.h"

#include <algorithm>

#include "dfc/Error.h"
#include "dfc/Time.h"
#include "dql/Binder.h"
#include "dql/DqlError.h"
#include "dql/PlanCache.h"
#include "dql/PlatformAttributes.h"
#include "dql/SqlGenerator.h"
#include "objects/FolderTree.h"
#include "objects/ObjectStore.h"
#include "rules/Save.h"
#include "schema/ObjectIds.h"
#include "security/Accounts.h"
#include "rules/SessionCore.h"

namespace docbase::dql {
namespace {

// Builds the one-row, one-column answer that every statement other than SELECT returns, for
// example objects_updated with "3".
ResultSet single(const std::string& name, std::string value) {
  ResultSet result;
  result.names = {name};
  result.aggregated = {false};
  result.repeating = {false};
  result.rows.push_back({std::move(value)});
  return result;
}

// Attributes the docbase computes itself; no statement may set them.
bool isComputed(const std::string& attr) {
  // Checked both before any object is read and again on each loaded object, so neither UPDATE nor
  // CREATE can write these names.
  static const char* const kComputed[] = {"r_object_id",   "r_object_type", "r_creation_date", "r_modify_date",
                                          "r_modifier",    "r_folder_path", "i_ancestor_id",   "i_folder_id",
                                          "r_content_size", "i_position",    "r_is_internal"};
  return std::any_of(std::begin(kComputed), std::end(kComputed), [&](const char* c) { return attr == c; });
}

// Turns the value side of an operation into text: a literal as written, NULL as empty text,
// ID('x') as x, and DATE('...') as ISO time; anything else is refused at the given column.
std::string literalText(const Expr& e, int column) {
  switch (e.kind) {
    case Expr::Kind::String:
    case Expr::Kind::Number:
    case Expr::Kind::Boolean:
      return e.text;
    case Expr::Kind::Null:
      return {};
    case Expr::Kind::Function:
      if (e.text == "id" && e.args.size() == 1 && e.args[0]->kind == Expr::Kind::String) return e.args[0]->text;
      if (e.text == "date" && !e.args.empty() && e.args[0]->kind == Expr::Kind::String) {
        // With a second argument, the first is read in that format and the result is still
        // normalised to ISO.
        if (e.args.size() > 1) return DFCLib::Time::parse(e.args[0]->text, e.args[1]->text).toIso();
        return DFCLib::Time::fromIso(e.args[0]->text).toIso();
      }
      break;
    default:
      break;
  }
  fail("DQL_E_BAD_VALUE", "a value must be a literal, ID('...') or DATE('...')", column);
}

// The operations of UPDATE and CREATE checked against the named type before any object is read:
// an attribute it lacks, one the docbase keeps, or a value of the wrong kind is an error even
// when no object matches.
void checkOps(const TypeInfo& type, const std::vector<UpdateOp>& ops) {
  for (const auto& op : ops) {
    // LINK and UNLINK carry a folder path, not an attribute, so only the type's kind is checked
    // here; the path is looked up per object in applyOps.
    if (op.kind == UpdateOp::Kind::Link || op.kind == UpdateOp::Kind::Unlink) {
      if (!type.isSysObject()) {
        fail("DQL_E_BAD_LINK", "only documents and folders lie in folders, not '" + type.name() + "' objects", op.column);
      }
      continue;
    }
    const auto index = type.indexOf(op.attr);
    // An attribute unknown to the type that the platform nonetheless knows is reported as
    // read-only rather than as unknown, so the message names the real reason.
    if (!index && platformAttribute(type, op.attr)) {
      fail("DQL_E_READ_ONLY", "attribute '" + op.attr + "' is kept by the docbase", op.column);
    }
    if (!index) fail("DQL_E_BAD_ATTRIBUTE", "'" + op.attr + "' is not an attribute of '" + type.name() + "'", op.column);
    if (isComputed(op.attr)) fail("DQL_E_READ_ONLY", "attribute '" + op.attr + "' is kept by the docbase", op.column);
    const AttrDef& def = type.allAttrs()[*index];
    if (op.kind == UpdateOp::Kind::Append && !def.repeating) {
      fail("DQL_E_NOT_REPEATING", "APPEND needs a repeating attribute, not '" + op.attr + "'", op.column);
    }
    if (op.index && !def.repeating) {
      fail("DQL_E_NOT_REPEATING", "'" + op.attr + "' is not repeating: it takes no index", op.column);
    }
    // TRUNCATE carries no value, so there is nothing to check for kind.
    if (op.kind == UpdateOp::Kind::Truncate) continue;
    // Errors about the value point at the value itself when the operation has one, else at the
    // operation.
    const int column = op.value ? op.value->column : op.column;
    try {
      // The empty object id is passed because no object exists yet; the result is thrown away,
      // only the check matters.
      canonicalValue(def, literalText(*op.value, column), "");
    } catch (const DqlError&) {
      // A DqlError from literalText already has its code and column, so it passes unchanged.
      throw;
    } catch (const DFCLib::Error& e) {
      // "value 'x' for attribute 'a' of object  is not an integer", without the object it has not yet.
      std::string why = e.what();
      // Erasing the 11 characters " of object " keeps one of the two spaces, so "value 'x' for
      // attribute 'a' of object  is not an integer" becomes "value 'x' for attribute 'a' is not an
      // integer".
      if (const auto at = why.find(" of object  "); at != std::string::npos) why.erase(at, 11);
      fail("DQL_E_TYPE", why, column);
    }
  }
}

// Applies the operations in order to one loaded object; later operations see earlier ones, so SET
// a[1] after APPEND a can write the value just appended.
void applyOps(SessionCore& core, ObjectState& state, const std::vector<UpdateOp>& ops) {
  for (const auto& op : ops) {
    if (op.kind == UpdateOp::Kind::Link || op.kind == UpdateOp::Kind::Unlink) {
      if (!state.type->isSysObject()) {
        fail("DQL_E_BAD_LINK", "only documents and folders lie in folders (" + state.id + ")", op.column);
      }
      // The folder is looked up per object, so a missing path fails only when some object matched.
      const auto folder = folders::folderIdByPath(core.db(), op.path);
      if (!folder) fail("DQL_E_BAD_LINK", "no folder at '" + op.path + "'", op.column);
      auto& links = state.all("i_folder_id");
      const auto at = std::find(links.begin(), links.end(), *folder);
      if (op.kind == UpdateOp::Kind::Link) {
        // Linking into a folder the object already lies in leaves i_folder_id as it was.
        if (at == links.end()) links.push_back(*folder);
      } else {
        // Unlinking from a folder the object is not in is an error, not a no-op.
        if (at == links.end()) {
          fail("DQL_E_BAD_LINK", "'" + state.get("object_name") + "' (" + state.id + ") is not linked into '" + op.path + "'",
               op.column);
        }
        links.erase(at);
      }
      continue;
    }
    // Checked again here because a matched object may be of a subtype whose attributes differ from
    // the named type's.
    if (!state.has(op.attr)) {
      fail("DQL_E_BAD_ATTRIBUTE", "'" + op.attr + "' is not an attribute of '" + state.type->name() + "'", op.column);
    }
    if (isComputed(op.attr)) {
      fail("DQL_E_READ_ONLY", "attribute '" + op.attr + "' is kept by the docbase", op.column);
    }
    const AttrDef& def = state.def(op.attr);
    auto& values = state.all(op.attr);
    if (op.kind == UpdateOp::Kind::Truncate) {
      // Truncating a single-valued attribute resets it to its default, since it must keep exactly
      // one value.
      if (def.repeating) values.clear();
      else values = {defaultValue(def)};
      continue;
    }
    // The object id is passed so a conversion error can name the object.
    std::string value = canonicalValue(def, literalText(*op.value, op.column), state.id);
    if (op.kind == UpdateOp::Kind::Append) {
      if (!def.repeating) {
        fail("DQL_E_NOT_REPEATING", "APPEND needs a repeating attribute, not '" + op.attr + "'", op.column);
      }
      values.push_back(std::move(value));
    } else if (op.index) {
      // An index may equal the current count, which appends: with two values, a[2] adds a third
      // and a[3] is out of range.
      if (!def.repeating || *op.index < 0 || *op.index > static_cast<int>(values.size())) {
        fail("DQL_E_BAD_INDEX", "'" + op.attr + "[" + std::to_string(*op.index) + "]' is out of range", op.column);
      }
      if (*op.index == static_cast<int>(values.size())) values.push_back(std::move(value));
      else values[static_cast<std::size_t>(*op.index)] = std::move(value);
    } else if (def.repeating) {
      // Setting a repeating attribute without an index replaces only its first value, or adds one
      // when it has none.
      if (values.empty()) values.push_back(std::move(value));
      else values.front() = std::move(value);
    } else {
      values = {std::move(value)};
    }
  }
}

void requireSuperuser(SessionCore& core, const char* what, int column) {
  if (!core.isSuperuser()) {
    fail("DQL_E_NOT_PERMITTED", std::string("only a superuser may ") + what + " (user '" + core.user() + "')", column);
  }
}

// The column that errors of a whole statement point at: a SELECT's first FROM item, column 1 when
// it has none, else the statement's own column.
int columnOf(const Statement& statement) {
  return std::visit(
      [](const auto& stmt) {
        // Only SelectStmt lacks a column of its own; every other alternative of the variant is
        // taken to have one.
        if constexpr (std::is_same_v<std::decay_t<decltype(stmt)>, SelectStmt>) {
          return stmt.from.empty() ? 1 : stmt.from.front().column;
        } else {
          return stmt.column;
        }
      },
      statement);
}

}  // namespace

// Statements that reach the store through other paths are wrapped here, so every failure leaves as
// a DqlError.
ResultSet Executor::run(const Statement& statement) {
  try {
    return dispatch(statement);
  } catch (const DqlError&) {
    throw;
  } catch (const DFCLib::Error& e) {
    // Refusals of the docbase's rules (a duplicate path, an ACL in use...) keep their words and
    // gain a code and the statement's place; the store's own wording and SQL stay inside.
    const std::string_view what = e.what();
    // Store and constraint errors are replaced by a fixed message so their SQL and table names
    // never reach the user.
    if (what.starts_with("docbase store error") || what.starts_with("constraint failed")) {
      fail("DQL_E_STORE", "store error: the docbase store could not run this statement", columnOf(statement));
    }
    // A message containing " is busy" gets its own code so callers can tell contention from a
    // refusal.
    fail(what.find(" is busy") != std::string_view::npos ? "DQL_E_BUSY" : "DQL_E_REFUSED", std::string(what),
         columnOf(statement));
  }
}

ResultSet Executor::dispatch(const Statement& statement) {
  return std::visit(
      [this](const auto& stmt) -> ResultSet {
        using T = std::decay_t<decltype(stmt)>;
        // Each statement kind goes to its own method; the final else takes any alternative not
        // listed, which here is DROP.
        if constexpr (std::is_same_v<T, SelectStmt>) return select(stmt);
        else if constexpr (std::is_same_v<T, ChangeStmt>) return change(stmt);
        else if constexpr (std::is_same_v<T, UpdateStmt>) return update(stmt);
        else if constexpr (std::is_same_v<T, CreateObjectStmt>) return create(stmt);
        else if constexpr (std::is_same_v<T, DeleteStmt>) return remove(stmt);
        else if constexpr (std::is_same_v<T, CreateTypeStmt>) return createType(stmt);
        else if constexpr (std::is_same_v<T, AlterTypeStmt>) return alterType(stmt);
        else if constexpr (std::is_same_v<T, CreateGroupStmt>) return createGroup(stmt);
        else if constexpr (std::is_same_v<T, AlterGroupStmt>) return alterGroup(stmt);
        else if constexpr (std::is_same_v<T, AlterUserStmt>) return alterUser(stmt);
        else return drop(stmt);
      },
      statement);
}

// The shape is kept in run_ so that resolveParams can fill this run's parameters; the clock lives
// for the whole statement.
ResultSet Executor::run(const std::shared_ptr<const Statement>& statement, const StatementShape& shape) {
  StatementClock clock(core_.db(), core_.statementTimeLimit());
  run_ = &shape;
  const auto* stmt = std::get_if<SelectStmt>(statement.get());
  // Only a SELECT has a plan to cache; every other statement goes through the plain run.
  if (!stmt) return run(*statement);
  try {
    return cachedSelect(statement, *stmt);
  } catch (const DqlError&) {
    throw;
  } catch (const DFCLib::Error& e) {
    fail("DQL_E_REFUSED", e.what(), columnOf(*statement));
  }
}

ResultSet Executor::cachedSelect(const std::shared_ptr<const Statement>& statement, const SelectStmt& selectStmt) {
  const SelectStmt* stmt = &selectStmt;
  // A plan built before the types last changed carries a different generation and no longer
  // matches.
  const std::uint64_t generation = core_.types().generation();
  // A plan holds the permission filter or not, never a user's name: the viewer is bound below.
  const bool restricted = !core_.isSuperuser();
  // Superusers and other users get separate plans, since only the restricted binding joins the
  // permission tables.
  const Plan* plan = core_.attachment<PlanCache>().find(statement.get(), generation, restricted);
  if (!plan) {
    Binder binder(core_.types(), restricted);
    const auto bound = binder.bind(*stmt);
    Plan fresh;
    fresh.statement = statement;
    fresh.typesGeneration = generation;
    fresh.restricted = restricted;
    fresh.sql = generator().generate(*bound);
    for (const auto& out : bound->outputs) {
      fresh.shape.names.push_back(out.name);
      fresh.shape.aggregated.push_back(out.aggregated);
      fresh.shape.repeating.push_back(out.column && out.column->repeating);
    }
    core_.attachment<PlanCache>().store(std::move(fresh));
    // Found again after storing so that plan points at the copy the cache owns, not at the
    // moved-from local.
    plan = core_.attachment<PlanCache>().find(statement.get(), generation, restricted);
  }
  // Parameters, including the user, are bound on every run, which lets one plan serve different
  // users of the same restriction.
  const auto params = resolveParams(plan->sql.params, run_, &core_.user());
  // The cached column names and flags are copied, then this run's rows are added.
  ResultSet result = plan->shape;
  result.rows = query(plan->sql.sql, params);
  return result;
}

std::vector<SqlRow> Executor::query(const std::string& sql, const std::vector<SqlValue>& params) {
  try {
    return core_.db().query(sql, params);
  } catch (const DqlError&) {
    throw;
  } catch (const DFCLib::Error& e) {
    // The store's own wording and the SQL stay inside the engine.
    if (std::string_view(e.what()).starts_with("docbase store error")) {
      // A store failure during a query is reported at column 1; other errors are rethrown as they
      // came.
      fail("DQL_E_STORE", "store error: the docbase store could not run this statement", 1);
    }
    throw;
  }
}

// Binds and generates exactly as a SELECT would, but returns the SQL instead of running it.
std::string Executor::explain(const Statement& statement) {
  const auto* stmt = std::get_if<SelectStmt>(&statement);
  if (!stmt) throw DFCLib::Error("only a SELECT has SQL to show");
  Binder binder(core_.types(), !core_.isSuperuser());
  const auto bound = binder.bind(*stmt);
  return generator().generate(*bound).sql;
}

// The uncached path: binds and generates again on each call, with the same output flags as a
// cached plan.
ResultSet Executor::select(const SelectStmt& stmt) {
  Binder binder(core_.types(), !core_.isSuperuser());
  const auto bound = binder.bind(stmt);
  const auto generated = generator().generate(*bound);
  ResultSet result;
  for (const auto& out : bound->outputs) {
    result.names.push_back(out.name);
    result.aggregated.push_back(out.aggregated);
    result.repeating.push_back(out.column && out.column->repeating);
  }
  result.rows = query(generated.sql, resolveParams(generated.params, run_, &core_.user()));
  return result;
}

SqlGenerator Executor::generator() {
  // Only a non-superuser's generator is given the user name, for the permission filter joined by a
  // restricted binding.
  if (core_.isSuperuser()) return SqlGenerator(core_.db().dialect());
  return SqlGenerator(core_.db().dialect(), core_.user());
}

// Finds the objects a statement acts on by building SELECT r_object_id FROM type WHERE where and
// running it through select, so the same binding and restriction apply.
std::vector<std::string> Executor::matchingIds(const std::string& type, const ExprPtr& where, int column) {
  SelectStmt stmt;
  auto id = std::make_shared<Expr>();
  id->kind = Expr::Kind::Column;
  id->text = "r_object_id";
  id->column = column;
  stmt.items.push_back({id, ""});
  stmt.from.push_back({type, "", column, true});
  stmt.where = where;
  std::vector<std::string> ids;
  // A null id in a row becomes empty text.
  for (const auto& row : select(stmt).rows) ids.push_back(row[0].value_or(""));
  return ids;
}

ResultSet Executor::change(const ChangeStmt& stmt) {
  auto from = core_.types().find(stmt.fromType);
  auto to = core_.types().find(stmt.toType);
  if (!from) fail("DQL_E_BAD_TYPE", "unknown type '" + stmt.fromType + "'", stmt.column);
  if (!to) fail("DQL_E_BAD_TYPE", "unknown type '" + stmt.toType + "'", stmt.toColumn);
  // down: the target is the direct subtype of the source; up: the target is its direct supertype.
  // Both false means an unrelated or more distant type.
  const bool down = to->super() == from.get();
  const bool up = from->super() == to.get();
  if (!from->isSysObject() || !to->isSysObject() || !(down || up) || to->name() == "dm_sysobject") {
    fail("DQL_E_BAD_TYPE_CHANGE",
         "cannot change '" + from->name() + "' objects to '" + to->name() +
             "': only a document or folder type to its direct supertype or subtype",
         stmt.toColumn);
  }
  Connection& db = core_.db();
  TransactionScope txn(db);
  const std::string now = DFCLib::Time::now().toIso();
  int changed = 0;
  // The matching ids are read before any row changes, so each object is visited once.
  for (const auto& id : matchingIds(stmt.fromType, stmt.where, stmt.column)) {
    // Objects of a subtype of the named type keep their own type.
    if (store::typeOf(db, id) != from->name()) continue;
    // Each object needs write permission; one refusal fails the statement and the transaction does
    // not commit.
    requireLevel(core_, *store::load(db, core_.types(), id), access::kWrite);
    if (down) {
      // Going down adds an empty row to the subtype's own _s table, so its new attributes start
      // empty; going up removes the old subtype's row, dropping the values it held.
      db.execute("INSERT INTO " + db.dialect().quote(to->singleTable()) + " (r_object_id) VALUES (?)", {id});
    } else {
      db.execute("DELETE FROM " + db.dialect().quote(from->singleTable()) + " WHERE r_object_id = ?", {id});
    }
    db.execute("UPDATE dm_sysobject_s SET r_object_type = ?, r_modify_date = ?, r_modifier = ?, i_vstamp = i_vstamp + 1 "
               "WHERE r_object_id = ?",
               {to->name(), now, core_.user(), id});
    // The type is updated in both dm_sysobject_s and dmi_object_type, so both keep naming the same
    // type.
    db.execute("UPDATE dmi_object_type SET r_object_type = ? WHERE r_object_id = ?", {to->name(), id});
    if (to->isFolder() || from->isFolder()) {
      // A folder turned cabinet, or back, must still keep the rules of where it may lie.
      auto state = store::load(db, core_.types(), id);
      if (to->isFolder()) folders::placeFolder(db, *state);
      store::write(db, *state);
    }
    ++changed;
  }
  txn.commit();
  return single("objects_changed", std::to_string(changed));
}

ResultSet Executor::update(const UpdateStmt& stmt) {
  const auto type = core_.types().find(stmt.type);
  if (!type) fail("DQL_E_BAD_TYPE", "unknown type '" + stmt.type + "'", stmt.column);
  checkOps(*type, stmt.ops);
  TransactionScope txn(core_.db());
  int updated = 0;
  for (const auto& id : matchingIds(stmt.type, stmt.where, stmt.column)) {
    auto state = store::load(core_.db(), core_.types(), id);
    // An id that no longer loads is skipped and not counted.
    if (!state) continue;
    applyOps(core_, *state, stmt.ops);
    // Each object is saved separately, so the docbase's save rules run once per changed object.
    saveObject(core_, *state);
    ++updated;
  }
  txn.commit();
  return single("objects_updated", std::to_string(updated));
}

ResultSet Executor::create(const CreateObjectStmt& stmt) {
  auto type = core_.types().find(stmt.type);
  if (!type) fail("DQL_E_BAD_TYPE", "unknown type '" + stmt.type + "'", stmt.column);
  // dm_type objects are refused here even though they are a named type.
  if (type->isA("dm_type")) fail("DQL_E_BAD_TYPE", "types are made with CREATE TYPE", stmt.column);
  if (type->isA("dm_user")) requireSuperuser(core_, "create users", stmt.column);
  checkOps(*type, stmt.ops);
  TransactionScope txn(core_.db());
  // The new object gets a fresh id from the type's tag; the id appears in the answer once saved.
  ObjectState state = makeState(type, allocateObjectId(core_.db(), type->tag()));
  applyOps(core_, state, stmt.ops);
  saveObject(core_, state);
  txn.commit();
  return single("object_created", state.id);
}

ResultSet Executor::remove(const DeleteStmt& stmt) {
  if (!core_.types().find(stmt.type)) fail("DQL_E_BAD_TYPE", "unknown type '" + stmt.type + "'", stmt.column);
  TransactionScope txn(core_.db());
  int deleted = 0;
  for (const auto& id : matchingIds(stmt.type, stmt.where, stmt.column)) {
    // Every matched id is counted, and deleteObject runs once per id inside the one transaction.
    deleteObject(core_, id);
    ++deleted;
  }
  txn.commit();
  return single("objects_deleted", std::to_string(deleted));
}

ResultSet Executor::createType(const CreateTypeStmt& stmt) {
  requireSuperuser(core_, "create types", stmt.column);
  // Names ending in _s or _r are refused, so a type name never reads like one of the _s or _r
  // tables FROM may name.
  for (const auto& suffix : {"_s", "_r"}) {
    if (stmt.name.ends_with(suffix)) {
      fail("DQL_E_BAD_TYPE", "a type name cannot end in '" + std::string(suffix) + "'", stmt.column);
    }
  }
  core_.types().createType(stmt.name, stmt.superType, stmt.attrs);
  // The answer is the id of the dm_type object that createType stored under the new name.
  const auto id = core_.db().scalar("SELECT r_object_id FROM dm_type_s WHERE name = ?", {stmt.name});
  return single("object_created", id.value_or(""));
}

ResultSet Executor::alterType(const AlterTypeStmt& stmt) {
  requireSuperuser(core_, "alter types", stmt.column);
  core_.types().addAttributes(stmt.name, stmt.added);
  return single("objects_updated", "1");
}


ResultSet Executor::createGroup(const CreateGroupStmt& stmt) {
  requireSuperuser(core_, "create groups", stmt.column);
  TransactionScope txn(core_.db());
  // group_name is put through canonicalValue like any attribute value before the object is saved.
  ObjectState state = makeState(core_.types().require("dm_group"), allocateObjectId(core_.db(), "12"));
  state.put("group_name", canonicalValue(state.def("group_name"), stmt.name, state.id));
  for (const auto& member : stmt.members) {
    // A member is listed as a group when a group of that name exists, otherwise as a user; user
    // names are not looked up.
    const bool isGroup = core_.db().scalar("SELECT 1 FROM dm_group_s WHERE group_name = ?", {member}).has_value();
    state.all(isGroup ? "groups_names" : "users_names").push_back(member);
  }
  saveObject(core_, state);
  txn.commit();
  return single("object_created", state.id);
}

ResultSet Executor::alterGroup(const AlterGroupStmt& stmt) {
  requireSuperuser(core_, "change groups", stmt.column);
  TransactionScope txn(core_.db());
  const auto id = core_.db().scalar("SELECT r_object_id FROM dm_group_s WHERE group_name = ?", {stmt.name});
  if (!id) fail("DQL_E_BAD_GROUP", "group '" + stmt.name + "' does not exist", stmt.column);
  auto state = store::load(core_.db(), core_.types(), *id);
  for (const auto& member : stmt.members) {
    auto& users = state->all("users_names");
    auto& groups = state->all("groups_names");
    if (stmt.add) {
      const bool isGroup = core_.db().scalar("SELECT 1 FROM dm_group_s WHERE group_name = ?", {member}).has_value();
      auto& list = isGroup ? groups : users;
      // Adding a member already listed changes nothing.
      if (std::find(list.begin(), list.end(), member) == list.end()) list.push_back(member);
    } else {
      // A member is removed from both lists; if neither list held it, the sizes are unchanged and
      // the statement fails.
      const auto before = users.size() + groups.size();
      users.erase(std::remove(users.begin(), users.end(), member), users.end());
      groups.erase(std::remove(groups.begin(), groups.end(), member), groups.end());
      if (users.size() + groups.size() == before) {
        fail("DQL_E_BAD_MEMBER", "'" + member + "' is not a member of group '" + stmt.name + "'", stmt.column);
      }
    }
  }
  saveObject(core_, *state);
  txn.commit();
  return single("objects_updated", "1");
}

ResultSet Executor::alterUser(const AlterUserStmt& stmt) {
  // A user may change their own password; only another user's needs a superuser.
  if (stmt.name != core_.user()) requireSuperuser(core_, "change another user's password", stmt.column);
  setPassword(core_.db(), stmt.name, stmt.password);
  return single("objects_updated", "1");
}

// The list name is used both as the column in dm_group_r and as the attribute removed from; every
// group naming the member is loaded, edited and saved.
void Executor::leaveGroups(const std::string& member, const char* list) {
  const auto rows = core_.db().query("SELECT DISTINCT r_object_id FROM dm_group_r WHERE " + std::string(list) + " = ?",
                                     {member});
  for (const auto& row : rows) {
    auto state = store::load(core_.db(), core_.types(), row[0].value_or(""));
    if (!state) continue;
    auto& names = state->all(list);
    names.erase(std::remove(names.begin(), names.end(), member), names.end());
    saveObject(core_, *state);
  }
}

ResultSet Executor::drop(const DropStmt& stmt) {
  Connection& db = core_.db();
  switch (stmt.kind) {
    case DropStmt::Kind::Group: {
      requireSuperuser(core_, "drop groups", stmt.column);
      TransactionScope txn(db);
      const auto id = db.scalar("SELECT r_object_id FROM dm_group_s WHERE group_name = ?", {stmt.name});
      if (!id) fail("DQL_E_BAD_GROUP", "group '" + stmt.name + "' does not exist", stmt.column);
      // A dropped group is first taken out of every group that lists it, so no group keeps naming
      // it.
      leaveGroups(stmt.name, "groups_names");
      deleteObject(core_, *id);
      txn.commit();
      return single("objects_deleted", "1");
    }
    case DropStmt::Kind::User: {
      requireSuperuser(core_, "drop users", stmt.column);
      // Refused before the lookup, so a user cannot remove their own account.
      if (stmt.name == core_.user()) fail("DQL_E_REFUSED", "a user cannot drop themself ('" + stmt.name + "')", stmt.column);
      TransactionScope txn(db);
      const auto id = db.scalar("SELECT r_object_id FROM dm_user_s WHERE user_name = ?", {stmt.name});
      if (!id) fail("DQL_E_BAD_USER", "user '" + stmt.name + "' does not exist", stmt.column);
      leaveGroups(stmt.name, "users_names");
      deleteObject(core_, *id);
      txn.commit();
      return single("objects_deleted", "1");
    }
    case DropStmt::Kind::Type:
      break;
  }
  requireSuperuser(core_, "drop types", stmt.column);
  auto type = core_.types().find(stmt.name);
  if (!type) fail("DQL_E_BAD_TYPE", "unknown type '" + stmt.name + "'", stmt.column);
  // Types named with the docbase's dm_ or dmi_ prefixes are never dropped.
  if (stmt.name.starts_with("dm_") || stmt.name.starts_with("dmi_")) {
    fail("DQL_E_REFUSED", "'" + stmt.name + "' is a type of the docbase itself, one of the docbase's own: it stays",
         stmt.column);
  }
  // Every registered type is scanned; any direct subtype keeps this type in place.
  for (const auto& other : core_.types().all()) {
    if (other->super() == type.get()) {
      fail("DQL_E_REFUSED",
           "type '" + stmt.name + "' has subtype '" + other->name() + "': drop it first (a type that has subtypes stays)",
           stmt.column);
    }
  }
  // Objects are counted in the type's single table, so an object of the type blocks the drop.
  const auto objects = db.scalar("SELECT count(*) FROM " + db.dialect().quote(type->singleTable()));
  // A missing count is read as zero.
  if (objects.value_or("0") != "0") {
    fail("DQL_E_REFUSED", "type '" + stmt.name + "' still has " + *objects + " objects", stmt.column);
  }
  // The catalogue's own rule for taking a type out: its tables and its dm_type object together.
  core_.types().dropType(stmt.name);
  return single("objects_deleted", "1");
}

}  // namespace docbase::dql
