/*
 * Project management window with seven tabs: description, team, progress, three free-text tabs and
 * access, all built in code and found by object name. Only the access tab talks to the docbase
 * here. Opening it or changing project reads the lists of the project shown in labelnocours_ into
 * the four pairs. "Annuler" rereads them, and saving writes them back through sauvegarderGestion
 * after a confirmation. docu creates its own foncDocBase on first use unless initdocu supplied
 * one, and safely turns thrown errors into a message box.
 */
#include "ppgestion.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "PairSelector.h"
#include "WaitCursor.h"
#include "foncDocBase.h"
#include "text/Text.h"

using tolvane::MessageAnswer;
using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::widgets::PairSelector;

namespace {

template <class T>
T* nomme(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// Every step combo starts with a blank entry, so a step not yet assessed shows as empty.
QComboBox* etape(const QString& name, QWidget* parent) {
  auto* box = nomme(new QComboBox(parent), name);
  box->addItems({"", "à faire", "en cours", "terminé", "sans objet"});
  return box;
}

}  // namespace

ppgestion::ppgestion(tolvane::MessageService& messages, QWidget* parent) : QWidget(parent), messages_(messages) {
  setObjectName("ppgestion");
  setWindowFlag(Qt::Window);
  setWindowTitle("Gestion de projet");

  labelnocours_ = nomme(new QLabel(this), "labelnocours");
  QFont titre = labelnocours_->font();
  titre.setBold(true);
  // The project number is shown 30% larger than the default label font and can be selected with
  // the mouse.
  titre.setPointSizeF(titre.pointSizeF() * 1.3);
  labelnocours_->setFont(titre);
  labelnocours_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text13_ = nomme(new QLineEdit(this), "Text13");
  text13_->setPlaceholderText("Note");

  onglet_ = nomme(new QTabWidget(this), "onglet");
  onglet_->addTab(ongletDescription(), "Description");
  onglet_->addTab(ongletEquipe(), "Équipe");
  onglet_->addTab(ongletAvancement(), "Avancement");
  onglet_->addTab(ongletTexte("Text10"), "Journal de bord");
  onglet_->addTab(ongletTexte("Text11"), "remarques");
  onglet_->addTab(ongletTexte("Text12"), "Questions/réponses");
  onglet_->addTab(ongletAcces(), "Accès");

  auto* entete = new QHBoxLayout;
  entete->addWidget(labelnocours_);
  entete->addStretch();
  entete->addWidget(text13_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(entete);
  layout->addWidget(onglet_, 1);
  resize(920, 720);

  connect(onglet_, &QTabWidget::currentChanged, this, [this](int index) { ongletClick(index); });
}

ppgestion::~ppgestion() = default;

QWidget* ppgestion::ongletDescription() {
  auto* page = new QWidget;
  auto* form = new QFormLayout;
  form->addRow("Type de projet", nomme(new QComboBox(page), "Combo3"));
  form->addRow("Client", nomme(new QComboBox(page), "Combo4"));
  form->addRow("Option", nomme(new QLineEdit(page), "Text1"));
  form->addRow("Version", nomme(new QLineEdit(page), "Text2"));
  form->addRow("Titre du cours", nomme(new QLineEdit(page), "Text4"));
  form->addRow("Programme", nomme(new QComboBox(page), "Combo5"));
  form->addRow("Discipline", nomme(new QComboBox(page), "Combo6"));
  form->addRow("Compétence", nomme(new QComboBox(page), "Combo7"));
  form->addRow("Nbre heure", nomme(new QLineEdit(page), "Text5"));
  auto* devoir = new QGroupBox("Devoir et encadrement Internet", page);
  auto* devoirForm = new QFormLayout(devoir);
  auto* identique = nomme(new QComboBox(devoir), "Combo2");
  identique->addItems({"", "oui", "non"});
  devoirForm->addRow("Contenu identique à la version imprimée", identique);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addWidget(devoir);
  layout->addStretch();
  return page;
}

QWidget* ppgestion::ongletEquipe() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel("chargés de projets", page), 0, 0);
  grid->addWidget(nomme(new QLineEdit(page), "Text3"), 1, 0, 1, 3);
  const char* const roles[] = {"experts de contenus",  "réviseur de contenu", "Révision linguistique",
                               "révision pédagogique", "Médiatisation",       "Autres"};
  // Three roles per line, each taking a label row and a list row. For i=4 the label goes on row 4
  // and the list on row 5 in column 1; the lists are named List2 to List7.
  for (int i = 0; i < 6; ++i) {
    const int row = 2 + (i / 3) * 2;
    grid->addWidget(new QLabel(roles[i], page), row, i % 3);
    grid->addWidget(nomme(new QListWidget(page), QString("List%1").arg(i + 2)), row + 1, i % 3);
  }
  return page;
}

QWidget* ppgestion::ongletAvancement() {
  auto* page = new QWidget;
  auto* inner = nomme(new QTabWidget(page), "SSTab1");
  // premier carries the combo numbering across phases: Conception uses Combo10_0 to _8, Production
  // _9 to _13, Implantation _14 and _15.
  const auto phase = [&](const QStringList& etapes, int premier, const char* notes) {
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    for (int i = 0; i < etapes.size(); ++i) {
      form->addRow(etapes[i], etape(QString("Combo10_%1").arg(premier + i), tab));
    }
    form->addRow("Notes", nomme(new QPlainTextEdit(tab), notes));
    return tab;
  };
  auto* demarrage = new QWidget;
  auto* form = new QFormLayout(demarrage);
  form->addRow("Analyse", etape("Combo8", demarrage));
  form->addRow("Planification", etape("Combo9", demarrage));
  form->addRow("Notes", nomme(new QPlainTextEdit(demarrage), "Text6"));
  inner->addTab(demarrage, "Démarrage");
  inner->addTab(phase({"Plan de cours", "Devis pédagogique", "Guide d'apprentissage", "Activités d'apprentissage",
                       "Évaluations", "Scénarisation", "Révision de contenu", "Révision linguistique",
                       "Révision pédagogique"},
                      0, "Text7"),
                "Conception");
  inner->addTab(phase({"Mise en page", "Illustrations", "Intégration Web", "Épreuves", "Impression"}, 9, "Text8"),
                "Production");
  inner->addTab(phase({"Diffusion", "Suivi des inscriptions"}, 14, "Text9"), "Implantation");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(inner);
  return page;
}

QWidget* ppgestion::ongletTexte(const char* name) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(nomme(new QPlainTextEdit(page), name));
  return page;
}

QWidget* ppgestion::ongletAcces() {
  auto* page = new QWidget;
  charges_ = new PairSelector("Chargés de projet", {"cpd", "cpa", "Command9", "Command10"}, page);
  imprimees_ = new PairSelector("Composantes Imprimées finales", {"cimpd", "cimpa", "acimp", "rcimp"}, page);
  technologiques_ =
      new PairSelector("Composantes technologiques finales", {"cintd", "cinta", "acint", "rcint"}, page);
  documentation_ = new PairSelector("Documentation de projet cours", {"docud", "docua", "adocu", "rdocu"}, page);
  // The fifth slot is left null because this sheet has no follow-up pair; PairesAcces skips null
  // selectors.
  paires_ = {charges_, imprimees_, technologiques_, documentation_, nullptr};
  sauvegarder_ = nomme(new QPushButton("Sauvegarder les modification", page), "sauvegarder_permission");
  annuler_ = nomme(new QPushButton("Annuler", page), "Command2");
  auto* grid = new QGridLayout;
  grid->addWidget(charges_, 0, 0);
  grid->addWidget(documentation_, 0, 1);
  grid->addWidget(imprimees_, 1, 0);
  grid->addWidget(technologiques_, 1, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(sauvegarder_);
  boutons->addWidget(annuler_);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(grid, 1);
  layout->addLayout(boutons);
  connect(sauvegarder_, &QPushButton::clicked, this, [this] { sauvegarder_permission_Click(); });
  // Cancelling asks nothing: the tab goes back to what the repository holds.
  connect(annuler_, &QPushButton::clicked, this, [this] { populerongletacces(projet()); });
  return page;
}

// Only std::exception is caught; its text is shown as a critical message and the handler's
// remaining steps are skipped.
template <class Handler>
void ppgestion::safely(Handler handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    messages_.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
  }
}

// propre_ owns a docbase built here on first use; after initdocu, docbase_ points to the caller's
// docbase, which this window does not own.
foncDocBase& ppgestion::docu() {
  if (!docbase_) {
    propre_ = std::make_unique<foncDocBase>(messages_);
    docbase_ = propre_.get();
  }
  return *docbase_;
}

void ppgestion::initdocu(foncDocBase& pdocu) { docbase_ = &pdocu; }

void ppgestion::projetencours(const QString& pstr) {
  labelnocours_->setText(pstr);
  // The pairs are emptied first so the previous project's lists are never shown under the new
  // number.
  clearongletsecurite();
  // Another project: whatever was read for the last one no longer applies.
  if (onglet_->currentIndex() == kOngletAcces) populerongletacces(pstr);
}

// The label is the only record of the current project; saving and "Annuler" both read it from
// here.
QString ppgestion::projet() const { return labelnocours_->text(); }

void ppgestion::ongletClick(int index) {
  if (index == kOngletAcces) populerongletacces(projet());
}

void ppgestion::clearongletsecurite() {
  paires_.vider();
}

void ppgestion::populerongletacces(const QString& cours) {
  // Clearing first means a read that throws leaves the pairs empty rather than showing stale
  // lists.
  clearongletsecurite();
  safely([&] {
    tolvane::desktop::WaitCursor attente;
    const auto acces = tolvane::courses::populerongletacces(docu(), cours.toStdString());
    const auto present = [](const std::string& id) { return !tolvane::text::trim(id).empty(); };
    // A pair whose sub-folder is missing cannot be saved: it is shown unusable.
    const std::pair<PairSelector*, std::string> paires[] = {
        {imprimees_, acces.ids.dimp}, {technologiques_, acces.ids.dint}, {documentation_, acces.ids.ddoc}};
    for (const auto& [paire, id] : paires) {
      paire->setPairEnabled(present(id));
      paire->setToolTip(present(id) ? QString()
                                    : "Ce sous-dossier manque dans le projet ; « Afficher la sécurité » le recrée.");
    }
    // The lists are filled into every pair, including ones shown disabled.
    paires_.remplir(acces.listes);
  });
}

// The lists are read back from the widgets as they now stand, including edits not yet saved.
tolvane::courses::ListesAcces ppgestion::listes() const { return paires_.lire(); }

void ppgestion::sauvegarder_permission_Click() {
  if (messages_.show("voulez-vous appliquer ces configurations de sécurités ?", MessageIcon::Question,
                     MessageButtons::OkCancel) != MessageAnswer::Ok) {
    return;
  }
  safely([&] {
    {
      // The wait cursor is scoped to the save alone, so it is gone before the success message
      // appears.
      tolvane::desktop::WaitCursor attente;
      tolvane::courses::sauvegarderGestion(docu(), projet().toStdString(), listes());
    }
    // Shown only when sauvegarderGestion returned without throwing; a failure shows its error
    // instead.
    messages_.show("sécurité appliquée avec succès", MessageIcon::Information, MessageButtons::Ok);
  });
}
