// The dialog "Ajouter un projet général": a name, a sub-category and the template's master
// folders to copy (all chosen at start). It creates the project, asks for the security window on
// it and opens the property sheet over that. One dialog serves the whole run; the main window
// owns it.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "CreationProjet.h"
#include "MessageService.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class foncDocBase;

class ajouterprojet : public QDialog {
  Q_OBJECT
 public:
  explicit ajouterprojet(tolvane::MessageService& messages, QWidget* parent = nullptr);
  ~ajouterprojet() override;

  void initdocu(foncDocBase& pdocu);
  // The load: the template's master folders, every one selected, and the sub-categories.
  void charger();
  void ok_Click();

  // The template entries the list offers, in its order.
  const std::vector<tolvane::generalprojects::EntreeGabarit>& entrees() const { return entrees_; }

 signals:
  // A project was created at that path: the caller opens the security window on it.
  void projetCree(const QString& chemin);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  foncDocBase& docu();
  void terminer();

  tolvane::MessageService& messages_;
  foncDocBase* docbase_ = nullptr;
  std::unique_ptr<foncDocBase> propre_;
  std::vector<tolvane::generalprojects::EntreeGabarit> entrees_;
  QLineEdit* nomdossier_;
  QComboBox* souscat_;
  QListWidget* listedesdossiers_;
  QPushButton* ok_;
  QPushButton* annuler_;
};
