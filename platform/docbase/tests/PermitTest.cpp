// Who may do what: one table of (user, operation, object, outcome) over the permit levels, nested
// groups, dm_owner, dm_world and the extended permits. Each case runs in a transaction that is
// thrown away, so that every case starts from the same docbase.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "DocbaseFixture.h"
#include "Engine.h"
#include "dfc/Error.h"
#include "session/DqlQuery.h"

namespace docbase::testing {
namespace {

// The folder /C/F and its document 'doc' share ACL_F; 'mine' belongs to proprio, whose ACL names
// dm_owner only. /C/G is
// closed to everyone but its owner; /C/H lets the writers in.
const char* const kSetup[] = {
    "CREATE GROUP 'redaction' WITH MEMBERS 'writer'",
    "CREATE GROUP 'equipe' WITH MEMBERS 'redaction'",
    "CREATE GROUP 'lecteurs' WITH MEMBERS 'reader'",
    "CREATE dm_acl OBJECT SET object_name = 'ACL_C', SET owner_name = 'owner', "
    "APPEND r_accessor_name = 'dm_world', APPEND r_accessor_permit = 2",
    "CREATE dm_acl OBJECT SET object_name = 'ACL_F', SET owner_name = 'owner', "
    "APPEND r_accessor_name = 'dm_owner', APPEND r_accessor_permit = 7, APPEND r_accessor_xpermit = 0, "
    "APPEND r_accessor_name = 'dm_world', APPEND r_accessor_permit = 1, APPEND r_accessor_xpermit = 0, "
    "APPEND r_accessor_name = 'lecteurs', APPEND r_accessor_permit = 3, APPEND r_accessor_xpermit = 0, "
    "APPEND r_accessor_name = 'equipe', APPEND r_accessor_permit = 6, APPEND r_accessor_xpermit = 0, "
    "APPEND r_accessor_name = 'passant', APPEND r_accessor_permit = 2, APPEND r_accessor_xpermit = 0, "
    "APPEND r_accessor_name = 'keeper', APPEND r_accessor_permit = 2, APPEND r_accessor_xpermit = 8, "
    "APPEND r_accessor_name = 'giver', APPEND r_accessor_permit = 2, APPEND r_accessor_xpermit = 16, "
    "APPEND r_accessor_name = 'destroyer', APPEND r_accessor_permit = 7, APPEND r_accessor_xpermit = 0",
    "CREATE dm_acl OBJECT SET object_name = 'ACL_G', SET owner_name = 'owner', "
    "APPEND r_accessor_name = 'dm_owner', APPEND r_accessor_permit = 7, "
    "APPEND r_accessor_name = 'dm_world', APPEND r_accessor_permit = 2",
    "CREATE dm_acl OBJECT SET object_name = 'ACL_H', SET owner_name = 'owner', "
    "APPEND r_accessor_name = 'dm_world', APPEND r_accessor_permit = 2, "
    "APPEND r_accessor_name = 'equipe', APPEND r_accessor_permit = 6",
    "CREATE dm_acl OBJECT SET object_name = 'ACL_P', SET owner_name = 'owner', "
    "APPEND r_accessor_name = 'dm_owner', APPEND r_accessor_permit = 7",
    "CREATE dm_cabinet OBJECT SET object_name = 'C', SET acl_name = 'ACL_C', SET acl_domain = 'owner'",
    "CREATE dm_folder OBJECT SET object_name = 'F', SET acl_name = 'ACL_F', SET acl_domain = 'owner' LINK '/C'",
    "CREATE dm_folder OBJECT SET object_name = 'G', SET acl_name = 'ACL_G', SET acl_domain = 'owner' LINK '/C'",
    "CREATE dm_folder OBJECT SET object_name = 'H', SET acl_name = 'ACL_H', SET acl_domain = 'owner' LINK '/C'",
    "CREATE dm_document OBJECT SET object_name = 'doc' LINK '/C/F'",
    "CREATE dm_document OBJECT SET object_name = 'mine', SET owner_name = 'proprio', SET acl_name = 'ACL_P', "
    "SET acl_domain = 'owner' LINK '/C/F'",
};

// Each of these users gets the password "tolvane" in SetUp; "owner" is absent because as() returns
// the fixture's session for kOwner.
const char* const kUsers[] = {"reader", "writer", "passant", "keeper", "giver", "destroyer", "proprio", "stranger"};

using Operation = std::function<void(DFCLib::Session&, const std::string& path)>;

// A null lookup becomes an error whose text matches none of the refusals, so a missing object
// fails any case that expects a refusal. An object the user may not browse makes getObjectByPath
// throw its own browse refusal, as the stranger cases show.
std::unique_ptr<DFCLib::SysObject> at(DFCLib::Session& s, const std::string& path) {
  auto object = s.getObjectByPath(path);
  if (!object) throw DFCLib::Error("nothing at " + path);
  return object;
}

// The map is built once and shared by every case. A Case naming an unknown operation makes at()
// throw std::out_of_range, which the DFCLib::Error handler does not catch, so the whole test
// stops.
const std::map<std::string, Operation>& operations() {
  static const std::map<std::string, Operation> all = {
      {"fetch", [](DFCLib::Session& s, const std::string& path) { at(s, path); }},
      {"read content", [](DFCLib::Session& s, const std::string& path) { at(s, path)->content(); }},
      {"save title",
       [](DFCLib::Session& s, const std::string& path) {
         // Writing a title needs the write permit; on ACL_F that is equequipe's level 6, which
         // reaches writer through redaction.
         auto o = at(s, path);
         o->setString("title", "changé");
         o->save();
       }},
      {"destroy", [](DFCLib::Session& s, const std::string& path) { runDql(s, "DELETE dm_document OBJECTS WHERE object_name = '" + path.substr(path.rfind('/') + 1) + "'"); }},
      {"link into /C/G",
       [](DFCLib::Session& s, const std::string& path) {
         // Linking needs write on the destination folder. Under ACL_G, writer falls back to
         // dm_world's 2, so the refusal names G, not doc.
         auto o = at(s, path);
         o->link("/C/G");
         o->save();
       }},
      {"link into /C/H",
       [](DFCLib::Session& s, const std::string& path) {
         auto o = at(s, path);
         o->link("/C/H");
         o->save();
       }},
      {"grant",
       [](DFCLib::Session& s, const std::string& path) {
         // The grant goes to the object's own ACL, so it needs change_permit on the object (keeper
         // gets that from xpermit 8) or ownership of it.
         auto o = at(s, path);
         o->grant("stranger", 3, "");
         o->save();
       }},
      {"set ACL",
       [](DFCLib::Session& s, const std::string& path) {
         // Switching to ACL_H is a change of permits, so it needs change_permit, as grant does.
         auto o = at(s, path);
         o->setACL(*s.getACL("owner", "ACL_H"));
         o->save();
       }},
      {"change owner",
       [](DFCLib::Session& s, const std::string& path) {
         // Changing the owner needs change_owner (giver gets it from xpermit 16) or superuser
         // rights; owning the object is not enough.
         auto o = at(s, path);
         o->setString("owner_name", "stranger");
         o->save();
       }},
      {"create inside",
       [](DFCLib::Session& s, const std::string& path) {
         // Here the path is the folder itself; creating inside it needs write on that folder.
         auto o = s.newObject("dm_document");
         o->setString("object_name", "nouveau");
         dynamic_cast<DFCLib::SysObject&>(*o).link(path);
         o->save();
       }},
      {"create cabinet",
       [](DFCLib::Session& s, const std::string& path) {
         // "/Neuf" becomes the name "Neuf". A cabinet has no parent to check, so the refusal cites
         // the create_cabinet privilege instead of a permit.
         auto o = s.newObject("dm_cabinet");
         o->setString("object_name", path.substr(1));
         o->save();
       }},
      {"change type",
       [](DFCLib::Session& s, const std::string& path) {
         // The object name is the text after the last slash: "/C/F/doc" gives "doc". A type change
         // counts as a write to the object.
         runDql(s, "CHANGE dm_document OBJECTS TO note WHERE object_name = '" + path.substr(path.rfind('/') + 1) + "'");
       }},
  };
  return all;
}

// One row of the permit table. kCases shows the levels on ACL_F: dm_world's 1 denies browse
// (stranger), 2 browses (passant), 3 reads (reader), 6 writes (writer), and 7 deletes (destroyer).
struct Case {
  const char* user;
  const char* operation;
  const char* path;
  // The check is a substring match against the error text, so only the refusal's core wording has
  // to match.
  const char* refusal;  // nullptr when the operation succeeds; else what the refusal says
};

// clang-format off
const Case kCases[] = {
    {"stranger",  "fetch",          "/C/F/doc", "user 'stranger' lacks the browse permit on 'doc'"},
    {"passant",   "fetch",          "/C/F/doc", nullptr},
    {"passant",   "read content",   "/C/F/doc", "user 'passant' lacks the read permit on 'doc'"},
    {"reader",    "read content",   "/C/F/doc", nullptr},
    {"reader",    "save title",     "/C/F/doc", "user 'reader' lacks the write permit on 'doc'"},
    {"writer",    "save title",     "/C/F/doc", nullptr},  // through equipe, which holds redaction
    {"writer",    "change type",    "/C/F/doc", nullptr},
    {"reader",    "change type",    "/C/F/doc", "user 'reader' lacks the write permit on 'doc'"},
    {"writer",    "destroy",        "/C/F/doc", "user 'writer' lacks the delete permit on 'doc'"},
    {"destroyer", "destroy",        "/C/F/doc", nullptr},
    {"writer",    "link into /C/G", "/C/F/doc", "user 'writer' lacks the write permit on 'G'"},
    {"writer",    "link into /C/H", "/C/F/doc", nullptr},
    {"writer",    "create inside",  "/C/F",     nullptr},
    {"reader",    "create inside",  "/C/F",     "user 'reader' lacks the write permit on 'F'"},
    {"writer",    "grant",          "/C/F/doc", "user 'writer' lacks the change_permit permit on 'doc'"},
    {"keeper",    "grant",          "/C/F/doc", nullptr},  // browse and change_permit, no write
    {"keeper",    "set ACL",        "/C/F/doc", nullptr},
    {"writer",    "set ACL",        "/C/F/doc", "user 'writer' lacks the change_permit permit on 'doc'"},
    {"proprio",   "grant",          "/C/F/mine", nullptr},  // ownership is enough
    {"proprio",   "save title",     "/C/F/mine", nullptr},  // dm_owner holds delete
    {"stranger",  "fetch",          "/C/F/mine", "user 'stranger' lacks the browse permit on 'mine'"},
    {"writer",    "change owner",   "/C/F/doc", "user 'writer' lacks the change_owner permit on 'doc'"},
    {"proprio",   "change owner",   "/C/F/mine", "user 'proprio' lacks the change_owner permit on 'mine'"},
    {"giver",     "change owner",   "/C/F/doc", nullptr},
    {"owner",     "change owner",   "/C/F/doc", nullptr},  // a superuser
    {"owner",     "destroy",        "/C/F/doc", nullptr},
    {"writer",    "create cabinet", "/Neuf",    "user 'writer' lacks the create_cabinet privilege"},
    {"owner",     "create cabinet", "/Neuf",    nullptr},
};
// clang-format on

class PermitTest : public DocbaseTest {
 protected:
  // Users must exist before kSetup, because the groups and ACLs there name them; note must exist
  // before any "change type" case. The statements run in the fixture's own session.
  void SetUp() override {
    DocbaseTest::SetUp();
    for (const char* user : kUsers) createUser(*session_, user, "tolvane");
    runDql(*session_, "CREATE TYPE note WITH SUPERTYPE dm_document");
    for (const char* statement : kSetup) runDql(*session_, statement);
  }
  // Sessions are opened lazily, one per user, and reused across cases; any transaction one of them
  // leaves open carries into the next case that uses it.
  DFCLib::Session& as(const std::string& user) {
    if (user == kOwner) return *session_;
    auto& s = sessions_[user];
    if (!s) s = login(user, "tolvane");
    return *s;
  }
  std::map<std::string, std::shared_ptr<DFCLib::Session>> sessions_;
};

// Cases run in table order through the shared sessions. Destroy, change owner and the like would
// alter the docbase, and only the abort keeps that from reaching later cases.
TEST_F(PermitTest, EachUserMayDoWhatTheirPermitsAllow) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.user) + " / " + c.operation + " / " + c.path);
    auto& s = as(c.user);
    s.beginTrans();
    try {
      operations().at(c.operation)(s, c.path);
      EXPECT_EQ(c.refusal, nullptr) << "accepted";
    } catch (const DFCLib::Error& e) {
      if (c.refusal) {
        EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
      } else {
        ADD_FAILURE() << e.what();
      }
    }
    // The abort runs after both success and refusal, so a refused case also leaves no partial
    // write behind.
    s.abortTrans();
  }
}

// names() joins the first column of every row with commas; a count query therefore yields its
// number as text.
TEST_F(PermitTest, AQueryShowsOnlyWhatTheUserMayBrowse) {
  const auto names = [&](const std::string& user, const std::string& dql) {
    std::string all;
    for (const auto& row : runDql(as(user), dql).rows) all += (all.empty() ? "" : ",") + row[0].value_or("");
    return all;
  };
  const std::string list = "select object_name from dm_document order by object_name";
  EXPECT_EQ(names("owner", list), "doc,mine");
  EXPECT_EQ(names("reader", list), "doc");
  // proprio is in no group and dm_world is absent from ACL_P, so only the dm_owner entry lets
  // proprio see 'mine' and nothing else.
  EXPECT_EQ(names("proprio", list), "mine");  // dm_owner only
  EXPECT_EQ(names("stranger", list), "");
  // The tables behind the types are filtered alike, and so is what a subquery finds.
  EXPECT_EQ(names("stranger", "select count(*) from dm_sysobject_s where object_name in ('doc', 'mine')"), "0");
  // The filter applies to rows of the raw tables as well: stranger sees no folder link of either
  // document.
  EXPECT_EQ(names("stranger", "select count(*) from dm_sysobject_r where i_folder_id = (select r_object_id from "
                              "dm_folder where object_name = 'F')"),
            "0");
  // Inside a subquery, 'mine' is hidden from reader just as at the top level, so the outer query
  // finds no folder.
  EXPECT_EQ(names("reader", "select object_name from dm_folder where r_object_id in (select i_folder_id from "
                            "dm_document where object_name = 'mine')"),
            "");
  // Updates and deletes reach only what the user sees, then need their permit on each object.
  EXPECT_EQ(names("stranger", "DELETE dm_document OBJECTS"), "0");
  // reader can see doc but has only read on it, so the update is refused as a whole. The count
  // that follows shows no title was changed.
  EXPECT_THROW(runDql(as("reader"), "UPDATE dm_document OBJECTS SET title = 'x'"), DFCLib::Error);
  EXPECT_EQ(names("owner", "select count(*) from dm_document where title = 'x'"), "0");
}

// Granting on doc gives it an internal ACL. That ACL can be changed only through doc: saving it
// directly, deleting it by DQL, or updating internal ACLs are all refused.
TEST_F(PermitTest, InternalAclsChangeOnlyThroughTheirObject) {
  auto doc = session_->getObjectByPath("/C/F/doc");
  doc->grant("stranger", 3, "");
  doc->save();
  auto internal = session_->getACL(doc->aclDomain(), doc->aclName());
  internal->grant("stranger", 7, "");
  EXPECT_THROW(internal->save(), DFCLib::Error);
  EXPECT_THROW(runDql(*session_, "DELETE dm_acl OBJECTS WHERE object_name = '" + doc->aclName() + "'"),
               DFCLib::Error);
  EXPECT_THROW(runDql(*session_, "UPDATE dm_acl OBJECTS SET description = 'x' WHERE r_is_internal = 1"),
               DFCLib::Error);
}

}  // namespace
}  // namespace docbase::testing
