/*
 * Builds a new docbase inside one transaction on the given connection, committing only after every
 * step has run. It first checks the owner and password. It then creates the engine's own tables
 * plus the dialect's extra SQL and records the docbase name, owner and a random id. TypeRegistry
 * then makes the type of types and each base type, and indexes on the per-type tables follow. Only
 * then are the standard formats and the owner's user object written through insertRow, with the
 * owner's password set last.
 */
#include "install/Install.h"

#include <sodium.h>

#include <cstdio>

#include "dfc/Error.h"
#include "objects/ObjectStore.h"
#include "schema/ObjectIds.h"
#include "schema/Schema.h"
#include "schema/TypeRegistry.h"
#include "security/Accounts.h"
#include "storage/Connection.h"

namespace docbase {
namespace {

// Shorthand for a string attribute with a length limit: str("title", 400) gives {"title", String,
// 400, single}.
AttrDef str(const char* name, int length, bool repeating = false) {
  return {name, AttrKind::String, length, repeating};
}
// Shorthand for a non-string attribute, whose length is left at 0; for example, of("i_folder_id",
// AttrKind::Id, true) is a repeating id.
AttrDef of(const char* name, AttrKind kind, bool repeating = false) { return {name, kind, 0, repeating}; }

// A base type holds its name, its supertype's name ("" for a root) and only the attributes it
// adds. dm_document lists none and relies on those of dm_sysobject.
struct BaseType {
  const char* name;
  const char* super;
  std::vector<AttrDef> attrs;
};

// Each supertype is listed ahead of its subtypes (dm_sysobject, dm_folder, dm_cabinet), and
// installDocbase creates the types in this order.
std::vector<BaseType> baseTypes() {
  using K = AttrKind;
  return {
      {"dm_sysobject", "",
       {str("object_name", 255), str("title", 400), str("subject", 192), str("owner_name", 255),
        str("acl_name", 255), str("acl_domain", 255), str("r_object_type", 32), str("a_content_type", 32),
        of("r_content_size", K::Integer), of("i_is_deleted", K::Boolean), of("r_creation_date", K::Time),
        of("r_modify_date", K::Time), str("r_modifier", 255), of("i_folder_id", K::Id, true),
        str("keywords", 255, true), str("authors", 255, true)}},
      {"dm_document", "dm_sysobject", {}},
      {"dm_folder", "dm_sysobject", {str("r_folder_path", 740, true), of("i_ancestor_id", K::Id, true)}},
      {"dm_cabinet", "dm_folder", {}},
      {"dm_acl", "",
       {str("object_name", 255), str("owner_name", 255), str("description", 255), of("r_is_internal", K::Boolean),
        of("acl_class", K::Integer), str("r_accessor_name", 255, true), of("r_accessor_permit", K::Integer, true),
        of("r_accessor_xpermit", K::Integer, true), of("r_is_group", K::Boolean, true)}},
      {"dm_group", "",
       {str("group_name", 255), str("description", 255), str("users_names", 255, true),
        str("groups_names", 255, true)}},
      {"dm_user", "",
       {str("user_name", 255), str("user_os_name", 255), str("user_address", 255), of("user_privileges", K::Integer),
        of("user_state", K::Integer), str("user_login_domain", 255)}},
      {"dm_format", "", {str("name", 64), str("dos_extension", 10), str("mime_type", 64), str("description", 255)}},
  };
}

struct StandardFormat {
  const char* name;
  const char* extension;
  const char* mime;
  const char* description;
};

// Each entry becomes one dm_format object. Names must stay distinct, because the unique index on
// dm_format_s (name) exists before these rows are written, so a repeated name would fail on that
// index.
constexpr StandardFormat kFormats[] = {
    {"crtext", "txt", "text/plain", "Text document"},
    {"pdf", "pdf", "application/pdf", "Acrobat PDF"},
    {"msw8", "doc", "application/msword", "Microsoft Word document"},
    {"msw12", "docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     "Microsoft Word Open XML document"},
    {"excel8book", "xls", "application/vnd.ms-excel", "Microsoft Excel workbook"},
    {"excel12book", "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
     "Microsoft Excel Open XML workbook"},
    {"ppt8", "ppt", "application/vnd.ms-powerpoint", "Microsoft PowerPoint presentation"},
    {"ppt12", "pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation",
     "Microsoft PowerPoint Open XML presentation"},
    {"odt", "odt", "application/vnd.oasis.opendocument.text", "OpenDocument text"},
    {"ods", "ods", "application/vnd.oasis.opendocument.spreadsheet", "OpenDocument spreadsheet"},
    {"rtf", "rtf", "application/rtf", "Rich Text Format"},
    {"html", "html", "text/html", "HTML page"},
    {"htm", "htm", "text/html", "HTML page"},
    {"xml", "xml", "text/xml", "XML document"},
    {"csv", "csv", "text/csv", "Comma-separated values"},
    {"zip", "zip", "application/zip", "ZIP archive"},
    {"jpeg", "jpg", "image/jpeg", "JPEG image"},
    {"gif", "gif", "image/gif", "GIF image"},
    {"png", "png", "image/png", "PNG image"},
    {"tiff", "tif", "image/tiff", "TIFF image"},
    {"bmp", "bmp", "image/bmp", "Bitmap image"},
};

// Creates a new object of the named type with every attribute at its default and a fresh id from
// allocateObjectId for the given tag. The listed values are stored as given, so callers pass
// canonical text such as std::to_string of an integer.
void insertRow(Connection& db, TypeRegistry& types, const std::string& typeName, const std::string& tag,
               const std::vector<std::pair<const char*, std::string>>& values) {
  ObjectState state = makeState(types.require(typeName), allocateObjectId(db, tag));
  for (const auto& [attr, value] : values) state.put(attr, value);
  store::write(db, state);
}

}  // namespace

void installDocbase(Connection& db, std::string_view docbaseName, std::string_view owner, std::string_view password) {
  // Both are refused before any table is created.
  if (owner.empty()) throw DFCLib::Error("a new docbase needs an installation owner");
  if (password.empty()) throw DFCLib::Error("the installation owner needs a password");
  TransactionScope txn(db);
  const std::string blob(db.dialect().blobType());
  db.executeScript(
      "CREATE TABLE dmi_docbase_config (docbase_name TEXT NOT NULL, docbase_id TEXT NOT NULL, "
      "owner_name TEXT NOT NULL, layout_version INTEGER NOT NULL, next_sequence INTEGER NOT NULL);"
      "CREATE TABLE dmi_object_type (r_object_id TEXT PRIMARY KEY, r_object_type TEXT NOT NULL);"
      "CREATE TABLE dmi_user_password (user_id TEXT PRIMARY KEY REFERENCES dmi_object_type(r_object_id) "
      "ON DELETE CASCADE, password_hash TEXT NOT NULL);"
      "CREATE TABLE dmr_content (parent_id TEXT PRIMARY KEY REFERENCES dmi_object_type(r_object_id) "
      "ON DELETE CASCADE, full_format TEXT NOT NULL, content " +
      blob + " NOT NULL);" + db.dialect().installSql());
  // Must succeed before randombytes_uniform is used; in libsodium a repeated call after a success
  // is harmless.
  if (sodium_init() < 0) throw DFCLib::Error("the random number library could not start");
  char docbaseId[8];
  // randombytes_uniform(0xffffff) gives 0 to 0xfffffe, so the id runs from 1 to 0xffffff and is
  // never all zeros. For example, 0xa3f0 plus one prints as "00a3f1": six digits that, with the
  // terminator, fit the eight-byte buffer.
  std::snprintf(docbaseId, sizeof docbaseId, "%06x", randombytes_uniform(0xffffff) + 1);
  db.execute(
      "INSERT INTO dmi_docbase_config (docbase_name, docbase_id, owner_name, layout_version, next_sequence) "
      "VALUES (?, ?, ?, ?, 256)",
      {std::string(docbaseName), std::string(docbaseId), std::string(owner), std::int64_t{kLayoutVersion}});

  // The type of types comes before any base type. It is described by name, super_name and four
  // repeating lists that hold one entry per attribute at the same position.
  TypeRegistry types(db);
  types.bootstrapTypeOfTypes({str("name", 32), str("super_name", 32), str("attr_name", 40, true),
                              of("attr_type", AttrKind::Integer, true), of("attr_length", AttrKind::Integer, true),
                              of("attr_repeating", AttrKind::Boolean, true)});
  for (const auto& t : baseTypes()) types.createType(t.name, t.super, t.attrs);

  // Runs after the types are created, since it indexes their tables, such as dm_sysobject_s and
  // dm_folder_r. The unique indexes enforce one name or one path per object. The groups_names
  // index skips the NULLs with which shorter repeating lists are padded.
  db.executeScript(
      "CREATE INDEX dm_sysobject_name ON dm_sysobject_s (object_name);"
      "CREATE INDEX dm_sysobject_acl ON dm_sysobject_s (acl_domain, acl_name);"
      "CREATE INDEX dm_sysobject_folder ON dm_sysobject_r (i_folder_id);"
      "CREATE UNIQUE INDEX dm_folder_path ON dm_folder_r (r_folder_path);"
      "CREATE INDEX dm_folder_ancestor ON dm_folder_r (i_ancestor_id);"
      "CREATE UNIQUE INDEX dm_acl_name ON dm_acl_s (owner_name, object_name);"
      "CREATE INDEX dm_acl_object_name ON dm_acl_s (object_name);"
      "CREATE UNIQUE INDEX dm_group_name ON dm_group_s (group_name);"
      "CREATE INDEX dm_group_users ON dm_group_r (users_names);"
      "CREATE INDEX dm_group_groups ON dm_group_r (groups_names) WHERE groups_names IS NOT NULL;"
      "CREATE UNIQUE INDEX dm_user_name ON dm_user_s (user_name);"
      "CREATE UNIQUE INDEX dm_format_name ON dm_format_s (name);"
      "CREATE UNIQUE INDEX dm_type_name ON dm_type_s (name);");

  for (const auto& f : kFormats) {
    insertRow(db, types, "dm_format", "27",
              {{"name", f.name}, {"dos_extension", f.extension}, {"mime_type", f.mime}, {"description", f.description}});
  }
  // The owner gets superuser privileges and an active state, both written as integer text.
  insertRow(db, types, "dm_user", "11",
            {{"user_name", std::string(owner)},
             {"user_os_name", std::string(owner)},
             {"user_privileges", std::to_string(kSuperuserPrivileges)},
             {"user_state", std::to_string(kUserActive)}});
  // Follows the user insert, so the owner's account exists when its password is set.
  setPassword(db, owner, password);
  // Commits the installation as a whole, once every step above has run.
  txn.commit();
}

}  // namespace docbase
