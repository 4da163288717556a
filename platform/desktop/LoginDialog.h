// The login window: docbase (from the docbase directory), user, password and domain. Takes the
// docbases and the preset values in, hands the typed values out; knows nothing of sessions.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QLabel;

namespace tolvane::desktop {

struct LoginValues {
  std::string docbase;
  std::string user;
  std::string password;
  std::string domain;
};

class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  LoginDialog(const std::vector<std::string>& docbases, const LoginValues& preset, QWidget* parent = nullptr);
  LoginValues values() const;
  // Shown under the fields, for instance why the previous attempt failed.
  void setMessage(const QString& message, const QString& detail = {});

 private:
  QComboBox* docbase_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLineEdit* domain_;
  QLabel* message_;
};

}  // namespace tolvane::desktop
