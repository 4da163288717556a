// One connection to the SQL store of a docbase, owned by one engine session. Statements are
// prepared once per text and cached. Transactions nest: the outermost is a real transaction,
// inner ones are savepoints, so one failed save inside a user transaction undoes only itself.
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Dialect.h"
#include "storage/SqlValue.h"

namespace docbase {

class Connection {
 public:
  virtual ~Connection() = default;

  virtual const Dialect& dialect() const = 0;

  // Runs a statement; returns the number of rows it changed. Throws DFCLib::Error.
  virtual int execute(std::string_view sql, std::initializer_list<SqlValue> params = {}) = 0;
  int execute(std::string_view sql, const std::vector<SqlValue>& params);
  // Like execute, but a unique or foreign-key constraint failure returns false instead of throwing.
  virtual bool tryExecute(std::string_view sql, const std::vector<SqlValue>& params) = 0;
  virtual std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params) = 0;
  std::vector<SqlRow> query(std::string_view sql, std::initializer_list<SqlValue> params = {});
  // The first column of the first row, if any row.
  std::optional<std::string> scalar(std::string_view sql, std::initializer_list<SqlValue> params = {});
  // Several statements without parameters (schema changes).
  virtual void executeScript(std::string_view sql) = 0;
  // Rows changed by the last statement run.
  virtual int changes() const = 0;
  // Whether the store holds a transaction open on this connection.
  virtual bool transactionOpen() const = 0;
  // What the store itself finds wrong with its pages, indexes and links; empty when sound.
  virtual std::vector<std::string> integrityProblems() = 0;

  void begin();
  void commit();
  void rollback();
  int transactionDepth() const noexcept { return depth_; }

  // Until stopClock(), a statement still running at the deadline is stopped, and none starts
  // after it: "the statement ran longer than its time limit of N s". Nested clocks keep the
  // outer deadline.
  void startClock(std::chrono::milliseconds limit);
  void stopClock();

  // A statement whose effect must outlive a rollback of the transaction it ran in (the id
  // sequence, so that no id is handed out twice): it runs again after any rollback, before the
  // write lock is let go. One per statement text; forgotten when the outermost transaction ends.
  void keepAcrossRollback(const std::string& sql, std::vector<SqlValue> params);

 private:
  void replayKept();

  int depth_ = 0;
  std::vector<std::pair<std::string, std::vector<SqlValue>>> kept_;
  int clocks_ = 0;

 protected:
  // Ending a transaction is never stopped: a rollback must run whatever the time.
  bool pastDeadline() const {
    return clocks_ > 0 && !ending_ && std::chrono::steady_clock::now() > deadline_;
  }
  bool ending_ = false;
  bool clockRunning() const { return clocks_ > 0; }
  [[noreturn]] void failTimeLimit() const;
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::milliseconds limit_{0};
};

struct SqliteOptions {
  bool create = false;        // create the file when missing (otherwise missing is an error)
  int busyTimeoutMs = 10000;  // how long a writer waits for another one
};

std::unique_ptr<Connection> openSqlite(const std::string& path, const SqliteOptions& options);

struct PostgresOptions {
  int busyTimeoutMs = 10000;  // how long a writer waits for another one
  std::string displayName;    // how errors name the docbase (never the connection string's secrets)
};

// Connects with a libpq connection string; the password comes from ~/.pgpass or the service file.
std::unique_ptr<Connection> openPostgres(const std::string& conninfo, const PostgresOptions& options);

// Times one statement of the query language.
class StatementClock {
 public:
  StatementClock(Connection& db, std::chrono::milliseconds limit) : db_(db) { db_.startClock(limit); }
  ~StatementClock() { db_.stopClock(); }
  StatementClock(const StatementClock&) = delete;
  StatementClock& operator=(const StatementClock&) = delete;

 private:
  Connection& db_;
};

// Begins a (nested) transaction; rolls it back unless commit() was called.
class TransactionScope {
 public:
  explicit TransactionScope(Connection& db) : db_(db) { db_.begin(); }
  ~TransactionScope() {
    if (!done_) {
      try {
        db_.rollback();
      } catch (...) {  // a rollback that fails leaves the store as the failed statement left it
      }
    }
  }
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;
  void commit() {
    db_.commit();
    done_ = true;
  }

 private:
  Connection& db_;
  bool done_ = false;
};

}  // namespace docbase
