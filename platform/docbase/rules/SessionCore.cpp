/*
 * Holds one session's connection, type registry and transaction numbering; every store access goes
 * through db(), which throws once disconnect has released the connection.
 */
#include "rules/SessionCore.h"

#include "dfc/Error.h"

namespace docbase {

SessionCore::SessionCore(std::unique_ptr<Connection> db, std::string docbase, std::string user, bool superuser,
                         std::string ticket)
    : db_(std::move(db)),
      types_(std::make_unique<TypeRegistry>(*db_)),
      docbase_(std::move(docbase)),
      user_(std::move(user)),
      superuser_(superuser),
      ticket_(std::move(ticket)) {
  types_->reload();
}

SessionCore::~SessionCore() = default;

Connection& SessionCore::db() {
  if (!db_) throw DFCLib::Error("the session on docbase '" + docbase_ + "' is disconnected");
  return *db_;
}

TypeRegistry& SessionCore::types() {
  // Called only for its throw when the session is disconnected.
  db();
  return *types_;
}

void SessionCore::setStatementTimeLimit(std::chrono::milliseconds limit) {
  if (limit.count() <= 0) throw DFCLib::Error("a statement time limit must be above zero");
  timeLimit_ = limit;
}

void SessionCore::beginTransaction() {
  if (transaction_) throw DFCLib::Error("a transaction is already open on this session");
  db().begin();
  // Numbers come from a counter that never goes back, so the first transaction is 1, 0 never names
  // one, and an aborted number is never reused.
  transaction_ = ++lastTransaction_;
}

void SessionCore::commitTransaction() {
  if (!transaction_) throw DFCLib::Error("no transaction is open on this session");
  db().commit();
  transaction_ = 0;
}

void SessionCore::abortTransaction() {
  if (!transaction_) throw DFCLib::Error("no transaction is open on this session");
  // The number is recorded before the rollback, so objects stamped with it are stale even if the
  // rollback throws.
  aborted_.insert(transaction_);
  transaction_ = 0;
  db().rollback();
  // Types made inside the transaction are gone with it.
  types_->reload();
}

void SessionCore::disconnect() {
  transaction_ = 0;
  if (!db_) return;
  // The loop stops at the first failing rollback rather than retry it; the registry, built on this
  // connection, is released before it.
  while (db_->transactionDepth() > 0) {
    try {
      db_->rollback();
    } catch (const DFCLib::Error&) {
      break;
    }
  }
  types_.reset();
  db_.reset();
}

}  // namespace docbase
