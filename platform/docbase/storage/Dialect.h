// Every difference between the SQL stores the engine can run on, in one place. Owned by the
// connection of that store; the rest of the engine asks it rather than spelling dialect SQL itself.
#pragma once

#include <string>
#include <string_view>

#include "storage/SqlValue.h"

namespace docbase {

class Dialect {
 public:
  virtual ~Dialect() = default;
  virtual std::string_view name() const = 0;
  // The column type that holds values of this kind.
  virtual std::string_view columnType(ColumnKind kind) const = 0;
  virtual std::string_view blobType() const = 0;
  // Opens a transaction that will write, taking the write lock up front so that two writers
  // queue instead of deadlocking.
  virtual std::string_view beginWrite() const = 0;
  // Exact, byte-wise text comparison for ORDER BY and comparisons.
  virtual std::string_view binaryCollation() const = 0;
  // A scalar subquery giving every non-null value of a repeating column of one object, in
  // i_position order, joined by the unit separator (character 31); NULL when there is none.
  virtual std::string orderedValues(std::string_view table, std::string_view column,
                                    std::string_view objectIdExpr) const = 0;
  // Appended to a LIKE without ESCAPE, so that no character escapes unless the statement says so.
  virtual std::string_view likeWithoutEscape() const = 0;
  // Quotes an identifier, doubling any quote inside, so that no name can end the quoting.
  std::string quote(std::string_view identifier) const {
    std::string quoted = "\"";
    for (const char c : identifier) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  }
};

const Dialect& sqliteDialect();

}  // namespace docbase
