/*
 * Opens the modeless property sheet for the first selected object, on the session already open for
 * the request's docbase and user. It handles only the DcProperties component: any other name, or
 * an empty selection, throws before anything is read.
 */
#include "QtComponentLauncher.h"

#include <QApplication>
#include <QWidget>

#include "PropertySheet.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"

namespace tolvane::desktop {

void QtComponentLauncher::run(const DFCLib::ComponentRequest& request) {
  if (request.component != "DcProperties") {
    throw DFCLib::Error("le composant " + request.component + " n'existe pas");
  }
  if (request.selection.empty()) throw DFCLib::Error("aucun objet n'est sélectionné pour le composant DcProperties");
  auto client = DFCLib::newClientX();
  auto session = client->getLocalClient().findSession(request.docbaseName, request.userOSName);
  const ObjectProperties properties = loadObjectProperties(*session, request.selection.front());
  // Maps the caller's native window handle back to a Qt widget. A zero handle or one no widget
  // owns gives no parent.
  QWidget* parent = request.parentWindow ? QWidget::find(static_cast<WId>(request.parentWindow)) : nullptr;
  auto* sheet = new PropertySheet(properties, QString::fromStdString(request.page), parent);
  // run returns while the sheet is still open, and closing the sheet deletes it.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->show();
}

}  // namespace tolvane::desktop
