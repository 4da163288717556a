// A plan kept by statement shape never carries a user's name: the permission filter binds the
// viewer on each run, so the same SQL gives each user their own rows, and a superuser's plan has
// no filter at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DocbaseFixture.h"
#include "dfc/Error.h"
#include "dql/Binder.h"
#include "session/DqlQuery.h"
#include "dql/Executor.h"
#include "dql/Parser.h"
#include "dql/PlanCache.h"
#include "dql/SqlGenerator.h"
#include "session/EngineSession.h"

namespace docbase::testing {
namespace {

// The LIKE pattern matches both seeded documents, 'b-1' and 'c-1', so any difference in the rows
// each user gets comes from the permission filter alone.
const char* const kQuery = "select object_name from dm_document where object_name like '%-1' order by object_name";

class PlanViewerTest : public DocbaseTest {
 protected:
  // Runs as the fixture's own session. It creates two users with passwords, one ACL per user that
  // names only that user as accessor, and one document under each ACL in cabinet P, so each user's
  // filter admits a different one of the two documents.
  void SetUp() override {
    DocbaseTest::SetUp();
    for (const char* dql : {
             "CREATE dm_user OBJECT SET user_name = 'bob'",
             "ALTER USER 'bob' SET PASSWORD 'bob'",
             "CREATE dm_user OBJECT SET user_name = 'carol'",
             "ALTER USER 'carol' SET PASSWORD 'carol'",
             "CREATE dm_acl OBJECT SET object_name = 'ACL_BOB', SET owner_name = 'owner', "
             "APPEND r_accessor_name = 'bob', APPEND r_accessor_permit = 3",
             "CREATE dm_acl OBJECT SET object_name = 'ACL_CAROL', SET owner_name = 'owner', "
             "APPEND r_accessor_name = 'carol', APPEND r_accessor_permit = 3",
             "CREATE dm_cabinet OBJECT SET object_name = 'P'",
             "CREATE dm_document OBJECT SET object_name = 'b-1', SET acl_name = 'ACL_BOB', SET acl_domain = 'owner' "
             "LINK '/P'",
             "CREATE dm_document OBJECT SET object_name = 'c-1', SET acl_name = 'ACL_CAROL', "
             "SET acl_domain = 'owner' LINK '/P'",
         }) {
      runDql(*session_, dql);
    }
  }

  // Keeps only the first column of each row, and a null cell becomes an empty string, so the
  // result can be compared as one vector.
  static std::vector<std::string> names(const std::vector<SqlRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row[0].value_or(""));
    return out;
  }
};

TEST_F(PlanViewerTest, OneUsersPlanGivesAnotherUserTheirOwnRows) {
  auto bob = login("bob", "bob");
  auto carol = login("carol", "carol");
  auto& bobCore = engineSession(*bob).core();
  auto& carolCore = engineSession(*carol).core();

  // The plan as bob's session makes it.
  const auto statement = dql::parse(kQuery);
  // The plan is built by hand from the parsed statement and bob's types, with the generator told
  // that the viewer is "bob". This lets the test inspect the SQL text and the parameter list
  // before anything runs.
  dql::Binder binder(bobCore.types(), true);
  const auto bound = binder.bind(std::get<dql::SelectStmt>(*statement));
  const auto plan = dql::SqlGenerator(bobCore.db().dialect(), "bob").generate(*bound);
  // The viewer's name must appear neither in the SQL text nor as a fixed parameter value. It may
  // enter only through a Viewer parameter, which the next check requires.
  EXPECT_EQ(plan.sql.find("bob"), std::string::npos) << plan.sql;
  for (const auto& spec : plan.params) {
    EXPECT_FALSE(spec.kind == dql::ParamSpec::Kind::Fixed && spec.fixed == SqlValue(std::string("bob")));
  }
  const bool bindsViewer = std::any_of(plan.params.begin(), plan.params.end(),
                                       [](const auto& spec) { return spec.kind == dql::ParamSpec::Kind::Viewer; });
  EXPECT_TRUE(bindsViewer);

  const std::string bobName = "bob";
  const std::string carolName = "carol";
  // resolveParams fills Viewer slots from its third argument. The one SQL text, run on each user's
  // connection with that user's name, therefore returns only that user's document.
  EXPECT_EQ(names(bobCore.db().query(plan.sql, dql::resolveParams(plan.params, nullptr, &bobName))),
            std::vector<std::string>{"b-1"});
  EXPECT_EQ(names(carolCore.db().query(plan.sql, dql::resolveParams(plan.params, nullptr, &carolName))),
            std::vector<std::string>{"c-1"});
  // A filtered plan run without its user is a fault, never someone else's rows.
  EXPECT_ANY_THROW(dql::resolveParams(plan.params, nullptr, nullptr));
}

// The same text runs through each session's own query path. Each user gets their own document, and
// the fixture's session gets both. Running a second literal of the same shape afterwards checks
// that reusing a plan by shape does not carry over the earlier literal.
TEST_F(PlanViewerTest, TheSameTextRunsForEachUserAndTheSuperuserKeepsTheUnfilteredPlan) {
  auto bob = login("bob", "bob");
  auto carol = login("carol", "carol");
  EXPECT_EQ(names(runDql(*bob, kQuery).rows), std::vector<std::string>{"b-1"});
  EXPECT_EQ(names(runDql(*carol, kQuery).rows), std::vector<std::string>{"c-1"});
  EXPECT_EQ(names(runDql(*session_, kQuery).rows), (std::vector<std::string>{"b-1", "c-1"}));
  // Another literal of the same shape, after the plans exist.
  const char* other = "select object_name from dm_document where object_name like 'c%' order by object_name";
  EXPECT_EQ(names(runDql(*bob, other).rows), std::vector<std::string>{});
  EXPECT_EQ(names(runDql(*carol, other).rows), std::vector<std::string>{"c-1"});

  const auto statement = dql::parse(kQuery);
  // explain returns the SQL the executor would run. The fixture session's SQL has no dq_viewer
  // reference and bob's has one, so the two kinds of session end up with different plans.
  const std::string superuserSql = dql::Executor(engineSession(*session_).core()).explain(*statement);
  EXPECT_EQ(superuserSql.find("dq_viewer"), std::string::npos) << superuserSql;
  const std::string userSql = dql::Executor(engineSession(*bob).core()).explain(*statement);
  EXPECT_NE(userSql.find("dq_viewer"), std::string::npos) << userSql;
}

// A plan stored as restricted is found by its statement key and types generation only when the
// lookup asks for a restricted plan. The unrestricted lookup gets nullptr.
TEST_F(PlanViewerTest, APlanIsFoundOnlyForTheKindOfUserItWasMadeFor) {
  dql::PlanCache plans;
  dql::Plan plan;
  plan.statement = dql::parse(kQuery);
  plan.typesGeneration = 1;
  plan.restricted = true;
  const dql::Statement* key = plan.statement.get();
  plans.store(std::move(plan));
  EXPECT_NE(plans.find(key, 1, true), nullptr);
  EXPECT_EQ(plans.find(key, 1, false), nullptr);
}

}  // namespace
}  // namespace docbase::testing
