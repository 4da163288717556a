/*
 * Keeps one session's map from type names to shared TypeInfo objects, rebuilt by reload from the
 * dm_type_s and dm_type_r catalogue rows. find reloads when a name is missing, and require turns a
 * miss into an error. createType, addAttributes and dropType write tables and catalogue rows in
 * one transaction, then reload. A reload reuses each TypeInfo whose supertype and own attributes
 * did not change. Every reload bumps the generation counter. Each type has a single-value table
 * name_s and a repeating table name_r, and these hold only that type's own attributes.
 */
#include "schema/TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "dfc/Error.h"
#include "schema/ObjectIds.h"
#include "storage/Connection.h"

namespace docbase {
namespace {

constexpr std::size_t kMaxNameLength = 27;  // leaves room for the "_s"/"_r" table suffix in 32

// The default put in NOT NULL columns, so rows that already exist get a value when a column is
// added. Time columns get no default and stay nullable; NULL is also returned for a value outside
// the enum.
std::string defaultValueSql(AttrKind kind) {
  switch (kind) {
    case AttrKind::Boolean:
    case AttrKind::Integer:
    case AttrKind::Double:
      return "0";
    case AttrKind::Id:
      return "'0000000000000000'";
    case AttrKind::String:
      return "''";
    case AttrKind::Time:
      return "NULL";
  }
  return "NULL";
}

}  // namespace

// Appends an integer i_vstamp only for a root type that does not already list it; subtypes get the
// stamp through their chain.
std::vector<AttrDef> withVersionStamp(const std::vector<AttrDef>& attrs, bool root) {
  std::vector<AttrDef> all = attrs;
  const bool present = std::any_of(all.begin(), all.end(), [](const AttrDef& a) { return a.name == kVersionStamp; });
  if (root && !present) all.push_back({kVersionStamp, AttrKind::Integer, 0, false});
  return all;
}

// Allows lower-case letters, digits and '_', starting with a letter or '_', from 1 to 40
// characters: "my_doc2" passes, while "2doc" and "Doc" fail. createType limits type names further,
// to kMaxNameLength.
bool TypeRegistry::isIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 40) return false;
  if (!(std::islower(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::islower(c) || std::isdigit(c) || c == '_';
  });
}

// Attribute positions are stored as -1, -2, ... in declaration order, so ordering by i_position
// DESC gives them back as declared.
void TypeRegistry::reload() {
  const auto typeRows = db_.query("SELECT r_object_id, name, super_name FROM dm_type_s ORDER BY r_object_id");
  const auto attrRows = db_.query(
      "SELECT r_object_id, attr_name, attr_type, attr_length, attr_repeating FROM dm_type_r "
      "WHERE attr_name IS NOT NULL ORDER BY r_object_id, i_position DESC");
  // Names from the catalogue end up in SQL: a type whose name, attribute names or kinds are not
  // what CREATE TYPE lets through is left out (with its subtypes), never used.
  std::map<std::string, std::vector<AttrDef>> attrsById;
  std::set<std::string> damaged;
  for (const auto& row : attrRows) {
    const std::string id = row[0].value_or("");
    AttrDef def;
    def.name = row[1].value_or("");
    const auto kind = kindFromCode(static_cast<int>(std::strtol(row[2].value_or("-1").c_str(), nullptr, 10)));
    def.length = static_cast<int>(std::strtol(row[3].value_or("0").c_str(), nullptr, 10));
    def.repeating = row[4].value_or("0") == "1";
    // One bad row marks its whole type damaged, and that type never enters pending.
    if (!kind || !isIdentifier(def.name) || def.length < 0 || def.length > 4000) damaged.insert(id);
    def.kind = kind.value_or(AttrKind::String);
    attrsById[id].push_back(std::move(def));
  }
  // Build supertypes before subtypes; the id order already puts them first but a pass loop
  // keeps this independent of it.
  std::vector<const SqlRow*> pending;
  for (const auto& row : typeRows) {
    const std::string id = row[0].value_or("");
    if (!damaged.count(id) && isIdentifier(row[1].value_or(""))) pending.push_back(&row);
  }
  std::map<std::string, std::shared_ptr<const TypeInfo>, std::less<>> built;
  bool progress = true;
  // Each pass builds every pending type whose supertype is already built. The loop stops when a
  // pass builds nothing. Types whose supertype is missing, damaged or part of a cycle are left
  // out, and so is every type below them.
  while (!pending.empty() && progress) {
    progress = false;
    for (auto it = pending.begin(); it != pending.end();) {
      const SqlRow& row = **it;
      const std::string name = row[1].value_or("");
      const std::string superName = row[2].value_or("");
      std::shared_ptr<const TypeInfo> super;
      if (!superName.empty()) {
        const auto s = built.find(superName);
        if (s == built.end()) {
          ++it;
          continue;
        }
        super = s->second;
      }
      const auto& own = attrsById[row[0].value_or("")];
      // An attribute named twice along the chain would make its column ambiguous.
      std::set<std::string> names;
      if (super) {
        for (const auto& a : super->allAttrs()) names.insert(a.name);
      }
      const bool clash = std::any_of(own.begin(), own.end(), [&](const AttrDef& a) {
        return !names.insert(a.name).second || a.name == "r_object_id" || a.name == "i_position";
      });
      // A clash drops the row, and so does a second row with a name already built; the row met
      // first keeps the name.
      if (clash || built.count(name)) {
        it = pending.erase(it);
        continue;
      }
      // Keep the TypeInfo objects already handed out when nothing about them changed.
      const auto old = types_.find(name);
      // Comparing pointers works because an unchanged supertype was reused earlier in this same
      // reload. An unchanged type therefore keeps its identity all the way down the chain.
      if (old != types_.end() && old->second->super() == super.get() && old->second->ownAttrs() == own) {
        built[name] = old->second;
      } else {
        // Built-in types have their own tag. A custom type takes its supertype's tag, and a custom
        // root type gets "00".
        std::string tag = tagForBaseType(name);
        if (tag.empty()) tag = super ? super->tag() : "00";
        built[name] = std::make_shared<const TypeInfo>(name, super, own, tag);
      }
      it = pending.erase(it);
      progress = true;
    }
  }
  types_ = std::move(built);
  ++generation_;
}

std::shared_ptr<const TypeInfo> TypeRegistry::findLoaded(std::string_view name) const {
  const auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

// A miss costs a full reload, and a name still missing afterwards gives null.
std::shared_ptr<const TypeInfo> TypeRegistry::find(std::string_view name) {
  auto it = types_.find(name);
  if (it != types_.end()) return it->second;
  reload();
  it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

std::shared_ptr<const TypeInfo> TypeRegistry::require(std::string_view name) {
  auto type = find(name);
  if (!type) throw DFCLib::Error("unknown type '" + std::string(name) + "'");
  return type;
}

std::vector<std::shared_ptr<const TypeInfo>> TypeRegistry::all() const {
  std::vector<std::shared_ptr<const TypeInfo>> result;
  for (const auto& [name, type] : types_) result.push_back(type);
  return result;
}

// The result includes the named type itself, because isA also matches the type's own name.
std::vector<std::shared_ptr<const TypeInfo>> TypeRegistry::subtypesOf(std::string_view name) const {
  std::vector<std::shared_ptr<const TypeInfo>> result;
  for (const auto& [typeName, type] : types_) {
    if (type->isA(name)) result.push_back(type);
  }
  return result;
}

// Checks run in this order: name shape and length, then existence (which may reload), then the
// supertype, then the attributes. The attributes are checked against every name along the
// supertype chain, and for a subtype that includes the inherited i_vstamp.
std::shared_ptr<const TypeInfo> TypeRegistry::createType(std::string_view name, std::string_view superName,
                                                         const std::vector<AttrDef>& attrs) {
  const std::string typeName(name);
  if (!isIdentifier(name) || name.size() > kMaxNameLength) {
    throw DFCLib::Error("invalid type name '" + typeName + "': use lower-case letters, digits and '_', at most " +
                        std::to_string(kMaxNameLength) + " characters");
  }
  if (find(name)) throw DFCLib::Error("type '" + typeName + "' already exists");
  std::shared_ptr<const TypeInfo> super;
  if (!superName.empty()) super = require(superName);

  std::set<std::string> seen;
  if (super) {
    for (const auto& a : super->allAttrs()) seen.insert(a.name);
  }
  const std::vector<AttrDef> all = withVersionStamp(attrs, super == nullptr);
  checkNewAttributes(typeName, seen, all);

  TransactionScope txn(db_);
  installTables(typeName, super.get(), all);
  recordType(typeName, std::string(superName), all);
  txn.commit();
  // The new name is not in the map yet, so require reloads it from the rows just committed.
  return require(name);
}

// r_object_id and i_position are refused because every type table already has them as fixed
// columns. Only strings are checked for a length, from 1 to 4000.
void TypeRegistry::checkNewAttributes(const std::string& typeName, const std::set<std::string>& taken,
                                      const std::vector<AttrDef>& attrs) const {
  std::set<std::string> seen = taken;
  for (const auto& a : attrs) {
    if (!isIdentifier(a.name)) throw DFCLib::Error("invalid attribute name '" + a.name + "' in type '" + typeName + "'");
    if (a.name == "r_object_id" || a.name == "i_position" || !seen.insert(a.name).second) {
      throw DFCLib::Error("attribute '" + a.name + "' of type '" + typeName + "' is already defined");
    }
    if (a.kind == AttrKind::String && (a.length < 1 || a.length > 4000)) {
      throw DFCLib::Error("attribute '" + a.name + "' of type '" + typeName + "' needs a string length from 1 to 4000");
    }
  }
}

std::shared_ptr<const TypeInfo> TypeRegistry::requireCustom(std::string_view name, const char* what) {
  auto type = require(name);
  if (!tagForBaseType(type->name()).empty()) {
    throw DFCLib::Error("type '" + type->name() + "' is one of the docbase's own: it cannot be " + what);
  }
  return type;
}

void TypeRegistry::addAttributes(std::string_view name, const std::vector<AttrDef>& attrs) {
  const auto type = requireCustom(name, "altered");
  // The new names must be free along the chain and in every subtype.
  std::set<std::string> taken;
  for (const auto& sub : subtypesOf(type->name())) {
    for (const auto& a : sub->allAttrs()) taken.insert(a.name);
  }
  checkNewAttributes(type->name(), taken, attrs);
  const Dialect& dialect = db_.dialect();
  TransactionScope txn(db_);
  const auto id = db_.scalar("SELECT r_object_id FROM dm_type_s WHERE name = ?", {type->name()});
  const auto last = db_.scalar("SELECT min(i_position) FROM dm_type_r WHERE r_object_id = ?", {*id});
  // Numbering continues below the lowest stored position, so new attributes read back after the
  // old ones. With -1 to -3 stored, the first new attribute gets -4; with none stored, it gets -1.
  std::int64_t position = last ? std::strtoll(last->c_str(), nullptr, 10) - 1 : -1;
  for (const auto& a : attrs) {
    std::string column = dialect.quote(a.name) + " " + std::string(dialect.columnType(columnKind(a.kind)));
    // NOT NULL with a default lets the column be added to a table that already has rows. Repeating
    // attributes go to the _r table, one row per value, and get no default.
    if (!a.repeating && a.kind != AttrKind::Time) column += " NOT NULL DEFAULT " + defaultValueSql(a.kind);
    db_.executeScript("ALTER TABLE " + dialect.quote(a.repeating ? type->repeatingTable() : type->singleTable()) +
                      " ADD COLUMN " + column);
    db_.execute(
        "INSERT INTO dm_type_r (r_object_id, i_position, attr_name, attr_type, attr_length, attr_repeating) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {*id, position--, a.name, static_cast<std::int64_t>(a.kind), static_cast<std::int64_t>(a.length),
         static_cast<std::int64_t>(a.repeating ? 1 : 0)});
  }
  txn.commit();
  // The changed own attributes make reload build a fresh TypeInfo, and its subtypes are rebuilt
  // too because their supertype pointer changes. Holders of the old TypeInfo keep its old
  // attribute list.
  reload();
}

void TypeRegistry::dropType(std::string_view name) {
  const auto type = requireCustom(name, "dropped");
  // subtypesOf counts the type itself, so more than one entry means at least one subtype.
  if (subtypesOf(type->name()).size() > 1) {
    throw DFCLib::Error("type '" + type->name() + "' has subtypes: drop them first");
  }
  const auto objects = db_.scalar("SELECT count(*) FROM dmi_object_type WHERE r_object_type = ?", {type->name()});
  if (objects.value_or("0") != "0") {
    throw DFCLib::Error("type '" + type->name() + "' still has " + *objects + " objects");
  }
  const Dialect& dialect = db_.dialect();
  TransactionScope txn(db_);
  // The _r table is dropped first because it references the _s table.
  db_.executeScript("DROP TABLE " + dialect.quote(type->repeatingTable()) + "; DROP TABLE " +
                    dialect.quote(type->singleTable()));
  const auto id = db_.scalar("SELECT r_object_id FROM dm_type_s WHERE name = ?", {type->name()});
  // Deleting the type's own dmi_object_type row relies on the ON DELETE CASCADE keys that
  // installTables gave dm_type's tables to remove its dm_type_s and dm_type_r rows.
  db_.execute("DELETE FROM dmi_object_type WHERE r_object_id = ?", {*id});
  txn.commit();
  reload();
}

}  // namespace docbase

namespace docbase {

// dm_type has no supertype, so its _s table references dmi_object_type directly and its super_name
// is empty.
void TypeRegistry::bootstrapTypeOfTypes(const std::vector<AttrDef>& attrs) {
  const std::vector<AttrDef> all = withVersionStamp(attrs, true);
  TransactionScope txn(db_);
  installTables("dm_type", nullptr, all);
  recordType("dm_type", "", all);
  txn.commit();
  reload();
}

// Example: my_doc under my_base gets my_doc_s, whose key references my_base_s, and my_doc_r, keyed
// by (r_object_id, i_position). Deleting an object's dmi_object_type row cascades down this chain
// of keys.
void TypeRegistry::installTables(const std::string& typeName, const TypeInfo* super, const std::vector<AttrDef>& attrs) {
  const Dialect& dialect = db_.dialect();
  std::string single = "CREATE TABLE " + dialect.quote(typeName + "_s") + " (r_object_id TEXT PRIMARY KEY REFERENCES ";
  single += super ? dialect.quote(super->singleTable()) : std::string("dmi_object_type");
  single += "(r_object_id) ON DELETE CASCADE";
  std::string repeating = "CREATE TABLE " + dialect.quote(typeName + "_r") +
                          " (r_object_id TEXT NOT NULL REFERENCES " + dialect.quote(typeName + "_s") +
                          "(r_object_id) ON DELETE CASCADE, i_position INTEGER NOT NULL";
  for (const auto& a : attrs) {
    const std::string column = dialect.quote(a.name) + " " + std::string(dialect.columnType(columnKind(a.kind)));
    if (a.repeating) {
      repeating += ", " + column;
    } else {
      single += ", " + column;
      if (a.kind != AttrKind::Time) single += " NOT NULL DEFAULT " + defaultValueSql(a.kind);
    }
  }
  single += ")";
  repeating += ", PRIMARY KEY (r_object_id, i_position))";
  db_.executeScript(single);
  db_.executeScript(repeating);
}

void TypeRegistry::recordType(const std::string& typeName, const std::string& superName,
                              const std::vector<AttrDef>& attrs) {
  // Each type is itself a dm_type object. It gets an id with tag 03, a dmi_object_type row, its
  // dm_type_s row and one dm_type_r row per attribute, at positions -1, -2, ... in the order
  // given.
  const std::string id = allocateObjectId(db_, "03");
  db_.execute("INSERT INTO dmi_object_type (r_object_id, r_object_type) VALUES (?, 'dm_type')", {id});
  db_.execute("INSERT INTO dm_type_s (r_object_id, name, super_name) VALUES (?, ?, ?)", {id, typeName, superName});
  std::int64_t position = -1;
  for (const auto& a : attrs) {
    db_.execute(
        "INSERT INTO dm_type_r (r_object_id, i_position, attr_name, attr_type, attr_length, attr_repeating) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {id, position--, a.name, static_cast<std::int64_t>(a.kind), static_cast<std::int64_t>(a.length),
         static_cast<std::int64_t>(a.repeating ? 1 : 0)});
  }
}

}  // namespace docbase
