#include "ajoutercours.h"

#include <QEvent>
#include <QFormLayout>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "CreationCours.h"
#include "WaitCursor.h"
#include "foncDocBase.h"

using tolvane::MessageAnswer;
using tolvane::MessageButtons;
using tolvane::MessageIcon;

namespace {

template <class T>
T* nomme(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

ajoutercours::ajoutercours(tolvane::MessageService& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
  setObjectName("ajoutercours");
  setWindowTitle("Ajouter un projet de cours");
  setModal(false);

  ncours_ = nomme(new QLineEdit(this), "ncours");
  // Three, three and two letters or digits; the hyphens are part of the mask.
  ncours_->setInputMask("NNN-NNN-NN;_");
  ncours_->setMaxLength(10);
  ncours_->setMinimumWidth(ncours_->fontMetrics().horizontalAdvance("MMM-MMM-MM") + 24);
  ncours_->installEventFilter(this);
  noption_ = nomme(new QLineEdit(this), "noption");
  nversion_ = nomme(new QLineEdit(this), "nversion");
  ok_ = nomme(new QPushButton("OK", this), "OKButton");
  ok_->setDefault(true);
  annuler_ = nomme(new QPushButton("Annuler", this), "CancelButton");

  auto* form = new QFormLayout;
  auto* label1 = nomme(new QLabel("Numéro de projet de cours", this), "Label1");
  auto* label2 = nomme(new QLabel("Option", this), "Label2");
  auto* label3 = nomme(new QLabel("Version", this), "Label3");
  form->addRow(label1, ncours_);
  form->addRow(label2, noption_);
  form->addRow(label3, nversion_);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(ok_);
  boutons->addWidget(annuler_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(boutons);

  connect(ok_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  connect(annuler_, &QPushButton::clicked, this, [this] { terminer(); });
}

ajoutercours::~ajoutercours() = default;

bool ajoutercours::eventFilter(QObject* watched, QEvent* event) {
  // A click in the empty masked box would leave the cursor mid-mask and the first characters
  // typed in the wrong place: an empty number always starts at its first character.
  if (watched == ncours_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)) {
    QTimer::singleShot(0, ncours_, [box = ncours_] {
      if (QString(box->text()).remove('-').trimmed().isEmpty()) box->setCursorPosition(0);
    });
  }
  return QDialog::eventFilter(watched, event);
}

foncDocBase& ajoutercours::docu() {
  if (!docbase_) {
    propre_ = std::make_unique<foncDocBase>(messages_);
    docbase_ = propre_.get();
  }
  return *docbase_;
}

void ajoutercours::initdocu(foncDocBase& pdocu) { docbase_ = &pdocu; }

void ajoutercours::terminer() {
  hide();
  ncours_->clear();
  noption_->clear();
  nversion_->clear();
}

void ajoutercours::OKButton_Click() {
  std::optional<std::string> numero;
  {
    tolvane::desktop::WaitCursor attente;
    numero = tolvane::courses::numeroDeCours(
        {ncours_->text().toStdString(), noption_->text().toStdString(), nversion_->text().toStdString()});
  }
  if (!numero) {
    messages_.show("numéro de projet de cours Invalide", MessageIcon::Warning, MessageButtons::Ok);
    return;
  }
  if (messages_.show("voulez-vous créer le dossier de cours " + *numero + " ?", MessageIcon::Question,
                     MessageButtons::OkCancel) != MessageAnswer::Ok) {
    terminer();
    return;
  }
  try {
    const auto existant = [&] {
      messages_.show(tolvane::courses::kCoursExistant, MessageIcon::Warning, MessageButtons::Ok);
      terminer();
    };
    if (docu().dossiercoursexiste(*numero)) return existant();
    std::optional<std::string> id;
    {
      tolvane::desktop::WaitCursor attente;
      id = tolvane::courses::creerProjetCours(docu(), *numero);
    }
    // Another desk created it since the check above.
    if (!id) return existant();
    try {
      docu().afficherproprietes(*id, static_cast<std::uintptr_t>(winId()));
    } catch (const std::exception& e) {
      // The project exists: a property sheet that cannot open is told, and the work goes on.
      messages_.show(e.what(), MessageIcon::Warning, MessageButtons::Ok);
    }
    terminer();
    emit coursCree(QString::fromStdString(*numero));
  } catch (const std::exception& e) {
    // Nothing was created: the dialog keeps what was typed, so the user can try again.
    messages_.show(std::string(e.what()) + "\nLe projet n'a pas été créé.", MessageIcon::Critical,
                   MessageButtons::Ok);
  }
}
