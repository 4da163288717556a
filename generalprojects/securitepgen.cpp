/*
 * Runs the security window for a general project or a department cabinet. It keeps a Securite in
 * securite_, passes each action to the generalprojects functions, and redraws from securite_. In
 * project mode, the pair of user lists and the default access come from the project. In cabinet
 * mode, a row chosen in a small tree reads that cabinet's default access and rows. Rows of
 * lesdroits_ carry their index into securite_.lesdroits, so they can be sorted freely. The rights
 * dialog and the add-folder dialog are made once and report back through signals, and saving,
 * Annuler and closing all go through sauvegarder or annuler inside prudemment.
 */
#include "securitepgen.h"

#include <QCloseEvent>
#include <QCollator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Ajouterdossiermaitre.h"
#include "Fenetres.h"
#include "PairSelector.h"
#include "WaitCursor.h"
#include "droitsdossierspgen.h"
#include "foncDocBase.h"

using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::widgets::PairSelector;
using namespace tolvane::generalprojects;
using namespace tolvane::generalprojects::fenetres;

namespace gp = tolvane::generalprojects;

namespace {

// The data role of column 0 that holds the row's index in securite_.lesdroits; sorting moves rows,
// so a row's place on screen is not that index.
constexpr int kIndex = Qt::UserRole;

// Names are compared as a reader expects: "Évaluation" with the E's, case aside.
class Rangee : public QTreeWidgetItem {
 public:
  Rangee() : QTreeWidgetItem(QTreeWidgetItem::UserType) {}
  bool operator<(const QTreeWidgetItem& other) const override {
    // One collator for the whole run: French of Canada, case aside, and numbers by value, so "Lot
    // 2" comes before "Lot 10".
    static const QCollator collateur = [] {
      QCollator c(QLocale(QLocale::French, QLocale::Canada));
      c.setCaseSensitivity(Qt::CaseInsensitive);
      c.setNumericMode(true);
      return c;
    }();
    // Compares on the tree's sort column; an item outside a tree compares names.
    const int colonne = treeWidget() ? treeWidget()->sortColumn() : 0;
    const int ordre = collateur.compare(text(colonne), other.text(colonne));
    // Equal cells keep a stable order: by name.
    return ordre != 0 ? ordre < 0 : collateur.compare(text(0), other.text(0)) < 0;
  }
};

QListWidget* listeAcces(const char* name, QWidget* parent) {
  auto* list = nomme(new QListWidget(parent), name);
  // Display only: default access is shown, never chosen.
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setFocusPolicy(Qt::NoFocus);
  return list;
}

void remplir(QListWidget* list, const Noms& noms) {
  list->clear();
  for (const auto& nom : noms) list->addItem(q(nom));
}

}  // namespace

securitepgen::securitepgen(tolvane::MessageService& messages, QWidget* parent) : QWidget(parent), messages_(messages) {
  setObjectName("securitepgen");
  setWindowFlag(Qt::Window);
  setWindowTitle("Gestion de la sécurité");

  labelProjet_ = nomme(new QLabel("Projet", this), "Label4");
  projetencours_ = nomme(new QLineEdit(this), "projetencours");
  projetencours_->setReadOnly(true);
  // Tab skips the read-only path, but a click still lets the user select it.
  projetencours_->setFocusPolicy(Qt::ClickFocus);
  QFont gras = projetencours_->font();
  gras.setBold(true);
  projetencours_->setFont(gras);

  framepgen_ =
      nomme(new QGroupBox("Chargées de projet (droit d'accès complet à tous les répertoires)", this), "framepgen");
  usagers_ = new PairSelector({}, {"cpd", "cpa", "Command9", "Command10"}, framepgen_);
  usagers_->setObjectName("usagers");
  usagers_->setFlat(true);
  // The pair's generic captions give way to what these lists are here.
  if (auto* grille = qobject_cast<QGridLayout*>(usagers_->layout())) {
    const std::pair<int, const char*> legendes[] = {{0, "Liste des usagers disponibles"},
                                                    {2, "Liste des usagers affectés au projet"}};
    for (const auto& [colonne, texte] : legendes) {
      if (auto* item = grille->itemAtPosition(0, colonne)) {
        if (auto* label = qobject_cast<QLabel*>(item->widget())) label->setText(texte);
      }
    }
  }
  accesProjet_ = listeAcces("accèspardéfautprojet", framepgen_);
  auto* colonneAccesProjet = new QVBoxLayout;
  colonneAccesProjet->addWidget(nomme(new QLabel("Accès par défaut", framepgen_), "Label5"));
  colonneAccesProjet->addWidget(accesProjet_, 1);
  auto* dansPgen = new QHBoxLayout(framepgen_);
  dansPgen->addWidget(usagers_, 3);
  dansPgen->addLayout(colonneAccesProjet, 1);

  framecabinet_ = nomme(new QGroupBox("Cabinet principal", this), "framecabinet");
  cabinet_ = nomme(new QTreeWidget(framecabinet_), "cabinet");
  cabinet_->setColumnCount(1);
  cabinet_->setHeaderLabels({"Nom du cabinet"});
  cabinet_->setRootIsDecorated(false);
  cabinet_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Presses on the cabinet rows are watched so a click can be told from a keyboard move; see
  // eventFilter and the two connections below.
  cabinet_->viewport()->installEventFilter(this);
  accesCabinet_ = listeAcces("accespardéfaut", framecabinet_);
  auto* dansCabinet = new QGridLayout(framecabinet_);
  dansCabinet->addWidget(nomme(new QLabel("Accès par défaut", framecabinet_), "Label6"), 0, 1);
  dansCabinet->addWidget(cabinet_, 1, 0);
  dansCabinet->addWidget(accesCabinet_, 1, 1);
  dansCabinet->setColumnStretch(0, 1);
  dansCabinet->setColumnStretch(1, 1);
  // Vertically the cabinet box takes no more than it asks for; init_letypedeprojet sets the height
  // it asks for.
  framecabinet_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

  lesdroits_ = nomme(new QTreeWidget(this), "lesdroits");
  lesdroits_->setRootIsDecorated(false);
  lesdroits_->setUniformRowHeights(true);
  lesdroits_->setSelectionMode(QAbstractItemView::SingleSelection);
  lesdroits_->setAlternatingRowColors(true);
  // Qt's own sorting is off: a header click goes to colonneClick, which keeps the key and order in
  // sortColumn_ and sortOrder_.
  lesdroits_->setSortingEnabled(false);
  lesdroits_->header()->setSectionsClickable(true);
  lesdroits_->header()->setSortIndicatorShown(true);
  lesdroits_->setToolTip("Double-cliquez sur un sous-dossier pour modifier ses droits");

  command5_ = nomme(new QPushButton("Ajouter un sous dossier", this), "Command5");
  sauvegarder_ = nomme(new QPushButton("Sauvegarder les sécurité", this), "sauvegarder");
  sauvegarder_->setDefault(true);
  command7_ = nomme(new QPushButton("Annuler", this), "Command7");

  auto* ligneProjet = new QHBoxLayout;
  ligneProjet->addWidget(labelProjet_);
  ligneProjet->addWidget(projetencours_, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(command5_);
  boutons->addStretch();
  boutons->addWidget(sauvegarder_);
  boutons->addWidget(command7_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ligneProjet);
  layout->addWidget(framepgen_, 2);
  layout->addWidget(framecabinet_);
  layout->addWidget(nomme(new QLabel("Droits d'accès des sous-dossiers", this), "Label1"));
  layout->addWidget(lesdroits_, 3);
  layout->addLayout(boutons);
  resize(1160, 780);

  // Load: the columns, nothing modified.
  disposer();

  connect(usagers_, &PairSelector::changed, this, [this] { usagersDeplaces(); });
  connect(cabinet_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (pressionCabinet_) dejaChoisi_ = true;
    cabinetChoisi(item);
  });
  // A click on another row: the press sets pressionCabinet_, currentItemChanged chooses and sets
  // dejaChoisi_, and the click only resets both. A click on the row already current changes no
  // current item, so the click itself chooses it and the cabinet is read again. A keyboard move
  // chooses through currentItemChanged alone.
  connect(cabinet_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    const bool traite = dejaChoisi_;
    pressionCabinet_ = dejaChoisi_ = false;
    if (!traite) cabinetChoisi(item);
  });
  connect(lesdroits_->header(), &QHeaderView::sectionClicked, this, [this](int c) { colonneClick(c); });
  connect(lesdroits_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ouvrirDroits(item); });
  connect(command5_, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(sauvegarder_, &QPushButton::clicked, this, [this] { sauvegarderClick(); });
  // The window hides only when Command7_Click lets it close.
  connect(command7_, &QPushButton::clicked, this, [this] {
    if (Command7_Click()) hide();
  });
  // Starts in project mode; a caller switches with init_letypedeprojet.
  init_letypedeprojet("projet");
}

securitepgen::~securitepgen() = default;

foncDocBase& securitepgen::docu() {
  // Without initdocu before first use, the window makes a foncDocBase of its own, held by propre_.
  if (!docbase_) {
    propre_ = std::make_unique<foncDocBase>(messages_);
    docbase_ = propre_.get();
  }
  return *docbase_;
}

void securitepgen::initdocu(foncDocBase& pdocu) { docbase_ = &pdocu; }

void securitepgen::disposer() {
  QStringList titres;
  for (const auto& colonne : kColonnes) titres << QString::fromUtf8(colonne.titre);
  lesdroits_->clear();
  lesdroits_->setColumnCount(static_cast<int>(kColonnes.size()));
  lesdroits_->setHeaderLabels(titres);
  for (int c = 0; c < static_cast<int>(kColonnes.size()); ++c) {
    const int largeur = kColonnes[static_cast<std::size_t>(c)].largeur;
    // The last columns carry what the save needs; the user never sees them.
    lesdroits_->setColumnHidden(c, largeur == 0);
    // Widths in kColonnes are divided by 15 to give pixels; a largeur of 3000 gives 200.
    if (largeur > 0) lesdroits_->setColumnWidth(c, largeur / 15);
  }
  // The tree is emptied, and the window counts as unmodified.
  securite_.modifie = false;
}

bool securitepgen::eventFilter(QObject* watched, QEvent* event) {
  // A press on the cabinet rows starts a new choice; currentItemChanged, if it follows, marks that
  // choice as made.
  if (watched == cabinet_->viewport() && event->type() == QEvent::MouseButtonPress) {
    pressionCabinet_ = true;
    dejaChoisi_ = false;
  }
  // The press is passed on, so the tree still selects the row.
  return QWidget::eventFilter(watched, event);
}

void securitepgen::init_letypedeprojet(const QString& mode) {
  gp::init_letypedeprojet(securite_, s(mode));
  const bool projet = securite_.mode == Mode::projet;
  labelProjet_->setVisible(projet);
  projetencours_->setVisible(projet);
  framepgen_->setVisible(projet);
  framecabinet_->setVisible(!projet);
  if (!projet) {
    // populercabinet: the six cabinets, none chosen yet.
    const QSignalBlocker bloque(cabinet_);
    cabinet_->clear();
    for (const auto& nom : populercabinet()) cabinet_->addTopLevelItem(new QTreeWidgetItem(QStringList{q(nom)}));
    cabinet_->setCurrentItem(nullptr);
    cabinet_->clearSelection();
    // Six rows and no more: the room goes to the sub-folders.
    const int rangees = cabinet_->topLevelItemCount() + 1;
    const int hauteur =
        cabinet_->header()->sizeHint().height() + rangees * cabinet_->sizeHintForRow(0) + 2 * cabinet_->frameWidth();
    cabinet_->setFixedHeight(hauteur);
    accesCabinet_->setFixedHeight(hauteur);
  }
  afficher();
}

void securitepgen::pgen_projetencours(const QString& chemin) {
  // lu is false when the read did not go through.
  const bool lu = prudemment(messages_, [&] {
    tolvane::desktop::WaitCursor attente;
    gp::pgen_projetencours(docu(), securite_, s(chemin));
  });
  if (!lu) {
    // Half read is not to be saved: the window shows nothing it could write back.
    securite_.cpd.clear();
    securite_.cpa.clear();
    securite_.accesParDefaut.clear();
    securite_.lesdroits.clear();
    securite_.projetTrouve = false;
    securite_.modifie = false;
  }
  // Shown even after a failure: the path says which project it was.
  securite_.projetencours = s(chemin);
  afficher();
}

void securitepgen::afficher() {
  const bool projet = securite_.mode == Mode::projet;
  projetencours_->setText(q(securite_.projetencours));
  projetencours_->setCursorPosition(0);
  // Cabinet mode empties the pair and the project's default list; only the cabinet's default list
  // is filled.
  usagers_->setCandidates(projet ? securite_.cpd : Noms{});
  usagers_->setHolders(projet ? securite_.cpa : Noms{});
  remplir(accesProjet_, projet ? securite_.accesParDefaut : Noms{});
  remplir(accesCabinet_, projet ? Noms{} : securite_.accesParDefaut);
  afficherLesDroits();
  // Adding a sub-folder needs a parent: the found project folder, or a chosen cabinet.
  command5_->setEnabled(projet ? securite_.projetTrouve : !securite_.cabinet.empty());
  // Without its folder a project has nobody to assign: its save could only fail.
  usagers_->setPairEnabled(securite_.projetTrouve);
}

void securitepgen::remplirRangee(QTreeWidgetItem* item, int index) {
  // Cells come in column order from cellules, hidden columns included.
  const auto cellules = securite_.lesdroits[static_cast<std::size_t>(index)].cellules();
  for (int c = 0; c < static_cast<int>(cellules.size()); ++c) {
    item->setText(c, q(cellules[static_cast<std::size_t>(c)]));
  }
  // A long list of names is cut in its cell: the tip gives it whole, one name a line.
  for (int c : {1, 2}) item->setToolTip(c, item->text(c).split(';', Qt::SkipEmptyParts).join('\n'));
  item->setToolTip(0, item->text(0));
  // The index ties the row to its Ligne whatever the sort does; rangee finds the row from it.
  item->setData(0, kIndex, index);
}

// Rebuilds every row from securite_.lesdroits, then sorts with the current key and fits the names
// column.
void securitepgen::afficherLesDroits() {
  lesdroits_->clear();
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < static_cast<int>(securite_.lesdroits.size()); ++i) {
    auto* item = new Rangee;
    remplirRangee(item, i);
    items << item;
  }
  lesdroits_->addTopLevelItems(items);
  trier();
  ajusterNoms();
}

void securitepgen::ajusterNoms() {
  // The names need more room than their column was once given; never less than that, and never
  // so much that the rights go out of sight.
  const int prevue = kColonnes[0].largeur / 15;
  lesdroits_->resizeColumnToContents(0);
  // Worked example: with prevue 200, names needing 650 give 662, which is held at 600; names
  // needing 100 give 112, which is raised to 200.
  lesdroits_->setColumnWidth(0, std::clamp(lesdroits_->columnWidth(0) + 12, prevue, 3 * prevue));
}

QTreeWidgetItem* securitepgen::rangee(int index) const {
  // A linear search on the stored index; nullptr when no row carries it.
  for (int i = 0; i < lesdroits_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lesdroits_->topLevelItem(i);
    if (item->data(0, kIndex).toInt() == index) return item;
  }
  return nullptr;
}

void securitepgen::trier() {
  // The header arrow is set by hand, since Qt's own sorting is off.
  lesdroits_->header()->setSortIndicator(sortColumn_, sortOrder_);
  lesdroits_->sortItems(sortColumn_, sortOrder_);
}

void securitepgen::colonneClick(int column) {
  // As in the main window's list: the key again flips the order, another key keeps it.
  if (column == sortColumn_) {
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  }
  sortColumn_ = column;
  trier();
}

void securitepgen::cabinetChoisi(QTreeWidgetItem* item) {
  // currentItemChanged passes no item when the current row is cleared, and that chooses nothing.
  if (!item) return;
  // Kept to tell the two failures apart: choisircabinet changes the cabinet only once the cabinet
  // being left is done with.
  const std::string avant = securite_.cabinet;
  const std::string nom = s(item->text(0));
  const bool lu = prudemment(messages_, [&] {
    Sablier sablier(this);
    choisircabinet(docu(), securite_, nom);
  });
  if (!lu) {
    // By now the tree's current row is already the clicked one, so montrerCabinet puts it back on
    // securite_.cabinet.
    if (securite_.cabinet == avant) {
      // The save for the cabinet being left failed: the window stays on it, edits included.
      montrerCabinet();
    } else {
      // The new cabinet could not be read: none of the old rows may be saved under its name.
      securite_.lesdroits.clear();
      securite_.accesParDefaut.clear();
      securite_.modifie = false;
    }
  }
  afficher();
}

void securitepgen::montrerCabinet() {
  // Signals are blocked so that setting the row does not choose the cabinet again. The current row
  // is cleared first, so none stays current when no row matches, as before any choice.
  const QSignalBlocker bloque(cabinet_);
  cabinet_->setCurrentItem(nullptr);
  for (int i = 0; i < cabinet_->topLevelItemCount(); ++i) {
    if (s(cabinet_->topLevelItem(i)->text(0)) == securite_.cabinet) cabinet_->setCurrentItem(cabinet_->topLevelItem(i));
  }
}

void securitepgen::usagersDeplaces() {
  // The pair holds both lists now: each is copied back whole, and the window counts as modified.
  securite_.cpd = usagers_->candidates();
  securite_.cpa = usagers_->holders();
  securite_.modifie = true;
}

void securitepgen::ouvrirDroits(QTreeWidgetItem* item) {
  if (!item) return;
  // The index comes from the row's data, not from its place, which sorting changes.
  const int index = item->data(0, kIndex).toInt();
  DroitsDossier droits;
  // ouvrirdroits decides whether the row can be edited; false opens nothing.
  if (!ouvrirdroits(securite_, index, droits)) return;
  // Made and connected once; each opening fills it again.
  if (!droits_) {
    droits_ = new droitsdossierspgen(messages_, this);
    connect(droits_, &droitsdossierspgen::valide, this, [this](const DroitsDossier& d) { droitsValides(d); });
  }
  const Ligne& ligne = securite_.lesdroits[static_cast<std::size_t>(index)];
  droits_->initdocu(docu());
  // The name goes in first, because initialiserleschamps keeps it across its reset.
  droits_->nomdossierencours(q(ligne.nom));
  droits_->initialiserleschamps(q(ligne.lecture), q(ligne.ecriture), q(ligne.userdisp), q(ligne.publique), index,
                                q(ligne.id));
  droits_->show();
  droits_->raise();
  droits_->activateWindow();
}

void securitepgen::droitsValides(const DroitsDossier& droits) {
  if (!validerdroits(securite_, droits)) {
    messages_.show("Le sous-dossier « " + droits.nomdossier +
                       " » n'est plus dans la liste, qui a été relue depuis : ses droits n'ont pas été reportés.",
                   MessageIcon::Warning, MessageButtons::Ok);
    return;
  }
  // Only that row is refilled, then sorted again, since its new cells may move it.
  if (QTreeWidgetItem* item = rangee(droits.index)) remplirRangee(item, droits.index);
  trier();
}

void securitepgen::Command5_Click() {
  const bool projet = securite_.mode == Mode::projet;
  // The new folder's parent is the project path, or the chosen cabinet row.
  const std::string parent = projet ? securite_.projetencours : securite_.cabinet;
  if (parent.empty() || (projet && !securite_.projetTrouve)) {
    messages_.show(projet ? "Le dossier du projet " + parent + " est introuvable."
                          : std::string("Choisissez d'abord un cabinet dans la liste."),
                   MessageIcon::Information, MessageButtons::Ok);
    return;
  }
  // Made once; each folder it creates comes back to dossierCree with its parent and its row.
  if (!dossierMaitre_) {
    dossierMaitre_ = new Ajouterdossiermaitre(messages_, this);
    connect(dossierMaitre_, &Ajouterdossiermaitre::dossierCree, this,
            [this](const QString& chemin, const Ligne& ligne) { dossierCree(chemin, ligne); });
  }
  dossierMaitre_->initdocu(docu());
  dossierMaitre_->lepathdurep(q(parent));
  // Any cabinet is passed as "autre".
  dossierMaitre_->typedossierparent(projet ? "projet" : "autre");
  dossierMaitre_->show();
  dossierMaitre_->raise();
  dossierMaitre_->activateWindow();
}

void securitepgen::dossierCree(const QString& parent, const Ligne& ligne) {
  const std::string actuel = securite_.mode == Mode::projet ? securite_.projetencours : securite_.cabinet;
  // The window has moved to another folder since: the new one is listed when that one is shown.
  if (s(parent) != actuel) return;
  // Appended, so its index is the last one, size - 1; the other rows are not rebuilt.
  securite_.lesdroits.push_back(ligne);
  auto* item = new Rangee;
  remplirRangee(item, static_cast<int>(securite_.lesdroits.size()) - 1);
  lesdroits_->addTopLevelItem(item);
  trier();
  ajusterNoms();
  // The new row is made current wherever the sort put it.
  lesdroits_->setCurrentItem(item);
}

void securitepgen::sauvegarderClick() {
  // Stays false when nothing was saved or the save threw.
  bool sauve = false;
  prudemment(messages_, [&] {
    Sablier sablier(this);
    sauve = sauvegarder(docu(), securite_);
  });
  // Redrawn in every case, since a save puts the edited rows back to "non".
  afficherLesDroits();
  // A project, once saved, is done with; a cabinet stays for the next one.
  if (sauve && securite_.mode == Mode::projet) hide();
}

bool securitepgen::Command7_Click() {
  // Stays false unless annuler ran through and allowed closing, so a throwing save keeps the
  // window.
  bool fermer = false;
  prudemment(messages_, [&] {
    Sablier sablier(this);
    fermer = annuler(docu(), securite_);
  });
  afficherLesDroits();
  return fermer;
}

bool securitepgen::libererModifications() {
  if (!securite_.modifie) return true;
  // Cancel drops the edits here: the user is moving on to something else.
  return prudemment(messages_, [&] {
    Sablier sablier(this);
    annuler(docu(), securite_);
  });
}

void securitepgen::closeEvent(QCloseEvent* event) {
  // The title-bar close takes the Annuler path; an ignored close keeps the window and its edits.
  if (Command7_Click()) {
    event->accept();
  } else {
    event->ignore();
  }
}
