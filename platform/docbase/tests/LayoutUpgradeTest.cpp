// Docbases made by an earlier engine are brought up to date when someone logs in.
#include <gtest/gtest.h>

#include "DocbaseFixture.h"
#include "dfc/Error.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

namespace docbase::testing {
namespace {

class LayoutUpgradeTest : public DocbaseTest {
 protected:
  Connection& db() { return engineSession(*session_).core().db(); }
  std::string value(const std::string& sql) { return db().scalar(sql).value_or("(none)"); }
};

// The first layout: no version stamps on the root types nor in their catalogue, no index on
// nested groups, passwords by user name.
TEST_F(LayoutUpgradeTest, ADocbaseOfTheFirstLayoutIsUpgradedAtLogin) {
  if (onServer()) GTEST_SKIP() << "docbases on a server began at layout 3";
  auto folder = makeFolder("/P/F");
  const std::string id = folder->objectId().text();
  for (const char* type : {"dm_sysobject", "dm_acl", "dm_group", "dm_user", "dm_format", "dm_type"}) {
    db().executeScript(std::string("ALTER TABLE ") + type + "_s DROP COLUMN i_vstamp");
  }
  db().executeScript(
      "DELETE FROM dm_type_r WHERE attr_name = 'i_vstamp'; DROP INDEX dm_group_groups;"
      "CREATE TABLE old_password (user_name TEXT PRIMARY KEY, password_hash TEXT NOT NULL);"
      "INSERT INTO old_password SELECT u.user_name, p.password_hash FROM dmi_user_password p "
      "JOIN dm_user_s u ON u.r_object_id = p.user_id;"
      "DROP TABLE dmi_user_password; ALTER TABLE old_password RENAME TO dmi_user_password;"
      "UPDATE dmi_docbase_config SET layout_version = 1");
  session_.reset();

  session_ = login();  // the owner's password came through
  EXPECT_EQ(value("SELECT layout_version FROM dmi_docbase_config"), "3");
  EXPECT_EQ(value("SELECT i_vstamp FROM dm_sysobject_s WHERE r_object_id = '" + id + "'"), "0");
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name = 'dm_group_groups'"), "1");
  EXPECT_EQ(value("SELECT count(*) FROM dmi_user_password p JOIN dm_user_s u ON u.r_object_id = p.user_id"), "1");
  auto again = session_->getObjectByPath("/P/F");
  again->setString("title", "relu");
  again->save();
  EXPECT_EQ(again->getString("i_vstamp"), "1");
  // The next login finds it current and changes nothing.
  EXPECT_NO_THROW(login());
}

TEST_F(LayoutUpgradeTest, ADocbaseOfALaterLayoutIsRefused) {
  db().execute("UPDATE dmi_docbase_config SET layout_version = 99");
  try {
    login();
    FAIL() << "opened";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("has layout version 99"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace docbase::testing
