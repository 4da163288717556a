/*
 * Maps an ObjectState onto the docbase tables and back. dmi_object_type records each object's type
 * name. For every type in the object's chain, that type's own single attributes live in one row of
 * its single table, and its own repeating attributes live in numbered rows of its repeating table.
 * load reads each level into a fresh state and marks it stored; write inserts or rewrites the same
 * rows; remove deletes only the dmi_object_type row.
 */
#include "objects/ObjectStore.h"

#include <algorithm>
#include <cstdlib>

#include "dfc/Error.h"
#include "schema/TypeRegistry.h"
#include "storage/Connection.h"

namespace docbase::store {
namespace {

// Values reach here canonical (checked when set); a text that is not still stores as 0 rather
// than throwing halfway through a save.
SqlValue toSql(const AttrDef& def, const std::string& text) {
  switch (def.kind) {
    case AttrKind::Boolean:
    case AttrKind::Integer:
      // Text with no leading number reads as 0, for example "" or "x"; the boolean "1" becomes 1.
      return static_cast<std::int64_t>(std::strtoll(text.c_str(), nullptr, 10));
    case AttrKind::Double:
      return std::strtod(text.c_str(), nullptr);
    case AttrKind::Time:
      // An empty time is stored as NULL rather than as empty text.
      if (text.empty()) return std::monostate{};
      return text;
    case AttrKind::String:
    case AttrKind::Id:
      return text;
  }
  return text;
}

std::string columnList(const Dialect& dialect, const std::vector<const AttrDef*>& attrs) {
  std::string list;
  // Each quoted name comes with a leading comma, so the list is appended after a fixed first
  // column such as r_object_id.
  for (const auto* a : attrs) list += ", " + dialect.quote(a->name);
  return list;
}

void split(const TypeInfo& type, std::vector<const AttrDef*>& single, std::vector<const AttrDef*>& repeating) {
  // Takes only the type's own attributes, so each level of the chain stores just what it adds.
  for (const auto& a : type.ownAttrs()) (a.repeating ? repeating : single).push_back(&a);
}

}  // namespace

std::optional<std::string> typeOf(Connection& db, std::string_view id) {
  return db.scalar("SELECT r_object_type FROM dmi_object_type WHERE r_object_id = ?", {std::string(id)});
}

std::optional<ObjectState> load(Connection& db, TypeRegistry& types, std::string_view id) {
  const auto typeName = typeOf(db, id);
  // An id absent from dmi_object_type means no object, not an error.
  if (!typeName) return std::nullopt;
  ObjectState state = makeState(types.require(*typeName), std::string(id));
  state.isNew = false;
  const Dialect& dialect = db.dialect();
  for (const TypeInfo* t : state.type->chain()) {
    std::vector<const AttrDef*> single, repeating;
    split(*t, single, repeating);
    if (!single.empty()) {
      const auto rows = db.query("SELECT r_object_id" + columnList(dialect, single) + " FROM " +
                                     dialect.quote(t->singleTable()) + " WHERE r_object_id = ?",
                                 {std::string(id)});
      if (rows.empty()) throw DFCLib::Error("object " + std::string(id) + " has no row in " + t->singleTable());
      // Column 0 is r_object_id, so attribute i is at column i + 1; NULL reads as "".
      for (std::size_t i = 0; i < single.size(); ++i) state.put(single[i]->name, rows[0][i + 1].value_or(""));
    }
    if (!repeating.empty()) {
      const auto rows = db.query("SELECT i_position" + columnList(dialect, repeating) + " FROM " +
                                     dialect.quote(t->repeatingTable()) +
                                     " WHERE r_object_id = ? ORDER BY i_position DESC",
                                 {std::string(id)});
      for (std::size_t i = 0; i < repeating.size(); ++i) {
        auto& values = state.all(repeating[i]->name);
        // Shorter attributes are padded with NULL up to the longest one's length.
        std::size_t count = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
          // Trailing padding NULLs are dropped: with rows ("a"), (NULL), (NULL) for keywords,
          // count is 1 and the values are ["a"]. A NULL before a later value reads as "".
          if (rows[r][i + 1]) count = r + 1;
        }
        for (std::size_t r = 0; r < count; ++r) values.push_back(rows[r][i + 1].value_or(""));
      }
    }
  }
  // The loaded values become the baseline that changed() and was() compare against.
  state.markStored();
  return state;
}

// Neither clears isNew nor calls markStored, since the state is taken as const.
void write(Connection& db, const ObjectState& state) {
  const Dialect& dialect = db.dialect();
  const std::string& id = state.id;
  if (state.isNew) {
    // Written first, because this row is what typeOf and load use to find the object.
    db.execute("INSERT INTO dmi_object_type (r_object_id, r_object_type) VALUES (?, ?)", {id, state.type->name()});
  }
  for (const TypeInfo* t : state.type->chain()) {
    std::vector<const AttrDef*> single, repeating;
    split(*t, single, repeating);
    std::vector<SqlValue> params;
    // A new object gets a row at every level of its chain, even a level with no single attributes,
    // where the row holds just r_object_id.
    if (state.isNew) {
      std::string marks = "?";
      params.push_back(id);
      for (const auto* a : single) {
        marks += ", ?";
        params.push_back(toSql(*a, state.get(a->name)));
      }
      db.execute("INSERT INTO " + dialect.quote(t->singleTable()) + " (r_object_id" + columnList(dialect, single) +
                     ") VALUES (" + marks + ")",
                 params);
    } else if (!single.empty()) {
      std::string sets;
      for (const auto* a : single) {
        sets += (sets.empty() ? "" : ", ") + dialect.quote(a->name) + " = ?";
        params.push_back(toSql(*a, state.get(a->name)));
      }
      params.push_back(id);
      db.execute("UPDATE " + dialect.quote(t->singleTable()) + " SET " + sets + " WHERE r_object_id = ?", params);
      // If no row was updated, the object is gone from the docbase.
      if (db.changes() == 0) {
        throw DFCLib::Error("object " + id + " no longer exists in the docbase: it cannot be saved");
      }
    }
    if (repeating.empty()) continue;
    // Repeating values are replaced wholesale: the old rows are deleted and all current ones
    // inserted.
    if (!state.isNew) db.execute("DELETE FROM " + dialect.quote(t->repeatingTable()) + " WHERE r_object_id = ?", {id});
    std::size_t rows = 0;
    for (const auto* a : repeating) rows = std::max(rows, state.all(a->name).size());
    std::string marks = "?, ?";
    for (std::size_t i = 0; i < repeating.size(); ++i) marks += ", ?";
    const std::string insert = "INSERT INTO " + dialect.quote(t->repeatingTable()) + " (r_object_id, i_position" +
                               columnList(dialect, repeating) + ") VALUES (" + marks + ")";
    for (std::size_t r = 0; r < rows; ++r) {
      // Positions run -1, -2 and so on, up to the length of the longest list, and shorter lists
      // get NULL. For example, keywords ["a","b"] with authors ["x"] give (-1, a, x) and (-2, b,
      // NULL).
      std::vector<SqlValue> row{id, -static_cast<std::int64_t>(r) - 1};
      for (const auto* a : repeating) {
        const auto& values = state.all(a->name);
        row.push_back(r < values.size() ? toSql(*a, values[r]) : SqlValue{});
      }
      db.execute(insert, row);
    }
  }
}

void remove(Connection& db, std::string_view id) {
  db.execute("DELETE FROM dmi_object_type WHERE r_object_id = ?", {std::string(id)});
}

}  // namespace docbase::store
