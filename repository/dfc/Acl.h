// An access control list: ordered accessor entries, each a basic permit (1 none .. 7 delete) with
// extended permits as a bit mask. Owned by the caller that fetched it.
#pragma once

#include <string>
#include <string_view>

#include "dfc/PersistentObject.h"

namespace DFCLib {

enum Permit : int {
  kPermitNone = 1,
  kPermitBrowse = 2,
  kPermitRead = 3,
  kPermitRelate = 4,
  kPermitVersion = 5,
  kPermitWrite = 6,
  kPermitDelete = 7,
};

class Acl : public PersistentObject {
 public:
  virtual std::string objectName() const = 0;
  virtual std::string domain() const = 0;
  virtual bool isInternal() const = 0;

  virtual int accessorCount() const = 0;
  virtual std::string accessorName(int index) const = 0;
  virtual int accessorPermit(int index) const = 0;
  virtual int accessorXPermit(int index) const = 0;
  virtual bool isGroup(int index) const = 0;

  // Changes this ACL itself (and so every object that uses it) once saved.
  // extendedPermits: names such as "change_permit,delete_object", or "".
  virtual void grant(std::string_view accessor, int permit, std::string_view extendedPermits) = 0;
  virtual void revoke(std::string_view accessor) = 0;
};

}  // namespace DFCLib
