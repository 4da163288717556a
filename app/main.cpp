// Tolvane: starts the repository client, the desktop components and the main window.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Engine.h"
#include "Principale.h"
#include "QtComponentLauncher.h"
#include "QtLoginManager.h"
#include "QtMessageService.h"
#include "dfc/Factories.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tolvane");
  QApplication::setDesktopFileName("tolvane");
  QTranslator qtFrench;
  // Qt's own dialog texts are shown in French when the translation file is found; otherwise they
  // stay in Qt's default language.
  if (qtFrench.load(QLocale(QLocale::French, QLocale::Canada), "qtbase", "_",
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtFrench);
  }

  // The engine and both factories are registered before Principale is built and started.
  docbase::registerEngine();
  DFCLib::setLoginManagerFactory([] { return std::make_unique<tolvane::desktop::QtLoginManager>(); });
  DFCLib::setComponentLauncherFactory([] { return std::make_unique<tolvane::desktop::QtComponentLauncher>(); });

  tolvane::desktop::QtMessageService messages;
  Principale principale(messages);
  messages.setParent(&principale);
  bool fini = false;
  // quit does nothing before the event loop runs. So fini records an end signalled during
  // demarrer, and main returns instead of entering exec.
  QObject::connect(&principale, &Principale::finDuProgramme, [&] {
    fini = true;
    QApplication::quit();
  });
  if (!principale.demarrer() || fini) return 0;
  principale.show();
  return QApplication::exec();
}
