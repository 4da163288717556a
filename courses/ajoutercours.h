// The dialog "Ajouter un projet de cours": reads the course number, option and version, creates
// the project from its template, opens the property sheet on it and then the security window.
// One dialog serves the whole run; the main window owns it.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "MessageService.h"

class QLineEdit;
class QPushButton;
class foncDocBase;

class ajoutercours : public QDialog {
  Q_OBJECT
 public:
  explicit ajoutercours(tolvane::MessageService& messages, QWidget* parent = nullptr);
  ~ajoutercours() override;

  void initdocu(foncDocBase& pdocu);
  void OKButton_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // A project was created: the caller opens the security window on it.
  void coursCree(const QString& numero);

 private:
  foncDocBase& docu();
  void terminer();

  tolvane::MessageService& messages_;
  foncDocBase* docbase_ = nullptr;
  std::unique_ptr<foncDocBase> propre_;
  QLineEdit* ncours_;
  QLineEdit* noption_;
  QLineEdit* nversion_;
  QPushButton* ok_;
  QPushButton* annuler_;
};
