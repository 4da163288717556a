// A repository transaction for a window's multi-step work: begun on construction, committed by
// commit(), aborted if the scope is left without it (an exception, an early return). Inside a
// transaction that is already open it joins it, so the outer scope decides.
#pragma once

#include "foncDocBase.h"

class ScopedTransaction {
 public:
  // Throws DFCLib::Error when there is no session.
  explicit ScopedTransaction(foncDocBase& docbase);
  ~ScopedTransaction();
  ScopedTransaction(const ScopedTransaction&) = delete;
  ScopedTransaction& operator=(const ScopedTransaction&) = delete;
  void commit();

 private:
  DFCLib::Session* session_;
  bool owner_;
  bool done_ = false;
};
