#include "dql/StatementCache.h"

#include "dql/Parser.h"

namespace docbase::dql {

std::shared_ptr<const Statement> StatementCache::get(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    const auto it = byText_.find(text);
    if (it != byText_.end()) {
      recent_.splice(recent_.begin(), recent_, it->second);
      return it->second->second;
    }
  }
  auto statement = parse(text);
  std::lock_guard lock(mutex_);
  if (!byText_.count(text)) {
    recent_.emplace_front(text, statement);
    byText_[text] = recent_.begin();
    if (recent_.size() > capacity_) {
      byText_.erase(recent_.back().first);
      recent_.pop_back();
    }
  }
  return statement;
}

std::size_t StatementCache::size() const {
  std::lock_guard lock(mutex_);
  return recent_.size();
}

StatementCache& StatementCache::shared() {
  static StatementCache cache;
  return cache;
}

}  // namespace docbase::dql
