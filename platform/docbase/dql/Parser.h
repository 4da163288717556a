// Turns DQL text into a parse tree, and only that: no type or attribute is looked up here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dql/Ast.h"
#include "dql/Token.h"

namespace docbase::dql {

struct ParsedStatement {
  std::shared_ptr<const Statement> statement;
  // Literal slots whose values shape the tree itself (ORDER BY positions, lengths, and every
  // literal of a statement that is not a SELECT): a text with other values there needs its own parse.
  std::vector<int> pinned;
};

// Throws DqlError "[DQL_E_SYNTAX] near "<token>" at column N" on bad input.
ParsedStatement parseTokens(std::vector<Token> tokens);
std::shared_ptr<const Statement> parse(const std::string& text);

}  // namespace docbase::dql
