// A logged-in connection to one docbase, shared by the local client (under its login ticket) and by
// whoever works through it. Objects fetched from it stay usable only while it is connected.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dfc/Acl.h"
#include "dfc/Group.h"
#include "dfc/Id.h"
#include "dfc/PersistentObject.h"
#include "dfc/SysObject.h"

namespace DFCLib {

class Session {
 public:
  virtual ~Session() = default;

  virtual std::string docbaseName() const = 0;
  virtual std::string userName() const = 0;
  virtual std::string loginTicket() const = 0;
  virtual bool isConnected() const = 0;
  virtual void disconnect() = 0;

  // Throws Error when no object has the id.
  virtual std::unique_ptr<PersistentObject> getObject(const Id& id) = 0;
  // A new, unsaved object of the type ("dm_folder", a custom type...).
  virtual std::unique_ptr<PersistentObject> newObject(std::string_view typeName) = 0;
  // None (nullptr) when nothing lies at the path.
  virtual std::unique_ptr<SysObject> getObjectByPath(std::string_view path) = 0;
  // Throws Error when the domain holds no ACL of that name.
  virtual std::unique_ptr<Acl> getACL(std::string_view domain, std::string_view name) = 0;
  // None (nullptr) when there is no such group.
  virtual std::unique_ptr<Group> getGroup(std::string_view name) = 0;

  // Outside a transaction every save and statement commits on its own.
  virtual void beginTrans() = 0;
  virtual void commitTrans() = 0;
  virtual void abortTrans() = 0;
  virtual bool isTransactionActive() const = 0;
};

}  // namespace DFCLib
