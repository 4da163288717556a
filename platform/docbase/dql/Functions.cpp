/*
 * Holds three fixed name tables and answers lookups against them with a linear, exact and
 * case-sensitive comparison. findFunction hands back a pointer into the static table, so it stays
 * valid for the whole program, or null when the name is not listed; the other two lookups only say
 * whether a word is listed.
 */
#include "dql/Functions.h"

#include <algorithm>
#include <iterator>

namespace docbase::dql {
namespace {

// Fields are name, minimum and maximum argument count, aggregate, and date-part first argument;
// substr, for example, takes 2 or 3 arguments.
constexpr FunctionInfo kFunctions[] = {
    {"upper", 1, 1, false, false},        {"lower", 1, 1, false, false},
    {"substr", 2, 3, false, false},       {"id", 1, 1, false, false},
    {"date", 1, 2, false, false},         {"datetostring", 2, 2, false, false},
    {"dateadd", 3, 3, false, true},       {"datediff", 3, 3, false, true},
    {"datefloor", 2, 2, false, true},     {"count", 1, 1, true, false},
    {"sum", 1, 1, true, false},           {"avg", 1, 1, true, false},
    {"min", 1, 1, true, false},           {"max", 1, 1, true, false},
};

constexpr const char* kMissing[] = {"mfile_url", "type"};

constexpr const char* kDateParts[] = {"year", "month", "week", "day", "hour", "minute", "second"};

}  // namespace

const FunctionInfo* findFunction(std::string_view name) {
  const auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                               [&](const FunctionInfo& f) { return name == f.name; });
  // The pointer refers to static storage, so callers may keep it.
  return it == std::end(kFunctions) ? nullptr : &*it;
}

bool isMissingPlatformFunction(std::string_view name) {
  return std::any_of(std::begin(kMissing), std::end(kMissing), [&](const char* m) { return name == m; });
}

bool isDatePart(std::string_view word) {
  return std::any_of(std::begin(kDateParts), std::end(kDateParts), [&](const char* p) { return word == p; });
}

}  // namespace docbase::dql
