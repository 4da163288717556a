// The one class through which every window reaches the repository: the session, read queries,
// folders and documents, project lookups, permissions and user lists. The main window owns the
// one instance and hands it to every window it opens. Owns the repository session; speaks to
// the user only through the message service it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MessageService.h"
#include "dfc/Collection.h"
#include "dfc/Session.h"

class foncDocBase {
 public:
  // The ids of the seven standard sub-folders of a course project.
  struct SousDossiers {
    std::string dimp;   // "Composantes imprimées finales"
    std::string dint;   // "Composantes technologiques finales"
    std::string ddoc;   // "Documentation du projet de cours"
    std::string dges;   // "Gestion du projet de cours"
    std::string dpost;  // "Suivi après diffusion"
    std::string dexam;  // "Composantes examens"
    std::string dccor;  // "Composantes corrigés"
  };

  // One permission to give: an accessor (user or group) and a basic level from 1 to 7.
  struct Octroi {
    std::string nom;
    int niveau;
    bool operator==(const Octroi&) const = default;
  };

  static constexpr const char* kDomaineAcl = "ROVIDOVUV";

  explicit foncDocBase(tolvane::MessageService& messages);
  ~foncDocBase();
  foncDocBase(const foncDocBase&) = delete;
  foncDocBase& operator=(const foncDocBase&) = delete;

  // ---- session, login and read queries ----
  bool connecterDocbase(const std::string& docbase, const std::string& user, const std::string& password);
  void DéconnecterDocbase();
  // None when the query failed (the user has been told why).
  std::unique_ptr<DFCLib::Collection> execReadQuery(const std::string& queryString);
  // Runs any statement and leaves a refusal to the caller (DFCLib::Error with the repository's
  // message), for runs that report their failures themselves instead of one box per statement.
  std::unique_ptr<DFCLib::Collection> execQuery(const std::string& queryString);
  bool connecteravecloginmanager();
  std::string rtloginmgr(const std::string& prop);
  // Throws DFCLib::Error when the group cannot be read.
  bool estmembredugroupe(const std::string& nomusager, const std::string& nomgroupe);
  static std::string doubleapostrophe(const std::string& lastring);

  // ---- folders and documents (repository errors reach the caller) ----
  void creerRepertoire(const std::string& path, const std::string& typeDossier);
  // Date values are written back with "/" in place of "-". On failure the session is closed and
  // DFCLib::Error with number -1 is thrown.
  void creerDocument(const std::vector<std::string>& noms, std::vector<std::string>& valeurs,
                     const std::vector<std::string>& genres, const std::string& fichier, const std::string& typeDocument,
                     const std::string& dossier);
  std::string trouverFormat(DFCLib::Session& session, const std::string& cheminFichier);
  void copierfolder(const std::string& sourcepath, const std::string& destination_objid);
  void affecteracl(const std::string& idobjet, const std::string& nomacl);
  void setterunestring(const std::string& idobjet, const std::string& nompropriete, const std::string& valeur);
  std::string retournerlepathcomplet(const std::string& iddudossier);
  // Puts the object back on the named ACL, then gives each permission in order (a later one for
  // the same accessor replaces an earlier one), and saves once: the end state of affecteracl
  // followed by one AjouterPermission per entry, in a single save.
  void affecteraclavecpermissions(const std::string& idobjet, const std::string& nomacl,
                                  const std::vector<Octroi>& permissions);
  // Opens the desktop's property sheet ("DcProperties") on the object, at its "sécurité" page,
  // for the logged-in user; fenetre is the caller's native window, or 0.
  void afficherproprietes(const std::string& idobjet, std::uintptr_t fenetre);

  // ---- project and folder lookup ("" when not found) ----
  std::string iddudossiercours(const std::string& nomdudossier);
  bool dossiercoursexiste(const std::string& nomdossier);
  std::string iddudossiergen(const std::string& nomdudossier);
  bool dossiergenexiste(const std::string& nomdossier);
  std::string iddudossiermaitre(const std::string& chemin);
  bool dossiermaitreexiste(const std::string& chemin);
  // Fills the ids of the sub-folders found; the others keep what the caller put in.
  void GetIDdesc(const std::string& idfolder, SousDossiers& sousDossiers);

  // ---- permissions and user lists ----
  static std::string droittexte(const std::string& indice);
  static std::string droittexte(int indice);
  void AjouterPermission(const std::string& idobjet, const std::string& nomuser, int permlevel,
                         const std::string& permext);
  void ajouterpermissionusagermultiple(const std::string& idobjet, const std::string& StringUsers, int permlevel,
                                       const std::string& permext);
  std::string listeuser(const std::string& nomduservice);
  std::string retournerpermissionacl(const std::string& nomdeacl);
  std::string retournerpermissionobjet(const std::string& idobject);
  std::string listedesusers(const std::string& iddudossier, int niveauperm);
  // The names of the second list that the first lacks, in the second list's order.
  static std::string comparer2setdedroits(const std::string& premiere, const std::string& seconde);

  // The open session, or none.
  DFCLib::Session* session() const { return session_.get(); }
  tolvane::MessageService& messages() const { return *messages_; }

  // While it lives, the docbase's messages go to another service (a long run collects them
  // instead of showing a box per project); the first service is back when it ends.
  class MessageRedirect {
   public:
    MessageRedirect(foncDocBase& docbase, tolvane::MessageService& vers);
    ~MessageRedirect();
    MessageRedirect(const MessageRedirect&) = delete;
    MessageRedirect& operator=(const MessageRedirect&) = delete;

   private:
    foncDocBase& docbase_;
    tolvane::MessageService* avant_;
  };

 private:
  std::unique_ptr<DFCLib::SysObject> objet(const std::string& id);
  std::string idParRequete(const std::string& query);
  std::string listeParRequete(const std::string& query, const std::string& errorNumber, bool withPermit);

  tolvane::MessageService* messages_;
  std::shared_ptr<DFCLib::Session> session_;
  std::string loginTicket_;
  std::string docbase_;
  std::string user_;
  std::string password_;
};
