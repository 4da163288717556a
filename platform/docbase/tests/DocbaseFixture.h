// A fresh docbase in a temporary directory for each test, with its owner logged in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dfc/ClientX.h"
#include "dfc/Session.h"

namespace docbase::testing {

class DocbaseTest : public ::testing::Test {
 protected:
  static constexpr const char* kDocbase = "testbase";
  static constexpr const char* kOwner = "owner";
  static constexpr const char* kPassword = "secret";

  void SetUp() override;
  void TearDown() override;

  // Logs in again: a second, independent session on the same docbase.
  std::shared_ptr<DFCLib::Session> login(const std::string& user = kOwner, const std::string& password = kPassword);
  // Creates a folder (and its cabinet) by path, returning it.
  std::unique_ptr<DFCLib::Folder> makeFolder(const std::string& path, const std::string& type = "dm_folder");
  std::unique_ptr<DFCLib::Acl> makeNamedAcl(const std::string& name, const std::string& domain = kOwner);
  std::unique_ptr<DFCLib::Folder> folderAt(const std::string& path);
  // The docbase lives on a PostgreSQL server (the suite's second run), not in a file.
  static bool onServer();

  std::filesystem::path dir_;
  std::unique_ptr<DFCLib::ClientX> client_;
  std::shared_ptr<DFCLib::Session> session_;
};

}  // namespace docbase::testing
