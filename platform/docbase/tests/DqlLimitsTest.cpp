// Input the script tests cannot hold: statements nested or chained far beyond any real use must
// fail cleanly, never exhaust the stack.
#include <gtest/gtest.h>

#include "DocbaseFixture.h"
#include "dfc/Error.h"
#include "dql/DqlQuery.h"

namespace docbase::testing {
namespace {

using DqlLimitsTest = DocbaseTest;

std::string repeat(const std::string& piece, int times, const std::string& separator = "") {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i ? separator : "") + piece;
  return text;
}

TEST_F(DqlLimitsTest, DeepNestingIsRefusedNotFatal) {
  const std::string cases[] = {
      "select object_name from dm_document where " + repeat("any ", 50000) + "keywords = 'x'",
      "select object_name from dm_document where " + repeat("not ", 50000) + "title = 'x'",
      "select object_name from dm_document where " + repeat("(", 50000) + "title = 'x'" + repeat(")", 50000),
      "select object_name from dm_document where title in " + repeat("(select title from dm_document where title in ", 5000) +
          "('x')" + repeat(")", 5000),
  };
  for (const auto& dql : cases) {
    try {
      runDql(*session_, dql);
      ADD_FAILURE() << "accepted: " << dql.substr(0, 80);
    } catch (const DFCLib::Error& e) {
      EXPECT_NE(std::string(e.what()).find("DQL_E_"), std::string::npos) << e.what();
    }
  }
}

TEST_F(DqlLimitsTest, LongChainsOfConditionsRunOrFailCleanly) {
  const std::string terms = repeat("title = 'x'", 20000, " and ");
  try {
    EXPECT_EQ(runDql(*session_, "select count(*) from dm_document where " + terms).rows.at(0).at(0), "0");
  } catch (const DFCLib::Error& e) {
    // The store may find the expression too large; that is an error, not a crash.
    EXPECT_NE(std::string(e.what()).find("store error"), std::string::npos) << e.what();
  }
  const auto result = runDql(*session_, "select count(*) from dm_document where " + repeat("title = 'x'", 500, " or "));
  EXPECT_EQ(result.rows.at(0).at(0), "0");
}

TEST_F(DqlLimitsTest, TypesMadeInAnAbortedTransactionAreForgotten) {
  session_->beginTrans();
  runDql(*session_, "CREATE TYPE brouillon (note string(20)) WITH SUPERTYPE dm_folder");
  runDql(*session_, "select count(*) from brouillon");
  session_->abortTrans();
  EXPECT_THROW(runDql(*session_, "select count(*) from brouillon"), DFCLib::Error);
  EXPECT_NO_THROW(runDql(*session_, "CREATE TYPE brouillon (note string(20)) WITH SUPERTYPE dm_folder"));
  EXPECT_EQ(runDql(*session_, "select count(*) from brouillon").rows.at(0).at(0), "0");
}

TEST_F(DqlLimitsTest, SavingAnObjectAnotherSessionDeletedFails) {
  auto folder = makeFolder("/Projet Cours/Supprimé");
  auto other = login();
  runDql(*other, "DELETE dm_folder OBJECTS WHERE object_name = 'Supprimé'");
  folder->setString("title", "trop tard");
  try {
    folder->save();
    FAIL() << "a deleted folder was saved";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("no longer exists"), std::string::npos) << e.what();
  }
  EXPECT_EQ(session_->getObjectByPath("/Projet Cours/Supprimé"), nullptr);
}

}  // namespace
}  // namespace docbase::testing
