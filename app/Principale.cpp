/*
 * The main course-project window: it builds the filters, the project tree, the command buttons and
 * the status bar, and routes each command through a handler that turns thrown errors into
 * messages. After demarrer connects and admits the user, data flows from the kind chosen in
 * typeprojet_ to chargerEtats, which fills etat_, then to remplirListe, which loads LigneProjet
 * rows, sorts and sizes them and reads the total; appliquerRecherche then hides rows and majCompte
 * writes the count. Sorting (sortColumn_, sortOrder_), the shown kind (colonnes_) and user column
 * widths guarded by ajustement_ and glissement_ are shared across these steps. Each child window
 * is created on first use and handed the same foncDocBase each time it opens.
 */
#include "Principale.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "WaitCursor.h"
#include "Reapplication.h"
#include "ajoutercours.h"
#include "ecranmenage.h"
#include "fenetrereapplication.h"
#include "ajouterprojet.h"
#include "PairSelector.h"
#include "ppgestion.h"
#include "securite.h"
#include "securitepgen.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"

using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::app::ProjectKind;

namespace {

// Admission group: demarrer lets in members of this group or of the admin group.
constexpr const char* kGroupeGestion = "service de la conception gestion";
// Membership in this group is what enables the cabinet and cleanup commands.
constexpr const char* kGroupeAdmin = "admingroup";
// Tooltip shown on the admin-only buttons while they are disabled.
const QString kReserveAdmin = QStringLiteral("Réservé aux membres du groupe admingroup.");

QString q(const std::string& text) { return QString::fromStdString(text); }

// Keeps a control disabled for the length of a scope.
class DisabledDuring {
 public:
  // Used around a list load so the state filter cannot be activated mid-load. The destructor
  // re-enables the widget whatever its earlier state, and still runs when the load throws.
  explicit DisabledDuring(QWidget* widget) : widget_(widget) { widget_->setEnabled(false); }
  ~DisabledDuring() { widget_->setEnabled(true); }
  DisabledDuring(const DisabledDuring&) = delete;
  DisabledDuring& operator=(const DisabledDuring&) = delete;

 private:
  QWidget* widget_;
};

// Marks the program's own changes to the column widths, so they are not taken for the user's.
class Drapeau {
 public:
  // Restores the earlier value rather than false, so nested use works. For example, an outer guard
  // saves false and sets true, and an inner one saves true; when the inner ends the flag is still
  // true, and when the outer ends it is false.
  explicit Drapeau(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~Drapeau() { flag_ = before_; }
  Drapeau(const Drapeau&) = delete;
  Drapeau& operator=(const Drapeau&) = delete;

 private:
  bool& flag_;
  bool before_;
};

// Creates a button owned by its Qt parent and gives it an object name so it can be found by name.
QPushButton* bouton(const char* name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

// A widest column that content alone may ask for; wider text shows in full as a tooltip.
constexpr int kLargeurMaximale = 640;
// Room left beside the widest text of a column.
constexpr int kMarge = 12;

// A row of the list: sorts as French is read, and keeps its cells folded for the search box.
class LigneProjet : public QTreeWidgetItem {
 public:
  explicit LigneProjet(const QStringList& cells) : QTreeWidgetItem(cells) {
    // One text for the search: cells apart, so a match never spans two of them.
    recherche_ = tolvane::widgets::foldForSearch(cells.join(QChar('\n')));
  }
  // Called by QTreeWidget::sortItems. It compares the cells of the tree's current sort column, or
  // column 0 for an item outside a tree; compareForList returning a negative value means this row
  // sorts first.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return tolvane::app::compareForList(text(column), other.text(column)) < 0;
  }
  // The argument must already be folded with foldForSearch, as the stored text is, for accents and
  // case to be ignored.
  bool contient(const QString& folded) const { return recherche_.contains(folded); }

 private:
  QString recherche_;
};

// Shows a cell's whole text as a tooltip when the column is too narrow for it.
class CelluleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only ToolTip events on a valid cell are handled here. The room is the text sub-rectangle less
  // the focus-frame margin plus one on each side; if the text's advance exceeds it, the tooltip is
  // anchored to the cell rectangle so it goes when the cursor leaves. For example, 250 px of text
  // in 200 px of room shows it. Returning true in both branches keeps the view from showing
  // anything else.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QStyle* style = view->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view).width() - 2 * margin;
    if (cell.fontMetrics.horizontalAdvance(cell.text) > room) {
      QToolTip::showText(event->globalPos(), cell.text, view->viewport(), option.rect);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
};

// 0 gives "Aucun projet", 1 gives "1 projet" and 3 gives "3 projets".
QString projets(std::size_t n) {
  if (n == 0) return QStringLiteral("Aucun projet");
  return n == 1 ? QStringLiteral("1 projet") : QStringLiteral("%1 projets").arg(n);
}

// For example, n = 2 and total = 10 gives "2 projets affichés sur 10".
QString projetsAffiches(std::size_t n, std::size_t total) {
  const QString shown = n == 0   ? QStringLiteral("Aucun projet affiché")
                        : n == 1 ? QStringLiteral("1 projet affiché")
                                 : QStringLiteral("%1 projets affichés").arg(n);
  return QStringLiteral("%1 sur %2").arg(shown).arg(total);
}

}  // namespace

// docbase_ exists before any widget. Every widget is parented to this window or its children, so
// Qt deletes them with it.
Principale::Principale(tolvane::MessageService& messages, QWidget* parent)
    : QWidget(parent), messages_(messages), docbase_(std::make_unique<foncDocBase>(messages)) {
  setObjectName("Principale");
  setWindowTitle("Gestion des projets de cours");

  typeprojet_ = new QComboBox(this);
  typeprojet_->setObjectName("typeprojet");
  label1_ = new QLabel("Afficher les cours à l'état", this);
  label1_->setObjectName("Label1");
  etat_ = new QComboBox(this);
  etat_->setObjectName("etat");
  etat_->setMinimumContentsLength(24);
  listecours_ = new QTreeWidget(this);
  listecours_->setObjectName("listecours");
  listecours_->setRootIsDecorated(false);
  listecours_->setUniformRowHeights(true);
  listecours_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The tree does not sort on its own. colonneClick keeps the column and order in sortColumn_ and
  // sortOrder_, and remplirListe reapplies them after each reload.
  listecours_->setSortingEnabled(false);
  listecours_->header()->setSortIndicatorShown(true);
  listecours_->header()->setSectionsClickable(true);
  // The last column does not absorb spare room, so the header's length is the sum of the widths
  // ajusterColonnes sets, which adapterLargeurFenetre relies on.
  listecours_->header()->setStretchLastSection(false);
  listecours_->setItemDelegate(new CelluleDelegate(listecours_));
  listecours_->setAllColumnsShowFocus(true);
  // These filters send key presses on the tree, right clicks on its rows and presses on its header
  // to eventFilter.
  listecours_->viewport()->installEventFilter(this);
  listecours_->installEventFilter(this);
  listecours_->header()->viewport()->installEventFilter(this);
  recherche_ = new QLineEdit(this);
  recherche_->setObjectName("recherche");
  recherche_->setPlaceholderText("Rechercher dans la liste (Ctrl+F)");
  recherche_->setToolTip("Garde les projets dont une colonne contient ce texte, sans égard aux accents ni aux "
                         "majuscules. Échap l'efface; F5 relit la liste.");
  recherche_->setClearButtonEnabled(true);
  recherche_->setMinimumWidth(280);
  recherche_->installEventFilter(this);
  setTabOrder(etat_, recherche_);
  setTabOrder(recherche_, listecours_);
  barre_ = new QStatusBar(this);
  barre_->setObjectName("barreetat");
  barre_->setSizeGripEnabled(false);
  compte_ = new QLabel(barre_);
  compte_->setObjectName("compte");
  connexion_ = new QLabel(barre_);
  connexion_->setObjectName("connexion");
  compte_->setContentsMargins(6, 0, 6, 0);
  connexion_->setContentsMargins(6, 0, 6, 0);
  // The count takes the stretch on the left, and the connection label stays at the right edge.
  barre_->addWidget(compte_, 1);
  barre_->addPermanentWidget(connexion_);

  command1_ = bouton("Command1", "Ajouter un projet", this);
  command2_ = bouton("Command2", "Réappliquer toutes les sécurités", this);
  gererCabinet_ = bouton("btn_gerercabinet", "Gérer les cabinets des services", this);
  menage_ = bouton("menage", "menage", this);
  quitter_ = bouton("quitter", "quitter", this);
  command2_->setToolTip("Remet chaque projet de cours sur ses ACL et y redonne les accès qu'il montre.");

  prop_ = new QMenu("propriétés", this);
  prop_->setObjectName("prop");
  aSecur_ = prop_->addAction("Afficher la sécurité");
  aSecur_->setObjectName("a_secur");
  aProp_ = prop_->addAction("Afficher les propriétés");
  aProp_->setObjectName("A_prop");
  aGestion_ = prop_->addAction("Gestion de projet");
  aGestion_->setObjectName("a_gestion");

  auto* filtres = new QHBoxLayout;
  filtres->addWidget(typeprojet_);
  filtres->addSpacing(24);
  filtres->addWidget(label1_);
  filtres->addWidget(etat_);
  filtres->addStretch();
  filtres->addWidget(recherche_);
  auto* commandes = new QHBoxLayout;
  for (QPushButton* b : {command1_, command2_, gererCabinet_, menage_}) commandes->addWidget(b);
  commandes->addStretch();
  commandes->addWidget(quitter_);
  auto* contenu = new QVBoxLayout;
  contenu->addLayout(filtres);
  contenu->addWidget(listecours_, 1);
  contenu->addLayout(commandes);
  // The status bar runs along the window's bottom edge, outside the margins.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The style's standard margin is reused for the inner content, with half of it at the bottom
  // above the status bar.
  const int marge = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  contenu->setContentsMargins(marge, marge, marge, marge / 2);
  contenu->setSpacing(6);  // not the outer layout's none
  layout->addLayout(contenu, 1);
  layout->addWidget(barre_);
  // Default size. adapterLargeurFenetre may widen it once the first list is sized.
  resize(1200, 640);

  // activated is emitted only for a user's choice, so the setCurrentIndex calls made by
  // chargerEtats and actualiser do not trigger a second reload.
  connect(typeprojet_, &QComboBox::activated, this, [this] { safely([this] { typeprojetClick(); }); });
  connect(etat_, &QComboBox::activated, this, [this] { safely([this] { etatClick(); }); });
  connect(listecours_->header(), &QHeaderView::sectionClicked, this, [this](int c) { colonneClick(c); });
  // sectionResized also fires for the program's own resizing. ajustement_ excludes that, and
  // glissement_ keeps only drags with a mouse button down on the header; the width is stored under
  // the kind the columns show.
  connect(listecours_->header(), &QHeaderView::sectionResized, this, [this](int c, int, int width) {
    if (!ajustement_ && glissement_) largeursUtilisateur_[colonnes_][c] = width;
  });
  // A double-click on a divider fits the column to its text (the tree does it first): the user's width too.
  connect(listecours_->header(), &QHeaderView::sectionHandleDoubleClicked, this,
          [this](int c) { largeursUtilisateur_[colonnes_][c] = listecours_->columnWidth(c); });
  connect(recherche_, &QLineEdit::textChanged, this, [this] { safely([this] { appliquerRecherche(); }); });
  connect(command1_, &QPushButton::clicked, this, [this] { safely([this] { ajouterProjet(); }); });
  connect(listecours_, &QTreeWidget::itemDoubleClicked, this, [this] { safely([this] { afficherSecurite(); }); });
  connect(aGestion_, &QAction::triggered, this, [this] { safely([this] { afficherGestion(); }); });
  connect(aSecur_, &QAction::triggered, this, [this] { safely([this] { afficherSecurite(); }); });
  connect(aProp_, &QAction::triggered, this, [this] { safely([this] { afficherProprietes(); }); });
  connect(gererCabinet_, &QPushButton::clicked, this, [this] { safely([this] { gererCabinets(); }); });
  connect(command2_, &QPushButton::clicked, this, [this] { safely([this] { reappliquerToutesLesSecurites(); }); });
  connect(menage_, &QPushButton::clicked, this, [this] { safely([this] { ouvrirMenage(); }); });
  // Not wrapped in safely: closing raises nothing to report.
  connect(quitter_, &QPushButton::clicked, this, [this] { quitterClick(); });
  // The admin commands stay disabled until demarrer confirms membership of the admin group.
  appliquerDroits(false);
}

Principale::~Principale() = default;

// Only std::exception and its subclasses are caught. The user sees what() and the window keeps
// running.
template <class Handler>
void Principale::safely(Handler handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    messages_.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
  }
}

// Any text other than the general mode counts as the course mode, including the empty combo before
// demarrer fills it.
ProjectKind Principale::mode() const {
  return typeprojet_->currentText() == tolvane::app::kModeGeneral ? ProjectKind::General : ProjectKind::Course;
}

// A failed membership query is reported and then counted as not a member.
bool Principale::membre(const std::string& user, const std::string& group) {
  try {
    return docbase_->estmembredugroupe(user, group);
  } catch (const std::exception& e) {
    messages_.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
    return false;
  }
}

// Up to four login attempts, stopping at the first success. After a failure, or for a user in
// neither group, quitterClick closes the windows and emits finDuProgramme before false is
// returned.
bool Principale::demarrer() {
  bool connecte = false;
  for (int tentative = 1; tentative <= 4 && !connecte; ++tentative) {
    connecte = docbase_->connecteravecloginmanager();
  }
  if (!connecte) {
    messages_.show("connection impossible, fermeture de l'application en cours", MessageIcon::None,
                   MessageButtons::Ok);
    quitterClick();
    return false;
  }
  messages_.show("connecté", MessageIcon::None, MessageButtons::Ok);
  try {
    const std::string user = docbase_->rtloginmgr("username");
    if (!membre(user, kGroupeGestion) && !membre(user, kGroupeAdmin)) {
      messages_.show("vous n'êtes pas membre du groupe conception gestion, vous ne pouvez utiliser cette version du "
                     "programme",
                     MessageIcon::None, MessageButtons::Ok);
      quitterClick();
      return false;
    }
    // Only admin-group members get the cabinet and cleanup commands.
    appliquerDroits(membre(docbase_->rtloginmgr("username"), kGroupeAdmin));
    connexion_->setText(QStringLiteral("DocBase : %1 — Utilisateur : %2")
                            .arg(q(docbase_->rtloginmgr("docbasename")), q(docbase_->rtloginmgr("username"))));
    // setCurrentText does not emit activated, so the course states and list are filled explicitly
    // just after.
    typeprojet_->clear();
    typeprojet_->addItem(tolvane::app::kModeCours);
    typeprojet_->addItem(tolvane::app::kModeGeneral);
    typeprojet_->setCurrentText(tolvane::app::kModeCours);
    populerdropboxcours();
    // Called after the first fill so the header length reflects the columns as sized to their
    // content.
    adapterLargeurFenetre();
  } catch (const std::exception& e) {
    messages_.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
  }
  return true;
}

// The window is widened to max(current, min(wanted, permitted)) and never narrowed. For example, a
// 1500 px header, a 17 px scroll bar, 2 px of frame, 18 px of margins and 4 give 1541; on a screen
// with 1920 px available the permitted width is 1880, so the window goes from 1200 to 1541.
void Principale::adapterLargeurFenetre() {
  // Wide enough for every column when the screen allows it; not once the user has placed it.
  if (isVisible()) return;
  const QScreen* ecran = screen();
  if (!ecran) return;
  const int voulue = listecours_->header()->length() + listecours_->verticalScrollBar()->sizeHint().width() +
                     2 * listecours_->frameWidth() + 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 4;
  const int permise = ecran->availableGeometry().width() - 40;
  resize(std::max(width(), std::min(voulue, permise)), height());
}

void Principale::appliquerDroits(bool administrateur) {
  // Administrators' commands stay visible to the others, unavailable, and say why.
  gererCabinet_->setEnabled(administrateur);
  gererCabinet_->setToolTip(administrateur ? QString() : kReserveAdmin);
  menage_->setEnabled(administrateur);
  menage_->setToolTip(administrateur ? QString() : kReserveAdmin);
}

// Clears the tree, deleting its items, then sets the headers and default widths for the kind under
// the flag, so none of these widths are recorded as the user's. colonnes_ is set here and keys the
// user widths recorded afterwards.
void Principale::initialiserColonnes(ProjectKind kind) {
  Drapeau programme(ajustement_);
  colonnes_ = kind;
  const auto& columns = tolvane::app::listColumns(kind);
  QStringList headers;
  for (const auto& c : columns) headers << c.header;
  listecours_->clear();
  listecours_->setColumnCount(static_cast<int>(columns.size()));
  listecours_->setHeaderLabels(headers);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    listecours_->setColumnWidth(i, tolvane::app::twipsToPixels(columns[static_cast<std::size_t>(i)].widthTwips));
  }
}

void Principale::initialiserlagridpourpcours() { initialiserColonnes(ProjectKind::Course); }
void Principale::initialiserlagridpourpgen() { initialiserColonnes(ProjectKind::General); }

// The all-states entry comes first, carries itself as data and is selected. If loadStates fails,
// the message is shown and that entry is left alone. Each state's entry shows the text from
// visibleState and keeps the raw state as data, and its tooltip wraps the raw state in guillemets.
void Principale::chargerEtats(ProjectKind kind) {
  etat_->clear();
  const auto states = tolvane::app::loadStates(*docbase_, kind);
  const QString all = q(tolvane::app::allStates(kind));
  etat_->addItem(all, all);
  etat_->setCurrentIndex(0);
  if (!states) {
    messages_.show("la requete marche pas", MessageIcon::None, MessageButtons::Ok);
    return;
  }
  // The entry shows where the blanks are; its data is the state itself, for the query.
  for (const auto& state : *states) {
    etat_->addItem(tolvane::app::visibleState(q(state)), q(state));
    etat_->setItemData(etat_->count() - 1, QStringLiteral("« %1 »").arg(q(state)), Qt::ToolTipRole);
  }
}

// The list is filled for all states, matching the entry chargerEtats has just selected.
void Principale::remplirEtats(ProjectKind kind) {
  chargerEtats(kind);
  remplirListe(kind, q(tolvane::app::allStates(kind)));
}

// Every entry carries data, so the text fallback is used only when the combo has no current entry.
QString Principale::etatChoisi() const {
  const QVariant state = etat_->currentData();
  return state.isValid() ? state.toString() : etat_->currentText();
}

// The chosen state and the selected label are captured before chargerEtats resets the combo and
// remplirListe clears the tree. If the state is gone, findData gives -1 and all states stay
// chosen.
void Principale::actualiser() {
  const ProjectKind kind = mode();
  const QString etat = etatChoisi();
  const auto selected = listecours_->selectedItems();
  const QString choisi = selected.isEmpty() ? QString() : selected.front()->text(0);
  chargerEtats(kind);
  // The chosen state stays chosen while some project is still in it.
  const int index = etat_->findData(etat);
  if (index >= 0) etat_->setCurrentIndex(index);
  // true keeps the sort order and the horizontal scroll position.
  remplirListe(kind, etatChoisi(), true);
  if (choisi.isEmpty()) return;
  // The row is found again by its exact column-0 text, the first match if several, and only
  // reselected if the current search leaves it visible.
  const auto found = listecours_->findItems(choisi, Qt::MatchExactly, 0);
  if (!found.isEmpty() && !found.front()->isHidden()) {
    listecours_->setCurrentItem(found.front());
    listecours_->scrollToItem(found.front());
  }
}

void Principale::populerdropboxcours() { remplirEtats(ProjectKind::Course); }
void Principale::populerdropboxprojet() { remplirEtats(ProjectKind::General); }
void Principale::populerlalistedescours(const QString& lacategorie) { remplirListe(ProjectKind::Course, lacategorie); }
void Principale::populerlalistedesprojets(const QString& lacategorie) {
  remplirListe(ProjectKind::General, lacategorie);
}

// WaitCursor changes the cursor for the scope. total_ is cleared first so a failed load leaves a
// plain count in majCompte. A new fill resets the order to ascending but keeps the sort column.
void Principale::remplirListe(ProjectKind kind, const QString& lacategorie, bool garderOrdre) {
  DisabledDuring filtreBloque(etat_);
  tolvane::desktop::WaitCursor attente;
  listecours_->clear();
  if (!garderOrdre) sortOrder_ = Qt::AscendingOrder;
  total_.reset();
  const std::string categorie = lacategorie.toStdString();
  // Loaded before initialiserColonnes, which clears the tree again and sets the column count for
  // this kind.
  const auto projects = tolvane::app::loadProjects(*docbase_, kind, categorie);
  initialiserColonnes(kind);
  if (!projects) {
    messages_.show("la requete marche pas", MessageIcon::None, MessageButtons::Ok);
    majCompte();
    return;
  }
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(projects->size()));
  for (const auto& cells : *projects) {
    QStringList texts;
    for (const auto& cell : cells) texts << q(cell);
    items << new LigneProjet(texts);
  }
  listecours_->addTopLevelItems(items);
  // Sorting goes through LigneProjet::operator<, using the column and order in force.
  listecours_->sortItems(sortColumn_, sortOrder_);
  listecours_->header()->setSortIndicator(sortColumn_, sortOrder_);
  ajusterColonnes(kind);
  if (!garderOrdre) listecours_->horizontalScrollBar()->setValue(0);  // a new list shows its first column
  // For the all-states category the rows just loaded are the total; otherwise countProjects reads
  // the kind's total, which may come back empty.
  total_ = categorie == tolvane::app::allStates(kind) ? std::optional<std::size_t>(projects->size())
                                                       : tolvane::app::countProjects(*docbase_, kind);
  // The search text survives reloads, so it is reapplied to the new rows; this also writes the
  // count.
  appliquerRecherche();
}

// A width set by the user wins. Otherwise the content width plus kMarge is capped at
// kLargeurMaximale and kept no narrower than the default. For example, with a 96 px default, 700
// px of content gives min(712, 640) = 640, and 50 px gives max(96, 62) = 96.
void Principale::ajusterColonnes(ProjectKind kind) {
  Drapeau programme(ajustement_);
  const auto& columns = tolvane::app::listColumns(kind);
  const auto& choisies = largeursUtilisateur_[kind];
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    if (const auto it = choisies.find(c); it != choisies.end()) {
      listecours_->setColumnWidth(c, it->second);
      continue;
    }
    const int minimum = tolvane::app::twipsToPixels(columns[static_cast<std::size_t>(c)].widthTwips);
    listecours_->resizeColumnToContents(c);
    const int contenu = std::min(listecours_->columnWidth(c) + kMarge, kLargeurMaximale);
    listecours_->setColumnWidth(c, std::max(minimum, contenu));
  }
}

// The search text is trimmed and folded the same way as the rows, so an empty search shows every
// row. The cast holds because remplirListe adds only LigneProjet items.
void Principale::appliquerRecherche() {
  const QString voulu = tolvane::widgets::foldForSearch(recherche_->text().trimmed());
  for (int i = 0; i < listecours_->topLevelItemCount(); ++i) {
    auto* item = listecours_->topLevelItem(i);
    const bool garde = voulu.isEmpty() || static_cast<LigneProjet*>(item)->contient(voulu);
    item->setHidden(!garde);
    // A row out of sight is no longer the one the commands act on.
    if (!garde && item->isSelected()) item->setSelected(false);
  }
  majCompte();
}

// With all states chosen and nothing hidden, the plain count is shown; otherwise shown-over-total
// when the total is known. For example, a chosen state, 5 rows with 2 hidden and total_ = 40 give
// "3 projets affichés sur 40".
void Principale::majCompte() {
  std::size_t shown = 0;
  const auto rows = static_cast<std::size_t>(listecours_->topLevelItemCount());
  for (int i = 0; i < listecours_->topLevelItemCount(); ++i) {
    if (!listecours_->topLevelItem(i)->isHidden()) ++shown;
  }
  const bool parEtat = etatChoisi() != q(tolvane::app::allStates(colonnes_));
  if (!parEtat && shown == rows) {
    compte_->setText(projets(shown));
  } else if (total_) {
    compte_->setText(projetsAffiches(shown, *total_));
  } else {
    compte_->setText(projets(shown));
  }
}

// The management action exists only for courses. The states and list are reloaded for the newly
// chosen kind.
void Principale::typeprojetClick() {
  aGestion_->setVisible(mode() == ProjectKind::Course);
  if (mode() == ProjectKind::General) {
    populerdropboxprojet();
  } else {
    populerdropboxcours();
  }
}

void Principale::etatClick() {
  if (mode() == ProjectKind::General) {
    populerlalistedesprojets(etatChoisi());
  } else {
    populerlalistedescours(etatChoisi());
  }
}

// Clicking the current sort column flips the order; another column keeps the order in force. For
// example, column 0 ascending becomes descending after a click on 0, and a click on 2 then sorts
// column 2 descending. The indicator is set to match the order actually used.
void Principale::colonneClick(int column) {
  if (column == sortColumn_) {
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  }
  sortColumn_ = column;
  listecours_->sortItems(sortColumn_, sortOrder_);
  listecours_->header()->setSortIndicator(sortColumn_, sortOrder_);
}

// The row is scrolled into view first so the computed point is on screen. The menu opens 16 px in,
// under the selected row, or at the viewport's top-left when nothing is selected.
void Principale::ouvrirMenuClavier() {
  if (prop_->isVisible()) return;  // the platform may send both a context-menu event and the key
  const auto selected = listecours_->selectedItems();
  QPoint at(0, 0);
  if (!selected.isEmpty()) {
    listecours_->scrollToItem(selected.front());
    const QRect row = listecours_->visualItemRect(selected.front());
    at = QPoint(row.left() + 16, row.bottom());
  }
  prop_->popup(listecours_->viewport()->mapToGlobal(at));
}

// Menu key or Shift+F10 opens the row menu. Enter is taken with no modifier or only the keypad
// one, since OR-ing in KeypadModifier equals it only then. Enter is consumed even with no
// selection; other keys return false and go to the tree.
bool Principale::keyOnList(QKeyEvent* key) {
  const bool menu = key->key() == Qt::Key_Menu ||
                    (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
  if (menu) {
    ouvrirMenuClavier();
    return true;
  }
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      (key->modifiers() | Qt::KeypadModifier) == Qt::KeypadModifier) {
    // What a double-click does, on the selected row.
    if (!listecours_->selectedItems().isEmpty()) safely([this] { afficherSecurite(); });
    return true;
  }
  return false;
}

// These keys reach the window when the focused child does not consume them. QKeySequence::Find is
// the platform's find shortcut, such as Ctrl+F.
void Principale::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
    safely([this] { actualiser(); });
    return;
  }
  if (event->matches(QKeySequence::Find)) {
    recherche_->setFocus(Qt::ShortcutFocusReason);
    recherche_->selectAll();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Escape in the search is consumed only when there is text to clear; otherwise it passes on. Down
// moves focus to the list. Header-viewport presses and releases only toggle glissement_ and are
// passed on.
bool Principale::eventFilter(QObject* watched, QEvent* event) {
  if (watched == recherche_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape && !recherche_->text().isEmpty()) {
      recherche_->clear();
      return true;
    }
    if (key == Qt::Key_Down) {
      // From the search to the rows it kept, the first one chosen when none was.
      listecours_->setFocus(Qt::TabFocusReason);
      if (listecours_->selectedItems().isEmpty()) {
        for (int i = 0; i < listecours_->topLevelItemCount(); ++i) {
          if (!listecours_->topLevelItem(i)->isHidden()) {
            listecours_->setCurrentItem(listecours_->topLevelItem(i));
            break;
          }
        }
      }
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched == listecours_) {
    if (event->type() == QEvent::KeyPress) return keyOnList(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
      ouvrirMenuClavier();
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched == listecours_->header()->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) glissement_ = true;
    if (event->type() == QEvent::MouseButtonRelease) glissement_ = false;
    return QWidget::eventFilter(watched, event);
  }
  // A right press selects the row under the cursor, or clears the selection on empty space. The
  // release opens the menu at the cursor. Both are consumed so the tree's own right-click handling
  // does not run; with no row, the menu's actions report through projetChoisi.
  if (watched == listecours_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      if (event->type() == QEvent::MouseButtonPress) {
        QTreeWidgetItem* item = listecours_->itemAt(mouse->position().toPoint());
        if (item) {
          listecours_->setCurrentItem(item);
        } else {
          listecours_->clearSelection();
          listecours_->setCurrentItem(nullptr);
        }
      } else {
        prop_->popup(listecours_->viewport()->mapToGlobal(mouse->position().toPoint()));
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Hidden rows are dropped before choosing, and the label is the row's first column.
std::optional<std::string> Principale::projetChoisi() {
  auto selected = listecours_->selectedItems();
  selected.removeIf([](const QTreeWidgetItem* item) { return item->isHidden(); });
  if (selected.isEmpty()) {
    messages_.show("Choisissez d'abord un projet dans la liste.", MessageIcon::Information, MessageButtons::Ok);
    return std::nullopt;
  }
  return selected.front()->text(0).toStdString();
}

// Each dialog and its connection are made once. After a general project is created, the list is
// reloaded only if general projects are still shown, then the security window opens on the new
// path. After a course is created, the list is reloaded and the course's security window opens.
void Principale::ajouterProjet() {
  if (mode() == ProjectKind::General) {
    if (!ajouterprojet_) {
      ajouterprojet_ = new ajouterprojet(messages_, this);
      connect(ajouterprojet_, &ajouterprojet::projetCree, this, [this](const QString& chemin) {
        safely([&] {
          if (mode() == ProjectKind::General) etatClick();  // the new project joins the list
          ouvrirSecuritePgen("projet", chemin);
        });
      });
    }
    ajouterprojet_->initdocu(*docbase_);
    ajouterprojet_->show();
    ajouterprojet_->raise();
    ajouterprojet_->activateWindow();
    return;
  }
  if (!ajoutercours_) {
    ajoutercours_ = new ajoutercours(messages_, this);
    connect(ajoutercours_, &ajoutercours::coursCree, this,
            [this](const QString& cours) {
              safely([&] {
                etatClick();  // the new project joins the list
                ouvrirSecurite(cours);
              });
            });
  }
  // As the course dialog has always done: shown first, then given the session.
  ajoutercours_->show();
  ajoutercours_->raise();
  ajoutercours_->activateWindow();
  ajoutercours_->initdocu(*docbase_);
}

// Created once and reused. The session is given before the project is set on it.
void Principale::ouvrirSecurite(const QString& cours) {
  if (!securite_) securite_ = new securite(messages_, this);
  securite_->initdocu(*docbase_);
  securite_->S_projetencours(cours);
  securite_->mode_traitement("manuel");
  securite_->show();
  securite_->raise();
  securite_->activateWindow();
}

// If libererModifications returns false, the window is left as it is and not reinitialized. A path
// is passed only in "projet" mode.
void Principale::ouvrirSecuritePgen(const QString& mode, const QString& chemin) {
  if (!securitepgen_) securitepgen_ = new securitepgen(messages_, this);
  // Edits left in the window are saved or dropped first, as the user says.
  if (!securitepgen_->libererModifications()) return;
  securitepgen_->initdocu(*docbase_);
  securitepgen_->init_letypedeprojet(mode);
  if (mode == "projet") securitepgen_->pgen_projetencours(chemin);
  securitepgen_->show();
  securitepgen_->raise();
  securitepgen_->activateWindow();
}

void Principale::gererCabinets() { ouvrirSecuritePgen("cabinet", {}); }

void Principale::afficherSecurite() {
  const auto label = projetChoisi();
  if (!label) return;
  // A general project's label is its full folder path.
  if (mode() == ProjectKind::General) {
    ouvrirSecuritePgen("projet", QString::fromStdString(*label));
    return;
  }
  ouvrirSecurite(QString::fromStdString(*label));
}

// The management action is hidden in general mode; this check also stops it for general projects.
void Principale::afficherGestion() {
  const auto label = projetChoisi();
  if (!label || mode() != ProjectKind::Course) return;
  if (!ppgestion_) ppgestion_ = new ppgestion(messages_, this);
  ppgestion_->initdocu(*docbase_);
  ppgestion_->projetencours(QString::fromStdString(*label));
  ppgestion_->show();
  ppgestion_->raise();
  ppgestion_->activateWindow();
}

// The folder id is looked up by kind. An empty id means no folder was found, and the user is
// warned instead. Otherwise the native handle of this window is passed with the id.
void Principale::afficherProprietes() {
  const auto label = projetChoisi();
  if (!label) return;
  // A general project's label is its full folder path: it is found by that path.
  const std::string id =
      mode() == ProjectKind::General ? docbase_->iddudossiermaitre(*label) : docbase_->iddudossiercours(*label);
  if (id.empty()) {
    messages_.show("Le dossier du projet " + *label + " est introuvable.", MessageIcon::Warning, MessageButtons::Ok);
    return;
  }
  docbase_->afficherproprietes(id, static_cast<std::uintptr_t>(winId()));
}

// Any answer other than Yes cancels. The reapplication window is made once; a failure to read the
// list is reported after it runs, and the project list is not reloaded.
void Principale::reappliquerToutesLesSecurites() {
  if (messages_.show(tolvane::courses::kQuestionReapplication, MessageIcon::Question, MessageButtons::YesNo) !=
      tolvane::MessageAnswer::Yes) {
    return;
  }
  if (!reapplication_) reapplication_ = new fenetrereapplication(this);
  const auto bilan = reapplication_->executer(*docbase_);
  if (bilan.echecListe) messages_.show("la requete marche pas", MessageIcon::None, MessageButtons::Ok);
}

// Created on first use. It gets the session again on each opening.
void Principale::ouvrirMenage() {
  if (!ecranmenage_) ecranmenage_ = new ecranmenage(messages_, this);
  ecranmenage_->initdocu(*docbase_);
  ecranmenage_->show();
  ecranmenage_->raise();
  ecranmenage_->activateWindow();
}

// Closes every top-level window, then signals; what ends the program is left to the signal's
// receivers.
void Principale::quitterClick() {
  QApplication::closeAllWindows();
  emit finDuProgramme();
}
