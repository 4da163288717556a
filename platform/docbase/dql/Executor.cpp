#include "dql/Executor.h"

#include <algorithm>

#include "dfc/Error.h"
#include "dfc/Time.h"
#include "dql/Binder.h"
#include "dql/PlanCache.h"
#include "dql/SqlGenerator.h"
#include "objects/FolderTree.h"
#include "objects/ObjectStore.h"
#include "rules/Save.h"
#include "schema/ObjectIds.h"
#include "security/Accounts.h"
#include "rules/SessionCore.h"

namespace docbase::dql {
namespace {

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
  static const char* const kComputed[] = {"r_object_id",   "r_object_type", "r_creation_date", "r_modify_date",
                                          "r_modifier",    "r_folder_path", "i_ancestor_id",   "i_folder_id",
                                          "r_content_size", "i_position",    "r_is_internal"};
  return std::any_of(std::begin(kComputed), std::end(kComputed), [&](const char* c) { return attr == c; });
}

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
        if (e.args.size() > 1) return DFCLib::Time::parse(e.args[0]->text, e.args[1]->text).toIso();
        return DFCLib::Time::fromIso(e.args[0]->text).toIso();
      }
      break;
    default:
      break;
  }
  throw DFCLib::Error("[DQL_E_BAD_VALUE] a value must be a literal, ID('...') or DATE('...') at column " +
                      std::to_string(column));
}

void applyOps(SessionCore& core, ObjectState& state, const std::vector<UpdateOp>& ops) {
  for (const auto& op : ops) {
    if (op.kind == UpdateOp::Kind::Link || op.kind == UpdateOp::Kind::Unlink) {
      if (!state.type->isSysObject()) {
        throw DFCLib::Error("[DQL_E_BAD_LINK] only documents and folders lie in folders (" + state.id + ")");
      }
      const auto folder = folders::folderIdByPath(core.db(), op.path);
      if (!folder) throw DFCLib::Error("[DQL_E_BAD_LINK] no folder at '" + op.path + "'");
      auto& links = state.all("i_folder_id");
      const auto at = std::find(links.begin(), links.end(), *folder);
      if (op.kind == UpdateOp::Kind::Link) {
        if (at == links.end()) links.push_back(*folder);
      } else {
        if (at == links.end()) {
          throw DFCLib::Error("[DQL_E_BAD_LINK] '" + state.get("object_name") + "' (" + state.id +
                              ") is not linked into '" + op.path + "'");
        }
        links.erase(at);
      }
      continue;
    }
    if (!state.has(op.attr)) {
      throw DFCLib::Error("[DQL_E_BAD_ATTRIBUTE] '" + op.attr + "' is not an attribute of '" + state.type->name() +
                          "' at column " + std::to_string(op.column));
    }
    if (isComputed(op.attr)) {
      throw DFCLib::Error("[DQL_E_READ_ONLY] attribute '" + op.attr + "' is kept by the docbase at column " +
                          std::to_string(op.column));
    }
    const AttrDef& def = state.def(op.attr);
    auto& values = state.all(op.attr);
    if (op.kind == UpdateOp::Kind::Truncate) {
      if (def.repeating) values.clear();
      else values = {defaultValue(def)};
      continue;
    }
    std::string value = canonicalValue(def, literalText(*op.value, op.column), state.id);
    if (op.kind == UpdateOp::Kind::Append) {
      if (!def.repeating) {
        throw DFCLib::Error("[DQL_E_NOT_REPEATING] APPEND needs a repeating attribute, not '" + op.attr + "'");
      }
      values.push_back(std::move(value));
    } else if (op.index) {
      if (!def.repeating || *op.index < 0 || *op.index > static_cast<int>(values.size())) {
        throw DFCLib::Error("[DQL_E_BAD_INDEX] '" + op.attr + "[" + std::to_string(*op.index) + "]' is out of range");
      }
      if (*op.index == static_cast<int>(values.size())) values.push_back(std::move(value));
      else values[static_cast<std::size_t>(*op.index)] = std::move(value);
    } else if (def.repeating) {
      if (values.empty()) values.push_back(std::move(value));
      else values.front() = std::move(value);
    } else {
      values = {std::move(value)};
    }
  }
}

void requireSuperuser(SessionCore& core, const char* what) {
  if (!core.isSuperuser()) {
    throw DFCLib::Error(std::string("[DQL_E_NOT_PERMITTED] only a superuser may ") + what + " (user '" + core.user() +
                        "')");
  }
}

}  // namespace

ResultSet Executor::run(const Statement& statement) {
  return std::visit(
      [this](const auto& stmt) -> ResultSet {
        using T = std::decay_t<decltype(stmt)>;
        if constexpr (std::is_same_v<T, SelectStmt>) return select(stmt);
        else if constexpr (std::is_same_v<T, ChangeStmt>) return change(stmt);
        else if constexpr (std::is_same_v<T, UpdateStmt>) return update(stmt);
        else if constexpr (std::is_same_v<T, CreateObjectStmt>) return create(stmt);
        else if constexpr (std::is_same_v<T, DeleteStmt>) return remove(stmt);
        else if constexpr (std::is_same_v<T, CreateTypeStmt>) return createType(stmt);
        else if constexpr (std::is_same_v<T, AlterTypeStmt>) return alterType(stmt);
        else if constexpr (std::is_same_v<T, DropTypeStmt>) return dropType(stmt);
        else if constexpr (std::is_same_v<T, CreateGroupStmt>) return createGroup(stmt);
        else if constexpr (std::is_same_v<T, AlterGroupStmt>) return alterGroup(stmt);
        else return alterUser(stmt);
      },
      statement);
}

ResultSet Executor::run(const std::shared_ptr<const Statement>& statement) {
  StatementClock clock(core_.db(), core_.statementTimeLimit());
  const auto* stmt = std::get_if<SelectStmt>(statement.get());
  if (!stmt) return run(*statement);
  const std::uint64_t generation = core_.types().generation();
  const Plan* plan = core_.attachment<PlanCache>().find(statement.get(), generation);
  if (!plan) {
    Binder binder(core_.types(), !core_.isSuperuser());
    const auto bound = binder.bind(*stmt);
    Plan fresh;
    fresh.statement = statement;
    fresh.typesGeneration = generation;
    fresh.sql = generator().generate(*bound);
    for (const auto& out : bound->outputs) {
      fresh.shape.names.push_back(out.name);
      fresh.shape.aggregated.push_back(out.aggregated);
      fresh.shape.repeating.push_back(out.column && out.column->repeating);
    }
    core_.attachment<PlanCache>().store(std::move(fresh));
    plan = core_.attachment<PlanCache>().find(statement.get(), generation);
  }
  ResultSet result = plan->shape;
  result.rows = core_.db().query(plan->sql.sql, plan->sql.params);
  return result;
}

std::string Executor::explain(const Statement& statement) {
  const auto* stmt = std::get_if<SelectStmt>(&statement);
  if (!stmt) throw DFCLib::Error("only a SELECT has SQL to show");
  Binder binder(core_.types(), !core_.isSuperuser());
  const auto bound = binder.bind(*stmt);
  return generator().generate(*bound).sql;
}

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
  result.rows = core_.db().query(generated.sql, generated.params);
  return result;
}

SqlGenerator Executor::generator() {
  if (core_.isSuperuser()) return SqlGenerator(core_.db().dialect());
  return SqlGenerator(core_.db().dialect(), core_.user());
}

std::vector<std::string> Executor::matchingIds(const std::string& type, const ExprPtr& where, int column) {
  SelectStmt stmt;
  auto id = std::make_shared<Expr>();
  id->kind = Expr::Kind::Column;
  id->text = "r_object_id";
  id->column = column;
  stmt.items.push_back({id, ""});
  stmt.from.push_back({type, "", column});
  stmt.where = where;
  std::vector<std::string> ids;
  for (const auto& row : select(stmt).rows) ids.push_back(row[0].value_or(""));
  return ids;
}

ResultSet Executor::change(const ChangeStmt& stmt) {
  auto from = core_.types().find(stmt.fromType);
  auto to = core_.types().find(stmt.toType);
  if (!from) throw DFCLib::Error("[DQL_E_BAD_TYPE] unknown type '" + stmt.fromType + "'");
  if (!to) throw DFCLib::Error("[DQL_E_BAD_TYPE] unknown type '" + stmt.toType + "'");
  const bool down = to->super() == from.get();
  const bool up = from->super() == to.get();
  if (!from->isSysObject() || !to->isSysObject() || !(down || up) || to->name() == "dm_sysobject") {
    throw DFCLib::Error("[DQL_E_BAD_TYPE_CHANGE] cannot change '" + from->name() + "' objects to '" + to->name() +
                        "': only a document or folder type to its direct supertype or subtype");
  }
  Connection& db = core_.db();
  TransactionScope txn(db);
  const std::string now = DFCLib::Time::now().toIso();
  int changed = 0;
  for (const auto& id : matchingIds(stmt.fromType, stmt.where, stmt.column)) {
    // Objects of a subtype of the named type keep their own type.
    if (store::typeOf(db, id) != from->name()) continue;
    requireLevel(core_, *store::load(db, core_.types(), id), access::kWrite);
    if (down) {
      db.execute("INSERT INTO " + db.dialect().quote(to->singleTable()) + " (r_object_id) VALUES (?)", {id});
    } else {
      db.execute("DELETE FROM " + db.dialect().quote(from->singleTable()) + " WHERE r_object_id = ?", {id});
    }
    db.execute("UPDATE dm_sysobject_s SET r_object_type = ?, r_modify_date = ?, r_modifier = ?, i_vstamp = i_vstamp + 1 "
               "WHERE r_object_id = ?",
               {to->name(), now, core_.user(), id});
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
  core_.types().require(stmt.type);
  TransactionScope txn(core_.db());
  int updated = 0;
  for (const auto& id : matchingIds(stmt.type, stmt.where, stmt.column)) {
    auto state = store::load(core_.db(), core_.types(), id);
    if (!state) continue;
    applyOps(core_, *state, stmt.ops);
    saveObject(core_, *state);
    ++updated;
  }
  txn.commit();
  return single("objects_updated", std::to_string(updated));
}

ResultSet Executor::create(const CreateObjectStmt& stmt) {
  auto type = core_.types().find(stmt.type);
  if (!type) throw DFCLib::Error("[DQL_E_BAD_TYPE] unknown type '" + stmt.type + "'");
  if (type->isA("dm_type")) throw DFCLib::Error("[DQL_E_BAD_TYPE] types are made with CREATE TYPE");
  if (type->isA("dm_user")) requireSuperuser(core_, "create users");
  TransactionScope txn(core_.db());
  ObjectState state = makeState(type, allocateObjectId(core_.db(), type->tag()));
  applyOps(core_, state, stmt.ops);
  saveObject(core_, state);
  txn.commit();
  return single("object_created", state.id);
}

ResultSet Executor::remove(const DeleteStmt& stmt) {
  core_.types().require(stmt.type);
  TransactionScope txn(core_.db());
  int deleted = 0;
  for (const auto& id : matchingIds(stmt.type, stmt.where, stmt.column)) {
    deleteObject(core_, id);
    ++deleted;
  }
  txn.commit();
  return single("objects_deleted", std::to_string(deleted));
}

ResultSet Executor::createType(const CreateTypeStmt& stmt) {
  requireSuperuser(core_, "create types");
  for (const auto& suffix : {"_s", "_r"}) {
    if (stmt.name.ends_with(suffix)) {
      throw DFCLib::Error("[DQL_E_BAD_TYPE] a type name cannot end in '" + std::string(suffix) + "'");
    }
  }
  core_.types().createType(stmt.name, stmt.superType, stmt.attrs);
  const auto id = core_.db().scalar("SELECT r_object_id FROM dm_type_s WHERE name = ?", {stmt.name});
  return single("object_created", id.value_or(""));
}

ResultSet Executor::alterType(const AlterTypeStmt& stmt) {
  requireSuperuser(core_, "alter types");
  core_.types().addAttributes(stmt.name, stmt.added);
  return single("objects_updated", "1");
}

ResultSet Executor::dropType(const DropTypeStmt& stmt) {
  requireSuperuser(core_, "drop types");
  core_.types().dropType(stmt.name);
  return single("objects_deleted", "1");
}

ResultSet Executor::createGroup(const CreateGroupStmt& stmt) {
  requireSuperuser(core_, "create groups");
  TransactionScope txn(core_.db());
  ObjectState state = makeState(core_.types().require("dm_group"), allocateObjectId(core_.db(), "12"));
  state.put("group_name", canonicalValue(state.def("group_name"), stmt.name, state.id));
  for (const auto& member : stmt.members) {
    const bool isGroup = core_.db().scalar("SELECT 1 FROM dm_group_s WHERE group_name = ?", {member}).has_value();
    state.all(isGroup ? "groups_names" : "users_names").push_back(member);
  }
  saveObject(core_, state);
  txn.commit();
  return single("object_created", state.id);
}

ResultSet Executor::alterGroup(const AlterGroupStmt& stmt) {
  requireSuperuser(core_, "change groups");
  TransactionScope txn(core_.db());
  const auto id = core_.db().scalar("SELECT r_object_id FROM dm_group_s WHERE group_name = ?", {stmt.name});
  if (!id) throw DFCLib::Error("[DQL_E_BAD_GROUP] group '" + stmt.name + "' does not exist");
  auto state = store::load(core_.db(), core_.types(), *id);
  for (const auto& member : stmt.members) {
    auto& users = state->all("users_names");
    auto& groups = state->all("groups_names");
    if (stmt.add) {
      const bool isGroup = core_.db().scalar("SELECT 1 FROM dm_group_s WHERE group_name = ?", {member}).has_value();
      auto& list = isGroup ? groups : users;
      if (std::find(list.begin(), list.end(), member) == list.end()) list.push_back(member);
    } else {
      const auto before = users.size() + groups.size();
      users.erase(std::remove(users.begin(), users.end(), member), users.end());
      groups.erase(std::remove(groups.begin(), groups.end(), member), groups.end());
      if (users.size() + groups.size() == before) {
        throw DFCLib::Error("[DQL_E_BAD_MEMBER] '" + member + "' is not a member of group '" + stmt.name + "'");
      }
    }
  }
  saveObject(core_, *state);
  txn.commit();
  return single("objects_updated", "1");
}

ResultSet Executor::alterUser(const AlterUserStmt& stmt) {
  if (stmt.name != core_.user()) requireSuperuser(core_, "change another user's password");
  setPassword(core_.db(), stmt.name, stmt.password);
  return single("objects_updated", "1");
}

}  // namespace docbase::dql
