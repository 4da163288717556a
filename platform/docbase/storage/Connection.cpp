/*
 * Keeps the nesting of transactions, the time limit of statements and the statements that must
 * survive a rollback. depth_ counts open levels, and level k is held by savepoint spk, with sp0
 * taken right after the write begins. Commit and rollback undo one level at a time, and kept_ is
 * replayed after each rollback. Only the outermost clock sets the deadline.
 */
#include "storage/Connection.h"

#include <string>

#include "dfc/Error.h"

namespace docbase {

int Connection::execute(std::string_view sql, const std::vector<SqlValue>& params) {
  // Returns the number of rows changed when the statement runs; a constraint refusal, which
  // tryExecute reports as false, becomes an error here.
  if (!tryExecute(sql, params)) {
    throw DFCLib::Error(
        "the docbase refused the change: a name that must be unique is taken, or an object it names is gone");
  }
  return changes();
}

std::vector<SqlRow> Connection::query(std::string_view sql, std::initializer_list<SqlValue> params) {
  return query(sql, std::vector<SqlValue>(params));
}

std::optional<std::string> Connection::scalar(std::string_view sql, std::initializer_list<SqlValue> params) {
  const auto rows = query(sql, std::vector<SqlValue>(params));
  // An empty result, or a first row with no columns, gives nullopt.
  if (rows.empty() || rows.front().empty()) return std::nullopt;
  return rows.front().front();
}

void Connection::begin() {
  if (depth_ == 0) {
    // The outermost level is a savepoint too, so that a rollback can keep what must survive it
    // while still holding the write lock.
    executeScript(std::string(dialect().beginWrite()) + "; SAVEPOINT sp0");
  } else {
    executeScript("SAVEPOINT sp" + std::to_string(depth_));
  }
  ++depth_;
}

namespace {

// Marks a transaction as ending for as long as it lives, so pastDeadline never stops a commit or
// rollback. It restores the earlier value, so nested use stays correct.
struct Ending {
  explicit Ending(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~Ending() { flag_ = before_; }
  bool& flag_;
  bool before_;
};

}  // namespace

void Connection::commit() {
  if (depth_ == 0) throw DFCLib::Error("no transaction is open");
  Ending ending(ending_);
  if (depth_ == 1) {
    try {
      executeScript("COMMIT");
    } catch (...) {
      // A commit the store turned into a rollback has ended the transaction all the same.
      if (!transactionOpen()) {
        depth_ = 0;
        kept_.clear();
      }
      throw;
    }
    kept_.clear();
  } else {
    // At depth 2, this releases sp1 and keeps its work in the level below.
    executeScript("RELEASE SAVEPOINT sp" + std::to_string(depth_ - 1));
  }
  --depth_;
}

void Connection::rollback() {
  if (depth_ == 0) throw DFCLib::Error("no transaction is open");
  Ending ending(ending_);
  // The level counts as gone even if the SQL below throws. Example: at depth 2, depth_ becomes 1
  // and sp1 is undone.
  --depth_;
  const std::string name = "sp" + std::to_string(depth_);
  if (depth_ > 0) {
    executeScript("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
    replayKept();
    return;
  }
  // With nothing kept, a plain rollback ends the outermost transaction and its lock.
  if (kept_.empty()) {
    executeScript("ROLLBACK");
    return;
  }
  try {
    // The work is undone back to sp0, the kept statements run again, and COMMIT makes only them
    // last.
    executeScript("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
    replayKept();
    executeScript("COMMIT");
  } catch (...) {
    // If the replay or the commit fails, the whole transaction goes, kept statements included.
    kept_.clear();
    executeScript("ROLLBACK");
    throw;
  }
  kept_.clear();
}

void Connection::startClock(std::chrono::milliseconds limit) {
  // Only the first clock sets the deadline; a nested clock just adds to the count.
  if (clocks_++ > 0) return;
  limit_ = limit;
  deadline_ = std::chrono::steady_clock::now() + limit;
}

void Connection::stopClock() {
  if (clocks_ > 0) --clocks_;
}

void Connection::failTimeLimit() const {
  const auto ms = limit_.count();
  // Example: 30000 ms reads as "30 s", and 1500 ms stays "1500 ms".
  const std::string limit = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  throw DFCLib::Error("the statement ran longer than its time limit of " + limit + " and was stopped");
}

void Connection::keepAcrossRollback(const std::string& sql, std::vector<SqlValue> params) {
  for (auto& [text, values] : kept_) {
    // A repeated text replaces the stored parameters, so the list holds one entry per statement
    // text.
    if (text == sql) {
      values = std::move(params);
      return;
    }
  }
  kept_.emplace_back(sql, std::move(params));
}

void Connection::replayKept() {
  // The kept statements run in the order they were first kept; a refusal throws through execute.
  for (const auto& [sql, params] : kept_) execute(sql, params);
}

}  // namespace docbase
