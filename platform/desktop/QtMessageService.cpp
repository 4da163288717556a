/*
 * Shows modal message boxes and chooses the window each box belongs to. owner() tries, in order,
 * the active modal widget, the active window, the last top-level window LastWindow saw shown or
 * activated that is still visible, and finally the parent given to setParent. The event filter is
 * installed the first time instance() runs, through setParent or owner(), so windows shown before
 * then are not remembered. show maps the program's icon and button enums onto QMessageBox, and
 * maps the button clicked back onto an answer.
 */
#include "QtMessageService.h"

#include <QApplication>
#include <QMessageBox>

namespace tolvane::desktop {

namespace {

// Remembers the window the user last brought up, for boxes opened when no window is active
// (no window manager, or focus elsewhere).
class LastWindow : public QObject {
 public:
  static LastWindow& instance() {
    // Created once, on first use, and installed on the application, so qApp must already exist at
    // that point.
    static LastWindow* tracker = [] {
      auto* t = new LastWindow;
      qApp->installEventFilter(t);
      return t;
    }();
    return *tracker;
  }
  // A window that has been hidden is skipped, and QPointer turns null once the window is
  // destroyed.
  QWidget* window() const { return last_ && last_->isVisible() ? last_.data() : nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
      auto* widget = qobject_cast<QWidget*>(watched);
      // Message boxes are excluded so a box never becomes the owner of the next one. Tool windows
      // and popups do not count either.
      if (widget && widget->isWindow() && !qobject_cast<QMessageBox*>(widget) &&
          (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog)) {
        last_ = widget;
      }
    }
    // Returning false lets every event go on to its target.
    return false;
  }

 private:
  QPointer<QWidget> last_;
};

}  // namespace

void QtMessageService::startTracking() { LastWindow::instance(); }

QWidget* QtMessageService::owner() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  if (QWidget* last = LastWindow::instance().window()) return last;
  return parent_.data();
}

MessageAnswer QtMessageService::show(const std::string& text, MessageIcon icon, MessageButtons buttons,
                                     const std::string& title) {
  QMessageBox box(owner());
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(text));
  switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
  }
  // exec returns the standard button that was clicked. Any other result means the box was closed
  // without a button.
  switch (box.exec()) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    // Closed without a button: a question counts as refused.
    default:
      // Closing without a button gives Cancel for OK/Cancel, No for Yes/No, and Ok for OK alone.
      if (buttons == MessageButtons::OkCancel) return MessageAnswer::Cancel;
      return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  }
}

}  // namespace tolvane::desktop
