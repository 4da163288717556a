/*
 * A group box of two lists, names without access on the left and names with access on the right.
 * Names move between them by the arrow buttons or by double-click, and changed() is emitted after
 * every move. Each list has a filter box that matches ignoring case and accents through
 * foldForSearch; the box shows only when the list holds more names than fit, or while it holds
 * text. Lists are filled from and read back as std::string vectors, and filter visibility is
 * recomputed after fills, moves, resizes and showing.
 */
#include "PairSelector.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane::widgets {
namespace {

// A list shows about this many names before it needs its filter box; the real figure, once the
// list has its size on screen, is what its viewport holds.
constexpr int kRowsBeforeShown = 8;

// ExtendedSelection lets several names move in one click.
QListWidget* newList(const char* name, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setMinimumWidth(170);
  list->setMinimumHeight(120);
  return list;
}

QLineEdit* newFilter(const char* listName, QWidget* parent) {
  auto* filter = new QLineEdit(parent);
  // The filter's object name is derived from its list's: a list "x" gets "x_filtre".
  filter->setObjectName(QString::fromLatin1(listName) + "_filtre");
  filter->setPlaceholderText(QStringLiteral("Filtrer…"));
  filter->setClearButtonEnabled(true);
  filter->setVisible(false);
  return filter;
}

// While the list is hidden or empty its height tells nothing, so the estimate of 8 is used.
// Otherwise the viewport height is divided by the first row's height, with a minimum of 1: 200 px
// over 18 px rows gives 11.
int rowsShown(const QListWidget* list) {
  if (!list->isVisible() || list->count() == 0) return kRowsBeforeShown;
  const int row = list->sizeHintForRow(0);
  return row > 0 ? std::max(1, list->viewport()->height() / row) : kRowsBeforeShown;
}

}  // namespace

// NFD splits an accented letter into its base and a non-spacing mark; the marks are dropped and
// the rest case-folded, so "Été" becomes "ete".
QString foldForSearch(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString folded;
  folded.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    if (c.category() != QChar::Mark_NonSpacing) folded += c;
  }
  return folded.toCaseFolded();
}

PairSelector::PairSelector(const QString& title, const Names& names, QWidget* parent) : QGroupBox(title, parent) {
  candidates_ = newList(names.candidates, this);
  holders_ = newList(names.holders, this);
  candidateFilter_ = newFilter(names.candidates, this);
  holderFilter_ = newFilter(names.holders, this);
  add_ = new QPushButton(QStringLiteral("-->"), this);
  add_->setObjectName(names.add);
  add_->setToolTip(QStringLiteral("Donner l'accès aux noms choisis"));
  remove_ = new QPushButton(QStringLiteral("<--"), this);
  remove_->setObjectName(names.remove);
  remove_->setToolTip(QStringLiteral("Retirer l'accès aux noms choisis"));

  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  buttons->addWidget(add_);
  buttons->addWidget(remove_);
  buttons->addStretch();
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Candidats"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Ont accès"), this), 0, 2);
  grid->addWidget(candidateFilter_, 1, 0);
  grid->addWidget(holderFilter_, 1, 2);
  grid->addWidget(candidates_, 2, 0);
  grid->addLayout(buttons, 2, 1);
  grid->addWidget(holders_, 2, 2);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  // Buttons move the current selection; a double-click moves just the item clicked.
  connect(add_, &QPushButton::clicked, this, [this] { moveSelected(candidates_, holders_); });
  connect(remove_, &QPushButton::clicked, this, [this] { moveSelected(holders_, candidates_); });
  connect(candidates_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { moveItem(item); });
  connect(holders_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { moveItem(item); });
  connect(candidateFilter_, &QLineEdit::textChanged, this, [this] { applyFilter(candidates_, candidateFilter_); });
  connect(holderFilter_, &QLineEdit::textChanged, this, [this] { applyFilter(holders_, holderFilter_); });
}

void PairSelector::fill(QListWidget* list, const std::vector<std::string>& names) {
  list->clear();
  for (const auto& name : names) list->addItem(QString::fromStdString(name));
  // Reapplies the list's current filter so new names obey text already typed.
  applyFilter(list, list == candidates_ ? candidateFilter_ : holderFilter_);
  updateFilters();
}

void PairSelector::setCandidates(const std::vector<std::string>& names) { fill(candidates_, names); }
void PairSelector::setHolders(const std::vector<std::string>& names) { fill(holders_, names); }

// Reads every item in list order, hidden ones included, so a filter never drops names from what
// candidates() or holders() return.
std::vector<std::string> PairSelector::names(const QListWidget* list) {
  std::vector<std::string> all;
  all.reserve(static_cast<std::size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i) all.push_back(list->item(i)->text().toStdString());
  return all;
}

std::vector<std::string> PairSelector::candidates() const { return names(candidates_); }
std::vector<std::string> PairSelector::holders() const { return names(holders_); }

void PairSelector::clear() {
  candidates_->clear();
  holders_->clear();
  updateFilters();
}

// The group box itself stays enabled, which is why moveItem also checks the list's own state.
void PairSelector::setPairEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{candidates_, holders_, add_, remove_, candidateFilter_,
                                                    holderFilter_}) {
    w->setEnabled(enabled);
  }
}

void PairSelector::moveSelected(QListWidget* from, QListWidget* to) {
  QList<QListWidgetItem*> moving;
  // Items are gathered first because takeItem shifts the rows of a list walked by index; selected
  // names hidden by the filter stay where they are.
  for (int i = 0; i < from->count(); ++i) {
    QListWidgetItem* item = from->item(i);
    if (item->isSelected() && !item->isHidden()) moving << item;
  }
  if (moving.isEmpty()) return;
  for (QListWidgetItem* item : moving) {
    // Moved items are appended to the target list, whose filter then decides whether they show.
    to->addItem(from->takeItem(from->row(item)));
  }
  from->clearSelection();
  applyFilter(to, to == candidates_ ? candidateFilter_ : holderFilter_);
  updateFilters();
  // Emitted only when at least one name moved.
  emit changed();
}

void PairSelector::moveItem(QListWidgetItem* item) {
  if (!item || !isEnabled()) return;
  QListWidget* from = item->listWidget();
  if (!from || !from->isEnabled()) return;
  // Clearing first makes the double-clicked item the only one moved.
  from->clearSelection();
  item->setSelected(true);
  moveSelected(from, from == candidates_ ? holders_ : candidates_);
}

void PairSelector::applyFilter(QListWidget* list, const QLineEdit* filter) {
  const QString wanted = foldForSearch(filter->text().trimmed());
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    // An empty or all-space filter shows every item.
    item->setHidden(!wanted.isEmpty() && !foldForSearch(item->text()).contains(wanted));
  }
}

void PairSelector::updateFilters() {
  // A filter that is in use stays, or its list would stay narrowed with no way to widen it.
  const auto update = [](QLineEdit* filter, const QListWidget* list) {
    filter->setVisible(!filter->text().isEmpty() || list->count() > rowsShown(list));
  };
  update(candidateFilter_, candidates_);
  update(holderFilter_, holders_);
}

void PairSelector::resizeEvent(QResizeEvent* event) {
  // rowsShown depends on the viewport's size and the list's visibility, so the filter boxes are
  // decided again on both events.
  QGroupBox::resizeEvent(event);
  updateFilters();
}

void PairSelector::showEvent(QShowEvent* event) {
  QGroupBox::showEvent(event);
  updateFilters();
}

}  // namespace tolvane::widgets
