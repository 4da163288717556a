/*
 * Sets up the "pgen" fixture docbase and a foncDocBase logged in through the scripted messages,
 * then reads folders' ACLs back through the fixture's own session and DQL, so tests check what the
 * windows wrote. Each connecter to a new user replaces the foncDocBase, so any reference taken
 * earlier from docbase() points at a destroyed object. aclDe, entrees and permit throw
 * DFCLib::Error when nothing lies at the path; etat combines aclDe and entrees.
 */
#include "PgenFixture.h"

#include <algorithm>

#include "dfc/Error.h"

namespace tolvane::testing {

// messages_ is declared before fixture_ and docbase_, so it already exists when the foncDocBase is
// built on it.
PgenFixture::PgenFixture()
    : fixture_(std::make_unique<FixtureDocbase>(kDocbase, std::vector<std::filesystem::path>{TOLVANE_PGEN_FIXTURE})),
      docbase_(std::make_unique<foncDocBase>(messages_)) {
  // user_ starts empty, so this first call always logs in.
  connecter("gestion");
}

void PgenFixture::connecter(const std::string& user) {
  // The same user again keeps the current session and whatever it holds.
  if (user == user_) return;
  user_ = user;
  docbase_ = std::make_unique<foncDocBase>(messages_);
  if (!docbase_->connecterDocbase(kDocbase, user, "tolvane")) throw DFCLib::Error("fixture login refused");
}

PgenFixture::~PgenFixture() {
  docbase_.reset();
  fixture_.reset();
}

std::string PgenFixture::aclDe(const std::string& path) {
  auto object = fixture_->owner().getObjectByPath(path);
  if (!object) throw DFCLib::Error("nothing at " + path);
  const std::string name = object->aclName();
  // rfind at position 0 tests the prefix: a name starting with "dm_" gives "(privée)", while "ADOS
  // DIRECTION" comes back unchanged.
  return name.rfind("dm_", 0) == 0 ? "(privée)" : name;
}

Entrees PgenFixture::entrees(const std::string& path) {
  auto object = fixture_->owner().getObjectByPath(path);
  if (!object) throw DFCLib::Error("nothing at " + path);
  Entrees all;
  if (object->aclName().empty()) return all;  // a cabinet made without one
  auto acl = fixture_->owner().getACL(object->aclDomain(), object->aclName());
  for (int i = 0; i < acl->accessorCount(); ++i) all.emplace_back(acl->accessorName(i), acl->accessorPermit(i));
  return all;
}

int PgenFixture::permit(const std::string& path, const std::string& qui) {
  // The first matching accessor wins; an object without an ACL has no entries, so it gives 0.
  for (const auto& [name, level] : entrees(path)) {
    if (name == qui) return level;
  }
  return 0;
}

std::map<std::string, std::pair<std::string, Entrees>> PgenFixture::etat(const std::string& dossier) {
  std::map<std::string, std::pair<std::string, Entrees>> all;
  // Entries keep the order they were granted in, which gives no right: sorted, they compare by
  // what they grant.
  const auto trie = [](Entrees e) {
    std::sort(e.begin(), e.end());
    return e;
  };
  all[dossier] = {aclDe(dossier), trie(entrees(dossier))};
  // folder() without descend matches only direct subfolders. Paths such as kGuide contain an
  // apostrophe, hence doubleapostrophe.
  const auto rows =
      fixture_->dql("select object_name from dm_folder where folder('" + foncDocBase::doubleapostrophe(dossier) + "')");
  for (const auto& row : rows) {
    const std::string path = dossier + "/" + row[0];
    all[path] = {aclDe(path), trie(entrees(path))};
  }
  return all;
}

std::size_t PgenFixture::compte(const std::string& dql) { return fixture_->dql(dql).size(); }

std::string PgenFixture::typeDe(const std::string& path) {
  const auto rows = fixture_->dql("select r_object_type from dm_sysobject where r_object_id = '" + idAt(path) + "'");
  // An empty string when the path has no object.
  return rows.empty() ? std::string() : rows[0][0];
}

}  // namespace tolvane::testing
