// The engine's client factory, local client, copy operation and format recogniser, and the
// docbase directory.
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "Engine.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "install/Install.h"
#include "schema/Schema.h"
#include "security/Accounts.h"
#include "session/Boundary.h"
#include "rules/DeepCopy.h"
#include "session/EngineSession.h"
#include "session/DqlQuery.h"

namespace docbase {
namespace {

// This is a function-local static, so the 10000 ms default exists before any caller.
// setBusyTimeout changes it for stores opened afterwards.
int& busyTimeout() {
  static int ms = 10000;
  return ms;
}

// Builds the ticket from 16 random bytes written as 32 hex digits after "DM_TICKET=". The ticket
// then keys sessions_ for findSession.
std::string newTicket() {
  if (sodium_init() < 0) throw DFCLib::Error("the random number library could not start");
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  // The buffer holds two hex digits per byte plus the terminating NUL that sodium_bin2hex writes.
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return std::string("DM_TICKET=") + hex;
}

class EngineLocalClient final : public DFCLib::LocalClient {
 public:
  std::vector<std::string> docbaseNames() const override { return listDocbases(); }

  std::shared_ptr<DFCLib::Session> newSession(std::string_view docbase, const DFCLib::LoginInfo& login) override {
    return guarded([&] { return open(docbase, login); });
  }

  std::shared_ptr<DFCLib::Session> findSession(std::string_view loginTicket) override {
    return guarded([&] { return byTicket(loginTicket); });
  }

  std::shared_ptr<DFCLib::Session> findSession(std::string_view docbase, std::string_view userName) override {
    return guarded([&] { return byUser(docbase, userName); });
  }

 private:
  // The steps are: locate the docbase, open its store, lay out the connection, then authenticate.
  // The session is registered only after all of these succeed.
  std::shared_ptr<DFCLib::Session> open(std::string_view docbase, const DFCLib::LoginInfo& login) {
    const auto location = findDocbase(docbase);
    if (!location) {
      throw DFCLib::Error("docbase '" + std::string(docbase) + "' does not exist (looked for " +
                          docbaseFile(docbase).string() + " and its .pgdocbase entry)");
    }
    auto db = openStore(*location);
    const std::string file = location->entry.string();
    // For a shared docbase the layout is named by the docbase name, and for a local one by the
    // entry file path.
    openLayout(*db, location->shared ? std::string(docbase) : file);
    const Account account = authenticate(*db, docbase, login.getUser(), login.getPassword());
    auto core = std::make_shared<SessionCore>(std::move(db), std::string(docbase), account.userName,
                                              account.superuser, newTicket());
    core->setFile(file);
    auto session = std::make_shared<EngineSession>(std::move(core));
    // The lock covers only the registry updates. Opening the store and authenticating run without
    // it.
    std::lock_guard lock(mutex_);
    // This strong reference keeps the session reachable by ticket until a lookup finds it
    // disconnected.
    sessions_[session->loginTicket()] = session;
    opened_.push_back(session);
    return session;
  }

  std::shared_ptr<DFCLib::Session> byTicket(std::string_view loginTicket) {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(std::string(loginTicket));
    if (it == sessions_.end()) throw DFCLib::Error("no session is known by the login ticket given");
    // Disconnected sessions leave sessions_ only when a ticket lookup finds them.
    if (!it->second->isConnected()) {
      sessions_.erase(it);
      throw DFCLib::Error("the session of this login ticket has been disconnected");
    }
    return it->second;
  }

  std::shared_ptr<DFCLib::Session> byUser(std::string_view docbase, std::string_view userName) {
    const auto location = findDocbase(docbase);
    // If no docbase is found, the expected .docbase path is used, so only sessions opened on that
    // path can match. docbaseFile throws on an invalid name.
    const std::string file = location ? location->entry.string() : docbaseFile(docbase).string();
    std::lock_guard lock(mutex_);
    // The newest session wins; one opened on another file of the same name (another docbase
    // directory) is not this docbase's.
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) {
      // Sessions already destroyed fail lock() and are skipped, but their entries stay in opened_.
      const auto session = it->lock();
      if (session && session->isConnected() && session->docbaseName() == docbase &&
          session->userName() == userName && session->core().file() == file) {
        return session;
      }
    }
    throw DFCLib::Error("no open session of user '" + std::string(userName) + "' on docbase '" +
                        std::string(docbase) + "'");
  }

  std::mutex mutex_;
  // These entries hold strong references keyed by login ticket. opened_ holds weak ones, so user
  // lookup never keeps a session alive.
  std::map<std::string, std::shared_ptr<DFCLib::Session>> sessions_;
  std::vector<std::weak_ptr<EngineSession>> opened_;  // in the order they were opened
};

// One process-wide client is created on first use and returned by every getLocalClient.
EngineLocalClient& localClient() {
  static EngineLocalClient client;
  return client;
}

class EngineCopyOperation final : public DFCLib::CopyOperation {
 public:
  // Sharing the core keeps its connection alive while this operation exists.
  explicit EngineCopyOperation(EngineSession& session) : core_(session.sharedCore()) {}
  void setDestinationFolderId(const DFCLib::Id& folderId) override { destination_ = folderId; }
  // Only ids are kept; the sources are read from the store when execute runs.
  void add(const DFCLib::SysObject& source) override { sources_.push_back(source.objectId().text()); }
  std::vector<DFCLib::Id> execute() override { return guarded([&] { return copyAll(); }); }

 private:
  std::vector<DFCLib::Id> copyAll() {
    if (destination_.isNull()) throw DFCLib::Error("the copy operation has no destination folder");
    if (sources_.empty()) throw DFCLib::Error("the copy operation has nothing to copy");
    // All copies run in one transaction. commit is reached only if every copy succeeds.
    TransactionScope txn(core_->db());
    std::vector<DFCLib::Id> copies;
    // The returned ids follow the order in which sources were added.
    for (const auto& source : sources_) copies.emplace_back(copyInto(*core_, source, destination_.text()));
    txn.commit();
    return copies;
  }

  std::shared_ptr<SessionCore> core_;
  DFCLib::Id destination_;
  std::vector<std::string> sources_;
};

class EngineFormatRecognizer final : public DFCLib::FormatRecognizer {
 public:
  explicit EngineFormatRecognizer(std::string format) : format_(std::move(format)) {}
  std::string getDefaultSuggestedFileFormat() const override { return format_; }

 private:
  std::string format_;
};

class EngineClientX final : public DFCLib::ClientX {
 public:
  DFCLib::LocalClient& getLocalClient() override { return localClient(); }
  std::unique_ptr<DFCLib::Query> getQuery() override { return newDqlQuery(); }
  std::unique_ptr<DFCLib::FormatRecognizer> getFormatRecognizer(DFCLib::Session& session, const std::string& localPath,
                                                                std::string_view) override {
    return guarded([&] { return recognize(session, localPath); });
  }
  std::unique_ptr<DFCLib::CopyOperation> getCopyOperation(DFCLib::Session& session) override {
    return guarded([&] { return std::make_unique<EngineCopyOperation>(engineSession(session)); });
  }

 private:
  static std::unique_ptr<DFCLib::FormatRecognizer> recognize(DFCLib::Session& session, const std::string& localPath) {
    std::string extension = std::filesystem::path(localPath).extension().string();
    // The extension comes with its dot, which is dropped before lowercasing, so "Report.PDF" looks
    // up "pdf".
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string format;
    if (!extension.empty()) {
      // If several formats share the extension, the lowest r_object_id wins. No match, or no
      // extension at all, gives an empty suggested format.
      format = engineSession(session)
                   .core()
                   .db()
                   .scalar("SELECT name FROM dm_format_s WHERE lower(dos_extension) = ? ORDER BY r_object_id",
                           {extension})
                   .value_or("");
    }
    return std::make_unique<EngineFormatRecognizer>(std::move(format));
  }
};

bool isDocbaseName(std::string_view name) {
  // Names of 1 to 64 letters, digits, '_' or '-' contain no path separators. That makes them fit
  // as file names and inside schema names.
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
}

// Entries with this extension hold a libpq connection string instead of a database file.
constexpr const char* kSharedExtension = ".pgdocbase";

// Writes "<name>.pgdocbase" whole, or not at all, and never over an entry made meanwhile.
void writeEntry(const std::filesystem::path& entry, std::string_view conninfo) {
  std::error_code ec;
  std::filesystem::create_directories(entry.parent_path(), ec);
  if (ec) throw DFCLib::Error("cannot create the docbase directory " + entry.parent_path().string() + ": " + ec.message());
  // The temporary name starts with a dot and ends in ".creating", so listDocbases never takes it
  // for a docbase. The pid keeps concurrent processes apart.
  const auto aside = entry.parent_path() / ("." + entry.filename().string() + "." + std::to_string(::getpid()) + ".creating");
  {
    std::ofstream out(aside, std::ios::trunc);
    out << "# A docbase on a PostgreSQL server: one libpq connection string. Passwords belong in\n"
           "# ~/.pgpass or the service file, never here.\n"
        << conninfo << "\n";
    // Flushing before the stream check makes write errors show up before the entry is linked into
    // place.
    out.flush();
    if (!out) {
      std::filesystem::remove(aside, ec);
      throw DFCLib::Error("cannot write the docbase entry " + entry.string());
    }
  }
  // link() fails with EEXIST instead of replacing an existing entry. errno is saved at once
  // because removing the temporary file may change it.
  const int linked = ::link(aside.c_str(), entry.c_str());
  const int error = errno;
  std::filesystem::remove(aside, ec);
  if (linked != 0) {
    throw DFCLib::Error(error == EEXIST ? "docbase '" + entry.stem().string() + "' already exists"
                                        : "cannot write the docbase entry " + entry.string() + ": " +
                                              std::generic_category().message(error));
  }
}

bool holdsPassword(std::string_view conninfo) {
  // Looks for "password" followed by optional blanks and '=', where the word starts the text or
  // follows a blank, '?' or '&'. This covers key=value and URI query forms. "host=db password=x"
  // matches; "passwordfile=x" and "user=password_admin" do not.
  std::string lowered(conninfo);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::size_t at = lowered.find("password"); at != std::string::npos; at = lowered.find("password", at + 1)) {
    std::size_t i = at + 8;
    while (i < lowered.size() && lowered[i] == ' ') ++i;
    if (i < lowered.size() && lowered[i] == '=' && (at == 0 || lowered[at - 1] == ' ' || lowered[at - 1] == '?' ||
                                                    lowered[at - 1] == '&')) {
      return true;
    }
  }
  return false;
}

void installShared(std::string_view name, const std::string& conninfo, std::string_view owner,
                   std::string_view password) {
  auto db = openPostgres(conninfo, {.busyTimeoutMs = busyTimeout(), .displayName = std::string(name)});
  // current_schema() is null when search_path names no existing schema.
  const auto schema = db->scalar("SELECT current_schema()");
  if (!schema) {
    throw DFCLib::Error("the database for docbase '" + std::string(name) +
                        "' has no schema to create it in: create the schema its search_path names first");
  }
  // Any table, sequence or view already in the current schema makes creation refuse.
  const auto tables = db->scalar(
      "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'S', 'v')");
  if (tables && *tables != "0") {
    throw DFCLib::Error("schema '" + *schema + "' of the database for docbase '" + std::string(name) +
                        "' is not empty: a shared docbase is created in an empty database or schema");
  }
  installDocbase(*db, name, owner, password);
}

// Used by createDocbase when new docbases go to a server: a schema of their own there.
void createOnServer(std::string_view name, const std::string& server, std::string_view owner,
                    std::string_view password) {
  guarded([&] {
    if (findDocbase(name)) throw DFCLib::Error("docbase '" + std::string(name) + "' already exists");
    if (sodium_init() < 0) throw DFCLib::Error("the random number library could not start");
    // The random suffix keeps docbases of the same name apart on one server. Lowercasing and
    // replacing other characters with '_' turns "My-Docs" into "tolvane_my_docs_" followed by the
    // number.
    std::string schema = "tolvane_" + std::string(name) + "_" + std::to_string(randombytes_random());
    std::transform(schema.begin(), schema.end(), schema.begin(),
                   [](unsigned char c) { return std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '_'; });
    {
      // This connection closes at the end of the block, before installShared opens its own with
      // the new search_path.
      auto db = openPostgres(server, {.busyTimeoutMs = busyTimeout(), .displayName = std::string(name)});
      db->executeScript("CREATE SCHEMA " + db->dialect().quote(schema));
    }
    // The schema is pinned through libpq options, so every later connection made from the entry
    // uses it. The entry stores this whole string.
    const std::string conninfo = server + (server.empty() ? "" : " ") + "options='-csearch_path=" + schema + "'";
    installShared(name, conninfo, owner, password);
    auto entry = docbaseFile(name);
    entry.replace_extension(kSharedExtension);
    // The entry is written only after installation succeeded, so it is never created for a docbase
    // whose install failed.
    writeEntry(entry, conninfo);
  });
}

void requireSuperuser(EngineSession& session, const char* what) {
  // The check reads the superuser flag that the session core was given at login.
  if (!session.core().isSuperuser()) {
    throw DFCLib::Error(std::string("only a superuser may ") + what + " (user '" + session.userName() + "')");
  }
}

}  // namespace

std::filesystem::path docbaseDirectory() {
  // The order of precedence is TOLVANE_DOCBASES, then XDG_DATA_HOME/tolvane/docbases, then
  // HOME/.local/share/tolvane/docbases. If HOME is unset, the current directory stands in for it.
  if (const char* dir = std::getenv("TOLVANE_DOCBASES"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "tolvane" / "docbases";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : ".") / ".local" / "share" / "tolvane" / "docbases";
}

std::filesystem::path docbaseFile(std::string_view name) {
  // The name is validated before it joins the directory path. Both the local file and the shared
  // entry are derived from this path.
  if (!isDocbaseName(name)) {
    throw DFCLib::Error("'" + std::string(name) + "' is not a docbase name: use letters, digits, '_' and '-'");
  }
  return docbaseDirectory() / (std::string(name) + ".docbase");
}

std::vector<std::string> listDocbases() {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overload makes a missing or unreadable directory yield an empty list instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator(docbaseDirectory(), ec)) {
    const auto extension = entry.path().extension();
    if ((extension == ".docbase" || extension == kSharedExtension) && isDocbaseName(entry.path().stem().string())) {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  // A name present both as a file and as an entry is listed once. findDocbase refuses such a name
  // when it is opened.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

DocbaseLocation locationOfEntry(const std::filesystem::path& entry) {
  DocbaseLocation location;
  location.name = entry.stem().string();
  location.entry = entry;
  // A local docbase needs only its name and file path; only shared entries are read.
  if (entry.extension() != kSharedExtension) return location;
  location.shared = true;
  std::ifstream in(entry);
  if (!in) throw DFCLib::Error("cannot read the docbase entry " + entry.string());
  for (std::string line; std::getline(in, line);) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    // The first line that is neither blank nor a '#' comment is taken, trimmed at both ends, as
    // the connection string. Later lines are ignored.
    location.conninfo = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    break;
  }
  if (location.conninfo.empty()) {
    throw DFCLib::Error("the docbase entry " + entry.string() + " names no server: write one libpq connection string in it");
  }
  return location;
}

std::optional<DocbaseLocation> findDocbase(std::string_view name) {
  const auto file = docbaseFile(name);
  auto shared = file;
  shared.replace_extension(kSharedExtension);
  const bool hasFile = std::filesystem::exists(file);
  const bool hasEntry = std::filesystem::exists(shared);
  // Having both a file and an entry is ambiguous, so it is refused instead of picking one.
  if (hasFile && hasEntry) {
    throw DFCLib::Error("docbase '" + std::string(name) + "' is both a file (" + file.string() +
                        ") and a server entry (" + shared.string() + "): remove one of them");
  }
  if (!hasFile && !hasEntry) return std::nullopt;
  return locationOfEntry(hasFile ? file : shared);
}

std::unique_ptr<Connection> openStore(const DocbaseLocation& location) {
  if (location.shared) {
    return openPostgres(location.conninfo, {.busyTimeoutMs = busyTimeout(), .displayName = location.name});
  }
  if (!std::filesystem::exists(location.entry)) {
    throw DFCLib::Error("docbase '" + location.name + "' does not exist (looked for " + location.entry.string() + ")");
  }
  // create=false keeps a missing file from being created as an empty database.
  return openSqlite(location.entry.string(), {.create = false, .busyTimeoutMs = busyTimeout()});
}

void createDocbase(std::string_view name, std::string_view owner, std::string_view password) {
  // A server is used whenever the variable is set, even to an empty string. An empty server string
  // then contributes only the options part.
  if (const char* server = std::getenv("TOLVANE_DOCBASE_SERVER"); server) {
    createOnServer(name, server, owner, password);
    return;
  }
  guarded([&] {
    const auto file = docbaseFile(name);
    if (findDocbase(name)) throw DFCLib::Error("docbase '" + std::string(name) + "' already exists");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      throw DFCLib::Error("cannot create the docbase directory " + file.parent_path().string() + ": " + ec.message());
    }
    // Built aside under a name no listing takes for a docbase, then moved into place whole: a
    // creation that fails, or is killed, never leaves a docbase file behind.
    if (sodium_init() < 0) throw DFCLib::Error("the random number library could not start");
    // Adding a random number to the pid keeps creation attempts apart even within one process.
    const auto aside = file.parent_path() / ("." + std::string(name) + "." + std::to_string(::getpid()) + "-" +
                                             std::to_string(randombytes_random()) + ".creating");
    const auto removeAside = [&] {
      // SQLite's side files are removed along with the temporary database. Errors go to ec and are
      // ignored.
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(aside.string() + suffix, ec);
    };
    try {
      {
        auto db = openSqlite(aside.string(), {.create = true, .busyTimeoutMs = busyTimeout()});
        installDocbase(*db, name, owner, password);
      }  // closing the last connection folds the write-ahead log into the file
      // link() refuses an existing name where rename() would replace it: a docbase made by
      // someone else meanwhile is kept.
      if (::link(aside.c_str(), file.c_str()) != 0) {
        // errno is read right after link(), before any other call can overwrite it.
        const int error = errno;
        throw DFCLib::Error(error == EEXIST ? "docbase '" + std::string(name) + "' already exists"
                                            : "cannot move the new docbase into " + file.string() + ": " +
                                                  std::generic_category().message(error));
      }
    } catch (...) {
      removeAside();
      throw;
    }
    // After a successful link the database has two names. Removing the temporary one leaves it
    // under its real name only.
    removeAside();
  });
}

void createSharedDocbase(std::string_view name, std::string_view conninfo, std::string_view owner,
                         std::string_view password) {
  guarded([&] {
    if (findDocbase(name)) throw DFCLib::Error("docbase '" + std::string(name) + "' already exists");
    // A connection string containing a password is refused, because the entry file stores it as
    // plain text.
    if (holdsPassword(conninfo)) {
      throw DFCLib::Error("the connection string holds a password: put it in ~/.pgpass or the service file, "
                          "since the docbase entry is readable by every desk");
    }
    std::string text(conninfo);
    // The entry format keeps only the first non-comment line, so a multi-line string would be cut.
    if (text.find('\n') != std::string::npos) throw DFCLib::Error("a connection string is one line");
    installShared(name, text, owner, password);
    auto entry = docbaseFile(name);
    entry.replace_extension(kSharedExtension);
    writeEntry(entry, text);
  });
}

void registerEngine() {
  // The factory is installed once. Each call to it then yields a new EngineClientX that shares the
  // same local client.
  DFCLib::setClientXFactory([] { return std::make_unique<EngineClientX>(); });
}

void createUser(DFCLib::Session& session, std::string_view userName, std::string_view password) {
  guarded([&] {
    auto& engine = engineSession(session);
    requireSuperuser(engine, "create users");
    // The user object and its password are committed together. Without the commit, neither is
    // kept.
    TransactionScope txn(engine.core().db());
    auto user = engine.newObject("dm_user");
    user->setString("user_name", userName);
    user->setString("user_os_name", userName);
    user->save();
    setPassword(engine.core().db(), userName, password);
    txn.commit();
  });
}

void setUserPassword(DFCLib::Session& session, std::string_view userName, std::string_view password) {
  guarded([&] {
    auto& engine = engineSession(session);
    // Any user may change their own password; changing another user's needs a superuser.
    if (engine.userName() != userName) requireSuperuser(engine, "change another user's password");
    setPassword(engine.core().db(), userName, password);
  });
}

void setStatementTimeLimit(DFCLib::Session& session, std::chrono::milliseconds limit) {
  guarded([&] { engineSession(session).core().setStatementTimeLimit(limit); });
}

// Only stores opened after this call use the new value.
void setBusyTimeout(int milliseconds) { busyTimeout() = milliseconds; }

}  // namespace docbase
