/*
 * Implements the test doubles and the fixture docbase. ScriptedMessages records each box and takes
 * answers from its queue; ScriptedLoginManager consumes one queued attempt per login, opens a real
 * session with it and stores the login properties under that session's ticket for properties() to
 * return later; RecordingLauncher only collects requests. FixtureDocbase makes a unique temporary
 * directory, points TOLVANE_DOCBASES at it, installs the engine and both factories, empties their
 * static queues, creates the docbase and runs every script statement as the owner.
 */
#include "TestSupport.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <sstream>

#include "Engine.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "session/DqlQuery.h"
#include "dql/Script.h"

namespace tolvane::testing {
namespace {

// Static because each factory call makes a new ScriptedLoginManager, yet properties() must find
// tickets that an earlier instance stored; nothing here ever clears it.
std::map<std::string, DFCLib::LoginProperties>& ticketProperties() {
  static std::map<std::string, DFCLib::LoginProperties> properties;
  return properties;
}

}  // namespace

MessageAnswer ScriptedMessages::show(const std::string& text, MessageIcon icon, MessageButtons buttons,
                                     const std::string& title) {
  shown.push_back({text, icon, buttons, title});
  if (!answers_.empty()) {
    const MessageAnswer a = answers_.front();
    answers_.pop_front();
    return a;
  }
  return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

std::vector<std::string> ScriptedMessages::texts() const {
  std::vector<std::string> all;
  for (const auto& s : shown) all.push_back(s.text);
  return all;
}

std::deque<ScriptedLoginManager::Attempt>& ScriptedLoginManager::attempts() {
  static std::deque<Attempt> queue;
  return queue;
}

std::string ScriptedLoginManager::login(const std::string&, const std::string&, const std::string&,
                                        const std::string&, int) {
  // An empty queue and an attempt with an empty user both behave as a closed login window, by
  // throwing.
  if (attempts().empty()) throw DFCLib::Error("the user closed the login window");
  const Attempt attempt = attempts().front();
  attempts().pop_front();
  if (attempt.user.empty()) throw DFCLib::Error("the user closed the login window");
  DFCLib::LoginInfo info;
  info.setUser(attempt.user);
  info.setPassword(attempt.password);
  auto session = DFCLib::newClientX()->getLocalClient().newSession(attempt.docbase, info);
  // The domain is always "ecole", which is what rtloginmgr("domain") reads back in the session
  // tests.
  ticketProperties()[session->loginTicket()] = {attempt.docbase, attempt.user, session->userName(), "ecole"};
  return session->loginTicket();
}

DFCLib::LoginProperties ScriptedLoginManager::properties(const std::string& ticket) const {
  const auto it = ticketProperties().find(ticket);
  if (it == ticketProperties().end()) throw DFCLib::Error("unknown login ticket");
  return it->second;
}

std::vector<DFCLib::ComponentRequest>& RecordingLauncher::requests() {
  static std::vector<DFCLib::ComponentRequest> all;
  return all;
}

FixtureDocbase::FixtureDocbase(const std::string& name, const std::vector<std::filesystem::path>& scripts)
    : name_(name) {
  // The process id plus a counter keeps directories apart between parallel test processes and
  // between fixtures within one process.
  static std::atomic<int> counter{0};
  dir_ = std::filesystem::temp_directory_path() /
         ("tolvane-fixture-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Clears any leftover directory of the same name before creating it anew.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  ::setenv("TOLVANE_DOCBASES", dir_.c_str(), 1);
  docbase::registerEngine();
  DFCLib::setLoginManagerFactory([] { return std::make_unique<ScriptedLoginManager>(); });
  DFCLib::setComponentLauncherFactory([] { return std::make_unique<RecordingLauncher>(); });
  // The queues are static and outlive each fixture, so every new fixture starts them empty.
  ScriptedLoginManager::attempts().clear();
  RecordingLauncher::requests().clear();
  docbase::createDocbase(name_, "owner", "owner");
  DFCLib::LoginInfo login;
  login.setUser("owner");
  login.setPassword("owner");
  owner_ = DFCLib::newClientX()->getLocalClient().newSession(name_, login);
  for (const auto& path : scripts) {
    std::ifstream in(path);
    if (!in) throw DFCLib::Error("cannot read fixture script " + path.string());
    std::ostringstream script;
    script << in.rdbuf();
    for (const auto& statement : docbase::dql::splitScript(script.str())) {
      try {
        docbase::runDql(*owner_, statement.text);
      } catch (const DFCLib::Error& e) {
        // Reports the failing seed statement as file:line: message, using the script's file name
        // and the statement's line.
        throw DFCLib::Error(path.filename().string() + ":" + std::to_string(statement.line) + ": " + e.what());
      }
    }
  }
}

FixtureDocbase::~FixtureDocbase() {
  // The owner session is released before its directory goes; the error_code overload keeps a
  // failed removal from throwing out of the destructor.
  owner_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::vector<std::vector<std::string>> FixtureDocbase::dql(const std::string& statement) {
  const auto result = docbase::runDql(*owner_, statement);
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : result.rows) {
    std::vector<std::string> values;
    // A null cell becomes the empty text.
    for (const auto& cell : row) values.push_back(cell.value_or(""));
    rows.push_back(std::move(values));
  }
  return rows;
}

std::string FixtureDocbase::idAt(const std::string& path) {
  auto object = owner_->getObjectByPath(path);
  // The empty text when no object is at the path.
  return object ? object->objectId().text() : std::string();
}

}  // namespace tolvane::testing
