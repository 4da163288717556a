// The main window: logs in, admits the service's managers and administrators, lists the course
// or general projects by state and opens every other window. Owns the program's one foncDocBase,
// which it hands to every window it opens.
#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "MessageService.h"
#include "ProjectLists.h"
#include "foncDocBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QAction;
class QPushButton;
class QTreeWidget;
class ajoutercours;
class ecranmenage;
class fenetrereapplication;
class ajouterprojet;
class ppgestion;
class securite;
class securitepgen;

class Principale : public QWidget {
  Q_OBJECT
 public:
  Principale(tolvane::MessageService& messages, QWidget* parent = nullptr);
  ~Principale() override;

  // The load handler: login (four attempts), admission, commands, lists. False when the
  // program has to end (it has then said why and asked to end).
  bool demarrer();

  void initialiserlagridpourpcours();
  void initialiserlagridpourpgen();
  void populerdropboxcours();
  void populerdropboxprojet();
  void populerlalistedescours(const QString& lacategorie);
  void populerlalistedesprojets(const QString& lacategorie);

  foncDocBase& docbase() { return *docbase_; }
  // The windows this one opens, made on first use and kept for the whole run; none before.
  securite* fenetreSecurite() const { return securite_; }
  ajoutercours* fenetreAjoutCours() const { return ajoutercours_; }
  ppgestion* fenetreGestion() const { return ppgestion_; }
  securitepgen* fenetreSecuritePgen() const { return securitepgen_; }
  ajouterprojet* fenetreAjoutProjet() const { return ajouterprojet_; }
  fenetrereapplication* fenetreReapplication() const { return reapplication_; }
  ecranmenage* fenetreMenage() const { return ecranmenage_; }
  tolvane::app::ProjectKind mode() const;
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }
  // The state the filter stands for (the entry shows its blanks as "·").
  QString etatChoisi() const;

 signals:
  // Every window is closed: the program should end.
  void finDuProgramme();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void typeprojetClick();
  void etatClick();
  void colonneClick(int column);
  void ajouterProjet();
  void afficherSecurite();
  void afficherGestion();
  void afficherProprietes();
  void ouvrirSecurite(const QString& cours);
  // The general projects' and cabinets' security window: mode "projet" on that path, or
  // "cabinet" (no path).
  void ouvrirSecuritePgen(const QString& mode, const QString& chemin);
  void gererCabinets();
  void reappliquerToutesLesSecurites();
  void ouvrirMenage();
  // The label of the selected row; none (after telling the user) when no row is selected.
  std::optional<std::string> projetChoisi();
  void quitterClick();
  void initialiserColonnes(tolvane::app::ProjectKind kind);
  // A new fill goes back to ascending order; a refresh keeps the order in force.
  void remplirListe(tolvane::app::ProjectKind kind, const QString& lacategorie, bool garderOrdre = false);
  void remplirEtats(tolvane::app::ProjectKind kind);
  // Fills the state filter alone, its all-states entry chosen.
  void chargerEtats(tolvane::app::ProjectKind kind);
  // F5: the states and the list read again, keeping the chosen state and the selected row.
  void actualiser();
  // Columns as wide as their text, never narrower than their usual width, unless the user
  // has set a width during this run.
  void ajusterColonnes(tolvane::app::ProjectKind kind);
  void appliquerRecherche();
  void majCompte();
  void ouvrirMenuClavier();
  bool keyOnList(QKeyEvent* key);
  void adapterLargeurFenetre();
  void appliquerDroits(bool administrateur);
  bool membre(const std::string& user, const std::string& group);
  // Runs a handler, showing any repository error instead of letting it end the program.
  template <class Handler>
  void safely(Handler handler);

  tolvane::MessageService& messages_;
  std::unique_ptr<foncDocBase> docbase_;
  QComboBox* typeprojet_;
  QLabel* label1_;
  QComboBox* etat_;
  QTreeWidget* listecours_;
  QLineEdit* recherche_;
  QStatusBar* barre_;
  QLabel* compte_;
  QLabel* connexion_;
  QPushButton* command1_;
  QPushButton* command2_;
  QPushButton* gererCabinet_;
  QPushButton* menage_;
  QPushButton* quitter_;
  QMenu* prop_;
  QAction* aSecur_;
  QAction* aProp_;
  QAction* aGestion_;
  securite* securite_ = nullptr;
  ajoutercours* ajoutercours_ = nullptr;
  ppgestion* ppgestion_ = nullptr;
  securitepgen* securitepgen_ = nullptr;
  ajouterprojet* ajouterprojet_ = nullptr;
  fenetrereapplication* reapplication_ = nullptr;
  ecranmenage* ecranmenage_ = nullptr;
  int sortColumn_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  // What the columns show now, and the widths the user set for each kind during this run.
  tolvane::app::ProjectKind colonnes_ = tolvane::app::ProjectKind::Course;
  std::map<tolvane::app::ProjectKind, std::map<int, int>> largeursUtilisateur_;
  bool ajustement_ = false;   // the program is sizing the columns
  bool glissement_ = false;   // a mouse button is down on the header
  // Projects of the kind shown when a state is chosen; none when it could not be read.
  std::optional<std::size_t> total_;
};
