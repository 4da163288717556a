/*
 * Window that runs reappliquerToutesLesSecurites on the GUI thread and shows its progress and
 * summary. executer resets the widgets, shows the window and then blocks until every project is
 * done. suivre is called before and after each project and pumps the event loop, so "Annuler" can
 * set arret_, which the run reads between projects. reject turns a close request into that same
 * stop while enCours_ is set. montrerBilan swaps "Annuler" for "Fermer" and shows the counts,
 * repairs and failures.
 */
#include "fenetrereapplication.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using tolvane::courses::BilanReapplication;
using tolvane::courses::ProgressionReapplication;

QString dureeLisible(std::chrono::steady_clock::duration duree) {
  const long long s = std::chrono::duration_cast<std::chrono::seconds>(duree).count();
  // Seconds are dropped above an hour: 3720 s gives "1 h 02 min".
  if (s >= 3600) return QString("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QChar('0'));
  // Minutes and zero-padded seconds: 200 s gives "3 min 20 s".
  if (s >= 60) return QString("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
  return QString("%1 s").arg(s);
}

fenetrereapplication::fenetrereapplication(QWidget* parent) : QDialog(parent) {
  setObjectName("fenetrereapplication");
  setWindowTitle("Réappliquer toutes les sécurités");
  setWindowModality(Qt::ApplicationModal);

  etape_ = new QLabel(this);
  etape_->setObjectName("etape");
  etape_->setMinimumWidth(480);
  restant_ = new QLabel(this);
  restant_->setObjectName("restant");
  barre_ = new QProgressBar(this);
  barre_->setObjectName("progression");
  bilan_ = new QPlainTextEdit(this);
  bilan_->setObjectName("bilan");
  bilan_->setReadOnly(true);
  bilan_->setVisible(false);
  bilan_->setMinimumHeight(220);
  annuler_ = new QPushButton("Annuler", this);
  annuler_->setObjectName("annuler");
  annuler_->setToolTip("Arrête après le projet en cours ; les projets déjà traités gardent leur sécurité.");
  fermer_ = new QPushButton("Fermer", this);
  fermer_->setObjectName("fermer");
  fermer_->setVisible(false);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(annuler_);
  boutons->addWidget(fermer_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(etape_);
  layout->addWidget(barre_);
  layout->addWidget(restant_);
  layout->addWidget(bilan_, 1);
  layout->addLayout(boutons);

  connect(annuler_, &QPushButton::clicked, this, [this] {
    // arret_ is the cancel flag passed to the run, which checks it only between projects, so the
    // current project still finishes.
    arret_ = true;
    annuler_->setEnabled(false);
    etape_->setText(etape_->text() + " — arrêt demandé");
  });
  connect(fermer_, &QPushButton::clicked, this, [this] { hide(); });
}

fenetrereapplication::~fenetrereapplication() = default;

void fenetrereapplication::reject() {
  // Closing the window while it runs asks for the same stop as "Annuler".
  if (enCours_) {
    // Goes through the same handler as the button, so closing sets arret_ and leaves the window
    // open until the run ends.
    annuler_->click();
    return;
  }
  QDialog::reject();
}

BilanReapplication fenetrereapplication::executer(foncDocBase& docbase) {
  arret_ = false;
  enCours_ = true;
  annuler_->setEnabled(true);
  annuler_->setVisible(true);
  fermer_->setVisible(false);
  bilan_->clear();
  bilan_->setVisible(false);
  // A 0..0 range makes the bar a busy indicator until the first suivre call brings the project
  // count.
  barre_->setRange(0, 0);
  etape_->setText("Recherche des projets de cours…");
  restant_->clear();
  show();
  // Lets the window paint before the blocking query that lists the projects.
  QApplication::processEvents();
  BilanReapplication bilan;
  try {
    bilan = tolvane::courses::reappliquerToutesLesSecurites(
        docbase, [this](const ProgressionReapplication& p) { suivre(p); }, &arret_);
  } catch (const std::exception& e) {
    // Errors thrown before any project, such as no session or an open transaction, are shown like
    // a listing failure.
    bilan.echecListe = e.what();
  }
  enCours_ = false;
  montrerBilan(bilan);
  return bilan;
}

void fenetrereapplication::suivre(const ProgressionReapplication& p) {
  // The range is set on each call because the total is only known from the progress reports.
  barre_->setRange(0, static_cast<int>(p.total));
  if (p.moment == ProgressionReapplication::Moment::Avant) {
    etape_->setText(QString("Projet %1 de %2 : %3").arg(p.rang).arg(p.total).arg(QString::fromStdString(p.projet)));
  } else {
    // After project 3 of 10 the bar shows 3; the Avant call leaves the bar where it was.
    barre_->setValue(static_cast<int>(p.rang));
    // No estimate is shown until one project is done, so the label keeps its last text.
    if (const auto reste = tolvane::courses::tempsRestant(p)) {
      restant_->setText("Temps restant estimé : " + dureeLisible(*reste));
    }
  }
  QApplication::processEvents();
}

void fenetrereapplication::montrerBilan(const BilanReapplication& bilan) {
  QStringList lignes;
  if (bilan.echecListe) {
    etape_->setText("Les projets de cours n'ont pas pu être lus : rien n'a été changé.");
    lignes << QString::fromStdString(*bilan.echecListe);
  } else {
    etape_->setText(bilan.annule ? QString("Arrêté après %1 projets sur %2.").arg(bilan.traites()).arg(bilan.total)
                                 : QString("Terminé : %1 projets traités.").arg(bilan.traites()));
    lignes << QString("Projets réappliqués : %1 sur %2").arg(bilan.reappliques).arg(bilan.total);
    lignes << QString("Projets réparés : %1").arg(bilan.reparations.size());
    lignes << QString("Projets en échec : %1").arg(bilan.echecs.size());
    // With 50 projects stopped after 12 handled, 38 are reported as not processed.
    if (bilan.annule) lignes << QString("Projets non traités : %1").arg(bilan.total - bilan.traites());
    lignes << QString("Durée : %1").arg(dureeLisible(bilan.duree));
    for (const auto& r : bilan.reparations) {
      QStringList noms;
      for (const auto& n : r.sousDossiers) noms << QString::fromStdString(n);
      lignes << QString("Réparé %1 : %2").arg(QString::fromStdString(r.projet), noms.join(", "));
    }
    for (const auto& e : bilan.echecs) {
      lignes << QString("Échec %1 (laissé tel quel) : %2")
                    .arg(QString::fromStdString(e.projet), QString::fromStdString(e.message));
    }
  }
  restant_->clear();
  bilan_->setPlainText(lignes.join("\n"));
  bilan_->setVisible(true);
  annuler_->setVisible(false);
  fermer_->setVisible(true);
  fermer_->setDefault(true);
  adjustSize();
}
