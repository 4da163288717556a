#include <cctype>
#include <cstring>

#include "dfc/Error.h"
#include "dql/Token.h"

namespace docbase::dql {

bool Token::is(const char* keyword) const {
  if (kind != TokenKind::Identifier || text.size() != std::strlen(keyword)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(keyword[i]))) {
      return false;
    }
  }
  return true;
}

std::vector<Token> tokenize(const std::string& text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  const auto column = [&](std::size_t at) { return static_cast<int>(at) + 1; };
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {  // comment to the end of the line
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (std::isalpha(c) || c == '_' || c >= 0x80) {
      while (i < text.size()) {
        const unsigned char d = static_cast<unsigned char>(text[i]);
        if (!(std::isalnum(d) || d == '_' || d >= 0x80)) break;
        ++i;
      }
      tokens.push_back({TokenKind::Identifier, text.substr(start, i - start), column(start)});
    } else if (std::isdigit(c) || (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
      tokens.push_back({TokenKind::Number, text.substr(start, i - start), column(start)});
    } else if (c == '\'') {
      std::string value;
      ++i;
      for (;;) {
        if (i >= text.size()) {
          throw DFCLib::Error("[DQL_E_SYNTAX] unterminated string starting at column " + std::to_string(column(start)));
        }
        if (text[i] == '\'') {
          if (i + 1 < text.size() && text[i + 1] == '\'') {
            value += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      tokens.push_back({TokenKind::String, std::move(value), column(start)});
    } else {
      static const char* const kTwo[] = {"<>", "!=", "<=", ">="};
      std::string symbol(1, static_cast<char>(c));
      for (const char* two : kTwo) {
        if (text.compare(i, 2, two) == 0) symbol = two;
      }
      if (symbol.size() == 1 && !std::strchr("=<>(),.*[]+-;", c)) {
        throw DFCLib::Error("[DQL_E_SYNTAX] unexpected character '" + symbol + "' at column " +
                            std::to_string(column(start)));
      }
      i += symbol.size();
      tokens.push_back({TokenKind::Symbol, std::move(symbol), column(start)});
    }
  }
  tokens.push_back({TokenKind::End, "", column(text.size())});
  return tokens;
}

}  // namespace docbase::dql
