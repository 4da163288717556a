// The SQL that each SELECT text became on one session, kept until the types change, so that the
// application's repeated queries skip binding and SQL generation. Owned by the session core.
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
  GeneratedSql sql;
  ResultSet shape;  // column names and kinds, no rows
};

class PlanCache final : public SessionAttachment {
 public:
  // None when the statement has no plan for these types yet.
  const Plan* find(const Statement* statement, std::uint64_t typesGeneration) const;
  void store(Plan plan);

 private:
  static constexpr std::size_t kCapacity = 512;
  std::unordered_map<const Statement*, Plan> plans_;
};

}  // namespace docbase::dql
