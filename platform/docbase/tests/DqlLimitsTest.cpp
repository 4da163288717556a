// Input the script tests cannot hold: statements nested or chained far beyond any real use must
// fail cleanly, never exhaust the stack.
#include <gtest/gtest.h>

#include <chrono>

#include "DocbaseFixture.h"
#include "Engine.h"
#include "dfc/Error.h"
#include "session/DqlQuery.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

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

// What the store wrote in its own words, or the SQL a statement became.
bool leaksTheStore(const std::string& message) {
  for (const char* word : {"SELECT", "sqlite", "SQL", "WHERE", "syntax error", "constraint failed", "Expression tree"}) {
    if (message.find(word) != std::string::npos) return true;
  }
  return false;
}

TEST_F(DqlLimitsTest, LongChainsOfConditionsRun) {
  for (const char* op : {" and ", " or "}) {
    const std::string terms = repeat("title = 'x'", 3000, op);
    EXPECT_EQ(runDql(*session_, "select count(*) from dm_document where " + terms).rows.at(0).at(0), "0") << op;
  }
  const std::string names = repeat("object_name = 'x'", 3000, " or ");
  EXPECT_EQ(runDql(*session_, "UPDATE dm_document OBJECTS SET title = 'y' WHERE " + names).rows.at(0).at(0), "0");
}

TEST_F(DqlLimitsTest, WhatTheStoreCannotTakeIsRefusedInTheEnginesWords) {
  // More columns than the store returns in one row.
  try {
    runDql(*session_, "select " + repeat("title", 2500, ", ") + " from dm_document");
    ADD_FAILURE() << "accepted";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("too large for the docbase"), std::string::npos) << e.what();
    EXPECT_FALSE(leaksTheStore(e.what())) << e.what();
  }
}

// Whatever a damaged docbase makes the engine trip on reaches the caller as the one error type.
TEST_F(DqlLimitsTest, NothingButTheClientErrorLeavesTheEngine) {
  auto acl = makeNamedAcl("ACL_ABIMEE");
  if (onServer()) {
    // The server types its columns: the damage cannot even be written.
    EXPECT_THROW(engineSession(*session_).core().db().execute("UPDATE dm_acl_r SET r_accessor_permit = 'beaucoup'"),
                 DFCLib::Error);
    return;
  }
  engineSession(*session_).core().db().execute("UPDATE dm_acl_r SET r_accessor_permit = 'beaucoup'");
  auto reread = session_->getACL(kOwner, "ACL_ABIMEE");
  EXPECT_THROW(reread->accessorPermit(0), DFCLib::Error);
}

TEST_F(DqlLimitsTest, ARunawayStatementStopsAtTheSessionsTimeLimit) {
  EXPECT_THROW(setStatementTimeLimit(*session_, std::chrono::milliseconds(0)), DFCLib::Error);
  setStatementTimeLimit(*session_, std::chrono::milliseconds(200));
  // Five copies of the catalogue's rows crossed: hundreds of millions of rows to count.
  const std::string runaway = "select count(*) from dm_type_r a, dm_type_r b, dm_type_r c, dm_type_r d, dm_type_r e";
  const auto start = std::chrono::steady_clock::now();
  try {
    runDql(*session_, runaway);
    ADD_FAILURE() << "ran to its end";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("ran longer than its time limit of 200 ms"), std::string::npos) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The limit is the session's: the next statement has its own time, another session its own limit.
  EXPECT_EQ(runDql(*session_, "select count(*) from dm_cabinet").rows.at(0).at(0), "0");
  auto other = login();
  setStatementTimeLimit(*other, std::chrono::milliseconds(50));
  EXPECT_THROW(runDql(*other, runaway), DFCLib::Error);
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
