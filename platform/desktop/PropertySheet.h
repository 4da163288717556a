// "DcProperties": the property sheet of one repository object, with a general page and a
// "sécurité" page listing its ACL and every accessor with the name of its permit. Takes the
// values in (ObjectProperties); reading them from the repository is loadObjectProperties'.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "dfc/Id.h"

class QTabWidget;

namespace DFCLib {
class Session;
}

namespace tolvane::desktop {

struct ObjectProperties {
  std::string id;
  std::string name;
  std::string type;
  std::vector<std::string> paths;
  std::string owner;
  std::string modified;
  std::string aclName;
  std::string aclDomain;
  struct Entry {
    std::string accessor;
    std::string permit;  // the permit's name
    bool group = false;
  };
  std::vector<Entry> entries;
};

// Throws DFCLib::Error when the object cannot be read.
ObjectProperties loadObjectProperties(DFCLib::Session& session, const DFCLib::Id& id);
std::string permitName(int permit);

class PropertySheet : public QDialog {
  Q_OBJECT
 public:
  PropertySheet(const ObjectProperties& properties, const QString& page, QWidget* parent = nullptr);
  QString currentPage() const;

 private:
  QTabWidget* pages_;
};

}  // namespace tolvane::desktop
