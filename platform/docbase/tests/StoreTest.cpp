// Objects in their tables: the _s/_r layout, supertype rows, transactions and reopening.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "DocbaseFixture.h"
#include "Engine.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "session/DqlQuery.h"
#include "session/EngineSession.h"
#include "storage/Connection.h"

namespace docbase::testing {
namespace {

class StoreTest : public DocbaseTest {
 protected:
  // The connection behind the fixture's session, for SQL against the store's own tables.
  Connection& db() { return engineSession(*session_).core().db(); }
  // Adds course_folder under dm_folder. Going by how the tests use them, its attributes are a
  // single string limited to 100 characters, a repeating string, a repeating integer and a single
  // time.
  void makeCourseType() {
    auto& types = engineSession(*session_).core().types();
    types.createType("course_folder", "dm_folder",
                     {{"titre", AttrKind::String, 100, false},
                      {"officers", AttrKind::String, 32, true},
                      {"codes", AttrKind::Integer, 0, true},
                      {"due", AttrKind::Time, 0, false}});
  }
};

// Repeating values are stored in course_folder_r, one row per index shared by all repeating
// attributes, with i_position running -1, -2, -3. The shorter list, codes with one value, is null
// in the rows past its end. Read back, the object has three officers and one code.
TEST_F(StoreTest, RepeatingValuesOfUnevenLengthShareRowsCountingDown) {
  makeCourseType();
  auto course = makeFolder("/Courses/ABC-101", "course_folder");
  course->appendString("officers", "anne");
  course->appendString("officers", "marc");
  course->appendString("officers", "zoe");
  course->appendString("codes", "42");
  course->save();

  const auto rows = db().query(
      "SELECT i_position, officers, codes FROM course_folder_r WHERE r_object_id = ? ORDER BY i_position DESC",
      {course->objectId().text()});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (SqlRow{"-1", "anne", "42"}));
  EXPECT_EQ(rows[1], (SqlRow{"-2", "marc", std::nullopt}));
  EXPECT_EQ(rows[2], (SqlRow{"-3", "zoe", std::nullopt}));

  auto again = session_->getObject(course->objectId());
  EXPECT_EQ(again->getAllRepeatingStrings("officers", ", "), "anne, marc, zoe");
  EXPECT_EQ(again->getValueCount("codes"), 1);
  EXPECT_EQ(again->getString("codes"), "42");
}

// Creating a course_folder writes a row keyed by its id into the _s table of each type from
// dm_sysobject down to course_folder.
TEST_F(StoreTest, AnObjectHasARowInTheSingleTableOfEveryTypeOfItsChain) {
  makeCourseType();
  auto course = makeFolder("/Courses/ABC-102", "course_folder");
  const std::string id = course->objectId().text();
  for (const char* table : {"dm_sysobject_s", "dm_folder_s", "course_folder_s"}) {
    EXPECT_TRUE(db().scalar(std::string("SELECT 1 FROM ") + table + " WHERE r_object_id = ?", {id})) << table;
  }
  EXPECT_EQ(course->getString("r_object_type"), "course_folder");
  EXPECT_EQ(id.substr(0, 2), "0b");
}

// Ids are compared as text, so creation order must hold in string order for ids that share a tag.
TEST_F(StoreTest, IdsOfOneTagSortInCreationOrder) {
  auto first = makeFolder("/Ids/a");
  auto second = makeFolder("/Ids/b");
  auto third = makeFolder("/Ids/c");
  EXPECT_LT(first->objectId().text(), second->objectId().text());
  EXPECT_LT(second->objectId().text(), third->objectId().text());
  EXPECT_TRUE(first->objectId().isValid());
}

// Each refusal comes at set time, before any save: a non-number for an integer, 101 characters
// against the 100 limit, an unknown attribute, and r_folder_path. The time read back after the
// save is in ISO form.
TEST_F(StoreTest, ValuesAreCheckedAgainstTheAttributeKind) {
  makeCourseType();
  auto course = makeFolder("/Courses/ABC-103", "course_folder");
  EXPECT_THROW(course->appendString("codes", "twelve"), DFCLib::Error);
  EXPECT_THROW(course->setString("titre", std::string(101, 'x')), DFCLib::Error);
  EXPECT_THROW(course->setString("no_such_attribute", "x"), DFCLib::Error);
  EXPECT_THROW(course->setString("r_folder_path", "/elsewhere"), DFCLib::Error);
  course->setTime("due", DFCLib::Time::parse("2004/05/01", "yyyy/mm/dd"));
  course->save();
  EXPECT_EQ(session_->getObject(course->objectId())->getString("due"), "2004-05-01 00:00:00");
}

// After the abort, the folder, its parent path and the named ACL created inside the transaction
// are all gone. The dmi_object_type row count is back to its earlier value.
TEST_F(StoreTest, AnAbortedTransactionLeavesNothing) {
  const auto before = db().scalar("SELECT count(*) FROM dmi_object_type");
  session_->beginTrans();
  makeFolder("/Draft/Inner");
  makeNamedAcl("DRAFT_ACL");
  EXPECT_TRUE(session_->getObjectByPath("/Draft/Inner"));
  session_->abortTrans();
  EXPECT_FALSE(session_->getObjectByPath("/Draft/Inner"));
  EXPECT_FALSE(session_->getObjectByPath("/Draft"));
  EXPECT_THROW(session_->getACL(kOwner, "DRAFT_ACL"), DFCLib::Error);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM dmi_object_type"), before);
}

TEST_F(StoreTest, WorkInsideATransactionIsInvisibleToOtherSessionsUntilCommit) {
  auto other = login();
  session_->beginTrans();
  makeFolder("/Shared/Pending");
  EXPECT_FALSE(other->getObjectByPath("/Shared/Pending"));
  session_->commitTrans();
  EXPECT_TRUE(other->getObjectByPath("/Shared/Pending"));
}

// The duplicate name under /Keep makes the second save fail. Only that save is undone: the object
// stays new, and the earlier folder survives the commit.
TEST_F(StoreTest, AFailedSaveInsideATransactionUndoesOnlyItself) {
  session_->beginTrans();
  makeFolder("/Keep/One");
  auto clash = session_->newObject("dm_folder");
  auto* folder = dynamic_cast<DFCLib::Folder*>(clash.get());
  folder->setObjectName("One");
  folder->link("/Keep");
  EXPECT_THROW(folder->save(), DFCLib::Error);
  EXPECT_TRUE(folder->isNew());
  session_->commitTrans();
  EXPECT_TRUE(session_->getObjectByPath("/Keep/One"));
}

// A statement that fails inside a transaction, its error caught, and then a commit: the store
// either keeps the work done before it (SQLite) or refuses the commit and keeps nothing (a
// server), but never says "committed" while keeping nothing.
TEST_F(StoreTest, ACommitAfterAFailedStatementNeverPassesForOneThatKeptNothing) {
  // These calls go straight to the connection, below the session. The UPDATE is the work whose
  // fate the commit decides, and the INSERT of nulls is the statement that fails.
  db().begin();
  db().execute("UPDATE dmi_docbase_config SET owner_name = 'avant échec'");
  EXPECT_THROW(db().execute("INSERT INTO dmi_object_type (r_object_id, r_object_type) VALUES (NULL, NULL)"),
               DFCLib::Error);
  bool committed = false;
  try {
    db().commit();
    committed = true;
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("could not be committed"), std::string::npos) << e.what();
  }
  // Whether the update survived must match whether commit reported success. The next check ties
  // that outcome to the backend: a file commits, a server refuses.
  EXPECT_EQ(db().scalar("SELECT owner_name FROM dmi_docbase_config").value_or("") == "avant échec", committed);
  EXPECT_EQ(committed, !onServer());
  // The connection goes on either way.
  EXPECT_EQ(db().transactionDepth(), 0);
  EXPECT_NO_THROW(runDql(*session_, "select count(*) from dm_user"));
}

// A desk left open while its server restarted, or while a network cut ended its session:
// between transactions the connection is opened again and the work goes on; inside one, the
// work is gone with the connection, the statement says so, and ending the transaction is quiet.
TEST_F(StoreTest, AConnectionTheServerDroppedIsOpenedAgainBetweenTransactions) {
  if (!onServer()) GTEST_SKIP() << "a docbase file has no connection to lose";
  // A second connection to the same server, used to end the backend of the session's connection.
  const auto server = openPostgres(std::getenv("TOLVANE_DOCBASE_SERVER"), {});
  // Finds the backend of the session's connection and terminates it from the second connection,
  // waiting up to 10000 ms. "1" is how scalar renders the true result. The old pid is returned so
  // that a new connection can be told apart.
  const auto dropConnection = [&] {
    const auto pid = db().scalar("SELECT pg_backend_pid()").value();
    EXPECT_EQ(server->scalar("SELECT pg_terminate_backend(?, 10000)", {std::stoll(pid)}), "1");
    return pid;
  };

  // A read, and then a write, each after the server dropped the connection.
  const auto first = dropConnection();
  // The next read reconnects: it succeeds, and the backend pid differs from the one just ended.
  EXPECT_NO_THROW(runDql(*session_, "select count(*) from dm_user"));
  EXPECT_NE(db().scalar("SELECT pg_backend_pid()"), first);
  dropConnection();
  EXPECT_NO_THROW(makeFolder("/Reconnected/Write"));
  EXPECT_TRUE(session_->getObjectByPath("/Reconnected/Write"));

  // Dropped in the middle of a transaction.
  session_->beginTrans();
  makeFolder("/Lost/Before");
  dropConnection();
  // Inside the transaction, the save after the drop must fail with a message about the connection.
  // The folder made before the drop is lost along with the connection.
  try {
    makeFolder("/Lost/After");
    ADD_FAILURE() << "a save on a dropped connection passed";
  } catch (const DFCLib::Error& e) {
    EXPECT_NE(std::string(e.what()).find("connection to the docbase server"), std::string::npos) << e.what();
  }
  // Ending the broken transaction does not throw and brings the depth back to zero. Later work
  // reconnects and keeps its folder.
  EXPECT_NO_THROW(session_->abortTrans());
  EXPECT_EQ(db().transactionDepth(), 0);
  EXPECT_FALSE(session_->getObjectByPath("/Lost"));
  EXPECT_NO_THROW(makeFolder("/Lost/Again"));
  EXPECT_TRUE(session_->getObjectByPath("/Lost/Again"));
}

TEST_F(StoreTest, IdsAreNeverHandedOutTwiceAfterARollback) {
  // Ids are compared from character 8 on, the part this test expects to grow with each new object.
  const auto sequence = [](const DFCLib::PersistentObject& o) { return o.objectId().text().substr(8); };
  makeFolder("/Ids");
  // Aborted by the client: the ids it took stay taken, for this session and for the others.
  session_->beginTrans();
  auto first = makeFolder("/Ids/Undone");
  session_->abortTrans();
  // newObject takes an id before any save. That id comes after the aborted folder's, and another
  // session's next id comes later still.
  auto second = session_->newObject("dm_folder");
  EXPECT_GT(sequence(*second), sequence(*first));
  auto other = login();
  auto third = other->newObject("dm_document");
  EXPECT_GT(sequence(*third), sequence(*second));
  // A save that fails inside a transaction rolls back to its savepoint only; the commit that
  // follows keeps the ids it took too.
  session_->beginTrans();
  auto clash = session_->newObject("dm_folder");
  clash->setString("object_name", "Ids");
  EXPECT_THROW(clash->save(), DFCLib::Error);  // a folder linked nowhere
  session_->commitTrans();
  // After the commit, the next id still follows the one the failed save took.
  EXPECT_GT(sequence(*session_->newObject("dm_folder")), sequence(*clash));
  EXPECT_EQ(session_->getObjectByPath("/Ids/Undone"), nullptr);  // the abort did undo it
}

TEST_F(StoreTest, AReopenedDocbaseHoldsEverything) {
  makeCourseType();
  auto acl = makeNamedAcl("ACL_PROJET");
  auto course = makeFolder("/Projet Cours/ABC-104", "course_folder");
  course->setString("titre", "Électricité d'été");
  course->appendString("officers", "anne");
  course->setACL(*acl);
  course->save();
  auto group = session_->newObject("dm_group");
  group->setString("group_name", "conception");
  group->appendString("users_names", "anne");
  group->save();
  const std::string id = course->objectId().text();
  // The session and the client are dropped and the engine is registered again, so the values below
  // come back through a new client and a new login.
  session_->disconnect();
  session_.reset();
  client_.reset();

  registerEngine();
  client_ = DFCLib::newClientX();
  session_ = login();
  auto again = folderAt("/Projet Cours/ABC-104");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->objectId().text(), id);
  EXPECT_EQ(again->getString("titre"), "Électricité d'été");
  EXPECT_EQ(again->getString("officers"), "anne");
  EXPECT_EQ(again->aclName(), "ACL_PROJET");
  EXPECT_EQ(again->typeName(), "course_folder");
  auto reread = session_->getGroup("conception");
  ASSERT_TRUE(reread);
  EXPECT_TRUE(reread->isUserInGroup("anne"));
}

TEST_F(StoreTest, ObjectsOfADisconnectedSessionFailCleanly) {
  auto folder = makeFolder("/Gone/Soon");
  session_->disconnect();
  EXPECT_FALSE(session_->isConnected());
  folder->setObjectName("Later");
  // After disconnect, both a save of an object already held and a new lookup throw DFCLib::Error.
  EXPECT_THROW(folder->save(), DFCLib::Error);
  EXPECT_THROW(session_->getObjectByPath("/Gone"), DFCLib::Error);
}

TEST_F(StoreTest, CustomTypeNamesAndAttributesAreChecked) {
  auto& types = engineSession(*session_).core().types();
  // Each of these is refused: a name with a space, an unknown supertype, an attribute named
  // object_name (which dm_folder objects already have), and the name of an existing type. The
  // refused y_folder is not left registered.
  EXPECT_THROW(types.createType("Bad Name", "dm_folder", {}), DFCLib::Error);
  EXPECT_THROW(types.createType("x_folder", "no_such_type", {}), DFCLib::Error);
  EXPECT_THROW(types.createType("y_folder", "dm_folder", {{"object_name", AttrKind::String, 10, false}}),
               DFCLib::Error);
  EXPECT_THROW(types.createType("dm_folder", "dm_sysobject", {}), DFCLib::Error);
  EXPECT_FALSE(types.find("y_folder"));
}

// A docbase appears whole or not at all, however its creation ends.
TEST_F(StoreTest, ACreationThatFailsOrIsKilledLeavesNoDocbase) {
  // Sorted file names in the fixture's docbase directory, for comparing before and after.
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = files();
  // An empty owner name fails before anything is written.
  EXPECT_THROW(createDocbase("neuve", "", "secret"), DFCLib::Error);  // no owner
  EXPECT_EQ(files(), before);

  // Each pass runs the creation in a forked child and kills it with SIGKILL after the delay, from
  // at once up to 120 ms, so creation is cut at different points. The child's own exit code is
  // never read.
  for (const int delayMs : {0, 5, 20, 60, 120}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        createDocbase("neuve", kOwner, kPassword);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    SCOPED_TRACE("killed after " + std::to_string(delayMs) + " ms");
    // If the kill came after the entry appeared, the docbase must open with its owner. Its entry
    // is then removed so that the checks that follow start clean.
    if (const auto made = findDocbase("neuve")) {
      DFCLib::LoginInfo info;
      info.setUser(kOwner);
      info.setPassword(kPassword);
      EXPECT_NO_THROW(client_->getLocalClient().newSession("neuve", info));
      std::filesystem::remove(made->entry);
    }
    // Either way only the fixture's docbase is listed, and a new creation under the same name
    // succeeds.
    EXPECT_EQ(listDocbases(), std::vector<std::string>{kDocbase});
    EXPECT_NO_THROW(createDocbase("neuve", kOwner, kPassword));  // nothing left in the way
    std::filesystem::remove(findDocbase("neuve").value().entry);
  }
}

TEST_F(StoreTest, IdentifiersAreQuotedWhole) {
  EXPECT_EQ(db().dialect().quote("titre"), "\"titre\"");
  // An embedded double quote is doubled, so the whole text stays one quoted identifier.
  EXPECT_EQ(db().dialect().quote("a\" FROM x --"), "\"a\"\" FROM x --\"");
}

// Someone with the file in hand rewrote the catalogue: names that are no identifiers, or a kind
// that does not exist, leave their type (and its subtypes) out instead of reaching the SQL.
TEST_F(StoreTest, ACatalogueRewrittenByHandIsNotTrusted) {
  makeCourseType();
  runDql(*session_, "CREATE TYPE course_sub WITH SUPERTYPE course_folder");
  makeFolder("/Courses/ABC-101", "course_folder");
  const std::string type = "(SELECT r_object_id FROM dm_type_s WHERE name = 'course_folder')";
  // The attribute name in dm_type_r is rewritten to text that is not an identifier. After reload,
  // neither course_folder nor its subtype is loaded, dm_folder still is, and a DQL select on
  // course_folder fails.
  db().execute("UPDATE dm_type_r SET attr_name = 'titre\" FROM dmi_user_password --' WHERE attr_name = 'titre' "
               "AND r_object_id = " + type);
  auto& types = engineSession(*session_).core().types();
  types.reload();
  EXPECT_FALSE(types.find("course_folder"));
  EXPECT_FALSE(types.find("course_sub"));
  EXPECT_TRUE(types.find("dm_folder"));
  EXPECT_THROW(runDql(*session_, "select * from course_folder"), DFCLib::Error);

  // Restoring the name but giving attr_type the value 42 still keeps the type out. Setting
  // attr_type to 2 brings it back, and the folder made earlier can be selected again.
  db().execute("UPDATE dm_type_r SET attr_name = 'titre', attr_type = 42 WHERE attr_name LIKE 'titre%' AND "
               "r_object_id = " + type);
  types.reload();
  EXPECT_FALSE(types.find("course_folder"));
  db().execute("UPDATE dm_type_r SET attr_type = 2 WHERE attr_name = 'titre'");
  types.reload();
  EXPECT_TRUE(types.find("course_folder"));
  EXPECT_EQ(runDql(*session_, "select object_name from course_folder").rows.size(), 1u);
}

}  // namespace
}  // namespace docbase::testing
