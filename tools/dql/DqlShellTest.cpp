// The shell's reading of "go"-separated input and its printing of results and errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "Engine.h"
#include "DqlShell.h"
#include "dfc/Factories.h"

namespace docbase::tools {
namespace {

class DqlShellTest : public ::testing::Test {
 protected:
  // Each process gets its own docbase directory, first cleared of anything a run with the same
  // process id left behind. TOLVANE_DOCBASES must point the engine there before the "shell"
  // docbase is created and logged into as its owner.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tolvane-dql-shell-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ::setenv("TOLVANE_DOCBASES", dir_.c_str(), 1);
    registerEngine();
    createDocbase("shell", "owner", "owner");
    client_ = DFCLib::newClientX();
    DFCLib::LoginInfo login;
    login.setUser("owner");
    login.setPassword("owner");
    session_ = client_->getLocalClient().newSession("shell", login);
  }
  void TearDown() override {
    // The session is released before the directory holding its docbase is removed.
    session_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Builds a fresh shell for each call over the fixture's out_ and err_, so a test calling run
  // twice sees both runs' output; the result is the number of failed statements.
  int run(const std::string& input, ShellOptions options = {}) {
    std::istringstream in(input);
    DqlShell shell(*session_, out_, err_, options);
    return shell.run(in);
  }

  std::filesystem::path dir_;
  std::unique_ptr<DFCLib::ClientX> client_;
  std::shared_ptr<DFCLib::Session> session_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(DqlShellTest, PrintsAlignedColumnsAndTheRowCount) {
  // "go" is matched in any case and with spaces around it, and a statement may span lines.
  const int failures = run(
      "CREATE dm_cabinet OBJECT SET object_name = 'Été'\ngo\n"
      "create dm_cabinet object set object_name = 'Projet Cours', set title = 'x'\nGO\n"
      "select object_name, title\nfrom dm_cabinet order by 1\n  go  \n");
  EXPECT_EQ(failures, 0) << err_.str();
  const std::string out = out_.str();
  // A column is as wide as its widest value counted in characters: "Projet Cours" makes the first
  // 12 wide plus two spaces. The last value on a line, such as "Été", gets no padding.
  EXPECT_NE(out.find("object_name   title\n"
                     "------------  -----\n"
                     "Projet Cours  x\n"
                     "Été\n"
                     "(2 rows affected)\n"),
            std::string::npos)
      << out;
  // A CREATE prints the new object's id under object_created.
  EXPECT_NE(out.find("object_created\n----------------\n0c"), std::string::npos) << out;
}

TEST_F(DqlShellTest, ReportsErrorsWithTheEngineMessageAndGoesOn) {
  const int failures = run("select nothing from nowhere\ngo\nselect count(*) from dm_cabinet\ngo\n");
  EXPECT_EQ(failures, 1);
  EXPECT_NE(err_.str().find("unknown type or table 'nowhere'"), std::string::npos) << err_.str();
  EXPECT_NE(out_.str().find("(1 row affected)"), std::string::npos);
}

TEST_F(DqlShellTest, AScriptStopsAtItsFirstErrorAndNamesTheLine) {
  ShellOptions options;
  options.stopOnError = true;
  options.sourceName = "seed.dql";
  const int failures = run(
      "-- cabinets\nCREATE dm_cabinet OBJECT SET object_name = 'A'\ngo\n\nCREATE nosuchtype OBJECT\ngo\n"
      "CREATE dm_cabinet OBJECT SET object_name = 'B'\ngo\n",
      options);
  EXPECT_EQ(failures, 1);
  EXPECT_NE(err_.str().find("seed.dql:5: "), std::string::npos) << err_.str();
  EXPECT_EQ(session_->getObjectByPath("/B"), nullptr);
  EXPECT_NE(session_->getObjectByPath("/A"), nullptr);
}

TEST_F(DqlShellTest, AStatementWithoutGoIsNotRun) {
  // Text left after the last "go" counts as one failure.
  EXPECT_EQ(run("CREATE dm_cabinet OBJECT SET object_name = 'A'\n"), 1);
  EXPECT_EQ(session_->getObjectByPath("/A"), nullptr);
  EXPECT_NE(err_.str().find("not followed by a line holding \"go\""), std::string::npos);
}

}  // namespace
}  // namespace docbase::tools
