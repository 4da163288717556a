// What the general-project windows share: text conversions, the hourglass over one window, and
// the guard that turns a repository error into a message instead of an ended program.
#pragma once

#include <QString>
#include <QWidget>
#include <exception>
#include <string>
#include <vector>

#include "MessageService.h"

namespace tolvane::generalprojects::fenetres {

inline QString q(const std::string& texte) { return QString::fromStdString(texte); }
inline std::string s(const QString& texte) { return texte.toStdString(); }

// The hourglass over this window only: a question asked meanwhile keeps the usual pointer.
class Sablier {
 public:
  explicit Sablier(QWidget* fenetre) : fenetre_(fenetre) { fenetre_->setCursor(Qt::WaitCursor); }
  ~Sablier() { fenetre_->unsetCursor(); }
  Sablier(const Sablier&) = delete;
  Sablier& operator=(const Sablier&) = delete;

 private:
  QWidget* fenetre_;
};

// Runs a handler; a repository error is shown and the window goes on. True when it went through.
template <class Handler>
bool prudemment(MessageService& messages, Handler handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    messages.show(e.what(), MessageIcon::Critical, MessageButtons::Ok);
    return false;
  }
}

template <class T>
T* nomme(T* widget, const char* name) {
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

}  // namespace tolvane::generalprojects::fenetres
