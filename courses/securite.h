// The course security window ("Configuration de la sécurité"): for one course project, who may
// work on the project and on four of its sub-folders, as candidates and holders; filling it
// repairs the project's missing sub-folders, and its save writes the holders back. One window
// serves the whole run; the main window owns it and hands it the session through initdocu.
#pragma once

#include <QWidget>
#include <memory>

#include "AccesCours.h"
#include "PairesAcces.h"
#include "MessageService.h"

class QLabel;
class QPushButton;
class foncDocBase;

namespace tolvane::widgets {
class PairSelector;
}

class securite : public QWidget {
  Q_OBJECT
 public:
  explicit securite(tolvane::MessageService& messages, QWidget* parent = nullptr);
  ~securite() override;

  void initdocu(foncDocBase& pdocu);
  // Shows the project and fills the window at once (initdocu first).
  void S_projetencours(const QString& pstr);
  void mode_traitement(const QString& lemode);
  void populeracces(const QString& cours);
  void clearongletsecurite();
  // The save; in mode "manuel" it asks first, in any other mode it does not.
  void sauvegarder_permission_Click();

  // What the lists hold now.
  tolvane::courses::ListesAcces listes() const;
  QString projet() const;
  QString mode() const { return mode_; }

 signals:
  void sauvegarde(const QString& cours);

 private:
  foncDocBase& docu();
  void annulerClick();
  template <class Handler>
  void safely(Handler handler);

  tolvane::MessageService& messages_;
  foncDocBase* docbase_ = nullptr;
  std::unique_ptr<foncDocBase> propre_;
  QString mode_;
  QLabel* labelnocours_;
  QLabel* reparation_;
  tolvane::widgets::PairSelector* charges_;
  tolvane::widgets::PairSelector* imprimees_;
  tolvane::widgets::PairSelector* technologiques_;
  tolvane::widgets::PairSelector* documentation_;
  tolvane::widgets::PairSelector* suivi_;
  tolvane::courses::PairesAcces paires_;
  QPushButton* sauvegarder_;
  QPushButton* annuler_;
};
