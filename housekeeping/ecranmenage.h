// The clean-up window ("fonctions de rangement"): one command that asks, then re-types the
// documents of every project and cabinet by the folder they lie in, statement by statement,
// showing rule n of N, the pattern and the documents re-typed so far; "Annuler" stops between two
// statements; the window ends on the summary per folder pattern. The main window owns it.
#pragma once

#include <QWidget>
#include <atomic>
#include <memory>

#include "Menage.h"
#include "MessageService.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class foncDocBase;

class ecranmenage : public QWidget {
  Q_OBJECT
 public:
  explicit ecranmenage(tolvane::MessageService& messages, QWidget* parent = nullptr);
  ~ecranmenage() override;

  void initdocu(foncDocBase& pdocu);
  void Command1_Click();
  bool enCours() const { return enCours_; }
  // The last run's summary, as shown.
  QString bilan() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  foncDocBase& docu();
  void changerModalite(Qt::WindowModality modalite);
  void suivre(const tolvane::housekeeping::ProgressionMenage& p);
  void montrerBilan(const tolvane::housekeeping::BilanMenage& bilan);

  tolvane::MessageService& messages_;
  foncDocBase* docbase_ = nullptr;
  std::unique_ptr<foncDocBase> propre_;
  QPushButton* command1_;
  QLabel* etape_;
  QLabel* compte_;
  QProgressBar* barre_;
  QPushButton* annuler_;
  QPlainTextEdit* bilan_;
  std::atomic<bool> arret_{false};
  bool enCours_ = false;
};
