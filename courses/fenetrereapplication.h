// The window of "Réappliquer toutes les sécurités": runs the re-apply over every course project,
// shows project n of N, its name and the time left, stops between two projects on "Annuler",
// and ends with the summary of what was re-applied, repaired and what failed. The main window
// owns it; the run blocks the other windows (it is modal) but keeps this one responsive.
#pragma once

#include <QDialog>
#include <atomic>

#include "Reapplication.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class foncDocBase;

class fenetrereapplication : public QDialog {
  Q_OBJECT
 public:
  explicit fenetrereapplication(QWidget* parent = nullptr);
  ~fenetrereapplication() override;

  // Runs the whole re-apply on the session and returns its summary; the window stays open on it.
  tolvane::courses::BilanReapplication executer(foncDocBase& docbase);
  bool enCours() const { return enCours_; }

 protected:
  void reject() override;

 private:
  void suivre(const tolvane::courses::ProgressionReapplication& p);
  void montrerBilan(const tolvane::courses::BilanReapplication& bilan);

  QLabel* etape_;
  QLabel* restant_;
  QProgressBar* barre_;
  QPlainTextEdit* bilan_;
  QPushButton* annuler_;
  QPushButton* fermer_;
  std::atomic<bool> arret_{false};
  bool enCours_ = false;
};

// "1 h 02 min", "3 min 20 s", "12 s".
QString dureeLisible(std::chrono::steady_clock::duration duree);
