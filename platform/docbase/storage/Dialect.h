// Every difference between the SQL stores the engine can run on, in one place. Owned by the
// connection of that store; the rest of the engine asks it rather than spelling dialect SQL itself.
#pragma once

#include <functional>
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
  // A parameter or expression as a text of the exact, byte-wise collation (where nothing else
  // would give it a type).
  virtual std::string textValue(std::string_view expr) const { return std::string(expr); }
  // An ORDER BY term; NULL comes before every value, as in SQLite.
  virtual std::string orderTerm(std::string_view term, bool descending) const {
    return std::string(term) + (descending ? " DESC" : "");
  }
  // The mean of a column as a real.
  virtual std::string average(std::string_view expr) const { return "avg(" + std::string(expr) + ")"; }
  // A real cut toward zero.
  virtual std::string wholePart(std::string_view expr) const {
    return "CAST(" + std::string(expr) + " AS INTEGER)";
  }

  // Object ids: a statement giving the docbase id and the next sequence number, and whether a
  // number once taken stays taken when its transaction is rolled back.
  virtual std::string nextIdSql() const = 0;
  virtual bool idsSurviveRollback() const = 0;
  // The docbase id and the next number, without taking it.
  virtual std::string peekNextIdSql() const { return "SELECT docbase_id, next_sequence FROM dmi_docbase_config"; }
  // What a new docbase needs in this store besides its tables (sequences, functions).
  virtual std::string installSql() const { return ""; }

  // Dates are texts 'YYYY-MM-DD HH:MM:SS', or '' for none. Each piece of SQL an Arg writes takes
  // parameters in the order it is written, so every form calls its Args in the order the
  // statement reads, once per use.
  using Arg = std::function<std::string()>;
  // The date written with a pattern made by datePattern() from an strftime format.
  virtual std::string formatDate(const Arg& pattern, const Arg& date) const = 0;
  virtual std::string datePattern(const std::string& strftime) const { return strftime; }
  // The date moved by a whole number of units (year, month, week, day, hour, minute, second).
  virtual std::string addToDate(std::string_view unit, const Arg& amount, const Arg& date) const = 0;
  // The start of the unit holding the date (weeks start on Sunday), as a date.
  virtual std::string floorDate(std::string_view unit, const Arg& date) const = 0;
  // The year ("%Y") or month ("%m") of a date as a number.
  virtual std::string dateField(std::string_view field, const Arg& date) const = 0;
  // The Julian day, with its fraction, of the start of the unit holding the date.
  virtual std::string julianDayAt(std::string_view unit, const Arg& date) const = 0;

  // Quotes an identifier, doubling any quote inside, so that no name can end the quoting.
  std::string quote(std::string_view identifier) const {
    std::string quoted = "\"";
    for (const char c : identifier) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  }
};

const Dialect& sqliteDialect();
const Dialect& postgresDialect();

}  // namespace docbase
