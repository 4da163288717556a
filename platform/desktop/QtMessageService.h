// Message boxes for the whole program: modal, untitled unless a window gives a title, with the
// icon and buttons asked for; standard buttons read in French once Qt's translation is loaded.
// A box belongs to the window the user is working in, so it never opens behind it.
#pragma once

#include <QPointer>
#include <QWidget>

#include "MessageService.h"

namespace tolvane::desktop {

class QtMessageService : public MessageService {
 public:
  // Boxes are centred on the window in use: the active one, else the one last shown, else this
  // parent while it lives.
  void setParent(QWidget* parent) {
    parent_ = parent;
    startTracking();
  }
  QWidget* owner() const;
  MessageAnswer show(const std::string& text, MessageIcon icon, MessageButtons buttons,
                     const std::string& title) override;

 private:
  static void startTracking();
  QPointer<QWidget> parent_;
};

}  // namespace tolvane::desktop
