// How each parameter of a statement's SQL gets its value on a run: fixed when the SQL is written,
// or read off the literals of the run's text and converted (a number, a date, a text compared
// with a numeric attribute). A plan keeps the recipes; every run applies them to its own text.
#pragma once

#include <string>
#include <vector>

#include "dql/StatementShape.h"
#include "schema/AttrKind.h"
#include "storage/Dialect.h"
#include "storage/SqlValue.h"

namespace docbase::dql {

struct ParamSpec {
  enum class Kind {
    Fixed,           // `fixed`
    Text,            // the literal as text
    Number,          // a number literal: an integer, or a real when it has a point or is long
    NumericText,     // a string literal compared with a numeric attribute: the number it spells
    Date,            // DATE('text'[, 'pattern']): the storage form, or NULL for the null date
    Clock,           // DATE(NOW), DATE(TODAY)...: the time of the run, `days` later, at midnight if `midnight`
    DatePattern,     // a DATETOSTRING pattern (yyyy, mm, dd, hh, mi, ss...) as the store's format
    Viewer,          // the session's user (USER, the permission filter): bound per run, never in a plan
  };
  Kind kind = Kind::Fixed;
  SqlValue fixed;
  int slot = -1;        // the literal read (-1: none, use `parsed`)
  std::string parsed;   // its value in the text the tree was parsed from
  int column = 0;       // its column there
  bool minus = false;   // Number: written after a minus sign
  AttrKind against = AttrKind::Integer;  // NumericText: the attribute's kind
  std::string attribute;                 // NumericText: the attribute's name, for the error
  int days = 0;           // Clock
  bool midnight = false;  // Clock
  // Date: the pattern, when one is given.
  bool hasPattern = false;
  int patternSlot = -1;
  std::string patternParsed;
  const Dialect* dialect = nullptr;  // DatePattern: the store the format is written for
};

// The values of one run. Without literals (a tree built by the engine itself, or a statement
// parsed from this very text), the parsed values are used. `viewer` is the user the run is for,
// needed when the SQL filters by permission. Throws DqlError on a value that does not convert, at
// its column in the run's text.
std::vector<SqlValue> resolveParams(const std::vector<ParamSpec>& specs, const StatementShape* run,
                                    const std::string* viewer = nullptr);

// The value a literal gives against an attribute of the given kind (checked as resolveParams does).
SqlValue numericValue(const std::string& text, AttrKind kind, const std::string& attribute, int column);

}  // namespace docbase::dql
