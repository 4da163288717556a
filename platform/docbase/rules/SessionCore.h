// The engine side of one logged-in session: its own connection to the docbase store, its view of
// the types, and who is logged in. Shared by the client session and every object fetched through it,
// so that an object outliving its session fails cleanly instead of touching a closed store.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "schema/TypeRegistry.h"
#include "security/Access.h"
#include "storage/Connection.h"

namespace docbase {

// What a layer above keeps per session (the query language its plans), held here without this
// layer knowing what it is.
class SessionAttachment {
 public:
  virtual ~SessionAttachment() = default;
};

class SessionCore {
 public:
  SessionCore(std::unique_ptr<Connection> db, std::string docbase, std::string user, bool superuser,
              std::string ticket);
  ~SessionCore();

  // Throws DFCLib::Error once the session is disconnected.
  Connection& db();
  TypeRegistry& types();
  const std::string& docbase() const { return docbase_; }
  const std::string& user() const { return user_; }
  const std::string& ticket() const { return ticket_; }
  // The store's file, for telling apart docbases of one name in different directories.
  const std::string& file() const { return file_; }
  void setFile(std::string file) { file_ = std::move(file); }
  bool isSuperuser() const { return superuser_; }
  Actor actor() const { return {user_, superuser_}; }
  bool isConnected() const { return db_ != nullptr; }
  // Rolls back an open transaction and closes the store connection.
  void disconnect();

  // The client's transaction. Objects read or saved inside one that is then aborted hold what
  // was undone: they are stale, and a save from them is refused.
  void beginTransaction();
  void commitTransaction();
  void abortTransaction();
  bool inTransaction() const { return transaction_ != 0; }
  // The open transaction's number, 0 outside one.
  std::uint64_t transaction() const { return transaction_; }
  bool wasAborted(std::uint64_t transaction) const { return aborted_.count(transaction) > 0; }

  // How long one statement of the query language may run (60 s unless the session says otherwise).
  std::chrono::milliseconds statementTimeLimit() const { return timeLimit_; }
  void setStatementTimeLimit(std::chrono::milliseconds limit);
  // The session's attachment of that kind, made on first use; one kind per session.
  template <class T>
  T& attachment() {
    if (!attachment_) attachment_ = std::make_unique<T>();
    return static_cast<T&>(*attachment_);
  }

 private:
  std::unique_ptr<Connection> db_;
  std::unique_ptr<TypeRegistry> types_;
  std::unique_ptr<SessionAttachment> attachment_;
  std::string docbase_;
  std::string user_;
  bool superuser_;
  std::string ticket_;
  std::string file_;
  std::uint64_t transaction_ = 0;
  std::uint64_t lastTransaction_ = 0;
  std::set<std::uint64_t> aborted_;
  std::chrono::milliseconds timeLimit_{60000};
};

}  // namespace docbase
