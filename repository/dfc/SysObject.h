// A document, folder or cabinet: a persistent object with folder links, content and an ACL.
// Owned by the caller that fetched or created it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dfc/Acl.h"
#include "dfc/PersistentObject.h"

namespace DFCLib {

class SysObject : public PersistentObject {
 public:
  virtual std::string objectName() const = 0;
  virtual void setObjectName(std::string_view name) = 0;

  virtual void setContentType(std::string_view formatName) = 0;
  virtual std::string contentType() const = 0;
  // Reads the local file now; it is stored in the docbase on save.
  virtual void setFile(const std::string& localPath) = 0;
  virtual std::string content() const = 0;

  // Links into (or out of) the folder at the path; the path must name an existing folder.
  virtual void link(std::string_view folderPath) = 0;
  virtual void unlink(std::string_view folderPath) = 0;

  virtual std::string aclName() const = 0;
  virtual std::string aclDomain() const = 0;
  // Points the object at a named ACL; grants made before it on this object are dropped.
  virtual void setACL(const Acl& acl) = 0;
  // Applied on save, never to a shared ACL: the object gets a private copy first.
  virtual void grant(std::string_view accessor, int permit, std::string_view extendedPermits) = 0;
  virtual void revoke(std::string_view accessor) = 0;
};

// A folder or cabinet: a sysobject with one path per parent link.
class Folder : public SysObject {
 public:
  virtual int folderPathCount() const = 0;
  virtual std::string getFolderPath(int index) const = 0;
};

}  // namespace DFCLib
