// Docbases on a PostgreSQL server, named by "<name>.pgdocbase" entries. Reading entries needs no
// server; creating a docbase on one runs in the suite's PostgreSQL pass, where
// $TOLVANE_DOCBASE_SERVER names the server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "Engine.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "storage/Connection.h"

namespace docbase::testing {
namespace {

class SharedDocbaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own directory, named by process id and test name. Anything a previous run
    // left there is removed first. TOLVANE_DOCBASES is set to it before the engine registers, so
    // listings see only the entries the test writes.
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvane-shared-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ::setenv("TOLVANE_DOCBASES", dir_.c_str(), 1);
    registerEngine();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the text as the whole file in the test's directory. An empty text still creates the
  // file.
  void write(const std::string& file, const std::string& text) { std::ofstream(dir_ / file) << text; }
  // Returns the message of a DFCLib::Error thrown by the action, or "(no error)" when the action
  // returns. Exceptions of other types pass through.
  static std::string errorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const DFCLib::Error& e) {
      return e.what();
    }
    return "(no error)";
  }
  // The server of the suite's PostgreSQL pass, with a new empty schema on it.
  static std::optional<std::string> freshSchema(const std::string& schema) {
    // Returns nothing when TOLVANE_DOCBASE_SERVER is unset, and the caller then skips. Otherwise
    // the schema is dropped with everything in it and created again. The returned conninfo adds a
    // libpq options setting whose search_path makes that schema the default.
    const char* server = std::getenv("TOLVANE_DOCBASE_SERVER");
    if (!server) return std::nullopt;
    auto db = openPostgres(server, {});
    db->executeScript("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema);
    return std::string(server) + " options='-csearch_path=" + schema + "'";
  }

  std::filesystem::path dir_;
};

TEST_F(SharedDocbaseTest, EntriesAreReadAndListedBesideFiles) {
  // The comment line and the blank line are skipped and the surrounding spaces are trimmed, as the
  // conninfo check below expects. The name containing a space is left out of the listing, and both
  // kinds of entry are listed together as locale, partage.
  write("partage.pgdocbase", "# the service's server\n\n   host=/nowhere port=1 dbname=tolvane  \n");
  write("locale.docbase", "");
  write("mauvais nom.pgdocbase", "host=x");
  EXPECT_EQ(listDocbases(), (std::vector<std::string>{"locale", "partage"}));
  const auto location = findDocbase("partage");
  ASSERT_TRUE(location);
  EXPECT_TRUE(location->shared);
  EXPECT_EQ(location->conninfo, "host=/nowhere port=1 dbname=tolvane");
  EXPECT_FALSE(findDocbase("locale")->shared);
  EXPECT_FALSE(findDocbase("absente"));
}

TEST_F(SharedDocbaseTest, BrokenEntriesAndUnreachableServersSayWhat) {
  write("vide.pgdocbase", "# nothing but a comment\n");
  write("double.pgdocbase", "host=x");
  write("double.docbase", "");
  // The unreachable entry points at a socket directory that does not exist and uses a short
  // connect_timeout. The expected message names the docbase the session was asked for.
  write("loin.pgdocbase", "host=/nonexistent-socket-dir port=1 dbname=tolvane connect_timeout=2");
  EXPECT_NE(errorOf([] { findDocbase("vide"); }).find("names no server"), std::string::npos);
  EXPECT_NE(errorOf([] { findDocbase("double"); }).find("is both a file"), std::string::npos);
  DFCLib::LoginInfo login;
  login.setUser("owner");
  login.setPassword("secret");
  const std::string refused = errorOf([&] { DFCLib::newClientX()->getLocalClient().newSession("loin", login); });
  EXPECT_NE(refused.find("cannot reach the docbase server of 'loin'"), std::string::npos) << refused;
}

TEST_F(SharedDocbaseTest, APasswordNeverGoesIntoTheEntry) {
  // Each way of writing a password is refused: with spaces around the key, in capitals, or as a
  // URI query parameter. The message points to ~/.pgpass, and no entry is left behind.
  for (const char* conninfo : {"host=db password=secret dbname=t", "password = secret", "PASSWORD=x",
                               "postgresql://db/t?password=secret"}) {
    const std::string error = errorOf([&] { createSharedDocbase("partage", conninfo, "owner", "secret"); });
    EXPECT_NE(error.find("~/.pgpass"), std::string::npos) << conninfo << ": " << error;
  }
  EXPECT_FALSE(findDocbase("partage"));
}

// Skipped outside the PostgreSQL pass. After creation, the entry holds the conninfo exactly as
// given, and a session opens by the entry's name.
TEST_F(SharedDocbaseTest, ADocbaseIsCreatedInAnEmptySchemaAndOpenedByItsEntry) {
  const auto conninfo = freshSchema("tolvane_shared_test");
  if (!conninfo) GTEST_SKIP() << "needs the PostgreSQL pass of the suite";
  createSharedDocbase("partage", *conninfo, "owner", "secret");
  const auto location = findDocbase("partage");
  ASSERT_TRUE(location && location->shared);
  EXPECT_EQ(location->conninfo, *conninfo);
  DFCLib::LoginInfo login;
  login.setUser("owner");
  login.setPassword("secret");
  auto session = DFCLib::newClientX()->getLocalClient().newSession("partage", login);
  EXPECT_EQ(session->docbaseName(), "partage");

  // The same schema again, under another name: it holds a docbase now.
  EXPECT_NE(errorOf([&] { createSharedDocbase("autre", *conninfo, "owner", "secret"); }).find("is not empty"),
            std::string::npos);
  // Reusing the name fails with "already exists", a refusal separate from the non-empty schema
  // case above.
  EXPECT_NE(errorOf([&] { createSharedDocbase("partage", *conninfo, "owner", "secret"); }).find("already exists"),
            std::string::npos);
  // A search_path naming no schema there.
  const std::string nowhere = std::getenv("TOLVANE_DOCBASE_SERVER") + std::string(" options='-csearch_path=absent'");
  // A search_path naming a schema the server lacks is refused too. After all the failed attempts,
  // the first entry is still the only one listed.
  EXPECT_NE(errorOf([&] { createSharedDocbase("ailleurs", nowhere, "owner", "secret"); }).find("has no schema"),
            std::string::npos);
  EXPECT_EQ(listDocbases(), std::vector<std::string>{"partage"});
}

}  // namespace
}  // namespace docbase::testing
