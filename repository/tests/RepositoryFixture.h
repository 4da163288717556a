// The fixture of the repository-access tests: the course-design fixture docbase and a
// foncDocBase speaking through a scripted message service.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foncDocBase.h"

namespace tolvane::testing {

class RepositoryTest : public ::testing::Test {
 protected:
  static constexpr const char* kDocbase = "cours";
  void SetUp() override;
  void TearDown() override;
  // Runs DQL as the installation owner, outside foncDocBase.
  std::vector<std::vector<std::string>> dql(const std::string& statement) { return fixture_->dql(statement); }
  std::string idAt(const std::string& path) { return fixture_->idAt(path); }

  std::unique_ptr<FixtureDocbase> fixture_;
  std::filesystem::path dir_;
  ScriptedMessages messages_;
  std::unique_ptr<foncDocBase> docbase_;
  DFCLib::Session* owner_ = nullptr;
};

}  // namespace tolvane::testing
