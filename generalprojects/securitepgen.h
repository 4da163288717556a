// The window "Gestion de la sécurité" of a general project or of the department cabinets: who may
// read and write each master sub-folder, the project's assigned users, the default access, and
// the save of it all. The state lives in a Securite that the logic fills and saves; the window
// shows it and hands the user's edits back. One window serves the whole run; it keeps one rights
// dialog and one master folder dialog of its own.
#pragma once

#include <QWidget>
#include <memory>

#include "DroitsDossiers.h"
#include "MessageService.h"
#include "SecuritePgen.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Ajouterdossiermaitre;
class droitsdossierspgen;
class foncDocBase;

namespace tolvane::widgets {
class PairSelector;
}

class securitepgen : public QWidget {
  Q_OBJECT
 public:
  explicit securitepgen(tolvane::MessageService& messages, QWidget* parent = nullptr);
  ~securitepgen() override;

  void initdocu(foncDocBase& pdocu);
  // "projet" or anything else (the cabinets): lays the window out for that mode.
  void init_letypedeprojet(const QString& mode);
  // Project mode: the project's folder path; fills the window.
  void pgen_projetencours(const QString& chemin);
  // Before the window is given another project or mode: with edits pending, asks whether to save
  // them; OK saves, Cancel drops them. False when the save failed: the window is left as it is.
  bool libererModifications();

  const tolvane::generalprojects::Securite& etat() const { return securite_; }
  droitsdossierspgen* fenetreDroits() const { return droits_; }
  Ajouterdossiermaitre* fenetreDossierMaitre() const { return dossierMaitre_; }
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  foncDocBase& docu();
  void disposer();
  void afficher();
  void afficherLesDroits();
  void ajusterNoms();
  void remplirRangee(QTreeWidgetItem* item, int index);
  QTreeWidgetItem* rangee(int index) const;
  void trier();
  void colonneClick(int column);
  void cabinetChoisi(QTreeWidgetItem* item);
  void montrerCabinet();
  void usagersDeplaces();
  void ouvrirDroits(QTreeWidgetItem* item);
  void droitsValides(const tolvane::generalprojects::DroitsDossier& droits);
  void Command5_Click();
  void dossierCree(const QString& parent, const tolvane::generalprojects::Ligne& ligne);
  void sauvegarderClick();
  bool Command7_Click();

  tolvane::MessageService& messages_;
  foncDocBase* docbase_ = nullptr;
  std::unique_ptr<foncDocBase> propre_;
  tolvane::generalprojects::Securite securite_;
  QLabel* labelProjet_;
  QLineEdit* projetencours_;
  QGroupBox* framepgen_;
  tolvane::widgets::PairSelector* usagers_;
  QListWidget* accesProjet_;
  QGroupBox* framecabinet_;
  QTreeWidget* cabinet_;
  QListWidget* accesCabinet_;
  QTreeWidget* lesdroits_;
  QPushButton* command5_;
  QPushButton* sauvegarder_;
  QPushButton* command7_;
  droitsdossierspgen* droits_ = nullptr;
  Ajouterdossiermaitre* dossierMaitre_ = nullptr;
  int sortColumn_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  // A click on a cabinet row also changes the current row; it is handled once.
  bool pressionCabinet_ = false;
  bool dejaChoisi_ = false;
};
