/*
 * Turns the parameter specs of a generated plan into SQL values for one run, one value per spec
 * and in spec order. A spec with a slot reads its text from the run's literal in that slot when a
 * run shape is given and the slot is in range, and otherwise from the text parsed with the
 * statement. This is what lets earlier SQL be reused with new literals, and error columns follow
 * the same choice. Numbers, booleans, clock times, date patterns and dates are converted here, and
 * bad input is reported as a DQL error with a column.
 */
#include "dql/Parameters.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <cstdlib>
#include <stdexcept>

#include "dfc/Error.h"
#include "dfc/Time.h"
#include "dql/DqlError.h"

namespace docbase::dql {
namespace {

// Text without '.', 'e' or 'E' is first tried as a base-10 64-bit integer, and anything else falls
// to strtod. "42" gives integer 42 and "1.5e3" gives 1500.0. "99999999999999999999" overflows
// strtoll with ERANGE and then parses as a double. Leading whitespace is refused because both
// parsers would skip it, and trailing characters are refused through *end.
std::optional<SqlValue> parseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const bool decimal = text.find_first_of(".eE") != std::string::npos;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  if (!decimal) {
    const long long v = std::strtoll(begin, &end, 10);
    if (*end == '\0' && end != begin && errno == 0 && !std::isspace(static_cast<unsigned char>(text[0]))) {
      return SqlValue(static_cast<std::int64_t>(v));
    }
    // Cleared so that the integer overflow does not make strtod's result look out of range.
    errno = 0;
  }
  const double d = std::strtod(begin, &end);
  if (*end != '\0' || end == begin || std::isspace(static_cast<unsigned char>(text[0])) || errno == ERANGE) {
    return std::nullopt;
  }
  return SqlValue(d);
}

// A date pattern (the words of DFCLib::Time's patterns, and month names) as an strftime format.
std::string strftimeFormat(const std::string& pattern) {
  // Longer words come before their prefixes (yyyy before yy, hh24 before hh), so "HH24" becomes %H
  // rather than %H followed by "24". The pattern is lowered before matching, so "DD/MM/YYYY"
  // becomes "%d/%m/%Y".
  static const std::pair<const char*, const char*> kWords[] = {
      {"yyyy", "%Y"}, {"yy", "%y"}, {"mm", "%m"}, {"dd", "%d"}, {"hh24", "%H"}, {"hh", "%H"}, {"mi", "%M"}, {"ss", "%S"}};
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    bool matched = false;
    for (const auto& [word, format] : kWords) {
      const std::size_t n = std::char_traits<char>::length(word);
      if (pattern.size() - i >= n) {
        bool same = true;
        for (std::size_t k = 0; k < n && same; ++k) {
          same = std::tolower(static_cast<unsigned char>(pattern[i + k])) == word[k];
        }
        if (same) {
          out += format;
          i += n;
          matched = true;
          break;
        }
      }
    }
    if (matched) continue;
    // A literal percent sign is doubled so strftime prints it instead of reading it as a
    // directive.
    if (pattern[i] == '%') out += '%';
    out += pattern[i++];
  }
  return out;
}

std::string lowered(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Booleans accept t/true/1 and f/false/0 in any case, stored as integer 1 or 0. Other kinds take
// whatever parseNumber accepts, so "2.5" against an integer attribute yields a double. Anything
// else is reported as DQL_E_TYPE naming the attribute.
SqlValue numericValue(const std::string& text, AttrKind kind, const std::string& attribute, int column) {
  if (kind == AttrKind::Boolean) {
    const std::string t = lowered(text);
    if (t == "t" || t == "true" || t == "1") return std::int64_t{1};
    if (t == "f" || t == "false" || t == "0") return std::int64_t{0};
    fail("DQL_E_TYPE", "'" + text + "' is not a boolean: '" + attribute + "' is true or false", column);
  }
  if (auto number = parseNumber(text)) return *number;
  fail("DQL_E_TYPE", "'" + text + "' is not a number: '" + attribute + "' is " +
                         (kind == AttrKind::Double ? "a double" : "an integer") + " attribute",
       column);
}

std::vector<SqlValue> resolveParams(const std::vector<ParamSpec>& specs, const StatementShape* run,
                                    const std::string* viewer) {
  std::vector<SqlValue> values;
  values.reserve(specs.size());
  // A negative or out-of-range slot, or no run at all, means the parsed text is used instead.
  const auto literal = [&](int slot) -> const Literal* {
    if (!run || slot < 0 || static_cast<std::size_t>(slot) >= run->literals.size()) return nullptr;
    return &run->literals[static_cast<std::size_t>(slot)];
  };
  const auto read = [&](int slot, const std::string& parsed) -> const std::string& {
    const Literal* l = literal(slot);
    return l ? l->text : parsed;
  };
  const auto columnOf = [&](const ParamSpec& spec) {
    const Literal* l = literal(spec.slot);
    return l ? run->columnOf(*l) : spec.column;
  };
  for (const auto& spec : specs) {
    switch (spec.kind) {
      case ParamSpec::Kind::Fixed:
        values.push_back(spec.fixed);
        break;
      case ParamSpec::Kind::Viewer:
        // Never a stale name: a run without a viewer is a bug, not the generator's user.
        if (!viewer) throw std::logic_error("a permission-filtered plan was run without its user");
        values.push_back(*viewer);
        break;
      case ParamSpec::Kind::Text:
        values.push_back(read(spec.slot, spec.parsed));
        break;
      case ParamSpec::Kind::Number: {
        const std::string& text = read(spec.slot, spec.parsed);
        // The minus is put in front before parsing, so minus with "5" parses "-5".
        auto number = parseNumber(spec.minus ? "-" + text : text);
        if (!number) fail("DQL_E_SYNTAX", "near \"" + text + "\"", columnOf(spec));
        values.push_back(std::move(*number));
        break;
      }
      // A number, such as '12' against an integer attribute, is used directly. Boolean attributes
      // always go through numericValue, so 'true' becomes 1.
      case ParamSpec::Kind::NumericText: {
        const std::string& text = read(spec.slot, spec.parsed);
        const Literal* l = literal(spec.slot);
        if (auto number = parseNumber(text); number && spec.against != AttrKind::Boolean) {
          values.push_back(std::move(*number));
        } else {
          values.push_back(numericValue(text, spec.against, spec.attribute, l ? run->columnOf(*l) : spec.column));
        }
        break;
      }
      // The current time is moved by spec.days whole days, floored to a day boundary when midnight
      // is set, and passed as ISO text.
      case ParamSpec::Kind::Clock: {
        using namespace std::chrono;
        auto when = *DFCLib::Time::now().value() + days(spec.days);
        if (spec.midnight) when = floor<days>(when);
        values.push_back(DFCLib::Time(when).toIso());
        break;
      }
      case ParamSpec::Kind::DatePattern:
        // The pattern is converted to strftime form first, and then handed to the dialect when one
        // is set.
        values.push_back(spec.dialect ? spec.dialect->datePattern(strftimeFormat(read(spec.slot, spec.parsed)))
                                      : strftimeFormat(read(spec.slot, spec.parsed)));
        break;
      case ParamSpec::Kind::Date: {
        const std::string& text = read(spec.slot, spec.parsed);
        try {
          DFCLib::Time when;
          if (spec.hasPattern) {
            when = DFCLib::Time::parse(text, read(spec.patternSlot, spec.patternParsed));
          } else {
            when = DFCLib::Time::fromIso(text);
          }
          values.push_back(when.isNull() ? SqlValue() : SqlValue(when.toIso()));
        } catch (const DqlError&) {
          throw;
        } catch (const DFCLib::Error& error) {
          fail("DQL_E_BAD_DATE", error.what(), columnOf(spec));
        }
        break;
      }
    }
  }
  return values;
}

}  // namespace docbase::dql
