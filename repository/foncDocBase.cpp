/*
 * Wraps one shared repository session with the work the windows need: logging in directly or
 * through the login component, running DQL reads, creating folders and documents, copying folders,
 * setting ACLs and grants, and building ';'-separated lists of users and accessors. Repository
 * calls go through session_, so a connection must come first. Read helpers built on execReadQuery
 * show failures through messages_ and return empty, while writes throw DFCLib::Error. The last
 * direct login's docbase and credentials are kept, so execReadQuery can reconnect after
 * creerDocument or DéconnecterDocbase dropped the session.
 */
#include "foncDocBase.h"

#include <algorithm>
#include <set>

#include "dfc/Error.h"
#include "dfc/Factories.h"
#include "text/Text.h"

using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::text::lower;
using tolvane::text::split;
using tolvane::text::trim;

namespace {

// Names GetIDdesc matches against child folders, in the same order as the fields it fills;
// reordering one without the other puts ids in the wrong fields.
const char* const kSousDossiers[] = {"Composantes imprimées finales",    "Composantes technologiques finales",
                                     "Documentation du projet de cours", "Gestion du projet de cours",
                                     "Suivi après diffusion",            "Composantes examens",
                                     "Composantes corrigés"};

// Adds a ';' only between names: appending "b" to "a" gives "a;b", and appending it to "" gives
// "b".
void appendTo(std::string& list, const std::string& name) {
  if (!list.empty()) list += ";";
  list += name;
}

}  // namespace

foncDocBase::foncDocBase(tolvane::MessageService& messages) : messages_(&messages) {}

foncDocBase::~foncDocBase() = default;

// ---- session, login and read queries ----------------------------------------------------------

bool foncDocBase::connecterDocbase(const std::string& docbase, const std::string& user, const std::string& password) {
  try {
    auto client = DFCLib::newClientX();
    // A new session is opened only when none is held. With one already open, the call just records
    // the new docbase and credentials and reports success.
    if (!session_) {
      DFCLib::LoginInfo login = client->getLoginInfo();
      login.setUser(user);
      login.setPassword(password);
      session_ = client->getLocalClient().newSession(docbase, login);
    }
    docbase_ = docbase;
    user_ = user;
    password_ = password;
    return true;
  } catch (const std::exception&) {
    messages_->show("Erreur de connection à la DocBase " + docbase, MessageIcon::Critical, MessageButtons::Ok);
    return false;
  }
}

void foncDocBase::DéconnecterDocbase() {
  if (!session_) return;
  try {
    session_->disconnect();
  } catch (const DFCLib::Error&) {
    // The session is dropped whatever its store answered.
  }
  session_.reset();
}

std::unique_ptr<DFCLib::Collection> foncDocBase::execReadQuery(const std::string& queryString) {
  // With no session, one reconnect is tried using the last direct login; if that also fails, the
  // check below turns it into an error that is shown to the user.
  if (!session_) {
    connecterDocbase(docbase_, user_, password_);
    messages_->show("il reconnecte", MessageIcon::None, MessageButtons::Ok);
  }
  // Errors are shown, not thrown. A null result means the query could not run, so callers must
  // test it before reading rows.
  try {
    if (!session_) throw DFCLib::Error("aucune session ouverte sur la DocBase " + docbase_);
    auto client = DFCLib::newClientX();
    auto query = client->getQuery();
    query->setDQL(queryString);
    return query->execute(*session_, DFCLib::kReadQuery);
  } catch (const std::exception& e) {
    messages_->show(std::string("erreur de la fonction execreadquery :") + e.what(), MessageIcon::None,
                    MessageButtons::Ok);
    return nullptr;
  }
}

// Unlike execReadQuery, this never reconnects or shows a message: a missing session or a failing
// statement throws to the caller, and it runs as kQuery.
std::unique_ptr<DFCLib::Collection> foncDocBase::execQuery(const std::string& queryString) {
  if (!session_) throw DFCLib::Error("aucune session ouverte sur la DocBase " + docbase_);
  auto query = DFCLib::newClientX()->getQuery();
  query->setDQL(queryString);
  return query->execute(*session_, DFCLib::kQuery);
}

// Swaps in another message service for this object's lifetime and puts the previous one back on
// destruction, so nested redirects unwind in reverse order.
foncDocBase::MessageRedirect::MessageRedirect(foncDocBase& docbase, tolvane::MessageService& vers)
    : docbase_(docbase), avant_(docbase.messages_) {
  docbase_.messages_ = &vers;
}

foncDocBase::MessageRedirect::~MessageRedirect() { docbase_.messages_ = avant_; }

// Object state is assigned only after the login, the property lookup and the session lookup have
// all succeeded, so a failure keeps the previous session.
bool foncDocBase::connecteravecloginmanager() {
  try {
    auto manager = DFCLib::newLoginManager();
    manager->prepare();
    // Empty texts leave every field of the dialog to the user.
    const std::string ticket = manager->login("", "", "", "", 0);
    auto client = DFCLib::newClientX();
    auto& local = client->getLocalClient();
    const auto properties = manager->properties(ticket);
    auto session = local.findSession(ticket);
    loginTicket_ = ticket;
    docbase_ = properties.docbaseName;
    user_ = properties.userName;
    session_ = std::move(session);
    return true;
  } catch (const std::exception&) {
    messages_->show("loginmanager error", MessageIcon::None, MessageButtons::Ok);
    return false;
  }
}

// Asks a freshly made login manager about loginTicket_, which only connecteravecloginmanager sets.
// An unrecognized prop name returns the empty text; errors from properties() propagate.
std::string foncDocBase::rtloginmgr(const std::string& prop) {
  auto manager = DFCLib::newLoginManager();
  if (prop == "docbasename") return manager->properties(loginTicket_).docbaseName;
  if (prop == "userosname") return manager->properties(loginTicket_).userOSName;
  if (prop == "domain") return manager->properties(loginTicket_).domain;
  if (prop == "username") return manager->properties(loginTicket_).userName;
  return {};
}

// A missing group throws rather than returning false, so a mistyped group name is not mistaken for
// a non-member. Membership through nested groups counts.
bool foncDocBase::estmembredugroupe(const std::string& nomusager, const std::string& nomgroupe) {
  if (!session_) throw DFCLib::Error("aucune session ouverte pour lire le groupe '" + nomgroupe + "'");
  auto group = session_->getGroup(nomgroupe);
  if (!group) throw DFCLib::Error("le groupe '" + nomgroupe + "' n'existe pas");
  return group->isUserInGroup(nomusager);
}

// Doubles each apostrophe so the text can sit inside a quoted DQL literal: l'été becomes l''été.
std::string foncDocBase::doubleapostrophe(const std::string& lastring) {
  std::string doubled;
  for (const char c : lastring) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  return doubled;
}

// ---- folders and documents --------------------------------------------------------------------

std::unique_ptr<DFCLib::SysObject> foncDocBase::objet(const std::string& id) {
  if (!session_) throw DFCLib::Error("aucune session ouverte pour lire l'objet " + id);
  auto client = DFCLib::newClientX();
  auto object = session_->getObject(client->getId(id));
  auto* sysobject = dynamic_cast<DFCLib::SysObject*>(object.get());
  if (!sysobject) throw DFCLib::Error("l'objet " + id + " n'est ni un document ni un dossier");
  // Ownership moves to the returned pointer, which refers to the same object the cast checked and
  // deletes it through TypedObject's virtual destructor.
  object.release();
  return std::unique_ptr<DFCLib::SysObject>(sysobject);
}

// Creates each missing folder along the path, parents first through recursion, and stops where a
// path already exists. Only the last folder gets typeDossier: for /Cours/A/B with only /Cours
// present, A is made as dm_folder and then B as typeDossier.
void foncDocBase::creerRepertoire(const std::string& path, const std::string& typeDossier) {
  if (!session_) throw DFCLib::Error("aucune session ouverte pour créer " + path);
  if (session_->getObjectByPath(path)) return;
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) {
    // Cabinets are the administrator's to make; a path must lie under an existing one.
    throw DFCLib::Error("le dossier " + path + " n'est sous aucun cabinet existant");
  }
  const std::string name = path.substr(slash + 1);
  const std::string parent = path.substr(0, slash);
  creerRepertoire(parent, "dm_folder");
  auto object = session_->newObject(typeDossier);
  auto* folder = dynamic_cast<DFCLib::SysObject*>(object.get());
  if (!folder) throw DFCLib::Error("le type " + typeDossier + " n'est pas un type de dossier");
  folder->setObjectName(name);
  folder->link(parent);
  folder->save();
}

void foncDocBase::creerDocument(const std::vector<std::string>& noms, std::vector<std::string>& valeurs,
                                const std::vector<std::string>& genres, const std::string& fichier,
                                const std::string& typeDocument, const std::string& dossier) {
  // Any failure is rethrown with code -1, naming the file and folder. save() comes last, so an
  // earlier failure stores nothing.
  try {
    if (!session_) throw DFCLib::Error("aucune session ouverte");
    // Only the first noms.size() entries of valeurs and genres are read, so longer arrays are
    // accepted.
    if (valeurs.size() < noms.size() || genres.size() < noms.size()) {
      throw DFCLib::Error("les tableaux de noms, de valeurs et de genres n'ont pas la même taille");
    }
    auto client = DFCLib::newClientX();
    auto object = session_->newObject(typeDocument);
    auto* document = dynamic_cast<DFCLib::SysObject*>(object.get());
    if (!document) throw DFCLib::Error("le type " + typeDocument + " n'est pas un type de document");
    // The format comes from the local file through the recognizer and is empty for an unknown
    // extension.
    document->setContentType(trouverFormat(*session_, fichier));
    document->setFile(fichier);
    document->link(dossier);
    for (std::size_t i = 0; i < noms.size(); ++i) {
      // The name "null" marks an entry to skip; kinds other than String and Date are skipped as
      // well.
      if (noms[i] == "null") continue;
      if (genres[i] == "String") {
        document->setString(noms[i], valeurs[i]);
      } else if (genres[i] == "Date") {
        // Dashes become slashes in the caller's own vector, which is why valeurs is not const, so
        // 2024-05-01 and 2024/05/01 both parse as yyyy/mm/dd.
        std::replace(valeurs[i].begin(), valeurs[i].end(), '-', '/');
        document->setTime(noms[i], client->getTime(valeurs[i], "yyyy/mm/dd"));
      }
    }
    document->save();
  } catch (const std::exception& e) {
    // Dropping the session here makes the next execReadQuery reconnect with the stored
    // credentials.
    DéconnecterDocbase();
    throw DFCLib::Error(std::string("création du document ") + fichier + " dans " + dossier + " : " + e.what(), -1);
  }
}

std::string foncDocBase::trouverFormat(DFCLib::Session& session, const std::string& cheminFichier) {
  auto client = DFCLib::newClientX();
  return client->getFormatRecognizer(session, cheminFichier, "")->getDefaultSuggestedFileFormat();
}

// The source must exist before a copy is built. Everything below it is copied in one operation,
// and the returned new ids are not kept.
void foncDocBase::copierfolder(const std::string& sourcepath, const std::string& destination_objid) {
  if (!session_) throw DFCLib::Error("aucune session ouverte pour copier " + sourcepath);
  auto source = session_->getObjectByPath(sourcepath);
  if (!source) throw DFCLib::Error("le dossier " + sourcepath + " n'existe pas");
  auto client = DFCLib::newClientX();
  auto copy = client->getCopyOperation(*session_);
  copy->setDestinationFolderId(client->getId(destination_objid));
  copy->add(*source);
  copy->execute();
}

// objet() checks the session first, so session_ is set when getACL runs. setACL drops any earlier
// grants made on this object.
void foncDocBase::affecteracl(const std::string& idobjet, const std::string& nomacl) {
  auto object = objet(idobjet);
  auto acl = session_->getACL(kDomaineAcl, nomacl);
  object->setACL(*acl);
  object->save();
}

namespace {

// One ACL line as compared by affecteraclavecpermissions; the defaulted == compares name, permit
// and extended permits.
struct Entree {
  std::string nom;
  int permit;
  int xpermit;
  bool operator==(const Entree&) const = default;
};

// Copies the entries in the ACL's own order.
std::vector<Entree> entrees(const DFCLib::Acl& acl) {
  std::vector<Entree> all;
  all.reserve(static_cast<std::size_t>(acl.accessorCount()));
  for (int i = 0; i < acl.accessorCount(); ++i) {
    all.push_back({acl.accessorName(i), acl.accessorPermit(i), acl.accessorXPermit(i)});
  }
  return all;
}

}  // namespace

// Puts the named ACL plus the grants on the object, but skips the write when the object already
// holds that result.
void foncDocBase::affecteraclavecpermissions(const std::string& idobjet, const std::string& nomacl,
                                             const std::vector<Octroi>& permissions) {
  auto object = objet(idobjet);
  auto acl = session_->getACL(kDomaineAcl, nomacl);
  // What the object's ACL must hold once reset and granted: the named ACL's entries, each grant
  // replacing the permit of an accessor already listed or adding it at the end.
  std::vector<Entree> voulu = entrees(*acl);
  for (const auto& permission : permissions) {
    const auto it = std::find_if(voulu.begin(), voulu.end(), [&](const Entree& e) { return e.nom == permission.nom; });
    if (it != voulu.end()) {
      it->permit = permission.niveau;
      it->xpermit = 0;
    } else {
      voulu.push_back({permission.nom, permission.niveau, 0});
    }
  }
  // Re-applying what is already there is the common case (the bulk re-apply): it writes nothing.
  // Entries are compared as a set: an accessor's rights do not depend on where it is listed, and
  // the lists that feed the grants come in no set order.
  const bool surLaNommee = object->aclDomain() == kDomaineAcl && object->aclName() == nomacl;
  // The object already uses the named ACL and no grants are asked for, so nothing would change.
  // With grants, the object is always rewritten.
  if (surLaNommee && permissions.empty()) return;
  // On any other ACL, the write is skipped only when that ACL reports isInternal() and holds the
  // same entries. Sorting makes {bob 3, dm_world 2} equal {dm_world 2, bob 3}, and a held entry
  // with extended permits never matches a grant, which expects 0.
  if (!surLaNommee && !object->aclName().empty()) {
    auto actuelle = session_->getACL(object->aclDomain(), object->aclName());
    auto tenu = entrees(*actuelle);
    const auto parNom = [](const Entree& a, const Entree& b) { return a.nom < b.nom; };
    std::sort(tenu.begin(), tenu.end(), parNom);
    std::sort(voulu.begin(), voulu.end(), parNom);
    if (actuelle->isInternal() && tenu == voulu) return;
  }
  // setACL must come before the grants: it drops grants made earlier on the object, so the reverse
  // order would lose them.
  object->setACL(*acl);
  for (const auto& permission : permissions) object->grant(permission.nom, permission.niveau, "");
  object->save();
}

// Takes the docbase, OS user and domain from the login component's ticket and opens the
// component's security page on this one object.
void foncDocBase::afficherproprietes(const std::string& idobjet, std::uintptr_t fenetre) {
  DFCLib::ComponentRequest request;
  request.component = "DcProperties";
  request.page = "sécurité";
  request.docbaseName = rtloginmgr("docbasename");
  request.userOSName = rtloginmgr("userosname");
  request.domain = rtloginmgr("domain");
  request.selection = {DFCLib::Id(idobjet)};
  request.parentWindow = fenetre;
  DFCLib::newComponentLauncher()->run(request);
}

// setString converts the text by the attribute's kind and throws before save() when it does not
// fit.
void foncDocBase::setterunestring(const std::string& idobjet, const std::string& nompropriete,
                                  const std::string& valeur) {
  auto object = objet(idobjet);
  object->setString(nompropriete, valeur);
  object->save();
}

// Returns only the first of the folder's paths.
std::string foncDocBase::retournerlepathcomplet(const std::string& iddudossier) {
  auto object = objet(iddudossier);
  auto* folder = dynamic_cast<DFCLib::Folder*>(object.get());
  if (!folder) throw DFCLib::Error("l'objet " + iddudossier + " n'est pas un dossier");
  return folder->getFolderPath(0);
}

// ---- project and folder lookup ----------------------------------------------------------------

std::string foncDocBase::idParRequete(const std::string& query) {
  // Empty text means either no row with an id or a failed query that execReadQuery already showed;
  // callers cannot tell the two apart.
  std::string id;
  auto rows = execReadQuery(query);
  if (!rows) return id;
  while (rows->next()) {
    const std::string value = rows->getTypedObject().getString("r_object_id");
    if (!trim(value).empty()) id = value;  // the last row read wins
  }
  rows->close();
  return id;
}

// Matches the name on dossier_projet_cours objects anywhere in the docbase, so with equal names
// only the last row's id comes back.
std::string foncDocBase::iddudossiercours(const std::string& nomdudossier) {
  return idParRequete("select r_object_id from dossier_projet_cours where object_name = '" +
                      doubleapostrophe(nomdudossier) + "'");
}

// A blank id counts as absent, matching idParRequete's empty result.
bool foncDocBase::dossiercoursexiste(const std::string& nomdossier) {
  return !trim(iddudossiercours(nomdossier)).empty();
}

std::string foncDocBase::iddudossiergen(const std::string& nomdudossier) {
  return idParRequete("select r_object_id from dossier_projet_general where object_name = '" +
                      doubleapostrophe(nomdudossier) + "'");
}

bool foncDocBase::dossiergenexiste(const std::string& nomdossier) {
  return !trim(iddudossiergen(nomdossier)).empty();
}

// Goes by path, not by name: returns empty text when nothing lies at chemin, but throws when there
// is no session.
std::string foncDocBase::iddudossiermaitre(const std::string& chemin) {
  if (!session_) throw DFCLib::Error("aucune session ouverte pour chercher " + chemin);
  auto object = session_->getObjectByPath(chemin);
  return object ? object->objectId().text() : std::string();
}

bool foncDocBase::dossiermaitreexiste(const std::string& chemin) { return !trim(iddudossiermaitre(chemin)).empty(); }

// Fills the field of each dossier_maitre object linked in idfolder whose name is in kSousDossiers.
// Fields without a match keep what the caller put there.
void foncDocBase::GetIDdesc(const std::string& idfolder, SousDossiers& sousDossiers) {
  const std::string query =
      "SELECT r_object_id, object_name FROM dossier_maitre WHERE FOLDER (ID('" + doubleapostrophe(idfolder) + "'))";
  auto rows = execReadQuery(query);
  if (!rows) {
    // A failed query is shown a second time, with the statement, and the fields stay untouched.
    messages_->show("erreur 901 : " + query, MessageIcon::None, MessageButtons::Ok);
    return;
  }
  // Entry i of kSousDossiers fills outputs[i].
  std::string* outputs[] = {&sousDossiers.dimp,  &sousDossiers.dint,  &sousDossiers.ddoc, &sousDossiers.dges,
                            &sousDossiers.dpost, &sousDossiers.dexam, &sousDossiers.dccor};
  while (rows->next()) {
    const auto& row = rows->getTypedObject();
    const std::string id = row.getString("r_object_id");
    if (trim(id).empty()) continue;
    const std::string name = row.getString("object_name");
    for (std::size_t i = 0; i < std::size(kSousDossiers); ++i) {
      if (name == kSousDossiers[i]) {
        *outputs[i] = id;
        break;
      }
    }
  }
  rows->close();
}

// ---- permissions and user lists ---------------------------------------------------------------

std::string foncDocBase::droittexte(const std::string& indice) {
  // Matches exact text only, so "3" gives "Lecture" but " 3" or "03" gives the empty text, as does
  // anything outside 1 to 7.
  static const char* const kTextes[] = {"Aucun accès", "Parcourir", "Lecture", "Annoter",
                                        "Version",     "Écriture",  "Détruire"};
  for (int level = 1; level <= 7; ++level) {
    if (indice == std::to_string(level)) return kTextes[level - 1];
  }
  return {};
}

// Goes through the text form, so 0 or 8 also give the empty text.
std::string foncDocBase::droittexte(int indice) { return droittexte(std::to_string(indice)); }

// Grants and saves at once. Per SysObject::grant, the object gets a private ACL copy rather than
// changing a shared one.
void foncDocBase::AjouterPermission(const std::string& idobjet, const std::string& nomuser, int permlevel,
                                    const std::string& permext) {
  auto object = objet(idobjet);
  object->grant(nomuser, permlevel, permext);
  object->save();
}

void foncDocBase::ajouterpermissionusagermultiple(const std::string& idobjet, const std::string& StringUsers,
                                                  int permlevel, const std::string& permext) {
  // Each name gets its own fetch and save, so a failure part way through leaves earlier users
  // granted.
  if (StringUsers.empty()) return;
  for (const auto& user : split(StringUsers, ';')) AjouterPermission(idobjet, user, permlevel, permext);
}

std::string foncDocBase::listeuser(const std::string& nomduservice) {
  const std::string service = lower(nomduservice);
  const std::string groupe = "select r_object_id from dm_group where group_name = '";
  // Each subquery yields one group's id. For a plain service the lowercased name picks two groups:
  // "Finance" selects "finance" and "finance gestion".
  std::string query = "select distinct users_names, groups_names from dm_group_r where r_object_id = (" + groupe;
  if (service == "tous") {
    query += "interservice') or r_object_id = (" + groupe + "collaborateurs externes')";
  } else if (service == "tousetgroupe") {
    query += "interservice')";
  } else {
    query += doubleapostrophe(service) + "') or r_object_id = (" + groupe + doubleapostrophe(service) + " gestion')";
  }
  std::string users;
  auto rows = execReadQuery(query);
  if (!rows) {
    messages_->show("erreur 904 : " + query, MessageIcon::None, MessageButtons::Ok);
    return users;
  }
  while (rows->next()) {
    const auto& row = rows->getTypedObject();
    const std::string user = row.getString("users_names");
    // A row with a blank user is skipped together with its group name; otherwise the group, when
    // present, follows its user.
    if (trim(user).empty()) continue;
    appendTo(users, user);
    const std::string group = row.getString("groups_names");
    if (!group.empty()) appendTo(users, group);
  }
  rows->close();
  return users;
}

// Joins r_accessor_name with ';', adding '+' and the permit when withPermit is set, e.g.
// "bob+3;dm_world+2". On failure it shows "erreur <errorNumber>" with the statement and returns
// empty.
std::string foncDocBase::listeParRequete(const std::string& query, const std::string& errorNumber, bool withPermit) {
  std::string list;
  auto rows = execReadQuery(query);
  if (!rows) {
    messages_->show("erreur " + errorNumber + " : " + query, MessageIcon::None, MessageButtons::Ok);
    return list;
  }
  while (rows->next()) {
    const auto& row = rows->getTypedObject();
    const std::string name = row.getString("r_accessor_name");
    if (trim(name).empty()) continue;
    appendTo(list, withPermit ? name + "+" + row.getString("r_accessor_permit") : name);
  }
  rows->close();
  return list;
}

std::string foncDocBase::retournerpermissionacl(const std::string& nomdeacl) {
  return listeParRequete(
      "select r_accessor_name, r_accessor_permit from dm_acl_r where r_object_id = (select r_object_id from dm_acl "
      "where object_name = '" + doubleapostrophe(nomdeacl) + "') order by r_accessor_name",
      "812", true);
}

// Reads the object's ACL name, then lists that ACL by name. A blank or missing name gives the
// empty text without a second query.
std::string foncDocBase::retournerpermissionobjet(const std::string& idobject) {
  const std::string query = "select acl_name from dm_sysobject where r_object_id = '" + doubleapostrophe(idobject) + "'";
  auto rows = execReadQuery(query);
  if (!rows) {
    messages_->show("erreur 812 : " + query, MessageIcon::None, MessageButtons::Ok);
    return {};
  }
  std::string acl;
  while (rows->next()) {
    const std::string name = rows->getTypedObject().getString("acl_name");
    if (!trim(name).empty()) acl = name;
  }
  rows->close();
  return acl.empty() ? std::string() : retournerpermissionacl(acl);
}

// Lists only accessors whose permit equals niveauperm exactly: 6 lists writers but not accessors
// with permit 7.
std::string foncDocBase::listedesusers(const std::string& iddudossier, int niveauperm) {
  return listeParRequete(
      "select r_accessor_name from dm_acl_r where r_object_id = (select r_object_id from dm_acl where object_name = "
      "(select acl_name from dm_sysobject where r_object_id = '" + doubleapostrophe(iddudossier) +
          "')) and  r_accessor_permit = " + std::to_string(niveauperm) + " order by r_accessor_name",
      "812", false);
}

// Returns the names in seconde that are absent from premiere, in seconde's order: "a;b" against
// "b;c" gives "c".
std::string foncDocBase::comparer2setdedroits(const std::string& premiere, const std::string& seconde) {
  const auto first = split(premiere, ';');
  const std::set<std::string> known(first.begin(), first.end());
  std::string missing;
  if (seconde.empty()) return missing;
  for (const auto& name : split(seconde, ';')) {
    if (!known.count(name)) appendTo(missing, name);
  }
  return missing;
}
