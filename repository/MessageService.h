// How the repository layer and the windows tell the user something and ask for an answer. One
// instance serves the whole program: message boxes in the application, a script in tests.
#pragma once

#include <string>

namespace tolvane {

enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows the text and waits for the user; the title is empty unless a window names one.
  virtual MessageAnswer show(const std::string& text, MessageIcon icon = MessageIcon::None,
                             MessageButtons buttons = MessageButtons::Ok, const std::string& title = {}) = 0;
};

}  // namespace tolvane
