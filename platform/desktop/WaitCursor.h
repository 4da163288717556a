// Shows the busy cursor for as long as it lives.
#pragma once

#include <QApplication>
#include <QCursor>

namespace tolvane::desktop {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace tolvane::desktop
