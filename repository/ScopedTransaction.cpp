/*
 * Begins a transaction only when the session has none open. Only that owning scope commits or
 * aborts it, and after commit() neither a second commit nor destruction does anything more.
 */
#include "ScopedTransaction.h"

#include "dfc/Error.h"

ScopedTransaction::ScopedTransaction(foncDocBase& docbase) : session_(docbase.session()), owner_(false) {
  if (!session_) throw DFCLib::Error("aucune session ouverte pour commencer une transaction");
  if (!session_->isTransactionActive()) {
    session_->beginTrans();
    owner_ = true;
  }
}

ScopedTransaction::~ScopedTransaction() {
  if (!owner_ || done_) return;
  try {
    session_->abortTrans();
  } catch (const DFCLib::Error&) {
    // Nothing more can be undone: the store has already dropped the transaction.
  }
}

void ScopedTransaction::commit() {
  if (done_) return;
  done_ = true;
  if (owner_) session_->commitTrans();
}
