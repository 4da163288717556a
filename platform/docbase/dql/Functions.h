// The functions DQL knows: their names, how many arguments each takes, and which aggregate rows.
// The binder checks calls against this list; the generator writes each in SQL.
#pragma once

#include <string_view>

namespace docbase::dql {

struct FunctionInfo {
  const char* name;
  int minArgs;
  int maxArgs;
  bool aggregate;
  // The first argument is a date part (year, month, week, day, hour, minute, second), a word
  // rather than an attribute.
  bool datePart;
};

// None for a name DQL does not know here.
const FunctionInfo* findFunction(std::string_view name);
// Functions of the platform's language that this docbase lacks: refused as not supported rather
// than as unknown.
bool isMissingPlatformFunction(std::string_view name);
bool isDatePart(std::string_view word);

}  // namespace docbase::dql
