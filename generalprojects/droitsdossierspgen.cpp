/*
 * Edits the rights of one master sub-folder in a window of its own, with writers on the left,
 * available users in the middle, readers on the right, and a public box. The caller gives the
 * folder's name with nomdossierencours, then its cells with initialiserleschamps, which turns them
 * into a DroitsDossier held in droits_. Each arrow hands droits_ and the chosen row to one of
 * Command1 to Command4, then redraws the three lists from the result. OK hides the window and
 * emits valide with the lists and the box as they stand. Annuler only hides it, and the next
 * initialiserleschamps replaces whatever edits were left.
 */
#include "droitsdossierspgen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Fenetres.h"
#include "PairSelector.h"

using namespace tolvane::generalprojects;
using namespace tolvane::generalprojects::fenetres;

namespace {

// One entry at a time: deplacer moves only the entry that is both current and selected.
QListWidget* liste(const char* name, QWidget* parent) {
  auto* list = nomme(new QListWidget(parent), name);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setMinimumSize(200, 260);
  return list;
}

QPushButton* fleche(const char* name, const QString& caption, const QString& tip, QWidget* parent) {
  auto* button = nomme(new QPushButton(caption, parent), name);
  button->setToolTip(tip);
  button->setAutoDefault(false);
  return button;
}

// Entries go in the order of the vector, so a row number in the list is the index the moves
// expect.
void remplir(QListWidget* list, const Noms& noms) {
  list->clear();
  for (const auto& nom : noms) list->addItem(q(nom));
}

}  // namespace

droitsdossierspgen::droitsdossierspgen(tolvane::MessageService& messages, QWidget* parent)
    : QWidget(parent), messages_(messages) {
  setObjectName("droitsdossierspgen");
  // Qt::Window gives it a frame of its own, though the parent still owns and deletes it.
  setWindowFlag(Qt::Window);
  setWindowTitle("Droits d'un sous-dossiers maître");

  nomdossier_ = nomme(new QLabel(this), "nomdossier");
  QFont titre = nomdossier_->font();
  titre.setBold(true);
  titre.setPointSizeF(titre.pointSizeF() * 1.2);
  nomdossier_->setFont(titre);

  de_ = liste("de", this);
  dl_ = liste("dl", this);
  dispo_ = liste("dispo", this);
  // Everybody is offered: a few letters find the one wanted.
  filtre_ = nomme(new QLineEdit(this), "dispo_filtre");
  filtre_->setPlaceholderText("Filtrer…");
  filtre_->setClearButtonEnabled(true);
  // Each pair of arrows sits between the two lists it links: Command3 and Command4 between writers
  // and available users, Command1 and Command2 between available users and readers.
  command3_ = fleche("Command3", "-->", "Retirer le droit d'écriture", this);
  command4_ = fleche("Command4", "<--", "Donner le droit d'écriture", this);
  command1_ = fleche("Command1", "-->", "Donner le droit de lecture", this);
  command2_ = fleche("Command2", "<--", "Retirer le droit de lecture", this);
  // The caption is long: on two lines, the dialog keeps the width of its lists.
  dossierpublic_ = nomme(new QCheckBox("Ce répertoire est public (il sera visible en lecture seulement par tous les "
                                       "usagers du système\nou pour tous les usagers du service dans le cas des "
                                       "cabinets des services)",
                                       this),
                         "dossierpublic");
  ok_ = nomme(new QPushButton("OK", this), "Command5");
  ok_->setDefault(true);
  annuler_ = nomme(new QPushButton("Annuler", this), "Command6");

  const auto colonneBoutons = [](QPushButton* haut, QPushButton* bas) {
    auto* colonne = new QVBoxLayout;
    colonne->addStretch();
    colonne->addWidget(haut);
    colonne->addWidget(bas);
    colonne->addStretch();
    return colonne;
  };
  auto* grille = new QGridLayout;
  grille->addWidget(nomme(new QLabel("Droits d'écriture", this), "Label1"), 0, 0);
  grille->addWidget(nomme(new QLabel("Usagers disponibles", this), "Label2"), 0, 2);
  grille->addWidget(nomme(new QLabel("Droits de lecture", this), "Label3"), 0, 4);
  grille->addWidget(filtre_, 1, 2);
  grille->addWidget(de_, 1, 0, 2, 1);
  grille->addLayout(colonneBoutons(command3_, command4_), 1, 1, 2, 1);
  grille->addWidget(dispo_, 2, 2);
  grille->addLayout(colonneBoutons(command1_, command2_), 1, 3, 2, 1);
  grille->addWidget(dl_, 1, 4, 2, 1);
  // Only the three list columns share the spare width; the arrow columns keep their buttons' size.
  for (int c : {0, 2, 4}) grille->setColumnStretch(c, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(ok_);
  boutons->addWidget(annuler_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(nomdossier_);
  layout->addLayout(grille, 1);
  layout->addWidget(dossierpublic_);
  layout->addLayout(boutons);

  connect(command1_, &QPushButton::clicked, this, [this] { deplacer(dispo_, Command1); });
  connect(command2_, &QPushButton::clicked, this, [this] { deplacer(dl_, Command2); });
  connect(command3_, &QPushButton::clicked, this, [this] { deplacer(de_, Command3); });
  connect(command4_, &QPushButton::clicked, this, [this] { deplacer(dispo_, Command4); });
  // A double-click on a holder gives the name back; on an available name it would be unclear
  // which right is meant.
  connect(dl_, &QListWidget::itemDoubleClicked, this, [this] { deplacer(dl_, Command2); });
  connect(de_, &QListWidget::itemDoubleClicked, this, [this] { deplacer(de_, Command3); });
  connect(filtre_, &QLineEdit::textChanged, this, [this] { filtrer(); });
  connect(ok_, &QPushButton::clicked, this, [this] { okClick(); });
  connect(annuler_, &QPushButton::clicked, this, [this] { hide(); });
}

droitsdossierspgen::~droitsdossierspgen() = default;

void droitsdossierspgen::initdocu(foncDocBase& pdocu) { docbase_ = &pdocu; }

void droitsdossierspgen::nomdossierencours(const QString& nom) {
  droits_.nomdossier = s(nom);
  nomdossier_->setText(nom);
}

void droitsdossierspgen::initialiserleschamps(const QString& alecture, const QString& aecriture,
                                              const QString& udisponibles, const QString& etat,
                                              int lindexdelarangeedulistview, const QString& iddudossier) {
  // The logic's result replaces droits_ whole, so the name set by nomdossierencours is kept aside
  // and put back; nomdossierencours must therefore be called first.
  const std::string nom = droits_.nomdossier;
  // Cleared before the lists are filled, so no name of this folder is hidden by letters typed for
  // another.
  filtre_->clear();
  droits_ = tolvane::generalprojects::initialiserleschamps(s(alecture), s(aecriture), s(udisponibles), s(etat),
                                                           lindexdelarangeedulistview, s(iddudossier));
  droits_.nomdossier = nom;
  afficher();
  // Ready for the few letters that find a name.
  filtre_->setFocus();
}

void droitsdossierspgen::afficher() {
  remplir(de_, droits_.de);
  remplir(dl_, droits_.dl);
  remplir(dispo_, droits_.dispo);
  dossierpublic_->setChecked(droits_.dossierpublic);
  // The available list was just refilled, so its new entries need the current filter applied.
  filtrer();
}

void droitsdossierspgen::filtrer() {
  // Hidden entries keep their rows, so a move still names the right one.
  const QString voulu = tolvane::widgets::foldForSearch(filtre_->text().trimmed());
  for (int i = 0; i < dispo_->count(); ++i) {
    QListWidgetItem* item = dispo_->item(i);
    // Both sides pass through foldForSearch; an empty filter shows every entry.
    item->setHidden(!voulu.isEmpty() && !tolvane::widgets::foldForSearch(item->text()).contains(voulu));
  }
}

template <class Move>
void droitsdossierspgen::deplacer(QListWidget* source, Move move) {
  // The current row is also the entry's index in its vector: the list holds every entry in order,
  // and the filter only hides rows.
  const int choisi = source->currentRow();
  // Nothing moves without a selected current entry, or when the filter hides it, so a name out of
  // sight is never moved.
  if (!source->currentItem() || !source->currentItem()->isSelected() || source->currentItem()->isHidden()) return;
  // The box is copied in first because afficher sets it back from droits_, and a tick not yet
  // stored would be lost.
  droits_.dossierpublic = dossierpublic_->isChecked();
  // A refused move leaves the lists as they were drawn.
  if (!move(droits_, choisi)) return;
  afficher();
}

tolvane::generalprojects::DroitsDossier droitsdossierspgen::droits() const {
  // The box is read as it stands now, so a tick counts even when no arrow was used after it.
  DroitsDossier d = droits_;
  d.dossierpublic = dossierpublic_->isChecked();
  return d;
}

void droitsdossierspgen::okClick() {
  hide();
  emit valide(droits());
}
