// Reads DQL text one lexeme at a time, without building tokens: shared by the tokenizer (which
// keeps every token for the parser) and by the statement shape (which keeps only the literals).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dql/Token.h"

namespace docbase::dql {

struct Lexeme {
  TokenKind kind = TokenKind::End;
  std::size_t begin = 0;  // bytes of the text, quotes included
  std::size_t end = 0;
  bool quoted = false;    // a double-quoted identifier
  std::string value;      // strings and quoted identifiers: the text inside, quotes undoubled
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}
  // Fills the next lexeme (End at the end of the text). Throws DqlError on a stray character,
  // an unterminated string or identifier, or a typographic quote.
  void next(Lexeme& out);
  // The column (in characters, from 1) of a byte of the text; cheapest asked in increasing order.
  int column(std::size_t offset);

 private:
  // The typographic quote starting at offset, if any: its name for the error.
  const char* typographicQuote(std::size_t offset) const;
  void quotedText(Lexeme& out, char quote);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t countedTo_ = 0;  // columns are counted on from the last one asked
  int countedColumn_ = 1;
};

}  // namespace docbase::dql
