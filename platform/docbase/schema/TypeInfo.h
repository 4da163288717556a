// What the engine knows of one type: its supertype, its own attributes and, through the chain,
// all of them. Shared read-only by the type registry and every object of that type.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schema/AttrKind.h"

namespace docbase {

struct AttrDef {
  std::string name;
  AttrKind kind = AttrKind::String;
  int length = 0;  // characters, for strings
  bool repeating = false;
  bool operator==(const AttrDef&) const = default;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, std::shared_ptr<const TypeInfo> super, std::vector<AttrDef> own, std::string tag);

  const std::string& name() const { return name_; }
  const TypeInfo* super() const { return super_.get(); }
  std::string superName() const { return super_ ? super_->name() : std::string(); }
  // The two-digit id tag its objects get ("0b" for folders).
  const std::string& tag() const { return tag_; }
  const std::vector<AttrDef>& ownAttrs() const { return own_; }
  // Every attribute, supertypes' first; the index is stable for the life of the type.
  const std::vector<AttrDef>& allAttrs() const { return all_; }
  std::optional<std::size_t> indexOf(std::string_view attr) const;
  // The type itself and its supertypes, root first.
  std::vector<const TypeInfo*> chain() const;
  bool isA(std::string_view typeName) const;
  bool isSysObject() const { return isA("dm_sysobject"); }
  bool isFolder() const { return isA("dm_folder"); }

  std::string singleTable() const { return name_ + "_s"; }
  std::string repeatingTable() const { return name_ + "_r"; }

 private:
  std::string name_;
  std::shared_ptr<const TypeInfo> super_;
  std::vector<AttrDef> own_;
  std::vector<AttrDef> all_;
  std::unordered_map<std::string, std::size_t> index_;
  std::string tag_;
};

}  // namespace docbase
