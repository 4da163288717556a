// Runs parsed DQL statements on one engine session. A SELECT becomes one SQL query; every other
// statement works through the engine's object rules (folder paths, ACLs) and is atomic.
#pragma once

#include "dql/Ast.h"
#include "dql/ResultSet.h"
#include "dql/SqlGenerator.h"

namespace docbase {
class SessionCore;
}

namespace docbase::dql {

class Executor {
 public:
  explicit Executor(SessionCore& core) : core_(core) {}
  ResultSet run(const Statement& statement);
  // Like run, reusing the SQL of an earlier run of the same statement when the types are unchanged.
  ResultSet run(const std::shared_ptr<const Statement>& statement);
  // The SQL a SELECT becomes, for tests and for the shell's explain.
  std::string explain(const Statement& statement);

 private:
  ResultSet select(const SelectStmt& stmt);
  ResultSet change(const ChangeStmt& stmt);
  ResultSet update(const UpdateStmt& stmt);
  ResultSet create(const CreateObjectStmt& stmt);
  ResultSet remove(const DeleteStmt& stmt);
  ResultSet createType(const CreateTypeStmt& stmt);
  ResultSet alterType(const AlterTypeStmt& stmt);
  ResultSet dropType(const DropTypeStmt& stmt);
  ResultSet createGroup(const CreateGroupStmt& stmt);
  ResultSet alterGroup(const AlterGroupStmt& stmt);
  ResultSet alterUser(const AlterUserStmt& stmt);
  SqlGenerator generator();
  std::vector<std::string> matchingIds(const std::string& type, const ExprPtr& where, int column);

  SessionCore& core_;
};

}  // namespace docbase::dql
