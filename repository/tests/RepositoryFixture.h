// A fixture docbase, a scripted message service and a scripted login manager for testing
// foncDocBase without a window.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MessageService.h"
#include "dfc/LoginManager.h"
#include "foncDocBase.h"

namespace tolvane::testing {

// Records every message and answers from a script (OK or Yes when the script is empty).
class ScriptedMessages : public MessageService {
 public:
  struct Shown {
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
    std::string title;
  };
  MessageAnswer show(const std::string& text, MessageIcon icon, MessageButtons buttons,
                     const std::string& title) override;
  void answer(MessageAnswer a) { answers_.push_back(a); }
  std::vector<std::string> texts() const;
  std::vector<Shown> shown;

 private:
  std::deque<MessageAnswer> answers_;
};

// Logs in with the credentials of its script, one attempt per login() call; an empty user
// stands for a user who cancels.
class ScriptedLoginManager : public DFCLib::LoginManager {
 public:
  struct Attempt {
    std::string docbase, user, password;
  };
  static std::deque<Attempt>& attempts();
  void prepare() override {}
  std::string login(const std::string&, const std::string&, const std::string&, const std::string&, int) override;
  DFCLib::LoginProperties properties(const std::string& ticket) const override;
};

class RepositoryTest : public ::testing::Test {
 protected:
  static constexpr const char* kDocbase = "cours";
  void SetUp() override;
  void TearDown() override;
  // Runs DQL as the installation owner, outside foncDocBase.
  std::vector<std::vector<std::string>> dql(const std::string& statement);
  std::string idAt(const std::string& path);

  std::filesystem::path dir_;
  ScriptedMessages messages_;
  std::unique_ptr<foncDocBase> docbase_;
  std::shared_ptr<DFCLib::Session> owner_;
};

}  // namespace tolvane::testing
