/*
 * Finds the parsed statement for a DQL text in three steps, cheapest first. A quick scan
 * (layoutOf) looks the text up in byLayout_; failing that, a full lexer pass (shapeOf) looks it up
 * by key in byKey_; failing that, the text is parsed outside the lock and stored as a new variant.
 * Entries sit in the recent_ list, most recently used first, and both maps hold iterators into it.
 * A layout is recorded only when the quick scan saw exactly the literals the lexer saw.
 */
#include "dql/StatementCache.h"

#include <algorithm>

#include "dql/Lexer.h"
#include "dql/Parser.h"

namespace docbase::dql {
namespace {

// Every pinned slot must exist in this run and hold the same text; an empty pinned list matches
// any shape.
bool matches(const std::vector<std::pair<int, std::string>>& pinned, const StatementShape& shape) {
  return std::all_of(pinned.begin(), pinned.end(), [&](const auto& p) {
    return static_cast<std::size_t>(p.first) < shape.literals.size() && shape.literals[p.first].text == p.second;
  });
}

}  // namespace

// Variants are kept oldest first, so the earliest matching parse wins.
const CachedStatement* StatementCache::match(const Entry& entry, const StatementShape& shape) const {
  for (const auto& variant : entry.variants) {
    if (matches(variant.pinned, shape)) return &variant.cached;
  }
  return nullptr;
}

CachedStatement StatementCache::get(std::string_view text, StatementShape& shape) {
  const bool laidOut = layoutOf(text, shape);
  if (laidOut) {
    std::lock_guard lock(mutex_);
    const auto it = byLayout_.find(shape.layout);
    if (it != byLayout_.end()) {
      // Splicing marks the entry as recently used without invalidating the iterators that byKey_
      // and byLayout_ hold.
      recent_.splice(recent_.begin(), recent_, it->second);
      if (const CachedStatement* cached = match(*it->second, shape)) return *cached;
    }
  }
  // Saved before shapeOf overwrites the shape: the layout may still be registered below, and the
  // quick literals are checked against the lexer's.
  std::string layout = std::move(shape.layout);
  const std::vector<Literal> quick = std::move(shape.literals);
  shape = shapeOf(text);
  // The layout serves later texts only if it read the literals exactly as the lexer does.
  const bool agree = laidOut && quick.size() == shape.literals.size() &&
                     std::equal(quick.begin(), quick.end(), shape.literals.begin(), [](const Literal& a, const Literal& b) {
                       return a.kind == b.kind && a.text == b.text && a.offset == b.offset;
                     });
  CachedStatement found;
  {
    std::lock_guard lock(mutex_);
    const auto it = byKey_.find(shape.key);
    if (it != byKey_.end()) {
      recent_.splice(recent_.begin(), recent_, it->second);
      if (const CachedStatement* cached = match(*it->second, shape)) found = *cached;
    }
  }
  // The parse runs without the lock, so two sessions can parse the same shape at once; each
  // appends its own variant.
  if (!found.statement) {
    auto tokens = tokenize(text);
    auto columns = std::make_shared<std::vector<int>>();
    columns->reserve(tokens.size());
    for (const auto& t : tokens) columns->push_back(t.column);
    ParsedStatement parsed = parseTokens(std::move(tokens));
    Variant variant;
    // The parse depends on the values in these slots, so the variant serves only texts holding the
    // same values there.
    for (const int slot : parsed.pinned) variant.pinned.emplace_back(slot, shape.literals.at(slot).text);
    variant.cached = {parsed.statement, std::move(columns)};
    found = variant.cached;
    std::lock_guard lock(mutex_);
    ++parses_;
    // Looked up again, since the maps may have changed while the lock was released.
    auto it = byKey_.find(shape.key);
    if (it == byKey_.end()) {
      recent_.push_front(Entry{shape.key, {}, {}});
      // The map key is a view into the Entry's own key; list nodes never move, so the view stays
      // valid until the node is popped.
      it = byKey_.emplace(recent_.front().key, recent_.begin()).first;
      // Evicts the least recently used entry: its layouts and its key go first, because the byKey_
      // view points into the node that pop_back frees.
      if (recent_.size() > capacity_) {
        for (const auto& old : recent_.back().layouts) byLayout_.erase(old);
        byKey_.erase(recent_.back().key);
        recent_.pop_back();
      }
    }
    auto& variants = it->second->variants;
    // At most kVariants parses per shape; the oldest makes room.
    if (variants.size() >= kVariants) variants.erase(variants.begin());
    variants.push_back(std::move(variant));
  }
  if (agree) {
    std::lock_guard lock(mutex_);
    const auto it = byKey_.find(shape.key);
    if (it != byKey_.end() && !byLayout_.count(layout)) {
      auto& layouts = it->second->layouts;
      // At most kLayouts layouts per entry; the first one recorded is dropped first.
      if (layouts.size() >= kLayouts) {
        byLayout_.erase(layouts.front());
        layouts.erase(layouts.begin());
      }
      layouts.push_back(layout);
      byLayout_.emplace(std::move(layout), it->second);
    }
  }
  shape.layout.clear();
  return found;
}

std::size_t StatementCache::size() const {
  std::lock_guard lock(mutex_);
  return recent_.size();
}

std::size_t StatementCache::parses() const {
  std::lock_guard lock(mutex_);
  return parses_;
}

StatementCache& StatementCache::shared() {
  static StatementCache cache;
  return cache;
}

// Offsets arrive in ascending order, so Lexer::column keeps counting on from the previous token
// rather than restarting.
std::vector<int> tokenColumns(std::string_view text) {
  std::vector<int> columns;
  Lexer lexer(text);
  Lexeme lexeme;
  do {
    lexer.next(lexeme);
    columns.push_back(lexer.column(lexeme.begin));
  } while (lexeme.kind != TokenKind::End);
  return columns;
}

}  // namespace docbase::dql
