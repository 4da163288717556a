// One object as held in memory between fetch and save: its type and every attribute's values as
// canonical text, plus the work a save still has to do. Owned by the client object that wraps it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schema/TypeInfo.h"

namespace docbase {

// A grant or revoke made on a sysobject, applied to its ACL when it is saved.
struct AclChange {
  std::string accessor;
  int permit = 0;  // 0 for a revoke
  int xpermit = 0;
  bool revoke = false;
};

struct ObjectState {
  std::string id;
  std::shared_ptr<const TypeInfo> type;
  // One entry per attribute of type->allAttrs(); a single attribute always holds one value.
  std::vector<std::vector<std::string>> values;
  bool isNew = true;

  // What the docbase held at the last fetch or save, to tell what a save changes; empty while new.
  std::vector<std::vector<std::string>> original;

  // The client transaction in which it was last read or saved (0: none).
  std::uint64_t transaction = 0;

  std::vector<AclChange> aclChanges;
  std::optional<std::string> newContent;

  // Throw DFCLib::Error naming the attribute and the object when the type has no such attribute.
  std::size_t index(std::string_view attr) const;
  const AttrDef& def(std::string_view attr) const { return type->allAttrs()[index(attr)]; }
  const std::vector<std::string>& all(std::string_view attr) const { return values[index(attr)]; }
  std::vector<std::string>& all(std::string_view attr) { return values[index(attr)]; }
  // The single value, or the first of a repeating attribute ("" when it has none).
  std::string get(std::string_view attr) const;
  // Stores an already canonical value (no checks): the engine's own writes.
  void put(std::string_view attr, std::string value);
  bool has(std::string_view attr) const { return type->indexOf(attr).has_value(); }
  // The value the docbase held ("" for a new object), and all of them.
  std::string was(std::string_view attr) const;
  const std::vector<std::string>& wasAll(std::string_view attr) const;
  // Whether an attribute differs from what the docbase held.
  bool changed(std::string_view attr) const;
  // Takes the current values as what the docbase holds (after a fetch or a save).
  void markStored() { original = values; }
};

// A fresh state of the type with every attribute at its default.
ObjectState makeState(std::shared_ptr<const TypeInfo> type, std::string id);
// The canonical text of a value for an attribute; throws DFCLib::Error when it does not fit.
std::string canonicalValue(const AttrDef& def, std::string_view text, std::string_view objectId);
std::string defaultValue(const AttrDef& def);

}  // namespace docbase
