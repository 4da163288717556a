/*
 * Implements the per-test fixture. SetUp makes an empty directory named after the process and the
 * test and points the engine at it through an environment variable. It then creates the test
 * docbase with its owner and logs the owner in. TearDown drops the session before removing the
 * directory. The helpers create folders and named ACLs through the fixture's session and return
 * them as typed unique pointers.
 */
#include "DocbaseFixture.h"

#include <cstdlib>

#include "Engine.h"
#include "dfc/Factories.h"

namespace docbase::testing {

void DocbaseTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = std::filesystem::temp_directory_path() /
         ("tolvane-test-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
  // Clearing first removes leftovers from an earlier run that died with the same process id and
  // test name.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  ::setenv("TOLVANE_DOCBASES", dir_.c_str(), 1);
  registerEngine();
  createDocbase(kDocbase, kOwner, kPassword);
  client_ = DFCLib::newClientX();
  session_ = login();
}

bool DocbaseTest::onServer() {
  const auto location = findDocbase(kDocbase);
  // A docbase that is not found counts as not on a server.
  return location && location->shared;
}

void DocbaseTest::TearDown() {
  session_.reset();
  std::filesystem::remove_all(dir_);
}

std::shared_ptr<DFCLib::Session> DocbaseTest::login(const std::string& user, const std::string& password) {
  DFCLib::LoginInfo info;
  info.setUser(user);
  info.setPassword(password);
  return client_->getLocalClient().newSession(kDocbase, info);
}

std::unique_ptr<DFCLib::Folder> DocbaseTest::folderAt(const std::string& path) {
  auto object = session_->getObjectByPath(path);
  auto* folder = dynamic_cast<DFCLib::Folder*>(object.get());
  // A missing object or one that is not a folder gives nullptr.
  if (!folder) return nullptr;
  // release hands the object over to the Folder-typed pointer; otherwise both pointers would
  // delete it.
  object.release();
  return std::unique_ptr<DFCLib::Folder>(folder);
}

std::unique_ptr<DFCLib::Folder> DocbaseTest::makeFolder(const std::string& path, const std::string& type) {
  // For "/Projet Cours/ABC-101" the parent is "/Projet Cours" and the name "ABC-101"; for
  // "/Gabarits" the parent is empty, so a cabinet is made.
  const auto slash = path.rfind('/');
  const std::string parent = path.substr(0, slash);
  const bool cabinet = parent.empty();
  // Missing parents are made recursively as plain dm_folder objects; only the last path element
  // gets the requested type.
  if (!cabinet && !session_->getObjectByPath(parent)) makeFolder(parent);
  auto object = session_->newObject(cabinet ? "dm_cabinet" : type);
  auto* folder = dynamic_cast<DFCLib::Folder*>(object.get());
  folder->setObjectName(path.substr(slash + 1));
  if (!cabinet) folder->link(parent);
  folder->save();
  object.release();
  return std::unique_ptr<DFCLib::Folder>(folder);
}

std::unique_ptr<DFCLib::Acl> DocbaseTest::makeNamedAcl(const std::string& name, const std::string& domain) {
  auto object = session_->newObject("dm_acl");
  auto* acl = dynamic_cast<DFCLib::Acl*>(object.get());
  acl->setString("object_name", name);
  acl->setString("owner_name", domain);
  // Every named ACL starts with these two entries, which AclTest compares against.
  acl->grant("dm_world", 3, "");
  acl->grant("dm_owner", 7, "");
  acl->save();
  object.release();
  return std::unique_ptr<DFCLib::Acl>(acl);
}

}  // namespace docbase::testing
