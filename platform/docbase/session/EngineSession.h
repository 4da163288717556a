// The engine's client session: a DFCLib::Session over a SessionCore. Owned jointly by the local
// client's ticket table and by whoever works through it.
#pragma once

#include <memory>

#include "dfc/Session.h"
#include "rules/SessionCore.h"

namespace docbase {

class EngineSession final : public DFCLib::Session {
 public:
  explicit EngineSession(std::shared_ptr<SessionCore> core) : core_(std::move(core)) {}

  SessionCore& core() { return *core_; }
  const std::shared_ptr<SessionCore>& sharedCore() const { return core_; }

  std::string docbaseName() const override { return core_->docbase(); }
  std::string userName() const override { return core_->user(); }
  std::string loginTicket() const override { return core_->ticket(); }
  bool isConnected() const override { return core_->isConnected(); }
  void disconnect() override;

  std::unique_ptr<DFCLib::PersistentObject> getObject(const DFCLib::Id& id) override;
  std::unique_ptr<DFCLib::PersistentObject> newObject(std::string_view typeName) override;
  std::unique_ptr<DFCLib::SysObject> getObjectByPath(std::string_view path) override;
  std::unique_ptr<DFCLib::Acl> getACL(std::string_view domain, std::string_view name) override;
  std::unique_ptr<DFCLib::Group> getGroup(std::string_view name) override;

  void beginTrans() override;
  void commitTrans() override;
  void abortTrans() override;
  bool isTransactionActive() const override { return core_->inTransaction(); }

 private:
  template <class T>
  std::unique_ptr<T> fetchAs(const std::string& id, const char* what);

  std::shared_ptr<SessionCore> core_;
};

// The engine session behind a client session; throws when the session is not the engine's.
EngineSession& engineSession(DFCLib::Session& session);

}  // namespace docbase
