/*
 * Builds the login window from a list of docbases and preset values, and hands the typed values
 * back through values() once the window closes. The constructor gives every child widget an object
 * name so callers and tests can reach it with findChild. setMessage shows the label under the form
 * only while its text is non-empty, so a message set before the window runs is already visible
 * when it opens.
 */
#include "LoginDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane::desktop {

LoginDialog::LoginDialog(const std::vector<std::string>& docbases, const LoginValues& preset, QWidget* parent)
    : QDialog(parent) {
  setObjectName("LoginDialog");
  setWindowTitle(tr("Connexion à la DocBase"));
  docbase_ = new QComboBox(this);
  docbase_->setObjectName("docbase");
  for (const auto& name : docbases) docbase_->addItem(QString::fromStdString(name));
  // With an empty preset the first docbase stays selected. On a combo that cannot be edited,
  // setCurrentText only selects an item that matches, so a preset missing from the list also
  // leaves the first one selected.
  if (!preset.docbase.empty()) docbase_->setCurrentText(QString::fromStdString(preset.docbase));
  user_ = new QLineEdit(QString::fromStdString(preset.user), this);
  user_->setObjectName("user");
  password_ = new QLineEdit(QString::fromStdString(preset.password), this);
  password_->setObjectName("password");
  password_->setEchoMode(QLineEdit::Password);
  domain_ = new QLineEdit(QString::fromStdString(preset.domain), this);
  domain_->setObjectName("domain");
  message_ = new QLabel(this);
  message_->setObjectName("message");
  message_->setWordWrap(true);
  // Stays hidden and takes no room until setMessage receives non-empty text.
  message_->hide();

  auto* form = new QFormLayout;
  form->addRow(tr("DocBase :"), docbase_);
  form->addRow(tr("Utilisateur :"), user_);
  form->addRow(tr("Mot de passe :"), password_);
  form->addRow(tr("Domaine :"), domain_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("buttons");
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  // The window still opens when there is no docbase, and values() then returns an empty docbase
  // name.
  if (docbases.empty()) setMessage(tr("Aucune DocBase n'a été trouvée."));
  (user_->text().isEmpty() ? user_ : password_)->setFocus();
}

LoginValues LoginDialog::values() const {
  return {docbase_->currentText().toStdString(), user_->text().toStdString(), password_->text().toStdString(),
          domain_->text().toStdString()};
}

// Empty text hides the label again. The detail only ever appears as a tooltip, for instance the
// server's full error text behind a short failure line.
void LoginDialog::setMessage(const QString& message, const QString& detail) {
  message_->setText(message);
  message_->setToolTip(detail);
  message_->setVisible(!message.isEmpty());
}

}  // namespace tolvane::desktop
