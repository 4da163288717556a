/*
 * Starts the course fixture docbase from its fixture files and logs a foncDocBase in as "gestion"
 * on it. ACLs are read back through the fixture's owner session, not through the session the tests
 * drive.
 */
#include "CoursFixture.h"

#include "dfc/Error.h"

namespace tolvane::testing {

CoursFixture::CoursFixture()
    : fixture_(std::make_unique<FixtureDocbase>(kDocbase, std::vector<std::filesystem::path>{TOLVANE_COURS_FIXTURE})),
      docbase_(std::make_unique<foncDocBase>(messages_)) {
  // A refused login throws here, so a test fails at construction instead of at its first query.
  if (!docbase_->connecterDocbase(kDocbase, "gestion", "tolvane")) throw DFCLib::Error("fixture login refused");
}

CoursFixture::~CoursFixture() {
  // The session is released before the docbase it is connected to.
  docbase_.reset();
  fixture_.reset();
}

std::string CoursFixture::aclDe(const std::string& path) {
  auto object = fixture_->owner().getObjectByPath(path);
  if (!object) throw DFCLib::Error("nothing at " + path);
  // A private ACL gets a new name at each save; what it holds is what counts.
  const std::string name = object->aclName();
  // rfind(prefix, 0) == 0 tests whether the name starts with the prefix: a name beginning with
  // "dm_" gives "(privée)", while "ACL_PROJET_COURS" comes back unchanged.
  return name.rfind("dm_", 0) == 0 ? "(privée)" : name;
}

Entrees CoursFixture::entrees(const std::string& path) {
  auto object = fixture_->owner().getObjectByPath(path);
  if (!object) throw DFCLib::Error("nothing at " + path);
  auto acl = fixture_->owner().getACL(object->aclDomain(), object->aclName());
  Entrees all;
  // Entries keep the ACL's order, so comparing two Entrees is sensitive to order.
  for (int i = 0; i < acl->accessorCount(); ++i) all.emplace_back(acl->accessorName(i), acl->accessorPermit(i));
  return all;
}

std::map<std::string, std::pair<std::string, Entrees>> CoursFixture::etat(const std::string& projet) {
  std::map<std::string, std::pair<std::string, Entrees>> all;
  // The project path is quoted with doubleapostrophe, so a project such as "601-104-MQ-d'été-1"
  // can be queried; each returned name is joined under the project to build its path.
  const auto rows = fixture_->dql("select object_name from dm_folder where folder('" + foncDocBase::doubleapostrophe(projet) + "')");
  // The project folder itself is recorded along with the rows below it.
  all[projet] = {aclDe(projet), entrees(projet)};
  for (const auto& row : rows) {
    const std::string path = projet + "/" + row[0];
    all[path] = {aclDe(path), entrees(path)};
  }
  return all;
}

// Only the number of rows counts; their content is dropped.
std::size_t CoursFixture::compte(const std::string& dql) { return fixture_->dql(dql).size(); }

}  // namespace tolvane::testing
