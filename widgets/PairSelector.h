// A "candidates → holders" pair: two lists and the two buttons that move names between them,
// under a frame title. Each list that holds more names than it can show gets a filter box above
// it; a move acts on what the filtered list shows. A double-click moves the name it hits. Used
// by every security window; the window owns it and reads the names back when it saves.
#pragma once

#include <QGroupBox>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tolvane::widgets {

class PairSelector : public QGroupBox {
  Q_OBJECT
 public:
  // The object names the window's controls are known by.
  struct Names {
    const char* candidates;
    const char* holders;
    const char* add;     // candidates → holders, "-->"
    const char* remove;  // holders → candidates, "<--"
  };

  PairSelector(const QString& title, const Names& names, QWidget* parent = nullptr);

  void setCandidates(const std::vector<std::string>& names);
  void setHolders(const std::vector<std::string>& names);
  // Every name, those hidden by a filter included, in list order.
  std::vector<std::string> candidates() const;
  std::vector<std::string> holders() const;
  void clear();
  // Lists and buttons usable or not; the filter boxes follow.
  void setPairEnabled(bool enabled);

  QListWidget* candidateList() const { return candidates_; }
  QListWidget* holderList() const { return holders_; }
  QLineEdit* candidateFilter() const { return candidateFilter_; }
  QLineEdit* holderFilter() const { return holderFilter_; }

  // Moves the selected (and visible) names from one list to the end of the other, in list
  // order; nothing without a selection.
  void moveSelected(QListWidget* from, QListWidget* to);

 signals:
  // A name was moved by the user.
  void changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fill(QListWidget* list, const std::vector<std::string>& names);
  static std::vector<std::string> names(const QListWidget* list);
  void applyFilter(QListWidget* list, const QLineEdit* filter);
  void updateFilters();
  void moveItem(QListWidgetItem* item);

  QListWidget* candidates_;
  QListWidget* holders_;
  QLineEdit* candidateFilter_;
  QLineEdit* holderFilter_;
  QPushButton* add_;
  QPushButton* remove_;
};

// Text compared the way a reader does: case and accents ignored.
QString foldForSearch(const QString& text);

}  // namespace tolvane::widgets
