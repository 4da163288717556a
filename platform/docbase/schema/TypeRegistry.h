// The types of one docbase as one session sees them: loaded from the dm_type tables and refreshed
// when a name is missing (another session may have created it). Owned by the engine session.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "schema/TypeInfo.h"

namespace docbase {

class Connection;

// Every type without a supertype carries the version stamp that each save of an object raises,
// so that a save from a stale copy can be told apart.
constexpr const char* kVersionStamp = "i_vstamp";
std::vector<AttrDef> withVersionStamp(const std::vector<AttrDef>& attrs, bool root);

class TypeRegistry {
 public:
  explicit TypeRegistry(Connection& db) : db_(db) {}

  void reload();
  // None when the docbase has no such type (after a reload).
  std::shared_ptr<const TypeInfo> find(std::string_view name);
  // None when the type is not among those already loaded; never touches the store.
  std::shared_ptr<const TypeInfo> findLoaded(std::string_view name) const;
  // Changes whenever the types are reloaded, so that work derived from them can be redone.
  std::uint64_t generation() const { return generation_; }
  // Throws DFCLib::Error "unknown type".
  std::shared_ptr<const TypeInfo> require(std::string_view name);
  std::vector<std::shared_ptr<const TypeInfo>> all() const;
  // Every loaded type that is the named one or lies below it.
  std::vector<std::shared_ptr<const TypeInfo>> subtypesOf(std::string_view name) const;

  // Creates the type's tables and its dm_type object. The caller holds the write transaction.
  // Throws on a bad or taken name, an unknown supertype, or an attribute that clashes.
  std::shared_ptr<const TypeInfo> createType(std::string_view name, std::string_view superName,
                                             const std::vector<AttrDef>& attrs);

  // Adds attributes to a type made by CREATE TYPE: columns with their defaults for the objects
  // it has, rows in its catalogue entry. The caller holds the write transaction.
  void addAttributes(std::string_view name, const std::vector<AttrDef>& attrs);
  // Drops a type made by CREATE TYPE that has neither objects nor subtypes, with its tables.
  void dropType(std::string_view name);

  // Makes the tables of dm_type itself, which describes every type including its own.
  void bootstrapTypeOfTypes(const std::vector<AttrDef>& attrs);

  static bool isIdentifier(std::string_view name);

 private:
  void installTables(const std::string& typeName, const TypeInfo* super, const std::vector<AttrDef>& attrs);
  void checkNewAttributes(const std::string& typeName, const std::set<std::string>& taken,
                          const std::vector<AttrDef>& attrs) const;
  std::shared_ptr<const TypeInfo> requireCustom(std::string_view name, const char* what);
  void recordType(const std::string& typeName, const std::string& superName, const std::vector<AttrDef>& attrs);

  Connection& db_;
  std::map<std::string, std::shared_ptr<const TypeInfo>, std::less<>> types_;
  std::uint64_t generation_ = 0;
};

}  // namespace docbase
