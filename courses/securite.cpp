/*
 * Builds the course security window: five PairSelector pairs, a title label that holds the project
 * name, a label listing repaired sub-folders, and Save and Cancel buttons. S_projetencours writes
 * the project into the title label and calls populeracces, which empties the pairs, asks
 * tolvane::courses::populeracces for the lists and the names of repaired folders, and fills
 * paires_. The save reads the pairs back through listes() and hands them, with the name read back
 * from the label, to tolvane::courses::sauvegarder, then hides the window and emits sauvegarde.
 * Both paths reach the repository through docu() and show any std::exception as a critical message
 * through safely.
 */
#include "securite.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "PairSelector.h"
#include "WaitCursor.h"
#include "foncDocBase.h"

using tolvane::MessageAnswer;
using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::widgets::PairSelector;

securite::securite(tolvane::MessageService& messages, QWidget* parent) : QWidget(parent), messages_(messages) {
  setObjectName("securite");
  setWindowFlag(Qt::Window);
  setWindowTitle("Configuration de la sécurité");

  labelnocours_ = new QLabel(this);
  labelnocours_->setObjectName("labelnocours");
  QFont titre = labelnocours_->font();
  titre.setBold(true);
  titre.setPointSizeF(titre.pointSizeF() * 1.3);
  labelnocours_->setFont(titre);
  labelnocours_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // Filling the window re-creates missing sub-folders; the user is shown which, without a box
  // to dismiss.
  reparation_ = new QLabel(this);
  reparation_->setObjectName("reparation");
  reparation_->setWordWrap(true);
  reparation_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  // Each pair gets its title and four object names; the order of the five differs between the grid
  // below and paires_.
  charges_ = new PairSelector("Chargés de projet", {"cpd", "cpa", "Command9", "Command10"}, this);
  imprimees_ = new PairSelector("Composantes Imprimées finales", {"cimpd", "cimpa", "acimp", "rcimp"}, this);
  technologiques_ =
      new PairSelector("Composantes technologiques finales", {"cintd", "cinta", "acint", "rcint"}, this);
  documentation_ = new PairSelector("Documentation de projet cours", {"docud", "docua", "adocu", "rdocu"}, this);
  suivi_ = new PairSelector("Suivi post-implantation", {"postd", "posta", "apost", "rpost"}, this);

  // Grouping the five pairs lets clearing, filling and reading act on all of them in one call.
  paires_ = {charges_, imprimees_, technologiques_, documentation_, suivi_};

  sauvegarder_ = new QPushButton("Sauvegarder les modification", this);
  sauvegarder_->setObjectName("sauvegarder_permission");
  sauvegarder_->setDefault(true);
  annuler_ = new QPushButton("Annuler", this);
  annuler_->setObjectName("Command2");

  auto* grille = new QGridLayout;
  grille->addWidget(charges_, 0, 0);
  grille->addWidget(documentation_, 0, 1);
  grille->addWidget(imprimees_, 1, 0);
  grille->addWidget(technologiques_, 1, 1);
  grille->addWidget(suivi_, 2, 0);
  grille->addWidget(reparation_, 2, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(sauvegarder_);
  boutons->addWidget(annuler_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(labelnocours_);
  layout->addLayout(grille, 1);
  layout->addLayout(boutons);
  resize(900, 760);

  // The lambdas use this window as their context, so the connections end when it is destroyed.
  connect(sauvegarder_, &QPushButton::clicked, this, [this] { sauvegarder_permission_Click(); });
  connect(annuler_, &QPushButton::clicked, this, [this] { annulerClick(); });
}

securite::~securite() = default;

template <class Handler>
void securite::safely(Handler handler) {
  // Only std::exception is caught and it is not rethrown: the rest of the handler is skipped and
  // the caller goes on as if nothing happened.
  try {
    handler();
  } catch (const std::exception& e) {
    messages_.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
  }
}

// Without initdocu the window creates and owns a session of its own; once created, it serves every
// later call unless initdocu repoints docbase_, and propre_ still lives until the window is
// destroyed.
foncDocBase& securite::docu() {
  if (!docbase_) {
    propre_ = std::make_unique<foncDocBase>(messages_);
    docbase_ = propre_.get();
  }
  return *docbase_;
}

void securite::initdocu(foncDocBase& pdocu) { docbase_ = &pdocu; }

// The label is set before filling because projet(), used by the save and by Cancel, reads the name
// back from it.
void securite::S_projetencours(const QString& pstr) {
  labelnocours_->setText(pstr);
  populeracces(pstr);
}

void securite::mode_traitement(const QString& lemode) { mode_ = lemode; }

QString securite::projet() const { return labelnocours_->text(); }

void securite::clearongletsecurite() {
  paires_.vider();
  // Every pair is emptied, but only four are re-enabled; charges_ keeps whatever enabled state it
  // had.
  for (PairSelector* pair : {imprimees_, technologiques_, documentation_, suivi_}) pair->setPairEnabled(true);
}

void securite::populeracces(const QString& cours) {
  // Clearing comes first so that a failed read leaves empty lists rather than the previous
  // project's, and an old repair note is not shown for a new project.
  clearongletsecurite();
  reparation_->clear();
  safely([&] {
    tolvane::desktop::WaitCursor attente;
    const auto acces = tolvane::courses::populeracces(docu(), cours.toStdString());
    // With repares {"Composantes examens", "Composantes corrigés"}, the label shows the heading,
    // then one bullet line for each of the two names.
    if (!acces.repares.empty()) {
      QStringList noms;
      for (const auto& nom : acces.repares) noms << QString::fromStdString(nom);
      reparation_->setText("Sous-dossiers manquants recréés à partir du gabarit, avec leur ACL :\n• " +
                           noms.join("\n• "));
    }
    // Reached only if the read did not throw; otherwise the pairs stay empty.
    paires_.remplir(acces.listes);
  });
}

tolvane::courses::ListesAcces securite::listes() const { return paires_.lire(); }

void securite::sauvegarder_permission_Click() {
  // mode_ stays empty until mode_traitement is called, so by default the save asks nothing.
  if (mode_ == "manuel" &&
      messages_.show("voulez-vous appliquer ces configurations de sécurités ?", MessageIcon::Question,
                     MessageButtons::OkCancel) != MessageAnswer::Ok) {
    return;
  }
  safely([&] {
    {
      tolvane::desktop::WaitCursor attente;
      tolvane::courses::sauvegarder(docu(), projet().toStdString(), listes());
    }
    // If the save throws, hide and the signal are skipped: the window stays open with the user's
    // edits.
    hide();
    emit sauvegarde(projet());
  });
}

void securite::annulerClick() {
  const auto answer =
      messages_.show("voulez-vous fermer cette fenêtre", MessageIcon::Question, MessageButtons::YesNo, "Annuler");
  // Yes hides without saving; No reloads from the repository, dropping the edits and running the
  // repair again.
  if (answer == MessageAnswer::Yes) {
    hide();
  } else {
    populeracces(projet());
  }
}
