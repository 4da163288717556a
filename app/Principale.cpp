#include "Principale.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "WaitCursor.h"
#include "Reapplication.h"
#include "ajoutercours.h"
#include "ecranmenage.h"
#include "fenetrereapplication.h"
#include "ajouterprojet.h"
#include "ppgestion.h"
#include "securite.h"
#include "securitepgen.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"

using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::app::ProjectKind;

namespace {

constexpr const char* kGroupeGestion = "service de la conception gestion";
constexpr const char* kGroupeAdmin = "admingroup";
const QString kReserveAdmin = QStringLiteral("Réservé aux membres du groupe admingroup.");

QString q(const std::string& text) { return QString::fromStdString(text); }

// Keeps a control disabled for the length of a scope.
class DisabledDuring {
 public:
  explicit DisabledDuring(QWidget* widget) : widget_(widget) { widget_->setEnabled(false); }
  ~DisabledDuring() { widget_->setEnabled(true); }
  DisabledDuring(const DisabledDuring&) = delete;
  DisabledDuring& operator=(const DisabledDuring&) = delete;

 private:
  QWidget* widget_;
};

QPushButton* bouton(const char* name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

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
  listecours_->setSortingEnabled(false);
  listecours_->header()->setSortIndicatorShown(true);
  listecours_->header()->setSectionsClickable(true);
  listecours_->viewport()->installEventFilter(this);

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
  auto* commandes = new QHBoxLayout;
  for (QPushButton* b : {command1_, command2_, gererCabinet_, menage_}) commandes->addWidget(b);
  commandes->addStretch();
  commandes->addWidget(quitter_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filtres);
  layout->addWidget(listecours_, 1);
  layout->addLayout(commandes);
  resize(1200, 640);

  connect(typeprojet_, &QComboBox::activated, this, [this] { safely([this] { typeprojetClick(); }); });
  connect(etat_, &QComboBox::activated, this, [this] { safely([this] { etatClick(); }); });
  connect(listecours_->header(), &QHeaderView::sectionClicked, this, [this](int c) { colonneClick(c); });
  connect(command1_, &QPushButton::clicked, this, [this] { safely([this] { ajouterProjet(); }); });
  connect(listecours_, &QTreeWidget::itemDoubleClicked, this, [this] { safely([this] { afficherSecurite(); }); });
  connect(aGestion_, &QAction::triggered, this, [this] { safely([this] { afficherGestion(); }); });
  connect(aSecur_, &QAction::triggered, this, [this] { safely([this] { afficherSecurite(); }); });
  connect(aProp_, &QAction::triggered, this, [this] { safely([this] { afficherProprietes(); }); });
  connect(gererCabinet_, &QPushButton::clicked, this, [this] { safely([this] { gererCabinets(); }); });
  connect(command2_, &QPushButton::clicked, this, [this] { safely([this] { reappliquerToutesLesSecurites(); }); });
  connect(menage_, &QPushButton::clicked, this, [this] { safely([this] { ouvrirMenage(); }); });
  connect(quitter_, &QPushButton::clicked, this, [this] { quitterClick(); });
  appliquerDroits(false);
}

Principale::~Principale() = default;

template <class Handler>
void Principale::safely(Handler handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    messages_.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
  }
}

ProjectKind Principale::mode() const {
  return typeprojet_->currentText() == tolvane::app::kModeGeneral ? ProjectKind::General : ProjectKind::Course;
}

bool Principale::membre(const std::string& user, const std::string& group) {
  try {
    return docbase_->estmembredugroupe(user, group);
  } catch (const std::exception& e) {
    messages_.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
    return false;
  }
}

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
    appliquerDroits(membre(docbase_->rtloginmgr("username"), kGroupeAdmin));
    typeprojet_->clear();
    typeprojet_->addItem(tolvane::app::kModeCours);
    typeprojet_->addItem(tolvane::app::kModeGeneral);
    typeprojet_->setCurrentText(tolvane::app::kModeCours);
    populerdropboxcours();
  } catch (const std::exception& e) {
    messages_.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
  }
  return true;
}

void Principale::appliquerDroits(bool administrateur) {
  // Administrators' commands stay visible to the others, unavailable, and say why.
  gererCabinet_->setEnabled(administrateur);
  gererCabinet_->setToolTip(administrateur ? QString() : kReserveAdmin);
  menage_->setEnabled(administrateur);
  menage_->setToolTip(administrateur ? QString() : kReserveAdmin);
}

void Principale::initialiserColonnes(ProjectKind kind) {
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

void Principale::remplirEtats(ProjectKind kind) {
  etat_->clear();
  const auto states = tolvane::app::loadStates(*docbase_, kind);
  const QString all = q(tolvane::app::allStates(kind));
  etat_->addItem(all);
  etat_->setCurrentText(all);
  if (!states) {
    messages_.show("la requete marche pas", MessageIcon::None, MessageButtons::Ok);
  } else {
    for (const auto& state : *states) etat_->addItem(q(state));
  }
  remplirListe(kind, all);
}

void Principale::populerdropboxcours() { remplirEtats(ProjectKind::Course); }
void Principale::populerdropboxprojet() { remplirEtats(ProjectKind::General); }
void Principale::populerlalistedescours(const QString& lacategorie) { remplirListe(ProjectKind::Course, lacategorie); }
void Principale::populerlalistedesprojets(const QString& lacategorie) {
  remplirListe(ProjectKind::General, lacategorie);
}

void Principale::remplirListe(ProjectKind kind, const QString& lacategorie) {
  DisabledDuring filtreBloque(etat_);
  tolvane::desktop::WaitCursor attente;
  listecours_->clear();
  sortOrder_ = Qt::AscendingOrder;
  const auto projects = tolvane::app::loadProjects(*docbase_, kind, lacategorie.toStdString());
  initialiserColonnes(kind);
  if (!projects) {
    messages_.show("la requete marche pas", MessageIcon::None, MessageButtons::Ok);
    return;
  }
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(projects->size()));
  for (const auto& cells : *projects) {
    QStringList texts;
    for (const auto& cell : cells) texts << q(cell);
    items << new QTreeWidgetItem(texts);
  }
  listecours_->addTopLevelItems(items);
  listecours_->sortItems(sortColumn_, sortOrder_);
  listecours_->header()->setSortIndicator(sortColumn_, sortOrder_);
}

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
    populerlalistedesprojets(etat_->currentText());
  } else {
    populerlalistedescours(etat_->currentText());
  }
}

void Principale::colonneClick(int column) {
  if (column == sortColumn_) {
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  }
  sortColumn_ = column;
  listecours_->sortItems(sortColumn_, sortOrder_);
  listecours_->header()->setSortIndicator(sortColumn_, sortOrder_);
}

bool Principale::eventFilter(QObject* watched, QEvent* event) {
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

std::optional<std::string> Principale::projetChoisi() {
  const auto selected = listecours_->selectedItems();
  if (selected.isEmpty()) {
    messages_.show("Choisissez d'abord un projet dans la liste.", MessageIcon::Information, MessageButtons::Ok);
    return std::nullopt;
  }
  return selected.front()->text(0).toStdString();
}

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

void Principale::ouvrirSecurite(const QString& cours) {
  if (!securite_) securite_ = new securite(messages_, this);
  securite_->initdocu(*docbase_);
  securite_->S_projetencours(cours);
  securite_->mode_traitement("manuel");
  securite_->show();
  securite_->raise();
  securite_->activateWindow();
}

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

void Principale::reappliquerToutesLesSecurites() {
  if (messages_.show(tolvane::courses::kQuestionReapplication, MessageIcon::Question, MessageButtons::YesNo) !=
      tolvane::MessageAnswer::Yes) {
    return;
  }
  if (!reapplication_) reapplication_ = new fenetrereapplication(this);
  const auto bilan = reapplication_->executer(*docbase_);
  if (bilan.echecListe) messages_.show("la requete marche pas", MessageIcon::None, MessageButtons::Ok);
}

void Principale::ouvrirMenage() {
  if (!ecranmenage_) ecranmenage_ = new ecranmenage(messages_, this);
  ecranmenage_->initdocu(*docbase_);
  ecranmenage_->show();
  ecranmenage_->raise();
  ecranmenage_->activateWindow();
}

void Principale::quitterClick() {
  QApplication::closeAllWindows();
  emit finDuProgramme();
}
