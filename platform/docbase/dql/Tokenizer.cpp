/*
 * Splits DQL text into lexemes and tokens. Lexer::next skips whitespace and -- comments, then
 * classifies the first byte through a 256-entry class table. From there it reads a name, a number,
 * a quoted string or name (with doubled quotes unescaped), or a one- or two-character symbol.
 * Typographic quotes are rejected with an error of their own. tokenize calls next until End,
 * counts each token's column in characters, and numbers string and number literals in order, the
 * same order in which shapeOf lists them. Lexer::column keeps its last position, so columns asked
 * for in ascending order cost one pass over the text.
 */
#include <algorithm>
#include <cctype>
#include <cstring>

#include "dql/DqlError.h"
#include "dql/Lexer.h"
#include "dql/Token.h"

namespace docbase::dql {
namespace {

// A UTF-8 continuation byte has the form 10xxxxxx.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Character classes by table: every statement the application sends is read once per call.
enum : unsigned char { kSpace = 1, kNameStart = 2, kNamePart = 4, kDigit = 8 };

struct Classes {
  unsigned char of[256] = {};
  constexpr Classes() {
    for (int c = 0; c < 256; ++c) {
      const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      const bool digit = c >= '0' && c <= '9';
      // Bytes of multi-byte characters belong to names (accented letters).
      const bool name = alpha || c == '_' || c >= 0x80;
      // Spaces are ' ' and the bytes tab through carriage return. Digits are name parts but never
      // name starts, so "a1" is one name and "1a" begins with a number.
      of[c] = static_cast<unsigned char>((c == ' ' || (c >= '\t' && c <= '\r') ? kSpace : 0) |
                                         (name ? kNameStart : 0) | (name || digit ? kNamePart : 0) |
                                         (digit ? kDigit : 0));
    }
  }
};
constexpr Classes kClasses;

bool is(char c, unsigned char cls) { return (kClasses.of[static_cast<unsigned char>(c)] & cls) != 0; }

// Errors are built out of line, so that reading a statement stays cheap.
[[noreturn, gnu::cold, gnu::noinline]] void failQuote(const char* quote, bool atStart, int column) {
  // At the start of a token the quote may have been meant around a name as well, hence the extra
  // hint.
  fail("DQL_E_TYPOGRAPHIC_QUOTE",
       std::string("typographic quote ") + quote + " is not a DQL quote: write ' around a text" +
           (atStart ? " (\" around a name)" : ""),
       column);
}

// A NUL byte is shown as \0 rather than written into the message.
[[noreturn, gnu::cold, gnu::noinline]] void failCharacter(unsigned char c, int column) {
  fail("DQL_E_SYNTAX", std::string("unexpected character '") + (c ? std::string(1, static_cast<char>(c)) : "\\0") + "'",
       column);
}

[[noreturn, gnu::cold, gnu::noinline]] void failSyntax(const char* message, int column) {
  fail("DQL_E_SYNTAX", message, column);
}

}  // namespace

// Quoted identifiers never match. The case-insensitive comparison goes byte by byte, so "Select"
// matches "select", while a different length fails at once.
bool Token::is(const char* keyword) const {
  if (kind != TokenKind::Identifier || quoted || text.size() != std::strlen(keyword)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(keyword[i]))) {
      return false;
    }
  }
  return true;
}

// When asked for an offset before the last one counted, counting restarts from column 1. Example:
// in "é a", offset 3 counts the two bytes of é as one column and the space as another, giving
// column 3.
int Lexer::column(std::size_t offset) {
  if (offset < countedTo_) {
    countedTo_ = 0;
    countedColumn_ = 1;
  }
  // Characters, not bytes: UTF-8 continuation bytes do not start a column.
  const std::size_t to = std::min(offset, text_.size());
  int counted = 0;
  for (std::size_t i = countedTo_; i < to; ++i) counted += !isContinuation(static_cast<unsigned char>(text_[i]));
  countedTo_ = to;
  countedColumn_ += counted;
  return countedColumn_;
}

// Returns the matched byte sequence itself so the error can quote it. Bytes past the end read as
// 0, so a truncated sequence at the end of the text never matches.
const char* Lexer::typographicQuote(std::size_t at) const {
  const auto byte = [&](std::size_t i) { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0; };
  if (byte(at) < 0x80) return nullptr;
  if (byte(at) == 0xE2 && byte(at + 1) == 0x80) {
    switch (byte(at + 2)) {
      case 0x98: return "\xE2\x80\x98";
      case 0x99: return "\xE2\x80\x99";
      case 0x9C: return "\xE2\x80\x9C";
      case 0x9D: return "\xE2\x80\x9D";
      default: break;
    }
  }
  if (byte(at) == 0xC2 && byte(at + 1) == 0xAB) return "\xC2\xAB";
  if (byte(at) == 0xC2 && byte(at + 1) == 0xBB) return "\xC2\xBB";
  return nullptr;
}

// Starts on the opening quote. Example: 'it''s' yields it's, since a doubled quote adds one quote
// and the scan goes on. An unterminated quote is reported at the token's start; a NUL is reported
// at its own column.
void Lexer::quotedText(Lexeme& out, char quote) {
  out.value.clear();
  ++pos_;
  for (;;) {
    const std::size_t close = text_.find(quote, pos_);
    if (close == std::string_view::npos) {
      failSyntax(quote == '\'' ? "unterminated string" : "unterminated quoted name", column(out.begin));
    }
    const std::string_view piece = text_.substr(pos_, close - pos_);
    if (const auto nul = piece.find('\0'); nul != std::string_view::npos) {
      failSyntax("a statement cannot hold the character 0", column(pos_ + nul));
    }
    out.value.append(piece);
    pos_ = close + 1;
    if (pos_ < text_.size() && text_[pos_] == quote) {  // a doubled quote stands for one
      out.value += quote;
      ++pos_;
      continue;
    }
    return;
  }
}

// The loop alternates between skipping whitespace and skipping comments. A comment stops at the
// newline, which the next round then skips as whitespace.
void Lexer::next(Lexeme& out) {
  out.quoted = false;
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  const char* p = begin + pos_;
  for (;;) {
    while (p < end && is(*p, kSpace)) ++p;
    if (p + 1 < end && p[0] == '-' && p[1] == '-') {  // comment to the end of the line
      while (p < end && *p != '\n') ++p;
      continue;
    }
    break;
  }
  pos_ = static_cast<std::size_t>(p - begin);
  out.begin = pos_;
  if (p >= end) {
    out.kind = TokenKind::End;
    out.end = pos_;
    return;
  }
  const unsigned char c = static_cast<unsigned char>(*p);
  // Checked before the name branch: bytes of 0x80 and above are name starts, so a typographic
  // quote would otherwise be read as part of a name.
  if (c >= 0x80) {
    if (const char* quote = typographicQuote(pos_)) failQuote(quote, true, column(pos_));
  }
  if (is(*p, kNameStart)) {
    for (; p < end && is(*p, kNamePart); ++p) {
      if (static_cast<unsigned char>(*p) >= 0x80) {
        if (const char* quote = typographicQuote(static_cast<std::size_t>(p - begin))) {
          failQuote(quote, false, column(static_cast<std::size_t>(p - begin)));
        }
      }
    }
    pos_ = static_cast<std::size_t>(p - begin);
    out.kind = TokenKind::Identifier;
  } else if (is(*p, kDigit) || (c == '.' && p + 1 < end && is(p[1], kDigit))) {
    while (p < end && (is(*p, kDigit) || *p == '.')) ++p;
    pos_ = static_cast<std::size_t>(p - begin);
    // Digits and points run together, so "1.2.3" is a single Number token; judging its value is
    // left to later stages.
    out.kind = TokenKind::Number;
  } else if (c == '\'') {
    quotedText(out, '\'');
    out.kind = TokenKind::String;
  } else if (c == '"') {
    quotedText(out, '"');
    // "" is rejected because an identifier needs at least one character.
    if (out.value.empty()) failSyntax("a quoted name cannot be empty", column(out.begin));
    out.kind = TokenKind::Identifier;
    out.quoted = true;
  } else {
    // Two-character symbols are <>, <=, != and >=; a lone ! is not in the list and fails. The
    // explicit NUL test is needed because strchr would find the string's terminator for 0.
    const char second = p + 1 < end ? p[1] : '\0';
    const bool two = (c == '<' && (second == '>' || second == '=')) || ((c == '!' || c == '>') && second == '=');
    if (!two && (c == '\0' || !std::strchr("=<>(),.*[]+-;/", c))) failCharacter(c, column(pos_));
    pos_ += two ? 2 : 1;
    out.kind = TokenKind::Symbol;
  }
  out.end = pos_;
}

// The result always ends with the End token. Strings and quoted names take their unescaped value;
// every other token takes its text exactly as written.
std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  Lexer lexer(text);
  Lexeme lexeme;
  int slots = 0;
  do {
    lexer.next(lexeme);
    Token token;
    token.kind = lexeme.kind;
    token.column = lexer.column(lexeme.begin);
    token.quoted = lexeme.quoted;
    if (lexeme.kind == TokenKind::String || lexeme.quoted) {
      token.text = lexeme.value;
    } else {
      token.text = std::string(text.substr(lexeme.begin, lexeme.end - lexeme.begin));
    }
    // Slots count strings and numbers from 0 in order of appearance, matching the indices of
    // shapeOf's literals.
    if (lexeme.kind == TokenKind::String || lexeme.kind == TokenKind::Number) token.slot = slots++;
    tokens.push_back(std::move(token));
  } while (lexeme.kind != TokenKind::End);
  return tokens;
}

}  // namespace docbase::dql
