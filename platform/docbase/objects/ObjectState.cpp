/*
 * Implements the ObjectState accessors, which map an attribute name to its position in the type's
 * full attribute list and compare current values with the copy taken at the last fetch or save.
 * The free functions give each attribute kind its default and its canonical text. Canonical text
 * lets changed() compare plain strings: " 042 " and "42" for an integer both become "42".
 */
#include "objects/ObjectState.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dfc/Error.h"
#include "dfc/Id.h"
#include "dfc/Time.h"

namespace docbase {
namespace {

std::size_t utf8Length(std::string_view text) {
  std::size_t count = 0;
  // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx): "é",
  // bytes 0xC3 0xA9, counts as 1.
  for (const unsigned char c : text) count += (c & 0xc0) != 0x80;
  return count;
}

std::string trimmed(std::string_view text) {
  // Strips only spaces and tabs, from both ends; an all-blank text gives "".
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::size_t ObjectState::index(std::string_view attr) const {
  const auto i = type->indexOf(attr);
  if (!i) {
    throw DFCLib::Error("type '" + type->name() + "' has no attribute '" + std::string(attr) + "' (object " + id + ")");
  }
  return *i;
}

std::string ObjectState::get(std::string_view attr) const {
  const auto& v = all(attr);
  return v.empty() ? std::string() : v.front();
}

std::string ObjectState::was(std::string_view attr) const {
  const auto& v = wasAll(attr);
  return v.empty() ? std::string() : v.front();
}

const std::vector<std::string>& ObjectState::wasAll(std::string_view attr) const {
  static const std::vector<std::string> kNothing;
  // A new object has no stored copy, so every attribute reads as having held no values.
  return original.empty() ? kNothing : original[index(attr)];
}

bool ObjectState::changed(std::string_view attr) const {
  // For a new object, every attribute counts as changed.
  if (original.empty()) return true;
  const std::size_t i = index(attr);
  return values[i] != original[i];
}

// Replaces only the first value: ["a","b"] put with "c" becomes ["c","b"], and an empty list
// becomes ["c"].
void ObjectState::put(std::string_view attr, std::string value) {
  auto& v = all(attr);
  if (v.empty()) {
    v.push_back(std::move(value));
  } else {
    v.front() = std::move(value);
  }
}

std::string defaultValue(const AttrDef& def) {
  switch (def.kind) {
    case AttrKind::Boolean:
    case AttrKind::Integer:
    case AttrKind::Double:
      return "0";
    case AttrKind::Id:
      return std::string(DFCLib::Id::kNullText);
    case AttrKind::String:
    case AttrKind::Time:
      return {};
  }
  return {};
}

ObjectState makeState(std::shared_ptr<const TypeInfo> type, std::string id) {
  ObjectState state;
  state.id = std::move(id);
  state.type = std::move(type);
  for (const auto& def : state.type->allAttrs()) {
    // Single attributes start with one default value and repeating ones with none; pushing in
    // allAttrs order keeps values aligned with index().
    state.values.push_back(def.repeating ? std::vector<std::string>{} : std::vector<std::string>{defaultValue(def)});
  }
  return state;
}

std::string canonicalValue(const AttrDef& def, std::string_view text, std::string_view objectId) {
  // Always throws; the string return type lets each case write return bad(...).
  const auto bad = [&](const std::string& why) -> std::string {
    throw DFCLib::Error("value '" + std::string(text) + "' for attribute '" + def.name + "' of object " +
                        std::string(objectId) + " " + why);
  };
  switch (def.kind) {
    case AttrKind::String:
      if (static_cast<int>(utf8Length(text)) > def.length) {
        return bad("is longer than " + std::to_string(def.length) + " characters");
      }
      return std::string(text);
    case AttrKind::Integer: {
      const std::string t = trimmed(text);
      // A blank integer counts as 0, as does a blank double or boolean below.
      if (t.empty()) return "0";
      char* end = nullptr;
      errno = 0;
      const long long v = std::strtoll(t.c_str(), &end, 10);
      // The whole text must be a number with an optional sign that fits in 32 bits: "12abc" and
      // "3000000000" are refused.
      if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return bad("is not an integer");
      return std::to_string(v);
    }
    case AttrKind::Boolean: {
      const std::string t = trimmed(text);
      if (t == "1" || t == "T" || t == "t" || t == "true" || t == "TRUE") return "1";
      if (t.empty() || t == "0" || t == "F" || t == "f" || t == "false" || t == "FALSE") return "0";
      return bad("is not a boolean");
    }
    case AttrKind::Double: {
      const std::string t = trimmed(text);
      if (t.empty()) return "0";
      char* end = nullptr;
      errno = 0;
      const double v = std::strtod(t.c_str(), &end);
      if (end == t.c_str() || *end != '\0' || std::isnan(v)) return bad("is not a number");
      // Beyond a double's range either way (1e400, 1e-400): refused here rather than rounded.
      if (errno == ERANGE || !std::isfinite(v)) return bad("is out of the range of a double");
      // The shortest text that reads back as the same double.
      char out[32];
      // Tries 15, 16 and 17 significant digits and keeps the first that reads back exactly. 0.1
      // stops at 15 digits as "0.1"; 17 digits suffice for any double.
      for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(out, sizeof out, "%.*g", digits, v);
        if (std::strtod(out, nullptr) == v) break;
      }
      return out;
    }
    case AttrKind::Id: {
      const DFCLib::Id id{trimmed(text)};
      if (!id.isValid()) return bad("is not an object id");
      return id.text();
    }
    case AttrKind::Time:
      try {
        // Parsing and printing back normalises the form; a parse error is rethrown with the
        // attribute and object named.
        return DFCLib::Time::fromIso(trimmed(text)).toIso();
      } catch (const DFCLib::Error&) {
        return bad("is not a date (expected YYYY-MM-DD HH:MM:SS)");
      }
  }
  return std::string(text);
}

}  // namespace docbase
