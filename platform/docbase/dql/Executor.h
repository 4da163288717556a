// Runs parsed DQL statements on one engine session. A SELECT becomes one SQL query; every other
// statement works through the engine's object rules (folder paths, ACLs) and is atomic.
#pragma once

#include "dql/Ast.h"
#include "dql/ResultSet.h"
#include "dql/SqlGenerator.h"
#include "dql/StatementShape.h"

namespace docbase {
class SessionCore;
}

namespace docbase::dql {

class Executor {
 public:
  explicit Executor(SessionCore& core) : core_(core) {}
  ResultSet run(const Statement& statement);
  // Runs a statement parsed from a text of the same shape as the run's, with the run's literals;
  // reuses the SQL of an earlier run of the same statement when the types are unchanged.
  ResultSet run(const std::shared_ptr<const Statement>& statement, const StatementShape& shape);
  // The SQL a SELECT becomes, for tests and for the shell's explain.
  std::string explain(const Statement& statement);

 private:
  ResultSet dispatch(const Statement& statement);
  ResultSet cachedSelect(const std::shared_ptr<const Statement>& statement, const SelectStmt& stmt);
  ResultSet select(const SelectStmt& stmt);
  ResultSet change(const ChangeStmt& stmt);
  ResultSet update(const UpdateStmt& stmt);
  ResultSet create(const CreateObjectStmt& stmt);
  ResultSet remove(const DeleteStmt& stmt);
  ResultSet createType(const CreateTypeStmt& stmt);
  ResultSet alterType(const AlterTypeStmt& stmt);
  ResultSet createGroup(const CreateGroupStmt& stmt);
  ResultSet alterGroup(const AlterGroupStmt& stmt);
  ResultSet alterUser(const AlterUserStmt& stmt);
  SqlGenerator generator();
  ResultSet drop(const DropStmt& stmt);
  // Takes a user or group name out of every group that lists it.
  void leaveGroups(const std::string& member, const char* list);
  std::vector<std::string> matchingIds(const std::string& type, const ExprPtr& where, int column);

  // Runs SQL for a SELECT; a store failure becomes a DQL error without the store's wording.
  std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params);

  SessionCore& core_;
  const StatementShape* run_ = nullptr;  // the run's text and literals, when it has a text
};

}  // namespace docbase::dql
