#include "RepositoryFixture.h"

#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "Engine.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "dql/DqlQuery.h"
#include "dql/Script.h"

namespace tolvane::testing {
namespace {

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
  if (attempts().empty()) throw DFCLib::Error("the user closed the login window");
  const Attempt attempt = attempts().front();
  attempts().pop_front();
  if (attempt.user.empty()) throw DFCLib::Error("the user closed the login window");
  DFCLib::LoginInfo info;
  info.setUser(attempt.user);
  info.setPassword(attempt.password);
  auto session = DFCLib::newClientX()->getLocalClient().newSession(attempt.docbase, info);
  ticketProperties()[session->loginTicket()] = {attempt.docbase, attempt.user, session->userName(), "ecole"};
  return session->loginTicket();
}

DFCLib::LoginProperties ScriptedLoginManager::properties(const std::string& ticket) const {
  const auto it = ticketProperties().find(ticket);
  if (it == ticketProperties().end()) throw DFCLib::Error("unknown login ticket");
  return it->second;
}

void RepositoryTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = std::filesystem::temp_directory_path() /
         ("tolvane-repo-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  ::setenv("TOLVANE_DOCBASES", dir_.c_str(), 1);
  docbase::registerEngine();
  DFCLib::setLoginManagerFactory([] { return std::make_unique<ScriptedLoginManager>(); });
  ScriptedLoginManager::attempts().clear();
  docbase::createDocbase(kDocbase, "owner", "owner");
  DFCLib::LoginInfo login;
  login.setUser("owner");
  login.setPassword("owner");
  owner_ = DFCLib::newClientX()->getLocalClient().newSession(kDocbase, login);
  std::ifstream in(TOLVANE_REPOSITORY_FIXTURE);
  std::ostringstream script;
  script << in.rdbuf();
  for (const auto& statement : docbase::dql::splitScript(script.str())) docbase::runDql(*owner_, statement.text);
  docbase_ = std::make_unique<foncDocBase>(messages_);
}

void RepositoryTest::TearDown() {
  docbase_.reset();
  owner_.reset();
  std::filesystem::remove_all(dir_);
}

std::vector<std::vector<std::string>> RepositoryTest::dql(const std::string& statement) {
  const auto result = docbase::runDql(*owner_, statement);
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : result.rows) {
    std::vector<std::string> values;
    for (const auto& cell : row) values.push_back(cell.value_or(""));
    rows.push_back(std::move(values));
  }
  return rows;
}

std::string RepositoryTest::idAt(const std::string& path) {
  auto object = owner_->getObjectByPath(path);
  return object ? object->objectId().text() : std::string();
}

}  // namespace tolvane::testing
