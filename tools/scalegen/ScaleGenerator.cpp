/*
 * Builds a benchmark docbase in stages through one session. It runs the types script statement by
 * statement, then, in one transaction, creates the ACLs, the users, four groups and two cabinets.
 * Course projects follow in transactions of 250, each made by DQL with its seven sub-folders; the
 * sub-folder ids are collected and each sub-folder then gets grants for the project's officers
 * through the object API. General projects come next in transactions of 250, and documents last in
 * transactions of 20000, written straight to the tables by Generator::writeDocument and spread
 * round-robin over the collected sub-folders. The progress callback hears after each commit, and
 * the database is analysed at the end.
 */
#include "ScaleGenerator.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "dfc/Error.h"
#include "dfc/Session.h"
#include "dfc/SysObject.h"
#include "session/DqlQuery.h"
#include "dql/Script.h"
#include "objects/ObjectStore.h"
#include "schema/ObjectIds.h"
#include "session/EngineSession.h"

namespace docbase::tools {
namespace {

// The etat_a values, handed to projects in turn by index p or g modulo 5; scaleStates exposes
// them.
const char* const kStates[] = {"en conception", "en production", "diffusé", "en attente d'approbation", "archivé"};
// Each row pairs a sub-folder name with its ACL. The order matters, because documents pick their
// ACL by a folder's position modulo 7 in this table.
const char* const kSubFolders[][2] = {
    {"Composantes imprimées finales", "ACL_COMPOSANTES_IMPRIMEES"},
    {"Composantes technologiques finales", "ACL_COMPOSANTES_INTERNET"},
    {"Documentation du projet de cours", "ACL_DOCUMENTATION_PROJET_COURS"},
    {"Gestion du projet de cours", "ACL_GESTION_PROJET_COURS"},
    {"Suivi après diffusion", "ACL_SUIVI_POST_IMPLANTATION"},
    {"Composantes examens", "ACL_COMPOSANTES_EXAMENS"},
    {"Composantes corrigés", "ACL_COMPOSANTES_CORRIGES"},
};
const char* const kDocumentTypes[] = {"dm_document", "imprime", "gestion", "documentation", "internet",
                                      "assemblage_cours"};
const char* const kFormats[] = {"msw8", "pdf", "crtext", "excel8book"};

// Makes a DQL string literal by doubling every single quote: "en attente d'approbation" becomes
// 'en attente d''approbation'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

class Generator {
 public:
  // progress_ is a reference to the caller's function, so a Generator must not outlive the call
  // that made it; core_ is the engine side of the same session.
  Generator(DFCLib::Session& session, const std::function<void(const std::string&, long, long)>& progress)
      : session_(session), core_(engineSession(session).core()), progress_(progress) {}

  void dql(const std::string& text) { runDql(session_, text); }
  void report(const std::string& step, long done, long total) {
    if (progress_) progress_(step, done, total);
  }

  // Writes a sysobject straight to its tables: for the bulk of documents, where the checks of
  // a save are known to hold (existing folder, unique name, named ACL).
  void writeDocument(const std::string& type, const std::string& name, const std::string& folderId,
                     const std::string& acl, const std::string& format, const std::string& now) {
    Connection& db = core_.db();
    auto info = core_.types().require(type);
    ObjectState state = makeState(info, allocateObjectId(db, info->tag()));
    state.put("object_name", name);
    state.put("r_object_type", type);
    state.put("owner_name", core_.user());
    state.put("acl_name", acl);
    state.put("acl_domain", "ROVIDOVUV");
    state.put("a_content_type", format);
    state.put("r_creation_date", now);
    state.put("r_modify_date", now);
    state.put("r_modifier", core_.user());
    // i_folder_id is set as a whole repeating value holding the one folder.
    state.all("i_folder_id") = {folderId};
    store::write(db, state);
  }

  DFCLib::Session& session_;
  SessionCore& core_;
  const std::function<void(const std::string&, long, long)>& progress_;
};

}  // namespace

const char* const* scaleStates() { return kStates; }
int scaleStateCount() { return static_cast<int>(std::size(kStates)); }

void generateScaleDocbase(DFCLib::Session& session, const std::filesystem::path& typesScript, const ScaleSizes& sizes,
                          const std::function<void(const std::string&, long, long)>& progress) {
  Generator gen(session, progress);
  std::ifstream in(typesScript);
  if (!in) throw DFCLib::Error("cannot read " + typesScript.string());
  std::ostringstream text;
  text << in.rdbuf();
  // splitScript cuts the file into statements that run one by one, before any transaction begun
  // here.
  for (const auto& statement : dql::splitScript(text.str())) gen.dql(statement.text);

  session.beginTrans();
  // Three project ACLs plus one per sub-folder kind, seven in all, each with the same three
  // accessor entries.
  std::vector<std::string> acls = {"ACL_PROJET_COURS", "ACL_PROJET_GENERAL", "ACL_SOUS_DOSSIER_PROJET_GENERAL"};
  for (const auto& sub : kSubFolders) acls.push_back(sub[1]);
  for (const auto& acl : acls) {
    gen.dql("CREATE dm_acl OBJECT SET object_name = " + quoted(acl) +
            ", SET owner_name = 'ROVIDOVUV', APPEND r_accessor_name = 'dm_owner', APPEND r_accessor_permit = 7, "
            "APPEND r_accessor_name = 'dm_world', APPEND r_accessor_permit = 2, APPEND r_accessor_name = 'conception', "
            "APPEND r_accessor_permit = 6");
  }
  std::string members;
  for (int u = 0; u < sizes.users; ++u) {
    const std::string user = "user" + std::to_string(u);
    gen.dql("CREATE dm_user OBJECT SET user_name = " + quoted(user));
    // Builds the member list as quoted names joined by commas, e.g. 'user0', 'user1'; with zero
    // users the groups get no WITH MEMBERS clause.
    members += (members.empty() ? "" : ", ") + quoted(user);
  }
  for (const char* group : {"conception", "interservice", "collaborateurs externes", "service de la conception"}) {
    gen.dql(std::string("CREATE GROUP ") + quoted(group) + (members.empty() ? "" : " WITH MEMBERS " + members));
  }
  gen.dql("CREATE dm_cabinet OBJECT SET object_name = 'Projet Cours', SET acl_name = 'ACL_PROJET_COURS', "
          "SET acl_domain = 'ROVIDOVUV'");
  gen.dql("CREATE dm_cabinet OBJECT SET object_name = 'Projet General', SET acl_name = 'ACL_PROJET_GENERAL', "
          "SET acl_domain = 'ROVIDOVUV'");
  session.commitTrans();

  std::vector<std::string> subFolderIds;
  constexpr int kBatch = 250;
  for (int p = 0; p < sizes.courseProjects; ++p) {
    // A transaction opens at p = 0, 250, 500… and commits at 249, 499… or at the last project, so
    // 600 projects commit and report at 250, 500 and 600.
    if (p % kBatch == 0) session.beginTrans();
    // For p = 1234: 1234 % 900 = 334, giving "434-101234-EA". The project is linked under /Projet
    // Cours, and that path is where its sub-folders are linked.
    const std::string name = std::to_string(100 + p % 900) + "-" + std::to_string(100000 + p) + "-EA";
    const std::string path = "/Projet Cours/" + name;
    std::string officers;
    // One to three officers, o running from 0 to p % 3. For p = 1234 and 200 users, (8638 + o) %
    // 200 gives user38 and user39. The users > 0 test avoids a modulo by zero.
    for (int o = 0; o <= p % 3 && sizes.users > 0; ++o) {
      officers += ", APPEND charge_projet = 'user" + std::to_string((p * 7 + o) % sizes.users) + "'";
    }
    gen.dql("CREATE dossier_projet_cours OBJECT SET object_name = " + quoted(name) + ", SET titre_cours = 'Cours " +
            std::to_string(p) + "', SET programme = 'Programme " + std::to_string(p % 40) + "', SET etat_a = " +
            quoted(kStates[p % std::size(kStates)]) + officers + ", SET code_cours = " + quoted(name) +
            ", SET acl_name = 'ACL_PROJET_COURS', SET acl_domain = 'ROVIDOVUV' LINK " + quoted("/Projet Cours"));
    std::vector<std::string> projectFolders;
    for (const auto& sub : kSubFolders) {
      const auto result = runDql(session, "CREATE dossier_maitre OBJECT SET object_name = " + quoted(sub[0]) +
                                              ", SET acl_name = " + quoted(sub[1]) +
                                              ", SET acl_domain = 'ROVIDOVUV' LINK " + quoted(path));
      // The CREATE returns the new folder's id in its first row and column; subFolderIds keeps
      // them project by project in kSubFolders order, seven per project.
      subFolderIds.push_back(result.rows.at(0).at(0).value_or(""));
      projectFolders.push_back(subFolderIds.back());
    }
    // As after a first save of the project's security: every sub-folder has an ACL of its own
    // in which the project's officers may write.
    for (const auto& id : projectFolders) {
      // Grants come after all seven folders exist and before the batch commits; the officers are
      // those of the formula above, each given permit 6 on every sub-folder.
      auto folder = session.getObject(DFCLib::Id(id));
      auto& sysobject = dynamic_cast<DFCLib::SysObject&>(*folder);
      for (int o = 0; o <= p % 3 && sizes.users > 0; ++o) {
        sysobject.grant("user" + std::to_string((p * 7 + o) % sizes.users), 6, "");
      }
      sysobject.save();
    }
    if (p % kBatch == kBatch - 1 || p + 1 == sizes.courseProjects) {
      session.commitTrans();
      gen.report("course projects", p + 1, sizes.courseProjects);
    }
  }

  for (int g = 0; g < sizes.generalProjects; ++g) {
    if (g % kBatch == 0) session.beginTrans();
    gen.dql("CREATE dossier_projet_general OBJECT SET object_name = " + quoted("Projet général " + std::to_string(g)) +
            ", SET subject = 'Sujet', SET projet_type = 'Type " + std::to_string(g % 5) + "', SET etat_a = " +
            quoted(kStates[g % std::size(kStates)]) + ", APPEND pers_responsable = 'user" +
            std::to_string(sizes.users ? g % sizes.users : 0) + "', APPEND serv_responsable = 'conception'" +
            ", SET acl_name = 'ACL_PROJET_GENERAL', SET acl_domain = 'ROVIDOVUV' LINK '/Projet General'");
    if (g % kBatch == kBatch - 1 || g + 1 == sizes.generalProjects) {
      session.commitTrans();
      gen.report("general projects", g + 1, sizes.generalProjects);
    }
  }

  // Without course projects there are no folders to spread documents over, and d % 0 could not be
  // taken, so only the statistics are gathered.
  if (subFolderIds.empty()) {
    gen.core_.db().executeScript("ANALYZE");
    return;
  }
  // Every document shares this one timestamp for creation and modification.
  const std::string now = DFCLib::Time::now().toIso();
  constexpr long kDocumentBatch = 20000;
  for (long d = 0; d < sizes.documents; ++d) {
    if (d % kDocumentBatch == 0) session.beginTrans();
    // Round-robin over every project's folders: with 2 projects (14 ids), d = 9 lands in the third
    // sub-folder of the second project. Its ACL is row 9 % 7 = 2 of kSubFolders, its type is entry
    // d % 6 and its format entry d % 4.
    const std::size_t folder = static_cast<std::size_t>(d) % subFolderIds.size();
    gen.writeDocument(kDocumentTypes[d % std::size(kDocumentTypes)], "document " + std::to_string(d) + ".doc",
                      subFolderIds[folder], kSubFolders[folder % 7][1], kFormats[d % std::size(kFormats)], now);
    if (d % kDocumentBatch == kDocumentBatch - 1 || d + 1 == sizes.documents) {
      session.commitTrans();
      gen.report("documents", d + 1, sizes.documents);
    }
  }
  // A docbase filled at once gives the planner no statistics until it is analysed.
  gen.core_.db().executeScript("ANALYZE");
}

}  // namespace docbase::tools
