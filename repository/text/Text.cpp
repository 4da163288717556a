/*
 * Maps UTF-8 text to lower or upper case one code point at a time: changeCase decodes each
 * sequence, appendCased looks the code point up first in the special table and then in the run
 * table, and appendUtf8 encodes the result. Bytes that do not decode are copied through unchanged.
 * trim and split are plain byte-level helpers alongside.
 */
#include "text/Text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tolvane::text {
namespace {

// A range first..last in which every stride-th code point from first maps to itself plus delta;
// for example, with first 10 and stride 2, point 12 is mapped and 11 is copied. The binary search
// needs runs sorted by first.
struct CaseRun {
  char32_t first, last;
  int stride, delta;
};
// One code point whose mapping is one to three code points; zero entries in to are skipped.
// Searched by lower_bound, so the table must be sorted by from.
struct CaseSpecial {
  char32_t from;
  char32_t to[3];
};

#include "text/CaseTable.inc"

// Chooses 1 to 4 bytes by the size of c; for example U+00E9, below 0x800, gives the two bytes 0xC3
// 0xA9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

template <std::size_t R, std::size_t S>
void appendCased(std::string& out, char32_t c, const CaseRun (&runs)[R], const CaseSpecial (&specials)[S]) {
  const auto special = std::lower_bound(std::begin(specials), std::end(specials), c,
                                        [](const CaseSpecial& s, char32_t v) { return s.from < v; });
  if (special != std::end(specials) && special->from == c) {
    for (const char32_t to : special->to) {
      if (to != 0) appendUtf8(out, to);
    }
    return;
  }
  // The last run that starts at or before c; runs never overlap.
  const auto next = std::upper_bound(std::begin(runs), std::end(runs), c,
                                     [](char32_t v, const CaseRun& r) { return v < r.first; });
  if (next != std::begin(runs)) {
    const CaseRun& run = *std::prev(next);
    // c is at least run.first here, so the unsigned subtraction cannot wrap and the stride test is
    // exact.
    if (c <= run.last && (c - run.first) % static_cast<char32_t>(run.stride) == 0) {
      // delta may be negative, so the addition is done in signed arithmetic and converted back.
      appendUtf8(out, static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta));
      return;
    }
  }
  appendUtf8(out, c);
}

// Decodes one well-formed UTF-8 sequence at i; 0 when the bytes there are not one (they are then
// copied through unchanged, so a stray Latin-1 byte survives).
std::size_t decode(const std::string& text, std::size_t i, char32_t& c) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  std::size_t length;
  char32_t min;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    length = 2, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4, c = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as not UTF-8.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char t = static_cast<unsigned char>(text[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  // Rejects overlong forms (0xC0 0x80 decodes to 0, below the minimum 0x80), points above U+10FFFF
  // and surrogates.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// Full Unicode case mapping, one code point at a time (see casetable.py for what is left out).
template <std::size_t R, std::size_t S>
std::string changeCase(const std::string& text, const CaseRun (&runs)[R], const CaseSpecial (&specials)[S]) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    const std::size_t length = decode(text, i, c);
    if (length == 0) {
      // Only the single bad byte is copied, and decoding resumes at the next one, so a bad byte
      // never swallows the valid characters after it.
      out += text[i++];
      continue;
    }
    appendCased(out, c, runs, specials);
    i += length;
  }
  return out;
}

}  // namespace

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // For "  a b \t" the first kept byte is at 2 and the last at 4, so the length 4 - 2 + 1 = 3
  // gives "a b".
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lower(const std::string& text) { return changeCase(text, kLowerRuns, kLowerSpecials); }
std::string upper(const std::string& text) { return changeCase(text, kUpperRuns, kUpperSpecials); }

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  // Only the empty text gives no piece; a text of only separators gives empty pieces, ";" giving
  // two.
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    // A length of npos takes the rest of the text, so a trailing separator yields a final empty
    // piece.
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

}  // namespace tolvane::text
