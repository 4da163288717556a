/*
 * Builds the non-modal "Ajouter un dossier" dialog and connects its create button to
 * ajouterdossiermaitre. The caller sets the parent path with lepathdurep and the parent's kind
 * with typedossierparent. It may also lend a foncDocBase through initdocu; otherwise docu builds
 * one of its own on first use. Command1_Click passes the shown path, the kind and the typed name
 * down. It then hides and clears the dialog unless the name was refused, and emits dossierCree
 * with the new row only when the folder was made.
 */
#include "Ajouterdossiermaitre.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DossierMaitre.h"
#include "Fenetres.h"
#include "foncDocBase.h"

using tolvane::MessageButtons;
using tolvane::MessageIcon;
using namespace tolvane::generalprojects;
using namespace tolvane::generalprojects::fenetres;

Ajouterdossiermaitre::Ajouterdossiermaitre(tolvane::MessageService& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
  setObjectName("Ajouterdossiermaitre");
  setWindowTitle("Ajouter un dossier");
  setModal(false);

  lepathdurep_ = nomme(new QLabel(this), "lepathdurep");
  lepathdurep_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont gras = lepathdurep_->font();
  gras.setBold(true);
  lepathdurep_->setFont(gras);
  nomdudossier_ = nomme(new QLineEdit(this), "nomdudossier");
  nomdudossier_->setMinimumWidth(320);
  creer_ = nomme(new QPushButton("Créer le dossier", this), "Command1");
  creer_->setDefault(true);
  annuler_ = nomme(new QPushButton("Annuler", this), "Command2");

  auto* form = new QFormLayout;
  form->addRow(nomme(new QLabel("Dans", this), "Label2"), lepathdurep_);
  form->addRow(nomme(new QLabel("Nom du dossier à créer", this), "Label1"), nomdudossier_);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(creer_);
  boutons->addWidget(annuler_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch();
  layout->addLayout(boutons);

  connect(creer_, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(annuler_, &QPushButton::clicked, this, [this] { terminer(); });
}

Ajouterdossiermaitre::~Ajouterdossiermaitre() = default;

foncDocBase& Ajouterdossiermaitre::docu() {
  // A docbase lent by initdocu is used as is. Without one, the dialog creates one in propre_ and
  // keeps it for its whole life. It is created only once, because docbase_ is set right after.
  if (!docbase_) {
    propre_ = std::make_unique<foncDocBase>(messages_);
    docbase_ = propre_.get();
  }
  return *docbase_;
}

void Ajouterdossiermaitre::initdocu(foncDocBase& pdocu) { docbase_ = &pdocu; }
void Ajouterdossiermaitre::lepathdurep(const QString& chemin) { lepathdurep_->setText(chemin); }
void Ajouterdossiermaitre::typedossierparent(const QString& type) { type_ = type; }
// The parent path is read back from the label, so the folder goes under the path the user sees.
QString Ajouterdossiermaitre::parent() const { return lepathdurep_->text(); }

void Ajouterdossiermaitre::terminer() {
  hide();
  nomdudossier_->clear();
}

void Ajouterdossiermaitre::Command1_Click() {
  const QString chemin = parent();
  try {
    ResultatDossierMaitre resultat;
    {
      // The hourglass is scoped to this block. The cursor is therefore restored before the signal
      // goes out, or, on an exception, before the error message is shown.
      Sablier sablier(this);
      resultat = ajouterdossiermaitre(docu(), s(chemin), s(type_), s(nomdudossier_->text()));
    }
    // Only a refused name keeps the dialog open with its text; Annule, Existant and Cree all hide
    // it and clear the name.
    if (resultat.issue == IssueDossierMaitre::NomInvalide) return;
    terminer();
    // The signal carries the parent path read at the start of the click, with the row built by the
    // creation.
    if (resultat.issue == IssueDossierMaitre::Cree) emit dossierCree(chemin, resultat.ligne);
  } catch (const std::exception& e) {
    // Nothing was created: the name stays for another try.
    messages_.show(std::string(e.what()) + "\nLe dossier n'a pas été créé.", MessageIcon::Critical, MessageButtons::Ok);
  }
}
