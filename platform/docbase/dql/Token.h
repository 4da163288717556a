// The tokens of a DQL statement, each with the column where it starts (1-based).
#pragma once

#include <string>
#include <vector>

namespace docbase::dql {

enum class TokenKind { Identifier, String, Number, Symbol, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // identifiers as written; strings unquoted; symbols such as "<=" or "("
  int column = 0;

  // Case-insensitive keyword test for identifiers.
  bool is(const char* keyword) const;
  bool isSymbol(const char* symbol) const { return kind == TokenKind::Symbol && text == symbol; }
};

// Throws DFCLib::Error "[DQL_E_SYNTAX] ..." on an unterminated string or a stray character.
std::vector<Token> tokenize(const std::string& text);

}  // namespace docbase::dql
