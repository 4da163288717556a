/*
 * Reads one repository object's properties into a plain ObjectProperties value and shows them in a
 * dialog with two tabs. loadObjectProperties does all the repository work. It requires a
 * sysobject, collects the folder paths only when the object is a folder, and fetches the ACL only
 * when the object names one, turning each accessor's numeric permit into a display name through
 * permitName. The PropertySheet constructor then only lays those values out: read-only labels on
 * the general tab, and a table that cannot be edited on the security tab. It opens on the tab
 * whose title matches the requested page.
 */
#include "PropertySheet.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dfc/Error.h"
#include "dfc/Session.h"

namespace tolvane::desktop {

// Permits 1 to 7 map onto the names in order, so 3 gives "Lecture" and 7 gives "Détruire". Any
// other value, such as 0 or 8, comes back as its decimal digits.
std::string permitName(int permit) {
  static const char* const kNames[] = {"Aucun accès", "Parcourir", "Lecture", "Annoter",
                                       "Version",     "Écriture",  "Détruire"};
  return permit >= 1 && permit <= 7 ? kNames[permit - 1] : std::to_string(permit);
}

ObjectProperties loadObjectProperties(DFCLib::Session& session, const DFCLib::Id& id) {
  auto object = session.getObject(id);
  auto* sysobject = dynamic_cast<DFCLib::SysObject*>(object.get());
  // Only a sysobject carries a name, an owner and an ACL. Any other object fails here with an
  // error naming its id, rather than producing a half-filled sheet.
  if (!sysobject) throw DFCLib::Error("l'objet " + id.text() + " n'a pas de propriétés de dossier ou de document");
  ObjectProperties p;
  p.id = id.text();
  p.name = sysobject->objectName();
  p.type = sysobject->typeName();
  // Only folders have paths. For any other object the list stays empty and the path label is
  // blank.
  if (auto* folder = dynamic_cast<DFCLib::Folder*>(sysobject)) {
    for (int i = 0; i < folder->folderPathCount(); ++i) p.paths.push_back(folder->getFolderPath(i));
  }
  p.owner = sysobject->getString("owner_name");
  p.modified = sysobject->getString("r_modify_date");
  p.aclName = sysobject->aclName();
  p.aclDomain = sysobject->aclDomain();
  // An empty ACL name means no lookup: entries stays empty and the security table has no rows.
  if (!p.aclName.empty()) {
    auto acl = session.getACL(p.aclDomain, p.aclName);
    for (int i = 0; i < acl->accessorCount(); ++i) {
      p.entries.push_back({acl->accessorName(i), permitName(acl->accessorPermit(i)), acl->isGroup(i)});
    }
  }
  return p;
}

PropertySheet::PropertySheet(const ObjectProperties& p, const QString& page, QWidget* parent) : QDialog(parent) {
  setObjectName("DcProperties");
  setWindowTitle(tr("Propriétés de %1").arg(QString::fromStdString(p.name)));
  pages_ = new QTabWidget(this);
  pages_->setObjectName("pages");

  auto* general = new QWidget;
  general->setObjectName("général");
  auto* form = new QFormLayout(general);
  // Each value becomes a label the user can select but not edit, carrying an object name that
  // tests look up.
  const auto label = [](const std::string& text, const char* name) {
    auto* l = new QLabel(QString::fromStdString(text));
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
  };
  std::string paths;
  // Joins the paths with newlines and no trailing one, so {"/a", "/b"} gives "/a\n/b" and a single
  // path stays unchanged.
  for (const auto& path : p.paths) paths += (paths.empty() ? "" : "\n") + path;
  form->addRow(tr("Nom :"), label(p.name, "nom"));
  form->addRow(tr("Type :"), label(p.type, "type"));
  form->addRow(tr("Chemin :"), label(paths, "chemin"));
  form->addRow(tr("Propriétaire :"), label(p.owner, "proprietaire"));
  form->addRow(tr("Modifié le :"), label(p.modified, "modifie"));
  form->addRow(tr("Identifiant :"), label(p.id, "identifiant"));
  pages_->addTab(general, tr("général"));

  auto* security = new QWidget;
  security->setObjectName("sécurité");
  auto* layout = new QVBoxLayout(security);
  // An object with no ACL shows the translated placeholder instead of a blank label.
  auto* acl = label(p.aclName.empty() ? tr("(aucune)").toStdString() : p.aclName, "acl");
  auto* aclForm = new QFormLayout;
  aclForm->addRow(tr("Liste de contrôle d'accès :"), acl);
  aclForm->addRow(tr("Domaine :"), label(p.aclDomain, "domaine"));
  layout->addLayout(aclForm);
  // The row count is set from the entries up front, so setItem can fill each row by index.
  auto* table = new QTableWidget(static_cast<int>(p.entries.size()), 2);
  table->setObjectName("acces");
  table->setHorizontalHeaderLabels({tr("Utilisateur ou groupe"), tr("Permission")});
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int row = 0; row < static_cast<int>(p.entries.size()); ++row) {
    const auto& e = p.entries[static_cast<std::size_t>(row)];
    // A group is marked by a suffix on the accessor name, so a group "admins" is shown as "admins
    // (groupe)".
    table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(e.accessor) + (e.group ? tr(" (groupe)") : "")));
    table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(e.permit)));
  }
  table->resizeColumnToContents(0);
  layout->addWidget(table);
  pages_->addTab(security, tr("sécurité"));

  // The page is matched against the translated tab titles. An unknown page leaves the first tab
  // current, and currentPage() returns that same title.
  for (int i = 0; i < pages_->count(); ++i) {
    if (pages_->tabText(i) == page) pages_->setCurrentIndex(i);
  }
  // Close carries the rejected role, so it is connected to reject.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* main = new QVBoxLayout(this);
  main->addWidget(pages_);
  main->addWidget(buttons);
  resize(520, 420);
}

QString PropertySheet::currentPage() const { return pages_->tabText(pages_->currentIndex()); }

}  // namespace tolvane::desktop
