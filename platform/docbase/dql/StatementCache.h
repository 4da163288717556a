// Parsed statements by their text, shared by every session of the process: the application runs
// the same few queries again and again and pays their parse once. Bounded; thread-safe.
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "dql/Ast.h"

namespace docbase::dql {

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity = 1024) : capacity_(capacity) {}
  // Parses on a miss; a statement that fails to parse is not kept.
  std::shared_ptr<const Statement> get(const std::string& text);
  std::size_t size() const;

  static StatementCache& shared();

 private:
  using Entry = std::pair<std::string, std::shared_ptr<const Statement>>;
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> byText_;
};

}  // namespace docbase::dql
