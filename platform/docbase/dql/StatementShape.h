// A statement's text with its literals taken out: the key under which its parse and its plan are
// kept, so that texts differing only in their ids, names or numbers share them. The literals
// themselves are the values of one run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dql/Token.h"

namespace docbase::dql {

struct Literal {
  TokenKind kind = TokenKind::String;  // String or Number
  std::string text;                    // strings unquoted
  std::size_t offset = 0;              // in bytes: its column is counted only for an error
};

struct StatementShape {
  // Every token but the literals as written, each literal as its kind only (so that '3' and 3
  // never share a plan), separated by NULs, which no statement holds outside its strings.
  std::string key;
  // The text as written with each literal cut out: texts built by one piece of code from its
  // fixed pieces share it, and it is found without reading the text token by token.
  std::string layout;
  std::vector<Literal> literals;
  std::string_view text;  // the run's text, alive as long as the shape is used

  // The column of a literal in the run's text, in characters.
  int columnOf(const Literal& literal) const;
};

// Throws DqlError where tokenize would.
StatementShape shapeOf(std::string_view text);

// The layout and the literals only, as shapeOf would find them (key left empty). False when the
// text holds what only reading it token by token can judge (a NUL in a string, an unterminated
// quote, a control character standing for a literal).
bool layoutOf(std::string_view text, StatementShape& shape);

}  // namespace docbase::dql
