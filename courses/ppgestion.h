// The project sheet ("Gestion de projet") of one course project: tabs laid out for the
// project's description, team and progress, and an "Accès" tab that shows and edits who holds
// access, reloaded from the repository at every visit. One window serves the whole run; the main
// window owns it.
#pragma once

#include <QWidget>
#include <memory>

#include "AccesCours.h"
#include "PairesAcces.h"
#include "MessageService.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class foncDocBase;

namespace tolvane::widgets {
class PairSelector;
}

class ppgestion : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kOngletAcces = 6;

  explicit ppgestion(tolvane::MessageService& messages, QWidget* parent = nullptr);
  ~ppgestion() override;

  void initdocu(foncDocBase& pdocu);
  // Stores the project and shows it; the access tab is read when it is chosen.
  void projetencours(const QString& pstr);
  void populerongletacces(const QString& cours);
  void clearongletsecurite();
  void sauvegarder_permission_Click();

  tolvane::courses::ListesAcces listes() const;
  QString projet() const;

 private:
  foncDocBase& docu();
  void ongletClick(int index);
  template <class Handler>
  void safely(Handler handler);
  QWidget* ongletDescription();
  QWidget* ongletEquipe();
  QWidget* ongletAvancement();
  QWidget* ongletTexte(const char* name);
  QWidget* ongletAcces();

  tolvane::MessageService& messages_;
  foncDocBase* docbase_ = nullptr;
  std::unique_ptr<foncDocBase> propre_;
  QLabel* labelnocours_;
  QTabWidget* onglet_;
  QLineEdit* text13_;
  tolvane::widgets::PairSelector* charges_;
  tolvane::widgets::PairSelector* imprimees_;
  tolvane::widgets::PairSelector* technologiques_;
  tolvane::widgets::PairSelector* documentation_;
  tolvane::courses::PairesAcces paires_;
  QPushButton* sauvegarder_;
  QPushButton* annuler_;
};
