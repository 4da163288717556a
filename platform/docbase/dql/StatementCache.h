// Parsed statements by their shape (the text with its literals taken out), shared by every
// session of the process: the application sends the same few queries again and again, each time
// with other ids and names, and pays their parse once. Bounded; thread-safe.
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "dql/Ast.h"
#include "dql/StatementShape.h"

namespace docbase::dql {

struct CachedStatement {
  std::shared_ptr<const Statement> statement;
  // The columns of the tokens of the text it was parsed from, to move an error found in the tree
  // to where it lies in another text of the same shape.
  std::shared_ptr<const std::vector<int>> columns;
};

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity = 1024) : capacity_(capacity) {}
  // Finds the statement by the text's layout, else by its shape, parsing on a miss; fills
  // `shape` with the run's literals. A statement that fails to parse is not kept.
  CachedStatement get(std::string_view text, StatementShape& shape);
  std::size_t size() const;
  std::size_t parses() const;  // how many texts were parsed: the misses

  static StatementCache& shared();

 private:
  // One parse of a shape, valid for the texts that hold the same values in its pinned slots.
  struct Variant {
    std::vector<std::pair<int, std::string>> pinned;
    CachedStatement cached;
  };
  struct Entry {
    std::string key;
    std::vector<Variant> variants;
    std::vector<std::string> layouts;  // texts of this shape found by their layout
  };
  static constexpr std::size_t kVariants = 8;
  static constexpr std::size_t kLayouts = 8;
  const CachedStatement* match(const Entry& entry, const StatementShape& shape) const;
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> byKey_;
  std::unordered_map<std::string, std::list<Entry>::iterator> byLayout_;
  std::size_t parses_ = 0;
};

// Where each token of a text starts, End included.
std::vector<int> tokenColumns(std::string_view text);

}  // namespace docbase::dql
