// Runs the DQL script tests in tests/dql/*.test, in the manner of sqllogictest:
//
//   statement ok                 the statement must succeed
//   statement error <fragment>   it must fail with a message holding the fragment
//   query [rowsort] [cached]     it must return the rows after "----", one per line, columns
//                                joined by "|", the values of a repeating column by ","; an empty
//                                text is written (empty); "cached": it must be answered without a
//                                parse or a new plan (an earlier text of its shape paid for them)
//   session <user> [<password>]  later statements run as that user (password "tolvane" if omitted)
//   include <file.dql>           runs a script of go-separated statements from the same folder
//   let <name>                   runs the query below and keeps its first value; later records
//                                write it as ${name} (for ids, which differ from run to run)
//
// Records are separated by blank lines; "#" starts a comment line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Engine.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "session/DqlQuery.h"
#include "dql/Script.h"
#include "dql/PlanCache.h"
#include "dql/StatementCache.h"
#include "session/EngineSession.h"

namespace docbase::testing {
namespace {

const std::filesystem::path kScripts = TOLVANE_DQL_TESTS;

// Object ids hold the docbase's random id: keep their type tag only ("0b*").
std::string maskIds(const std::string& value) {
  std::string out;
  std::size_t i = 0;
  while (i < value.size()) {
    std::size_t j = i;
    while (j < value.size() && std::isxdigit(static_cast<unsigned char>(value[j]))) ++j;
    if (j - i == 16) {
      out += value.substr(i, 2) + "*";
    } else {
      out += value.substr(i, std::max<std::size_t>(j - i, 1));
    }
    i = std::max(j, i + 1);
  }
  return out;
}

std::string render(const dql::ResultSet& result, const SqlRow& row) {
  std::string line;
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (c) line += "|";
    std::string value = row[c].value_or("");
    if (result.aggregated[c]) std::replace(value.begin(), value.end(), dql::kValueSeparator, ',');
    line += value.empty() ? "(empty)" : maskIds(value);
  }
  return line;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DqlScriptTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tolvane-dql-" + std::to_string(::getpid()) + "-" + GetParam());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ::setenv("TOLVANE_DOCBASES", dir_.c_str(), 1);
    registerEngine();
    createDocbase("scripts", "owner", "owner");
    client_ = DFCLib::newClientX();
    session_ = login("owner", "owner");
  }
  void TearDown() override {
    session_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::shared_ptr<DFCLib::Session> login(const std::string& user, const std::string& password) {
    DFCLib::LoginInfo info;
    info.setUser(user);
    info.setPassword(password);
    return client_->getLocalClient().newSession("scripts", info);
  }

  std::filesystem::path dir_;
  std::unique_ptr<DFCLib::ClientX> client_;
  std::shared_ptr<DFCLib::Session> session_;
};

TEST_P(DqlScriptTest, Script) {
  const auto file = kScripts / (GetParam() + ".test");
  std::istringstream in(readFile(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  std::size_t i = 0;
  const auto where = [&](std::size_t at) { return file.filename().string() + ":" + std::to_string(at + 1); };
  std::map<std::string, std::string> variables;
  const auto readBlock = [&](bool stopAtDashes) {
    std::string text;
    while (i < lines.size() && !lines[i].empty() && !(stopAtDashes && lines[i] == "----")) text += lines[i++] + "\n";
    for (const auto& [name, value] : variables) {
      const std::string marker = "${" + name + "}";
      for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
        text.replace(at, marker.size(), value);
      }
    }
    return text;
  };
  while (i < lines.size()) {
    const std::string header = lines[i];
    if (header.empty() || header[0] == '#') {
      ++i;
      continue;
    }
    const std::size_t at = i++;
    if (header.starts_with("session ")) {
      std::istringstream words(header.substr(8));
      std::string user, password = "tolvane";
      words >> user >> password;
      session_ = login(user, password);
    } else if (header.starts_with("include ")) {
      for (const auto& statement : dql::splitScript(readFile(kScripts / header.substr(8)))) {
        try {
          runDql(*session_, statement.text);
        } catch (const DFCLib::Error& e) {
          FAIL() << where(at) << ": " << header.substr(8) << " line " << statement.line << ": " << e.what();
        }
      }
    } else if (header.starts_with("let ")) {
      const std::string dql = readBlock(false);
      try {
        const auto result = runDql(*session_, dql);
        ASSERT_FALSE(result.rows.empty()) << where(at) << ": no row to keep";
        variables[header.substr(4)] = result.rows[0][0].value_or("");
      } catch (const DFCLib::Error& e) {
        FAIL() << where(at) << ": " << e.what();
      }
    } else if (header == "statement ok") {
      const std::string dql = readBlock(false);
      try {
        runDql(*session_, dql);
      } catch (const DFCLib::Error& e) {
        ADD_FAILURE() << where(at) << ": " << e.what() << "\n" << dql;
      }
    } else if (header.starts_with("statement error")) {
      const std::string fragment = header.size() > 16 ? header.substr(16) : "";
      const std::string dql = readBlock(false);
      try {
        runDql(*session_, dql);
        ADD_FAILURE() << where(at) << ": expected an error holding '" << fragment << "'\n" << dql;
      } catch (const DFCLib::Error& e) {
        EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos)
            << where(at) << ": error '" << e.what() << "' lacks '" << fragment << "'";
      }
    } else if (header.starts_with("query")) {
      const bool sort = header.find("rowsort") != std::string::npos;
      const bool cached = header.find("cached") != std::string::npos;
      const std::string dql = readBlock(true);
      if (i >= lines.size() || lines[i] != "----") FAIL() << where(at) << ": query without ----";
      ++i;
      std::vector<std::string> expected;
      while (i < lines.size() && !lines[i].empty()) expected.push_back(lines[i++]);
      std::vector<std::string> actual;
      auto& plans = engineSession(*session_).core().attachment<dql::PlanCache>();
      const std::size_t parsesBefore = dql::StatementCache::shared().parses();
      const std::size_t plansBefore = plans.stored();
      try {
        const auto result = runDql(*session_, dql);
        if (cached) {
          EXPECT_EQ(dql::StatementCache::shared().parses(), parsesBefore) << where(at) << ": parsed again\n" << dql;
          EXPECT_EQ(plans.stored(), plansBefore) << where(at) << ": planned again\n" << dql;
        }
        for (const auto& row : result.rows) actual.push_back(render(result, row));
      } catch (const DFCLib::Error& e) {
        ADD_FAILURE() << where(at) << ": " << e.what() << "\n" << dql;
        continue;
      }
      if (sort) {
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
      }
      EXPECT_EQ(actual, expected) << where(at) << "\n" << dql;
    } else {
      FAIL() << where(at) << ": unknown record '" << header << "'";
    }
  }
}

std::vector<std::string> scripts() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kScripts)) {
    if (entry.path().extension() == ".test") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Dql, DqlScriptTest, ::testing::ValuesIn(scripts()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace docbase::testing
