/*
 * Wraps a finished ResultSet as a DFCLib collection that owns the rows and moves one Row view
 * across them, so the typed object it hands out always reads the row next() last reached. Columns
 * are looked up by name: first by an exact match, then by lower-casing the caller's name. An
 * aggregated column holds every value of a repeating attribute in one cell, which is split on
 * kValueSeparator when read; any other column reads as a single value.
 */
#include "dql/ResultSet.h"

#include <algorithm>
#include <cctype>

#include "dfc/Error.h"

namespace docbase::dql {
namespace {

class Row final : public DFCLib::TypedObject {
 public:
  explicit Row(const ResultSet& result) : result_(result) {}
  void moveTo(const SqlRow* row) { row_ = row; }

  bool hasAttr(std::string_view attr) const override { return find(attr) >= 0; }
  bool isAttrRepeating(std::string_view attr) const override { return result_.repeating[index(attr)]; }
  std::string getString(std::string_view attr) const override {
    const std::size_t i = index(attr);
    if (!row_) throw DFCLib::Error("no current row: call next() first");
    const auto& cell = (*row_)[i];
    if (!cell) return {};
    if (!result_.aggregated[i]) return *cell;
    // An aggregated cell read as a single value gives its first value: for a cell holding a,
    // separator, b, the result is a.
    return cell->substr(0, cell->find(kValueSeparator));
  }
  int getValueCount(std::string_view attr) const override { return static_cast<int>(valuesOf(attr).size()); }
  std::string getRepeatingString(std::string_view attr, int i) const override {
    const auto values = valuesOf(attr);
    if (i < 0 || i >= static_cast<int>(values.size())) {
      throw DFCLib::Error("column '" + std::string(attr) + "' has no value at index " + std::to_string(i));
    }
    return values[static_cast<std::size_t>(i)];
  }
  std::string getAllRepeatingStrings(std::string_view attr, std::string_view separator) const override {
    const std::size_t i = index(attr);
    // A plain column comes back whole; with no current row this falls through to valuesOf, which
    // throws.
    if (row_ && !result_.aggregated[i]) return (*row_)[i].value_or("");
    std::string joined;
    const auto values = valuesOf(attr);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) joined += separator;
      joined += values[i];
    }
    return joined;
  }

 private:
  int find(std::string_view attr) const {
    for (std::size_t i = 0; i < result_.names.size(); ++i) {
      if (result_.names[i] == attr) return static_cast<int>(i);
    }
    // Column names are lower case; callers may write attribute names in any case.
    for (std::size_t i = 0; i < result_.names.size(); ++i) {
      const auto& name = result_.names[i];
      if (name.size() == attr.size() &&
          std::equal(name.begin(), name.end(), attr.begin(), [](char a, char b) { return a == std::tolower(b); })) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  std::size_t index(std::string_view attr) const {
    const int i = find(attr);
    if (i < 0) throw DFCLib::Error("the query selected no column '" + std::string(attr) + "'");
    return static_cast<std::size_t>(i);
  }
  std::vector<std::string> valuesOf(std::string_view attr) const {
    const std::size_t i = index(attr);
    if (!row_) throw DFCLib::Error("no current row: call next() first");
    const auto& cell = (*row_)[i];
    // A non-aggregated column always gives exactly one value, with a null cell as the empty
    // string, so its value count is 1; a null aggregated cell gives no values.
    if (!result_.aggregated[i]) return {cell.value_or("")};
    if (!cell) return {};
    std::vector<std::string> values;
    std::size_t start = 0;
    // This splits at every separator: x, separator, separator, y gives x, an empty string and y,
    // and a trailing separator adds a final empty value.
    for (;;) {
      const auto end = cell->find(kValueSeparator, start);
      values.push_back(cell->substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return values;
  }

  // This refers to the ResultSet held by the owning ResultCollection, so the collection must
  // outlive this view.
  const ResultSet& result_;
  const SqlRow* row_ = nullptr;
};

class ResultCollection final : public DFCLib::Collection {
 public:
  explicit ResultCollection(ResultSet result) : result_(std::move(result)), row_(result_) {}
  bool next() override {
    // After close() or past the last row, next() keeps returning false and clears the current row,
    // so every later read throws.
    if (closed_ || position_ >= result_.rows.size()) {
      row_.moveTo(nullptr);
      return false;
    }
    row_.moveTo(&result_.rows[position_++]);
    return true;
  }
  const DFCLib::TypedObject& getTypedObject() const override { return row_; }
  void close() override {
    closed_ = true;
    // Clearing the rows would leave row_ pointing at freed memory, so it is reset as well.
    result_.rows.clear();
    row_.moveTo(nullptr);
  }

 private:
  // This is declared before row_, so it is built first and row_ binds to it, not to the moved-from
  // argument.
  ResultSet result_;
  Row row_;
  std::size_t position_ = 0;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<DFCLib::Collection> makeCollection(ResultSet result) {
  return std::make_unique<ResultCollection>(std::move(result));
}

}  // namespace docbase::dql
