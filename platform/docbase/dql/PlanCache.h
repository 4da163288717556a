// The SQL that each parsed SELECT became on one session, kept until the types change, so that the
// application's repeated queries skip binding and SQL generation whatever their literals (a tree
// serves every text of its shape). Owned by the session core.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "dql/Ast.h"
#include "dql/ResultSet.h"
#include "dql/SqlGenerator.h"
#include "rules/SessionCore.h"

namespace docbase::dql {

struct Plan {
  std::shared_ptr<const Statement> statement;  // keeps the key alive
  std::uint64_t typesGeneration = 0;
  // Made for a user who is not a superuser: the SQL filters by permission and binds the user's
  // name on each run. A superuser's plan has no filter and serves no one else.
  bool restricted = false;
  GeneratedSql sql;
  ResultSet shape;  // column names and kinds, no rows
};

class PlanCache final : public SessionAttachment {
 public:
  // None when the statement has no plan for these types and this kind of user yet.
  const Plan* find(const Statement* statement, std::uint64_t typesGeneration, bool restricted) const;
  void store(Plan plan);
  // How many plans were stored: the misses.
  std::size_t stored() const { return stored_; }

 private:
  static constexpr std::size_t kCapacity = 512;
  std::unordered_map<const Statement*, Plan> plans_;
  std::size_t stored_ = 0;
};

}  // namespace docbase::dql
