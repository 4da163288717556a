// What tests of the repository layer and of the windows share: a scripted message service, a
// scripted login manager, and fixture docbases made from DQL scripts in a temporary directory.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MessageService.h"
#include "dfc/ComponentLauncher.h"
#include "dfc/LoginManager.h"
#include "dfc/Session.h"

namespace tolvane::testing {

// Records every message and answers from a script (OK, or Yes for a Yes/No box, once the
// script is used up).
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

// Logs in with the credentials of its script, one attempt per login() call; an attempt with an
// empty user stands for a user who closes the window.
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

// Records what it was asked to run.
class RecordingLauncher : public DFCLib::ComponentLauncher {
 public:
  static std::vector<DFCLib::ComponentRequest>& requests();
  void run(const DFCLib::ComponentRequest& request) override { requests().push_back(request); }
};

// A docbase in a fresh temporary directory (TOLVANE_DOCBASES points there), owned by "owner"
// with the password "owner", seeded by the given DQL scripts. Registers the engine and the
// scripted login manager and launcher. Removes the directory when destroyed.
class FixtureDocbase {
 public:
  FixtureDocbase(const std::string& name, const std::vector<std::filesystem::path>& scripts);
  ~FixtureDocbase();
  FixtureDocbase(const FixtureDocbase&) = delete;
  FixtureDocbase& operator=(const FixtureDocbase&) = delete;

  const std::string& name() const { return name_; }
  const std::filesystem::path& directory() const { return dir_; }
  DFCLib::Session& owner() { return *owner_; }
  // Runs a statement as the owner; rows of text.
  std::vector<std::vector<std::string>> dql(const std::string& statement);
  std::string idAt(const std::string& path);

 private:
  std::string name_;
  std::filesystem::path dir_;
  std::shared_ptr<DFCLib::Session> owner_;
};

}  // namespace tolvane::testing
