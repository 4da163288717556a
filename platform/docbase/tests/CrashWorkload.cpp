// The crash test's workload: creations, copies, grants, moves, renames, deletes and transactions
// on the tree below /W, at random and without end, until it is killed. Refusals are part of the
// game (a copy into itself, a folder that is not empty); anything else stops it with status 1.
//
//   docbase_crash_workload <docbase> <user> <password>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "Engine.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "session/DqlQuery.h"

namespace {

// Drives random operations on the subtree /W of a docbase through one session until the process is
// killed. Workload holds the session, a Mersenne Twister seeded in main and the path of a small
// content file. Each operation lists the current folders or documents with DQL, picks targets with
// pick and saves through the object API. step chooses one operation; run puts one to five steps in
// a transaction a quarter of the time and commits or aborts it at random. A DFCLib::Error inside a
// step is swallowed as a refusal; a std::exception that leaves run reaches main, which prints it
// and returns 1.
struct Workload {
  DFCLib::Session& session;
  std::mt19937 random;
  std::string contentFile;

  // n must be nonzero: folders() always holds /W, and removeDocument checks for an empty list
  // first.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); }
  // Names run from 0 to 99999 after the prefix, so a name can repeat in a folder and the save is
  // refused like any other collision.
  std::string name(const char* prefix) { return prefix + std::to_string(random() % 100000); }

  std::vector<std::string> column(const std::string& dql) {
    std::vector<std::string> values;
    // Only the first column is kept, with a null value read as "".
    for (const auto& row : docbase::runDql(session, dql).rows) values.push_back(row[0].value_or(""));
    return values;
  }
  std::vector<std::string> folders() {
    auto all = column("select r_folder_path from dm_folder where folder('/W', descend)");
    // Appending /W keeps every list nonempty and lets the root itself be a target.
    all.push_back("/W");
    return all;
  }
  std::vector<std::string> documents() {
    return column("select r_object_id from dm_document where folder('/W', descend)");
  }

  void createFolder() {
    auto folder = session.newObject("dm_folder");
    folder->setString("object_name", name("f"));
    dynamic_cast<DFCLib::SysObject&>(*folder).link(folders()[pick(folders().size())]);
    folder->save();
  }
  void createDocument() {
    auto object = session.newObject("dm_document");
    auto& document = dynamic_cast<DFCLib::SysObject&>(*object);
    document.setObjectName(name("d"));
    document.setContentType("crtext");
    document.setFile(contentFile);
    document.appendString("keywords", name("k"));
    document.appendString("keywords", name("k"));
    const auto all = folders();
    document.link(all[pick(all.size())]);
    object->save();
  }
  void copy() {
    const auto all = folders();
    auto source = session.getObjectByPath(all[pick(all.size())]);
    // Source and destination are drawn independently, so copies into the source itself or a
    // descendant happen and are refused.
    auto destination = session.getObjectByPath(all[pick(all.size())]);
    auto client = DFCLib::newClientX();
    auto operation = client->getCopyOperation(session);
    operation->setDestinationFolderId(destination->objectId());
    operation->add(*source);
    operation->execute();
  }
  void grant() {
    const auto all = folders();
    auto object = session.getObjectByPath(all[pick(all.size())]);
    // The accessor is one of u0 to u4 and the permit runs from 2 to 7, since pick(6) gives 0 to 5;
    // change_permit is added half the time.
    object->grant("u" + std::to_string(pick(5)), static_cast<int>(2 + pick(6)), pick(2) ? "change_permit" : "");
    object->save();
  }
  void move() {
    const auto all = folders();
    const std::string from = all[pick(all.size())];
    if (from == "/W") return;
    auto folder = session.getObjectByPath(from);
    // The parent comes from the path: "/W/f1/f2" is unlinked from "/W/f1" before being linked to a
    // random folder, possibly below itself.
    folder->unlink(from.substr(0, from.rfind('/')));
    folder->link(all[pick(all.size())]);
    folder->save();
  }
  void rename() {
    const auto all = folders();
    const std::string path = all[pick(all.size())];
    if (path == "/W") return;
    auto folder = session.getObjectByPath(path);
    folder->setString("object_name", name("r"));
    folder->save();
  }
  void removeDocument() {
    const auto all = documents();
    if (all.empty()) return;
    docbase::runDql(session, "DELETE dm_document OBJECTS WHERE r_object_id = '" + all[pick(all.size())] + "'");
  }
  void removeFolder() {
    const auto all = folders();
    const std::string path = all[pick(all.size())];
    if (path == "/W") return;
    // Deleting by path through a subquery; a folder that still holds objects is refused.
    docbase::runDql(session, "DELETE dm_folder OBJECTS WHERE r_object_id = (select r_object_id from dm_folder "
                             "where any r_folder_path = '" + path + "')");
  }
  void resetAcl() {
    const auto all = folders();
    auto object = session.getObjectByPath(all[pick(all.size())]);
    // resetAcl needs a named ACL "ACL_W" in the "owner" domain.
    object->setACL(*session.getACL("owner", "ACL_W"));
    object->save();
  }

  void step() {
    // Keep the tree to a size where every step stays quick.
    const bool crowded = folders().size() > 150;
    // Above 150 folders only cases 5 to 8 are drawn (move, rename and the two removals), none of
    // which adds a folder; otherwise all nine are equally likely, and 8 falls to default.
    switch (crowded ? 5 + pick(4) : pick(9)) {
      case 0: return createFolder();
      case 1: return createDocument();
      case 2: return copy();
      case 3: return grant();
      case 4: return resetAcl();
      case 5: return move();
      case 6: return rename();
      case 7: return removeDocument();
      default: return removeFolder();
    }
  }

  void run() {
    for (;;) {
      // One loop in four runs as a transaction of one to five steps; otherwise a single step runs
      // alone.
      const bool transaction = pick(4) == 0;
      if (transaction) session.beginTrans();
      for (std::size_t i = transaction ? 1 + pick(5) : 1; i > 0; --i) {
        try {
          step();
        } catch (const DFCLib::Error&) {
          // refused: a copy into itself, a path taken, a folder not empty
        }
      }
      // Half of the transactions are committed and half aborted, so rollbacks get exercised too.
      if (transaction) pick(2) ? session.commitTrans() : session.abortTrans();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: docbase_crash_workload <docbase> <user> <password>\n";
    return 2;
  }
  try {
    docbase::registerEngine();
    DFCLib::LoginInfo login;
    login.setUser(argv[2]);
    login.setPassword(argv[3]);
    auto session = DFCLib::newClientX()->getLocalClient().newSession(argv[1], login);
    // The process id in the file name keeps workloads running side by side from sharing one
    // content file.
    const auto content = std::filesystem::temp_directory_path() / ("crash-content-" + std::to_string(::getpid()));
    std::ofstream(content) << "contenu d'un document\n";
    Workload workload{*session, std::mt19937(static_cast<unsigned>(::getpid() ^ std::time(nullptr))),
                      content.string()};
    // run only ever returns by throwing.
    workload.run();
  } catch (const std::exception& e) {
    std::cerr << "docbase_crash_workload: " << e.what() << "\n";
    return 1;
  }
}
