/*
 * Wraps an object state loaded for a session in the client interfaces. ObjectBase reads and writes
 * attributes in memory, refusing r_ and i_ attributes and canonicalising values by their
 * definition; nothing reaches the store until save passes the state to saveObject. SysObjectBase
 * adds content, folder links and ACL handling, where grant and revoke only queue changes in
 * aclChanges for the save to apply. EngineAcl instead edits its own accessor lists directly.
 * wrapObject picks the wrapper class from the state's type.
 */
#include "session/EngineObjects.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dfc/Acl.h"
#include "dfc/Error.h"
#include "dfc/Group.h"
#include "dfc/SysObject.h"
#include "objects/FolderTree.h"
#include "rules/Save.h"
#include "security/AclPolicy.h"
#include "security/Membership.h"
#include "security/Permits.h"
#include "session/Boundary.h"
#include "rules/SessionCore.h"

namespace docbase {
namespace {

void refuseSystemAttribute(std::string_view attr, const ObjectState& state) {
  // Attributes with these prefixes are written only by the docbase itself, so every setter refuses
  // them by name.
  if (attr.starts_with("r_") || attr.starts_with("i_")) {
    throw DFCLib::Error("attribute '" + std::string(attr) + "' of object " + state.id + " is kept by the docbase");
  }
}

template <class Interface>
class ObjectBase : public Interface {
 public:
  ObjectBase(std::shared_ptr<SessionCore> core, ObjectState state) : core_(std::move(core)), state_(std::move(state)) {}

  bool hasAttr(std::string_view attr) const override { return state_.has(attr); }
  bool isAttrRepeating(std::string_view attr) const override { return state_.def(attr).repeating; }
  std::string getString(std::string_view attr) const override { return state_.get(attr); }
  int getValueCount(std::string_view attr) const override { return static_cast<int>(state_.all(attr).size()); }
  std::string getRepeatingString(std::string_view attr, int index) const override {
    const auto& values = state_.all(attr);
    // Both negative and past-the-end indexes give a DFCLib::Error naming the object, never an
    // out-of-range access.
    if (index < 0 || index >= static_cast<int>(values.size())) {
      throw DFCLib::Error("attribute '" + std::string(attr) + "' of object " + state_.id + " has no value at index " +
                          std::to_string(index));
    }
    return values[static_cast<std::size_t>(index)];
  }
  std::string getAllRepeatingStrings(std::string_view attr, std::string_view separator) const override {
    std::string joined;
    const auto& values = state_.all(attr);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The separator goes only between values, so an empty list gives "" and one value gives just
      // that value.
      if (i) joined += separator;
      joined += values[i];
    }
    return joined;
  }

  DFCLib::Id objectId() const override { return DFCLib::Id(state_.id); }
  std::string typeName() const override { return state_.type->name(); }

  void setString(std::string_view attr, std::string_view value) override {
    guarded([&] {
      refuseSystemAttribute(attr, state_);
      // The value is checked and normalised against the attribute's definition before it replaces
      // the stored one.
      const std::string canonical = canonicalValue(state_.def(attr), value, state_.id);
      state_.put(attr, canonical);
    });
  }
  void setTime(std::string_view attr, const DFCLib::Time& value) override {
    guarded([&] {
      refuseSystemAttribute(attr, state_);
      if (state_.def(attr).kind != AttrKind::Time) {
        throw DFCLib::Error("attribute '" + std::string(attr) + "' of object " + state_.id + " is not a time");
      }
      // Times are stored as ISO text, and getTime parses them back.
      state_.put(attr, value.toIso());
    });
  }
  DFCLib::Time getTime(std::string_view attr) const override {
    return guarded([&] { return DFCLib::Time::fromIso(state_.get(attr)); });
  }
  void setRepeatingString(std::string_view attr, int index, std::string_view value) override {
    guarded([&] {
      refuseSystemAttribute(attr, state_);
      auto& values = state_.all(attr);
      // An index equal to the count appends, and larger ones are rejected. With 2 values, index 2
      // appends and index 3 throws. Non-repeating attributes are always refused here.
      if (!state_.def(attr).repeating || index < 0 || index > static_cast<int>(values.size())) {
        throw DFCLib::Error("attribute '" + std::string(attr) + "' of object " + state_.id + " has no value at index " +
                            std::to_string(index));
      }
      std::string canonical = canonicalValue(state_.def(attr), value, state_.id);
      if (index == static_cast<int>(values.size())) {
        values.push_back(std::move(canonical));
      } else {
        values[static_cast<std::size_t>(index)] = std::move(canonical);
      }
    });
  }
  void appendString(std::string_view attr, std::string_view value) override {
    guarded([&] {
      refuseSystemAttribute(attr, state_);
      if (!state_.def(attr).repeating) {
        throw DFCLib::Error("attribute '" + std::string(attr) + "' of object " + state_.id + " is not repeating");
      }
      state_.all(attr).push_back(canonicalValue(state_.def(attr), value, state_.id));
    });
  }
  void removeAll(std::string_view attr) override {
    guarded([&] {
      refuseSystemAttribute(attr, state_);
      if (!state_.def(attr).repeating) {
        throw DFCLib::Error("attribute '" + std::string(attr) + "' of object " + state_.id + " is not repeating");
      }
      state_.all(attr).clear();
    });
  }

  bool isNew() const override { return state_.isNew; }
  // Every setter changed only the in-memory state, and saveObject is what stores it.
  void save() override { guarded([&] { saveObject(*core_, state_); }); }

 protected:
  std::shared_ptr<SessionCore> core_;
  ObjectState state_;
};

template <class Interface>
class SysObjectBase : public ObjectBase<Interface> {
 public:
  using ObjectBase<Interface>::ObjectBase;

  std::string objectName() const override { return this->state_.get("object_name"); }
  void setObjectName(std::string_view name) override { this->setString("object_name", name); }
  void setContentType(std::string_view formatName) override {
    guarded([&] {
      const std::string format(formatName);
      // An empty format clears the content type without a lookup; any other name must exist in
      // dm_format_s.
      if (!format.empty() &&
          !this->core_->db().scalar("SELECT 1 FROM dm_format_s WHERE name = ?", {format}).has_value()) {
        throw DFCLib::Error("format '" + format + "' does not exist (object " + this->state_.id + ")");
      }
      this->state_.put("a_content_type", format);
    });
  }
  std::string contentType() const override { return this->state_.get("a_content_type"); }
  void setFile(const std::string& localPath) override {
    guarded([&] {
      std::ifstream in(localPath, std::ios::binary);
      if (!in) throw DFCLib::Error("cannot read file '" + localPath + "' for object " + this->state_.id);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      // The whole file is read into memory now; the content is stored on save.
      this->state_.newContent = bytes.str();
    });
  }
  std::string content() const override {
    return guarded([&] {
      // Content set but not saved wins. A new object without content gives empty text, and
      // otherwise the stored content is loaded.
      if (this->state_.newContent) return *this->state_.newContent;
      return this->state_.isNew ? std::string() : loadContent(*this->core_, this->state_);
    });
  }

  void link(std::string_view folderPath) override {
    guarded([&] {
      const auto folder = folders::folderIdByPath(this->core_->db(), folderPath);
      if (!folder) {
        throw DFCLib::Error("cannot link object " + this->state_.id + " into '" + std::string(folderPath) +
                            "': no such folder");
      }
      auto& links = this->state_.all("i_folder_id");
      // Linking into the same folder twice adds no duplicate entry.
      if (std::find(links.begin(), links.end(), *folder) == links.end()) links.push_back(*folder);
    });
  }
  void unlink(std::string_view folderPath) override {
    guarded([&] {
      const auto folder = folders::folderIdByPath(this->core_->db(), folderPath);
      auto& links = this->state_.all("i_folder_id");
      // An unknown folder path gives the same error as a folder the object is not linked into.
      const auto it = folder ? std::find(links.begin(), links.end(), *folder) : links.end();
      if (it == links.end()) {
        throw DFCLib::Error("object " + this->state_.id + " is not linked into '" + std::string(folderPath) + "'");
      }
      links.erase(it);
    });
  }

  std::string aclName() const override { return this->state_.get("acl_name"); }
  std::string aclDomain() const override { return this->state_.get("acl_domain"); }
  void setACL(const DFCLib::Acl& acl) override {
    guarded([&] {
      // The ACL must already be saved, because the object refers to it only by domain and name.
      if (acl.isNew()) throw DFCLib::Error("ACL " + acl.objectId().text() + " must be saved before it is used");
      this->state_.put("acl_domain", acl.domain());
      this->state_.put("acl_name", acl.objectName());
      // Grants queued earlier are dropped, because they would otherwise be applied to the newly
      // chosen ACL at save.
      this->state_.aclChanges.clear();
    });
  }
  void grant(std::string_view accessor, int permit, std::string_view extendedPermits) override {
    guarded([&] {
      // The range is checked at grant time; applyChange checks it again when the queue is
      // replayed.
      if (permit < kMinPermit || permit > kMaxPermit) {
        throw DFCLib::Error("permit " + std::to_string(permit) + " for '" + std::string(accessor) + "' on object " +
                            this->state_.id + " is not between 1 and 7");
      }
      if (accessor.empty()) throw DFCLib::Error("an accessor name is needed to grant on object " + this->state_.id);
      // Extended permit names are parsed now, so an unknown name fails at grant time instead of at
      // save.
      this->state_.aclChanges.push_back({std::string(accessor), permit, parseExtendedPermits(extendedPermits), false});
    });
  }
  void revoke(std::string_view accessor) override {
    // Revokes are queued without checks. An empty accessor fails later, when applyChange replays
    // the queue at save.
    guarded([&] { this->state_.aclChanges.push_back({std::string(accessor), 0, 0, true}); });
  }
};

class EngineSysObject final : public SysObjectBase<DFCLib::SysObject> {
 public:
  using SysObjectBase::SysObjectBase;
};

class EngineFolder final : public SysObjectBase<DFCLib::Folder> {
 public:
  using SysObjectBase::SysObjectBase;
  int folderPathCount() const override { return static_cast<int>(state_.all("r_folder_path").size()); }
  std::string getFolderPath(int index) const override { return getRepeatingString("r_folder_path", index); }
};

class EngineAcl final : public ObjectBase<DFCLib::Acl> {
 public:
  using ObjectBase::ObjectBase;
  std::string objectName() const override { return state_.get("object_name"); }
  // An ACL's domain is its owner_name, the value sysobjects store in acl_domain.
  std::string domain() const override { return state_.get("owner_name"); }
  bool isInternal() const override { return state_.get("r_is_internal") == "1"; }
  int accessorCount() const override { return getValueCount("r_accessor_name"); }
  std::string accessorName(int index) const override { return getRepeatingString("r_accessor_name", index); }
  int accessorPermit(int index) const override {
    // std::stoi throws standard exceptions on bad text, and guarded turns those into
    // DFCLib::Error.
    return guarded([&] { return std::stoi(getRepeatingString("r_accessor_permit", index)); });
  }
  int accessorXPermit(int index) const override {
    return guarded([&] { return std::stoi(getRepeatingString("r_accessor_xpermit", index)); });
  }
  bool isGroup(int index) const override { return getRepeatingString("r_is_group", index) == "1"; }
  void grant(std::string_view accessor, int permit, std::string_view extendedPermits) override {
    guarded([&] {
      // This edits this ACL's lists directly, with no private copy. The change is stored when save
      // is called.
      acls::applyChange(core_->db(), state_,
                        {std::string(accessor), permit, parseExtendedPermits(extendedPermits), false});
    });
  }
  void revoke(std::string_view accessor) override {
    guarded([&] { acls::applyChange(core_->db(), state_, {std::string(accessor), 0, 0, true}); });
  }
};

class EngineGroup final : public ObjectBase<DFCLib::Group> {
 public:
  using ObjectBase::ObjectBase;
  std::string groupName() const override { return state_.get("group_name"); }
  bool isUserInGroup(std::string_view userName) const override {
    return guarded([&] { return isUserInGroup(core_->db(), state_.get("group_name"), userName); });
  }

 private:
  // This static helper lets the member function named isUserInGroup reach the free function of the
  // same name.
  static bool isUserInGroup(Connection& db, const std::string& group, std::string_view user) {
    return docbase::isUserInGroup(db, group, user);
  }
};

class EnginePersistent final : public ObjectBase<DFCLib::PersistentObject> {
 public:
  using ObjectBase::ObjectBase;
};

}  // namespace

std::unique_ptr<DFCLib::PersistentObject> wrapObject(std::shared_ptr<SessionCore> core, ObjectState state) {
  const auto& type = *state.type;
  // The tests run in this order and the first match picks the wrapper. Types matching none of them
  // get the plain persistent wrapper.
  if (type.isFolder()) return std::make_unique<EngineFolder>(std::move(core), std::move(state));
  if (type.isSysObject()) return std::make_unique<EngineSysObject>(std::move(core), std::move(state));
  if (type.isA("dm_acl")) return std::make_unique<EngineAcl>(std::move(core), std::move(state));
  if (type.isA("dm_group")) return std::make_unique<EngineGroup>(std::move(core), std::move(state));
  return std::make_unique<EnginePersistent>(std::move(core), std::move(state));
}

}  // namespace docbase
