#include "dql/StatementShape.h"

#include "dql/Lexer.h"

namespace docbase::dql {

StatementShape shapeOf(std::string_view text) {
  StatementShape shape;
  shape.text = text;
  shape.key.reserve(text.size() + 16);
  Lexer lexer(text);
  Lexeme lexeme;
  for (;;) {
    lexer.next(lexeme);
    if (lexeme.kind == TokenKind::End) break;
    if (lexeme.kind == TokenKind::String || lexeme.kind == TokenKind::Number) {
      shape.key += lexeme.kind == TokenKind::String ? "\x01s" : "\x01n";
      Literal literal;
      literal.kind = lexeme.kind;
      literal.offset = lexeme.begin;
      literal.text = lexeme.kind == TokenKind::String ? std::move(lexeme.value)
                                                      : std::string(text.substr(lexeme.begin, lexeme.end - lexeme.begin));
      shape.literals.push_back(std::move(literal));
    } else {
      // Quoted names keep their quotes: "select" and select are different statements.
      shape.key.append(text.substr(lexeme.begin, lexeme.end - lexeme.begin));
    }
    shape.key += '\0';
  }
  return shape;
}

namespace {

bool namePart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}
bool digit(char c) { return c >= '0' && c <= '9'; }

// The bytes where layoutOf has something to decide; it skips every other byte unread.
struct Special {
  bool of[256] = {};
  constexpr Special() {
    for (const char c : {'\'', '"', '-', '.', '\x01'}) of[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; c <= '9'; ++c) of[static_cast<unsigned char>(c)] = true;
  }
};
constexpr Special kSpecial;

}  // namespace

// Follows the lexer's rules for what is a literal: a quote opens a string ('' inside stands for
// one quote), a digit not continuing a name or a point before a digit opens a number that runs
// over digits and points; double-quoted names and comments are layout.
bool layoutOf(std::string_view text, StatementShape& shape) {
  shape.text = text;
  shape.key.clear();
  shape.layout.clear();
  shape.literals.clear();
  shape.layout.reserve(text.size() + 8);
  const std::size_t size = text.size();
  std::size_t copied = 0;  // layout taken up to here
  const auto cut = [&](std::size_t begin, std::size_t end, TokenKind kind) {
    shape.layout.append(text.substr(copied, begin - copied));
    shape.layout += kind == TokenKind::String ? "\x01s" : "\x01n";
    copied = end;
  };
  std::size_t i = 0;
  const char* const data = text.data();
  for (;;) {
    while (i < size && !kSpecial.of[static_cast<unsigned char>(data[i])]) ++i;
    if (i >= size) break;
    const char c = data[i];
    if (c == '\'') {
      Literal literal;
      literal.kind = TokenKind::String;
      literal.offset = i;
      std::size_t from = i + 1;
      for (;;) {
        const std::size_t close = text.find('\'', from);
        if (close == std::string_view::npos) return false;
        const std::string_view piece = text.substr(from, close - from);
        if (piece.find('\0') != std::string_view::npos) return false;
        literal.text.append(piece);
        if (close + 1 < size && text[close + 1] == '\'') {
          literal.text += '\'';
          from = close + 2;
          continue;
        }
        i = close + 1;
        break;
      }
      cut(literal.offset, i, TokenKind::String);
      shape.literals.push_back(std::move(literal));
      continue;
    }
    if (digit(c) || (c == '.' && i + 1 < size && digit(text[i + 1]))) {
      if (c != '.' && i > 0 && namePart(static_cast<unsigned char>(text[i - 1]))) {  // inside a name
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < size && (digit(text[end]) || text[end] == '.')) ++end;
      Literal literal;
      literal.kind = TokenKind::Number;
      literal.offset = i;
      literal.text = std::string(text.substr(i, end - i));
      cut(i, end, TokenKind::Number);
      shape.literals.push_back(std::move(literal));
      i = end;
      continue;
    }
    if (c == '"') {
      const std::size_t close = text.find('"', i + 1);  // a doubled quote reads as two names here
      if (close == std::string_view::npos) return false;
      i = close + 1;
      continue;
    }
    if (c == '-' && i + 1 < size && text[i + 1] == '-') {
      const std::size_t newline = text.find('\n', i);
      i = newline == std::string_view::npos ? size : newline;
      continue;
    }
    if (c == '\x01') return false;  // would read as a literal's mark
    ++i;
  }
  shape.layout.append(text.substr(copied));
  return true;
}

int StatementShape::columnOf(const Literal& literal) const {
  int column = 1;
  for (std::size_t i = 0; i < literal.offset && i < text.size(); ++i) {
    column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  }
  return column;
}

}  // namespace docbase::dql
