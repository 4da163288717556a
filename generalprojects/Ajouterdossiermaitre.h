// The dialog "Ajouter un dossier": creates one master folder directly in the general project or
// department cabinet that the security window shows, with the default ACL of its kind, and hands
// the new row back to that window.
#pragma once

#include <QDialog>
#include <memory>

#include "MessageService.h"
#include "ProjetsGeneraux.h"

class QLabel;
class QLineEdit;
class QPushButton;
class foncDocBase;

class Ajouterdossiermaitre : public QDialog {
  Q_OBJECT
 public:
  explicit Ajouterdossiermaitre(tolvane::MessageService& messages, QWidget* parent = nullptr);
  ~Ajouterdossiermaitre() override;

  void initdocu(foncDocBase& pdocu);
  // The parent folder's path, shown in the dialog.
  void lepathdurep(const QString& chemin);
  // "projet" for a general project; anything else for a cabinet.
  void typedossierparent(const QString& type);
  void Command1_Click();

  QString parent() const;
  QString typeParent() const { return type_; }

 signals:
  // The folder exists; its row goes into the security window's list if it still shows `parent`.
  void dossierCree(const QString& parent, const tolvane::generalprojects::Ligne& ligne);

 private:
  foncDocBase& docu();
  void terminer();

  tolvane::MessageService& messages_;
  foncDocBase* docbase_ = nullptr;
  std::unique_ptr<foncDocBase> propre_;
  QString type_;
  QLabel* lepathdurep_;
  QLineEdit* nomdudossier_;
  QPushButton* creer_;
  QPushButton* annuler_;
};
