#include "ajouterprojet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Fenetres.h"
#include "WaitCursor.h"
#include "foncDocBase.h"

using tolvane::MessageButtons;
using tolvane::MessageIcon;
using namespace tolvane::generalprojects;
using namespace tolvane::generalprojects::fenetres;

namespace {

// How an entry is shown: its place under the template, so that one lying deeper says where.
QString libelle(const EntreeGabarit& entree) {
  const std::string racine = std::string(kGabarit) + "/";
  if (entree.chemin.rfind(racine, 0) == 0) return q(entree.chemin.substr(racine.size()));
  return q(entree.nom);
}

}  // namespace

ajouterprojet::ajouterprojet(tolvane::MessageService& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
  setObjectName("ajouterprojet");
  setWindowTitle("Ajouter un projet général");
  setModal(false);

  nomdossier_ = nomme(new QLineEdit(this), "nomdossier");
  nomdossier_->setMinimumWidth(320);
  souscat_ = nomme(new QComboBox(this), "souscat");
  souscat_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  listedesdossiers_ = nomme(new QListWidget(this), "listedesdossiers");
  // A click chooses or leaves out one entry; no modifier key needed.
  listedesdossiers_->setSelectionMode(QAbstractItemView::MultiSelection);
  listedesdossiers_->setMinimumHeight(160);
  listedesdossiers_->setToolTip("Un clic retient un dossier ou le laisse de côté");
  ok_ = nomme(new QPushButton("Ok", this), "ok");
  ok_->setDefault(true);
  annuler_ = nomme(new QPushButton("Annuler", this), "Command1");

  auto* form = new QFormLayout;
  form->addRow(nomme(new QLabel("Nom du projet", this), "Label1"), nomdossier_);
  form->addRow(nomme(new QLabel("Sous-catégorie", this), "Label2"), souscat_);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(ok_);
  boutons->addWidget(annuler_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(nomme(new QLabel("Créer les dossier suivants :", this), "Label3"));
  layout->addWidget(listedesdossiers_, 1);
  layout->addLayout(boutons);
  resize(480, 380);

  connect(ok_, &QPushButton::clicked, this, [this] { ok_Click(); });
  connect(annuler_, &QPushButton::clicked, this, [this] { terminer(); });
}

ajouterprojet::~ajouterprojet() = default;

foncDocBase& ajouterprojet::docu() {
  if (!docbase_) {
    propre_ = std::make_unique<foncDocBase>(messages_);
    docbase_ = propre_.get();
  }
  return *docbase_;
}

void ajouterprojet::initdocu(foncDocBase& pdocu) { docbase_ = &pdocu; }

void ajouterprojet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each opening offers the template and the sub-categories as they are now.
  if (!event->spontaneous()) charger();
}

void ajouterprojet::charger() {
  entrees_.clear();
  listedesdossiers_->clear();
  souscat_->clear();
  prudemment(messages_, [&] {
    tolvane::desktop::WaitCursor attente;
    entrees_ = listedesdossiers(docu());
    for (const auto& entree : entrees_) {
      auto* item = new QListWidgetItem(libelle(entree), listedesdossiers_);
      item->setToolTip(q(entree.chemin));
      item->setSelected(true);
    }
    for (const auto& nom : souscategories(docu())) souscat_->addItem(q(nom));
    souscat_->setCurrentText(kAucune);
  });
}

void ajouterprojet::terminer() {
  hide();
  nomdossier_->clear();
}

void ajouterprojet::ok_Click() {
  std::vector<EntreeGabarit> choisies;
  for (int i = 0; i < listedesdossiers_->count() && i < static_cast<int>(entrees_.size()); ++i) {
    if (listedesdossiers_->item(i)->isSelected()) choisies.push_back(entrees_[static_cast<std::size_t>(i)]);
  }
  try {
    ResultatCreation resultat;
    {
      Sablier sablier(this);
      resultat =
          tolvane::generalprojects::ajouterprojet(docu(), s(nomdossier_->text()), s(souscat_->currentText()), choisies);
    }
    switch (resultat.issue) {
      case IssueCreation::NomInvalide:
        return;
      case IssueCreation::Annulee:
      case IssueCreation::NomExistant:
        terminer();
        return;
      case IssueCreation::Creee:
        break;
    }
    terminer();
    // The security window opens first so that the property sheet, the first thing to fill in,
    // comes up over it.
    emit projetCree(q(resultat.projet.chemin));
    try {
      docu().afficherproprietes(resultat.projet.id, static_cast<std::uintptr_t>(winId()));
    } catch (const std::exception& e) {
      // The project exists: a property sheet that cannot open is told, and the work goes on.
      messages_.show(e.what(), MessageIcon::Warning, MessageButtons::Ok);
    }
  } catch (const std::exception& e) {
    // Nothing was created: the dialog keeps what was typed and chosen, so the user can try again.
    messages_.show(std::string(e.what()) + "\nLe projet n'a pas été créé.", MessageIcon::Critical, MessageButtons::Ok);
  }
}
