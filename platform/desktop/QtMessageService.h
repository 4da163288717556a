// Message boxes for the whole program: modal, untitled unless a window gives a title, with the
// icon and buttons asked for; standard buttons read in French once Qt's translation is loaded.
#pragma once

#include <QPointer>
#include <QWidget>

#include "MessageService.h"

namespace tolvane::desktop {

class QtMessageService : public MessageService {
 public:
  // Boxes are centred on the parent while it lives.
  void setParent(QWidget* parent) { parent_ = parent; }
  MessageAnswer show(const std::string& text, MessageIcon icon, MessageButtons buttons,
                     const std::string& title) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace tolvane::desktop
