// The dialog "Droits d'un sous-dossiers maître": who may write to one master sub-folder, who may
// read it, and whether it is public. It edits the cells of one row of the security window and
// hands them back on OK; nothing is written to the repository here.
#pragma once

#include <QWidget>

#include "DroitsDossiers.h"
#include "MessageService.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class foncDocBase;

class droitsdossierspgen : public QWidget {
  Q_OBJECT
 public:
  explicit droitsdossierspgen(tolvane::MessageService& messages, QWidget* parent = nullptr);
  ~droitsdossierspgen() override;

  // Kept like every window's; the editing itself does not use the repository.
  void initdocu(foncDocBase& pdocu);
  void nomdossierencours(const QString& nom);
  void initialiserleschamps(const QString& alecture, const QString& aecriture, const QString& udisponibles,
                            const QString& etat, int lindexdelarangeedulistview, const QString& iddudossier);

  // What the dialog holds now, lists and box included.
  tolvane::generalprojects::DroitsDossier droits() const;

 signals:
  // OK: these rights go back into their row.
  void valide(const tolvane::generalprojects::DroitsDossier& droits);

 private:
  // An arrow button: the logic moves the source list's selected entry, then the lists are shown again.
  template <class Move>
  void deplacer(QListWidget* source, Move move);
  void afficher();
  void filtrer();
  void okClick();

  tolvane::MessageService& messages_;
  foncDocBase* docbase_ = nullptr;
  tolvane::generalprojects::DroitsDossier droits_;
  QLabel* nomdossier_;
  QListWidget* de_;
  QListWidget* dl_;
  QListWidget* dispo_;
  QLineEdit* filtre_;
  QCheckBox* dossierpublic_;
  QPushButton* command1_;
  QPushButton* command2_;
  QPushButton* command3_;
  QPushButton* command4_;
  QPushButton* ok_;
  QPushButton* annuler_;
};
