#include "dql/PlanCache.h"

namespace docbase::dql {

const Plan* PlanCache::find(const Statement* statement, std::uint64_t typesGeneration, bool restricted) const {
  const auto it = plans_.find(statement);
  if (it == plans_.end() || it->second.typesGeneration != typesGeneration || it->second.restricted != restricted) {
    return nullptr;
  }
  return &it->second;
}

void PlanCache::store(Plan plan) {
  // Shapes the application never sends twice would pile up: start afresh when full.
  if (plans_.size() >= kCapacity) plans_.clear();
  ++stored_;
  const Statement* key = plan.statement.get();
  plans_.insert_or_assign(key, std::move(plan));
}

}  // namespace docbase::dql
