// The tokens of a DQL statement, each with the column where it starts (in characters, from 1).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace docbase::dql {

enum class TokenKind { Identifier, String, Number, Symbol, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // identifiers as written (without their quotes); strings unquoted; symbols such as "<="
  int column = 0;
  int slot = -1;        // strings and numbers: the literal's place among the statement's literals
  bool quoted = false;  // an identifier written in double quotes, which is never a keyword

  // Case-insensitive keyword test for unquoted identifiers.
  bool is(const char* keyword) const;
  bool isSymbol(const char* symbol) const { return kind == TokenKind::Symbol && text == symbol; }
};

// Throws DqlError [DQL_E_SYNTAX] on an unterminated string or a stray character.
std::vector<Token> tokenize(std::string_view text);

}  // namespace docbase::dql
