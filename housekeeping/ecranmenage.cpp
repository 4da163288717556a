/*
 * Implements the clean-up window. The constructor builds the widgets and lists the folder rules
 * from tableDuMenage. Command1_Click asks the question, then runs effectuerlemenage on the docbase
 * that docu() gives. During the run the window is application modal, and suivre updates the label,
 * the bar and the count on each progress call. suivre also pumps events, so a click on Annuler can
 * set arret_, the flag the run reads between statements. When the run returns or throws, the
 * window goes back to non modal and montrerBilan replaces the text with the per-folder summary.
 * enCours_ blocks a second run and makes a close act as a cancel.
 */
#include "ecranmenage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foncDocBase.h"

using tolvane::MessageAnswer;
using tolvane::MessageButtons;
using tolvane::MessageIcon;
using tolvane::housekeeping::BilanMenage;
using tolvane::housekeeping::ProgressionMenage;

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

ecranmenage::ecranmenage(tolvane::MessageService& messages, QWidget* parent) : QWidget(parent), messages_(messages) {
  setObjectName("ecranmenage");
  setWindowFlag(Qt::Window);
  setWindowTitle("fonctions de rangement");

  command1_ = new QPushButton("déclancher la procédure de ménage des types dans les dossier de projets de cours", this);
  command1_->setObjectName("Command1");
  etape_ = new QLabel(this);
  etape_->setObjectName("etape");
  etape_->setWordWrap(true);
  compte_ = new QLabel(this);
  compte_->setObjectName("compte");
  barre_ = new QProgressBar(this);
  barre_->setObjectName("progression");
  barre_->setVisible(false);
  annuler_ = new QPushButton("Annuler", this);
  annuler_->setObjectName("annuler");
  annuler_->setToolTip("Arrête après l'instruction en cours ; ce qui est déjà fait reste fait.");
  annuler_->setVisible(false);
  bilan_ = new QPlainTextEdit(this);
  bilan_->setObjectName("bilan");
  bilan_->setReadOnly(true);
  bilan_->setVisible(false);

  // Before a run the window says what the run will do.
  QStringList regles;
  const auto& table = tolvane::housekeeping::tableDuMenage();
  for (const auto& c : table) {
    // Only the last step of a pattern starts from dm_document, which sends it to the folder's
    // final type. Keeping just those rows gives one line per folder pattern, so regles.size() is
    // the folder count shown beside the full statement count.
    if (c.typeori == "dm_document") regles << QString("%1  →  %2").arg(q(c.dossier), q(c.typedest));
  }
  etape_->setText(QString("Chaque document prend le type du dossier où il se trouve : %1 instructions, %2 dossiers. "
                          "Les autres types ne sont pas touchés.")
                      .arg(table.size())
                      .arg(regles.size()));
  bilan_->setPlainText(regles.join("\n"));
  bilan_->setVisible(true);

  auto* haut = new QHBoxLayout;
  haut->addWidget(command1_);
  haut->addStretch();
  auto* suivi = new QHBoxLayout;
  suivi->addWidget(barre_, 1);
  suivi->addWidget(annuler_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(haut);
  layout->addWidget(etape_);
  layout->addLayout(suivi);
  layout->addWidget(compte_);
  layout->addWidget(bilan_, 1);
  resize(760, 420);

  connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
  // This only sets the flag that the running effectuerlemenage reads between two statements. The
  // click is delivered mid-run because suivre calls processEvents. Disabling the button keeps a
  // second click from appending the note again.
  connect(annuler_, &QPushButton::clicked, this, [this] {
    arret_ = true;
    annuler_->setEnabled(false);
    etape_->setText(etape_->text() + " — arrêt demandé");
  });
}

ecranmenage::~ecranmenage() = default;

// When initdocu was never called, docu() makes a docbase of its own, with the window's message
// service. propre_ owns that docbase, and docbase_ points at whichever one is in use.
foncDocBase& ecranmenage::docu() {
  if (!docbase_) {
    propre_ = std::make_unique<foncDocBase>(messages_);
    docbase_ = propre_.get();
  }
  return *docbase_;
}

void ecranmenage::initdocu(foncDocBase& pdocu) { docbase_ = &pdocu; }

QString ecranmenage::bilan() const { return bilan_->toPlainText(); }

void ecranmenage::closeEvent(QCloseEvent* event) {
  if (enCours_) {
    annuler_->click();  // the run ends after its statement; then the window can close
    // Ignoring the close keeps the window and its widgets alive while the run still calls suivre
    // on them. The user closes again once the summary is shown.
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void ecranmenage::Command1_Click() {
  if (enCours_) return;
  // Any answer other than Ok hides the whole window rather than just dismissing the question, and
  // no statement runs.
  if (messages_.show(tolvane::housekeeping::kQuestionMenage, MessageIcon::Question, MessageButtons::OkCancel) !=
      MessageAnswer::Ok) {
    hide();
    return;
  }
  // The flag is cleared before each run, so a cancel left over from the previous run is not seen
  // by this one.
  arret_ = false;
  enCours_ = true;
  command1_->setEnabled(false);
  annuler_->setEnabled(true);
  annuler_->setVisible(true);
  barre_->setVisible(true);
  barre_->setValue(0);
  bilan_->clear();
  bilan_->setVisible(false);
  // Other windows wait while the docbase is re-typing their documents.
  changerModalite(Qt::ApplicationModal);
  // If the run throws, for instance inside an open transaction, this default summary stays. The
  // window then reports zero instructions and lists no folder.
  BilanMenage bilan;
  try {
    bilan = tolvane::housekeeping::effectuerlemenage(
        docu(), [this](const ProgressionMenage& p) { suivre(p); }, &arret_);
  } catch (const std::exception& e) {
    messages_.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
  }
  // These steps run whether the run returned or threw a std::exception, so the window does not
  // stay application modal.
  enCours_ = false;
  changerModalite(Qt::NonModal);
  command1_->setEnabled(true);
  annuler_->setVisible(false);
  montrerBilan(bilan);
}

void ecranmenage::changerModalite(Qt::WindowModality modalite) {
  // Qt takes a new modality only from a hidden window, and forgets an old one only on hiding it
  // while it still has it.
  const bool visible = isVisible();
  if (visible) hide();
  setWindowModality(modalite);
  if (visible) show();
}

void ecranmenage::suivre(const ProgressionMenage& p) {
  // The range is set on every call because total is only known from the progress data.
  barre_->setRange(0, static_cast<int>(p.total));
  const auto& c = p.changement;
  if (p.moment == ProgressionMenage::Moment::Avant) {
    etape_->setText(QString("Règle %1 de %2 : %3 (%4 → %5)")
                        .arg(p.rang)
                        .arg(p.total)
                        .arg(q(c.dossier), q(c.typeori), q(c.typedest)));
  } else {
    // The bar moves only after a statement. With rang n of N it reads n/N once statement n is
    // done, and a cancelled run leaves it at the last finished rank.
    barre_->setValue(static_cast<int>(p.rang));
  }
  compte_->setText(QString("Documents retypés jusqu'ici : %1").arg(p.retypes));
  // This lets the window repaint and the Annuler click be handled while effectuerlemenage still
  // holds the call stack. Without it, the cancel flag could only be set after the run had ended.
  QApplication::processEvents();
}

void ecranmenage::montrerBilan(const BilanMenage& bilan) {
  QStringList lignes;
  // executees counts failed statements too, so a "Terminé" line can sit above failure lines in the
  // summary.
  etape_->setText(bilan.annule ? QString("Arrêté après %1 instructions sur %2.").arg(bilan.executees).arg(bilan.total)
                               : QString("Terminé : %1 instructions exécutées.").arg(bilan.executees));
  compte_->setText(QString("Documents retypés : %1").arg(bilan.retypes()));
  for (const auto& d : bilan.dossiers) {
    lignes << QString("%1 : %2 documents retypés").arg(q(d.dossier)).arg(d.retypes);
    for (const auto& e : d.echecs) {
      lignes << QString("    échec (%1 → %2) : %3").arg(q(e.changement.typeori), q(e.changement.typedest), q(e.message));
    }
  }
  bilan_->setPlainText(lignes.join("\n"));
  bilan_->setVisible(true);
}
