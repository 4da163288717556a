// The embedded docbase engine's public face: where docbases live, how one is created, and the
// registration that makes DFCLib::newClientX() serve this engine.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DFCLib {
class Session;
}

namespace docbase {

class Connection;

// $TOLVANE_DOCBASES, else $XDG_DATA_HOME/tolvane/docbases, else ~/.local/share/tolvane/docbases.
std::filesystem::path docbaseDirectory();
// The file that holds a docbase: "<directory>/<name>.docbase". Throws on a name that is not
// letters, digits, '_' or '-'.
std::filesystem::path docbaseFile(std::string_view name);
// Every docbase of the directory, of both kinds, by name.
std::vector<std::string> listDocbases();

// Where a docbase lives: its own file "<name>.docbase", or a database on a PostgreSQL server
// named by the entry "<name>.pgdocbase", a text file holding one libpq connection string
// (passwords come from ~/.pgpass or the service file, never from the entry).
struct DocbaseLocation {
  std::string name;
  std::filesystem::path entry;  // the file, or the entry naming the server
  bool shared = false;          // on a server
  std::string conninfo;         // shared: the connection string
};
// Throws DFCLib::Error on an invalid name, an unreadable entry, or a name with both kinds.
std::optional<DocbaseLocation> findDocbase(std::string_view name);
// A connection to the docbase's store, wherever it lives. Throws when there is no such docbase.
std::unique_ptr<Connection> openStore(const DocbaseLocation& location);
// The location an entry file ("x.docbase" or "x.pgdocbase") names.
DocbaseLocation locationOfEntry(const std::filesystem::path& entry);

// Creates a docbase in the directory with its installation owner (a superuser).
// Throws DFCLib::Error when it exists already. When $TOLVANE_DOCBASE_SERVER holds a libpq
// connection string, the docbase is made on that server instead, in a schema of its own.
void createDocbase(std::string_view name, std::string_view owner, std::string_view password);

// Creates a shared docbase in the empty database (or schema, through search_path) the connection
// string names, and writes its entry "<name>.pgdocbase" in the directory. Throws DFCLib::Error
// when the name is taken, the database is not empty, or the string holds a password.
void createSharedDocbase(std::string_view name, std::string_view conninfo, std::string_view owner,
                         std::string_view password);

// Makes the engine the repository client of this process. Idempotent.
void registerEngine();

// Account administration on an open session; the session's user must be a superuser.
void createUser(DFCLib::Session& session, std::string_view userName, std::string_view password);
void setUserPassword(DFCLib::Session& session, std::string_view userName, std::string_view password);

// How long one DQL statement of the session may run before it is stopped with an error
// (60 s unless set). Throws DFCLib::Error for a limit that is not above zero.
void setStatementTimeLimit(DFCLib::Session& session, std::chrono::milliseconds limit);

// Settings for the engine's own connections (tests shorten the wait for a busy docbase).
void setBusyTimeout(int milliseconds);

}  // namespace docbase
