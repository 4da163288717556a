// What the general-project tests share: their fixture docbase, a foncDocBase logged in as a
// manager (gestion, unless a test logs in as admin) through a scripted message service, and readers of what the folders end up with.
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

class PgenFixture {
 public:
  static constexpr const char* kDocbase = "pgen";
  PgenFixture();
  ~PgenFixture();

  foncDocBase& docbase() { return *docbase_; }
  // Logs in again as another user of the fixture: "admin" works on the cabinets.
  void connecter(const std::string& user);
  FixtureDocbase& fixture() { return *fixture_; }
  ScriptedMessages& messages() { return messages_; }
  std::string idAt(const std::string& path) { return fixture_->idAt(path); }

  // The accessors of the object's ACL as they stand, in order.
  Entrees entrees(const std::string& path);
  // The level the ACL gives that accessor by name, 0 when it is not listed.
  int permit(const std::string& path, const std::string& qui);
  // The object's ACL name, "(privée)" for an internal one: those are renamed at each save.
  std::string aclDe(const std::string& path);
  // The folder and every folder directly in it, with its ACL's name and entries (sorted): what a
  // failed operation must leave unchanged, what a second save must give again.
  std::map<std::string, std::pair<std::string, Entrees>> etat(const std::string& dossier);
  std::size_t compte(const std::string& dql);
  std::string typeDe(const std::string& path);

 private:
  ScriptedMessages messages_;
  std::unique_ptr<FixtureDocbase> fixture_;
  std::unique_ptr<foncDocBase> docbase_;
  std::string user_;
};

}  // namespace tolvane::testing
