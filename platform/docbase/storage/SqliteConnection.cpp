// The SQLite store: one sqlite3 handle in WAL mode with foreign keys on.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "dfc/Error.h"
#include "storage/Connection.h"

namespace docbase {
namespace {

// Stateless SQL fragments for SQLite; sqliteDialect() hands out one shared instance, which every
// SqliteConnection returns from dialect().
class SqliteDialect final : public Dialect {
 public:
  std::string_view name() const override { return "sqlite"; }
  std::string_view columnType(ColumnKind kind) const override {
    switch (kind) {
      case ColumnKind::Integer:
        return "INTEGER";
      case ColumnKind::Real:
        return "REAL";
      case ColumnKind::Text:
        return "TEXT";
    }
    // Reached only when kind holds a value outside the three enumerators; such a column is then
    // declared TEXT.
    return "TEXT";
  }
  std::string_view blobType() const override { return "BLOB"; }
  // BEGIN IMMEDIATE takes the write lock when the transaction starts, so a busy store is reported
  // at the begin rather than at the first write.
  std::string_view beginWrite() const override { return "BEGIN IMMEDIATE"; }
  std::string_view binaryCollation() const override { return "BINARY"; }
  // Builds a scalar subquery that joins one object's non-NULL values, highest i_position first,
  // separated by char(31). Table and column go through quote(), but objectIdExpr is pasted in as
  // given and must already be valid SQL.
  std::string orderedValues(std::string_view table, std::string_view column,
                            std::string_view objectIdExpr) const override {
    const std::string c = quote(column);
    return "(SELECT group_concat(v, char(31)) FROM (SELECT " + c + " AS v FROM " + quote(table) +
           " WHERE r_object_id = " + std::string(objectIdExpr) + " AND " + c + " IS NOT NULL ORDER BY i_position DESC))";
  }
  // SQLite's LIKE has no escape character by default.
  std::string_view likeWithoutEscape() const override { return ""; }
  // RETURNING yields the docbase id and the counter's value before the increment: if next_sequence
  // was 41, it becomes 42 and 41 is handed out.
  std::string nextIdSql() const override {
    return "UPDATE dmi_docbase_config SET next_sequence = next_sequence + 1 RETURNING docbase_id, next_sequence - 1";
  }
  // The counter is an ordinary row, so rolling back the surrounding transaction also undoes the
  // increment and the id can be handed out again.
  bool idsSurviveRollback() const override { return false; }
  std::string formatDate(const Arg& pattern, const Arg& date) const override {
    std::string sql = "strftime(" + pattern();
    return sql + ", " + date() + ")";
  }
  // printf's '%+d' writes a sign either way, giving modifiers such as '+3 month' or '-3 month'. A
  // week becomes days: unit "week" with amount 2 yields '+14 day'. An empty date text becomes NULL
  // through nullif.
  std::string addToDate(std::string_view unit, const Arg& amount, const Arg& date) const override {
    std::string sql = "datetime(nullif(" + date();
    sql += ", ''), printf('%+d " + std::string(unit == "week" ? "day" : unit) + "', " + amount();
    return sql + (unit == "week" ? " * 7))" : "))");
  }
  // Trace for a Wednesday: floored to midnight, back six days to the Thursday before, then on to
  // the Sunday just before the Wednesday; a Sunday goes back to Monday and returns to itself.
  std::string floorDate(std::string_view unit, const Arg& date) const override {
    std::string sql = "strftime('" + floorFormat(unit) + "', nullif(" + date();
    // Weeks start on Sunday: back six days, then on to the next Sunday.
    return sql + (unit == "week" ? ", ''), '-6 days', 'weekday 0')" : ", ''))");
  }
  // field is pasted unescaped between quotes as a strftime format, so it must be a fixed format;
  // the cast turns text such as '03' for '%m' into 3.
  std::string dateField(std::string_view field, const Arg& date) const override {
    std::string sql = "CAST(strftime('" + std::string(field) + "', nullif(" + date();
    return sql + ", '')) AS INTEGER)";
  }
  // Weeks floor to the day here, not to Sunday; the Julian day number is a real, so subtracting
  // two such values counts days.
  std::string julianDayAt(std::string_view unit, const Arg& date) const override {
    std::string sql = "julianday(strftime('" + floorFormat(unit == "week" ? "day" : unit) + "', nullif(" + date();
    return sql + ", '')))";
  }

 private:
  // Each format zeroes every field below the unit; any unit not listed, including week, floors to
  // the day.
  static std::string floorFormat(std::string_view unit) {
    if (unit == "year") return "%Y-01-01 00:00:00";
    if (unit == "month") return "%Y-%m-01 00:00:00";
    if (unit == "hour") return "%Y-%m-%d %H:00:00";
    if (unit == "minute") return "%Y-%m-%d %H:%M:00";
    if (unit == "second") return "%Y-%m-%d %H:%M:%S";
    return "%Y-%m-%d 00:00:00";  // day, week
  }
};

// Owns one sqlite3 handle and a cache of prepared statements keyed by exact SQL text. NOMUTEX
// means SQLite does not serialise calls, so two threads must not use one connection at once.
class SqliteConnection final : public Connection {
 public:
  SqliteConnection(const std::string& path, const SqliteOptions& options) : path_(path) {
    // Without options.create a missing file makes the open fail instead of creating an empty
    // docbase.
    const int flags = SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      // sqlite3_open_v2 can hand back a handle even when it fails, and the destructor will not run
      // for a throwing constructor, so the handle is closed here.
      sqlite3_close(db_);
      db_ = nullptr;
      throw DFCLib::Error("cannot open docbase file '" + path + "': " + meaning(rc, ""));
    }
    // A locked store is retried for up to busyTimeoutMs before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);
    // Every thousand steps of the store's machine, a statement past its deadline is stopped.
    sqlite3_progress_handler(
        db_, 1000, [](void* self) { return static_cast<SqliteConnection*>(self)->pastDeadline() ? 1 : 0; }, this);
    // With extended codes on, every rc carries detail in its upper bits; the code below masks with
    // 0xff wherever it needs the primary code.
    sqlite3_extended_result_codes(db_, 1);
    // SQLite leaves foreign keys off on each new connection, so they must be switched on at every
    // open; case_sensitive_like makes LIKE match case as well.
    executeScript("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA case_sensitive_like = ON;");
    sizeCaches();
  }

  ~SqliteConnection() override {
    // Finalizing the cached statements first lets the close release the handle at once.
    statements_.clear();
    // Keeps the planner's statistics fresh as the docbase grows, as SQLite advises at close.
    sqlite3_exec(db_, "PRAGMA optimize", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }

  const Dialect& dialect() const override { return sqliteDialect(); }

  // The returned count is sqlite3_changes: rows changed by the most recent INSERT, UPDATE or
  // DELETE.
  int execute(std::string_view sql, std::initializer_list<SqlValue> params) override {
    Prepared& st = prepare(sql);
    bindAll(st, params.begin(), params.end());
    const int rc = stepToEnd(st, sql);
    if (rc != SQLITE_DONE) fail(rc);
    return sqlite3_changes(db_);
  }

  // Any constraint code, unique or foreign key alike, returns false instead of throwing. stepToEnd
  // has already reset the statement, so the cached handle stays reusable.
  bool tryExecute(std::string_view sql, const std::vector<SqlValue>& params) override {
    Prepared& st = prepare(sql);
    bindAll(st, params.begin(), params.end());
    const int rc = stepToEnd(st, sql);
    if (rc == SQLITE_DONE) return true;
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
    fail(rc);
  }

  // Every column is read as raw bytes: integers and reals arrive as their text form, and text and
  // blobs arrive byte for byte, embedded zeros included.
  std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params) override {
    Prepared& st = prepare(sql);
    bindAll(st, params.begin(), params.end());
    std::vector<SqlRow> rows;
    const int columns = sqlite3_column_count(st.handle);
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
      SqlRow row(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(st.handle, c) == SQLITE_NULL) continue;
        // A zero-length value can come back as a null pointer, hence the empty fallback.
        const auto* text = static_cast<const char*>(sqlite3_column_blob(st.handle, c));
        const int size = sqlite3_column_bytes(st.handle, c);
        row[static_cast<std::size_t>(c)] = std::string(text ? text : "", static_cast<std::size_t>(size));
      }
      rows.push_back(std::move(row));
    }
    // The reset comes before fail so that the cached statement is not left mid-step when an error
    // is thrown.
    sqlite3_reset(st.handle);
    if (rc != SQLITE_DONE) fail(rc);
    return rows;
  }

  int changes() const override { return sqlite3_changes(db_); }
  // Autocommit is off exactly while a BEGIN is in effect.
  bool transactionOpen() const override { return sqlite3_get_autocommit(db_) == 0; }

  // A sound file gives a single "ok" row from integrity_check. Each foreign_key_check row names
  // the child table in column 0 and the parent table in column 2.
  std::vector<std::string> integrityProblems() override {
    std::vector<std::string> problems;
    for (const auto& row : query("PRAGMA integrity_check", std::vector<SqlValue>{})) {
      if (row[0].value_or("") != "ok") problems.push_back(row[0].value_or(""));
    }
    for (const auto& row : query("PRAGMA foreign_key_check", std::vector<SqlValue>{})) {
      problems.push_back("a row of " + row[0].value_or("?") + " points at nothing in " + row[2].value_or("?"));
    }
    return problems;
  }

  // Runs several semicolon-separated statements without parameters, bypassing the statement cache
  // and the deadline check; the store's message is freed unread.
  void executeScript(std::string_view sql) override {
    char* error = nullptr;
    const std::string text(sql);
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK) fail(sqlite3_extended_errcode(db_));
  }

 private:
  struct Prepared {
    sqlite3_stmt* handle = nullptr;
    ~Prepared() { sqlite3_finalize(handle); }
  };

  // The deadline is checked before any statement starts. On a cache hit, the bindings are cleared
  // so that values left from the previous call become NULL.
  Prepared& prepare(std::string_view sql) {
    if (pastDeadline()) failTimeLimit();
    auto it = statements_.find(std::string(sql));
    if (it != statements_.end()) {
      sqlite3_reset(it->second->handle);
      sqlite3_clear_bindings(it->second->handle);
      return *it->second;
    }
    // Texts with values written in (LIKE patterns) are many: start afresh rather than grow without
    // end. No statement is in use here: every call steps its statement to the end before returning.
    if (statements_.size() >= kMaxStatements) statements_.clear();
    auto st = std::make_unique<Prepared>();
    // The length is passed explicitly, so sql need not be NUL-terminated.
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &st->handle, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    // unique_ptr keeps each Prepared at a fixed address across rehashing, so the returned
    // reference holds until the cache is cleared.
    return *statements_.emplace(std::string(sql), std::move(st)).first->second;
  }

  template <class It>
  void bindAll(Prepared& st, It first, It last) {
    // SQLite numbers its parameters from 1.
    int index = 1;
    for (It it = first; it != last; ++it, ++index) {
      int rc = SQLITE_OK;
      if (std::holds_alternative<std::monostate>(*it)) {
        rc = sqlite3_bind_null(st.handle, index);
      } else if (const auto* i = std::get_if<std::int64_t>(&*it)) {
        rc = sqlite3_bind_int64(st.handle, index, *i);
      } else if (const auto* d = std::get_if<double>(&*it)) {
        rc = sqlite3_bind_double(st.handle, index, *d);
      } else {
        const auto& s = std::get<std::string>(*it);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string need not outlive
        // the call.
        rc = sqlite3_bind_text(st.handle, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) fail(rc);
    }
  }

  // Discards any rows and resets the handle, leaving the final code for the caller to judge.
  int stepToEnd(Prepared& st, std::string_view) {
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
    }
    sqlite3_reset(st.handle);
    return rc;
  }

  // What a failure means to whoever uses the docbase. Neither the SQL nor the store's own wording
  // goes out: the first means nothing to them, the second would tell an attacker how the
  // statement was built.
  std::string meaning(int rc, std::string_view detail) const {
    // Masking folds extended codes into their families, for example SQLITE_BUSY_SNAPSHOT into
    // SQLITE_BUSY.
    switch (rc & 0xff) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        return "docbase '" + path_ + "' is busy: another session holds it for writing";
      case SQLITE_CONSTRAINT:
        return "the docbase refused the change: a name that must be unique is taken, or an object it names is gone";
      case SQLITE_INTERRUPT:
        return "the statement was stopped";
      case SQLITE_TOOBIG:
      case SQLITE_RANGE:
        return "the statement or one of its values is too large for the docbase";
      case SQLITE_NOMEM:
        return "the docbase store ran out of memory";
      case SQLITE_FULL:
        return "the disk that holds the docbase is full";
      case SQLITE_IOERR:
      case SQLITE_CANTOPEN:
      case SQLITE_READONLY:
      case SQLITE_PERM:
      case SQLITE_AUTH:
        return "the docbase file cannot be read or written";
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
        return "the docbase file is damaged";
      case SQLITE_ERROR:
        // Limits on the size of a statement surface as plain errors.
        if (detail.find("too large") != std::string_view::npos || detail.find("too many") != std::string_view::npos) {
          return "the statement is too large for the docbase";
        }
        // rc is shown unmasked here, so the extended code survives into the message.
        return "the docbase store could not run a statement (internal error " + std::to_string(rc) + ")";
      default:
        return "the docbase store failed (internal error " + std::to_string(rc) + ")";
    }
  }

  [[noreturn]] void fail(int rc) const {
    // Only an interrupt that comes while the deadline has passed becomes a time-limit error; any
    // other interrupt reads as a stopped statement.
    if ((rc & 0xff) == SQLITE_INTERRUPT && pastDeadline()) failTimeLimit();
    throw DFCLib::Error(meaning(rc, sqlite3_errmsg(db_)));
  }

  // Reads go through a mapping of the whole file (room to grow included) rather than a copy per
  // page read; the page cache then holds what the mapping cannot serve (pages still in the WAL,
  // pages being written) and is sized to the file, within bounds.
  void sizeCaches() {
    std::error_code error;
    // Using the error_code overload means a missing file yields size 0 instead of an exception.
    const auto bytes = static_cast<long long>(std::filesystem::file_size(path_, error));
    const long long fileSize = error ? 0 : bytes;
    const long long mapped = fileSize + kMapHeadroom;
    // A 1 GiB file gives 1073741824 / 32 / 1024 = 32768 KiB; a 10 MiB file gives 320, which is
    // raised to 2048. The minus sign tells cache_size to read the value in KiB.
    const long long cacheKiB = std::clamp(fileSize / 32 / 1024, kMinCacheKiB, kMaxCacheKiB);
    executeScript("PRAGMA mmap_size = " + std::to_string(mapped) + "; PRAGMA cache_size = -" +
                  std::to_string(cacheKiB) + ";");
  }

  // 256 MiB of mapping beyond the current file size.
  static constexpr long long kMapHeadroom = 256LL << 20;
  static constexpr long long kMinCacheKiB = 2048;
  static constexpr long long kMaxCacheKiB = 65536;
  static constexpr std::size_t kMaxStatements = 512;
  std::string path_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Prepared>> statements_;
};

}  // namespace

// A function-local static is built once, even when first called from several threads at once.
const Dialect& sqliteDialect() {
  static const SqliteDialect dialect;
  return dialect;
}

// A failed open throws from the constructor, and make_unique then frees the memory before the
// exception propagates.
std::unique_ptr<Connection> openSqlite(const std::string& path, const SqliteOptions& options) {
  return std::make_unique<SqliteConnection>(path, options);
}

}  // namespace docbase
