// libFuzzer target: any text given to the DQL engine must give rows or DFCLib::Error, never a
// crash or a hang. Reading statements are also bound, translated and run on a small docbase, as
// its owner and as a user who is no superuser (whose queries carry the permission filter).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "Engine.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "session/DqlQuery.h"
#include "dql/Parser.h"

namespace {

// Each call makes a new client and opens a session named fuzz on its local client.
std::shared_ptr<DFCLib::Session> login(const char* user, const char* password) {
  auto client = DFCLib::newClientX();
  DFCLib::LoginInfo info;
  info.setUser(user);
  info.setPassword(password);
  return client->getLocalClient().newSession("fuzz", info);
}

// Built once per process on first call. The docbase directory is named after the process id and
// set in TOLVANE_DOCBASES before the engine is registered, so concurrent fuzz processes use
// separate docbases; remove_all clears any directory left under the same name.
std::shared_ptr<DFCLib::Session> fixture() {
  static std::shared_ptr<DFCLib::Session> session = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("tolvane-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("TOLVANE_DOCBASES", dir.c_str(), 1);
    docbase::registerEngine();
    docbase::createDocbase("fuzz", "owner", "owner");
    auto s = login("owner", "owner");
    // A folder subtype with a repeating attribute, a cabinet, a document, and a user anne whose
    // group holds permit 3 through ACL_COURS on the course objects, so anne's queries meet the
    // permission filter.
    for (const char* dql : {
             "CREATE TYPE course (titre string(64), officers string(32) REPEATING, code integer) WITH SUPERTYPE dm_folder",
             "CREATE dm_cabinet OBJECT SET object_name = 'Cours'",
             "CREATE course OBJECT SET object_name = 'A', APPEND officers = 'anne', SET code = 3 LINK '/Cours'",
             "CREATE dm_document OBJECT SET object_name = 'doc' LINK '/Cours/A'",
             "CREATE dm_user OBJECT SET user_name = 'anne'",
             "ALTER USER 'anne' SET PASSWORD 'anne'",
             "CREATE GROUP 'conception' WITH MEMBERS 'anne'",
             "CREATE dm_acl OBJECT SET object_name = 'ACL_COURS', SET owner_name = 'owner', "
             "APPEND r_accessor_name = 'conception', APPEND r_accessor_permit = 3",
             "UPDATE course OBJECTS SET acl_name = 'ACL_COURS', SET acl_domain = 'owner'",
         }) {
      docbase::runDql(*s, dql);
    }
    return s;
  }();
  return session;
}

// fixture runs first, so the docbase and anne exist before she logs in.
std::shared_ptr<DFCLib::Session> user() {
  fixture();
  static std::shared_ptr<DFCLib::Session> session = login("anne", "anne");
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<const docbase::dql::Statement> statement;
  try {
    statement = docbase::dql::parse(text);
  } catch (const DFCLib::Error&) {
    return 0;
  }
  // Only SELECT statements are run, so the docbase built by fixture is only read.
  if (!std::holds_alternative<docbase::dql::SelectStmt>(*statement)) return 0;
  // The same text runs as the owner and as anne; DFCLib::Error is an accepted outcome, and any
  // other exception escapes to libFuzzer as a crash.
  for (const auto& session : {fixture(), user()}) {
    try {
      docbase::runDql(*session, text);
    } catch (const DFCLib::Error&) {
    }
  }
  return 0;
}
