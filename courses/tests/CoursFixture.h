// What the course tests share: the course fixture docbase, a foncDocBase logged in as a manager
// through a scripted message service, and readers of the ACLs the folders end up with.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "foncDocBase.h"

namespace tolvane::testing {

using Entrees = std::vector<std::pair<std::string, int>>;

class CoursFixture {
 public:
  static constexpr const char* kDocbase = "cours";
  CoursFixture();
  ~CoursFixture();

  foncDocBase& docbase() { return *docbase_; }
  FixtureDocbase& fixture() { return *fixture_; }
  ScriptedMessages& messages() { return messages_; }
  std::string idAt(const std::string& path) { return fixture_->idAt(path); }

  // The accessors of the folder's ACL as they stand, in order.
  Entrees entrees(const std::string& path);
  // The folder's ACL name, "(privée)" for an internal one.
  std::string aclDe(const std::string& path);
  // Every folder below a project with its ACL's name and entries: what a failed operation must
  // leave unchanged.
  std::map<std::string, std::pair<std::string, Entrees>> etat(const std::string& projet);
  std::size_t compte(const std::string& dql);

 private:
  ScriptedMessages messages_;
  std::unique_ptr<FixtureDocbase> fixture_;
  std::unique_ptr<foncDocBase> docbase_;
};

}  // namespace tolvane::testing
