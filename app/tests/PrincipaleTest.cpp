// The main window under the offscreen platform: login and admission, the project lists and
// their filters, sorting, the pop-up menu and the property sheet command.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "Principale.h"
#include "ecranmenage.h"
#include "fenetrereapplication.h"
#include "TestSupport.h"

using tolvane::testing::FixtureDocbase;
using tolvane::testing::RecordingLauncher;
using tolvane::testing::ScriptedLoginManager;
using tolvane::testing::ScriptedMessages;

class PrincipaleTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FixtureDocbase> fixture_;
  std::unique_ptr<ScriptedMessages> messages_;
  std::unique_ptr<Principale> window_;

  template <class T>
  T* find(const char* name) {
    auto* widget = window_->findChild<T*>(name);
    if (!widget) qFatal("no child named %s", name);
    return widget;
  }
  QTreeWidget* list() { return find<QTreeWidget>("listecours"); }
  QStringList column(int c) {
    QStringList cells;
    for (int i = 0; i < list()->topLevelItemCount(); ++i) cells << list()->topLevelItem(i)->text(c);
    return cells;
  }
  QStringList entries(const char* combo) {
    QStringList all;
    auto* box = find<QComboBox>(combo);
    for (int i = 0; i < box->count(); ++i) all << box->itemText(i);
    return all;
  }
  // What a user's choice in a combo box does: pick the entry, and the box says it was activated.
  void choose(const char* combo, const QString& text) {
    auto* box = find<QComboBox>(combo);
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  bool start(const std::string& user, int failuresFirst = 0) {
    for (int i = 0; i < failuresFirst; ++i) ScriptedLoginManager::attempts().push_back({"ecole", user, "wrong"});
    ScriptedLoginManager::attempts().push_back({"ecole", user, "tolvane"});
    return window_->demarrer();
  }
  QPoint rowCentre(int row) {
    return list()->visualItemRect(list()->topLevelItem(row)).center();
  }

 private slots:
  void init() {
    fixture_ = std::make_unique<FixtureDocbase>("ecole", std::vector<std::filesystem::path>{TOLVANE_APP_FIXTURE});
    messages_ = std::make_unique<ScriptedMessages>();
    window_ = std::make_unique<Principale>(*messages_);
  }
  void cleanup() {
    window_.reset();
    messages_.reset();
    fixture_.reset();
  }

  void loginSucceedsOnTheFourthAttempt() {
    QVERIFY(start("gestion", 3));
    QCOMPARE(messages_->texts(), (std::vector<std::string>{"loginmanager error", "loginmanager error",
                                                           "loginmanager error", "connecté"}));
    QCOMPARE(window_->windowTitle(), QString("Gestion des projets de cours"));
  }

  void fourFailedLoginsEndTheProgram() {
    QSignalSpy ended(window_.get(), &Principale::finDuProgramme);
    for (int i = 0; i < 4; ++i) ScriptedLoginManager::attempts().push_back({"ecole", "gestion", "wrong"});
    QVERIFY(!window_->demarrer());
    QCOMPARE(ended.count(), 1);
    QCOMPARE(messages_->texts().back(), std::string("connection impossible, fermeture de l'application en cours"));
    QCOMPARE(messages_->texts().size(), std::size_t{5});
  }

  void admission_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("admitted");
    QTest::addColumn<bool>("administrator");
    QTest::newRow("admingroup only") << "admin" << true << true;
    QTest::newRow("conception gestion only") << "gestion" << true << false;
    QTest::newRow("neither") << "lecteur" << false << false;
  }
  void admission() {
    QFETCH(QString, user);
    QFETCH(bool, admitted);
    QFETCH(bool, administrator);
    QSignalSpy ended(window_.get(), &Principale::finDuProgramme);
    QCOMPARE(start(user.toStdString()), admitted);
    QCOMPARE(ended.count(), admitted ? 0 : 1);
    if (!admitted) {
      QCOMPARE(messages_->texts().back(), std::string("vous n'êtes pas membre du groupe conception gestion, vous ne "
                                                      "pouvez utiliser cette version du programme"));
      return;
    }
    for (const char* name : {"btn_gerercabinet", "menage"}) {
      auto* button = find<QPushButton>(name);
      QVERIFY(button->isVisible() || !window_->isVisible());
      // The cabinets and the clean-up are for members.
      QCOMPARE(button->isEnabled(), administrator);
      // Non-members are told why.
      QCOMPARE(button->toolTip().contains("admingroup"), !administrator);
    }
    QCOMPARE(entries("typeprojet"), (QStringList{"Gérer les projets de cours", "Gérer les projets généraux"}));
    QCOMPARE(find<QComboBox>("typeprojet")->currentText(), QString("Gérer les projets de cours"));
  }

  void courseListColumnsAndCells() {
    QVERIFY(start("gestion"));
    auto* header = list()->headerItem();
    QCOMPARE(list()->columnCount(), 5);
    const QStringList headers{"Numéro de cours", "Titre du cours", "Programme", "Chargé (s) de projet",
                              "État du projet"};
    const int widths[] = {133, 300, 300, 333, 100};
    for (int c = 0; c < 5; ++c) {
      QCOMPARE(header->text(c), headers[c]);
      QCOMPARE(list()->columnWidth(c), widths[c]);
    }
    // Blank names are never listed; rows sort on the first column.
    QCOMPARE(column(0), (QStringList{"109-101-MQ", "201-NYA-05", "340-102-MQ", "601-101-MQ"}));
    QCOMPARE(column(3), (QStringList{"", "", "zoe", "anne, marc"}));
    QCOMPARE(column(4), (QStringList{"   ", " en production ", "en attente d'approbation", "diffusé"}));
    // Blank states are not offered; states with surrounding blanks are, as they are.
    QCOMPARE(entries("etat"), (QStringList{"Tous les cours", "diffusé", "en attente d'approbation", " en production "}));
    QCOMPARE(find<QLabel>("Label1")->text(), QString("Afficher les cours à l'état"));
  }

  void aStateFiltersTheListEvenWithAnApostrophe() {
    QVERIFY(start("gestion"));
    choose("etat", "en attente d'approbation");
    QCOMPARE(column(0), QStringList{"340-102-MQ"});
    choose("etat", " en production ");
    QCOMPARE(column(0), QStringList{"201-NYA-05"});
    QVERIFY(find<QComboBox>("etat")->isEnabled());
    QCOMPARE(messages_->texts(), std::vector<std::string>{"connecté"});
  }

  void generalListAndSwitchingModes() {
    QVERIFY(start("gestion"));
    choose("etat", "diffusé");
    choose("typeprojet", "Gérer les projets généraux");
    QCOMPARE(list()->columnCount(), 6);
    QCOMPARE(list()->headerItem()->text(4), QString("Services responsable"));
    QCOMPARE(list()->columnWidth(2), 233);
    QCOMPARE(find<QComboBox>("etat")->currentText(), QString("Tous les projets"));
    QCOMPARE(column(0), (QStringList{"/Projet General/Guide de l'étudiant", "/Projet General/Technologies/Portail"}));
    QCOMPARE(column(3), (QStringList{"anne, luc", ""}));
    QCOMPARE(column(4), (QStringList{"conception, production", ""}));
    choose("typeprojet", "Gérer les projets de cours");
    QCOMPARE(find<QComboBox>("etat")->currentText(), QString("Tous les cours"));
    QCOMPARE(list()->topLevelItemCount(), 4);
  }

  void headerClicksSortAndFlip() {
    QVERIFY(start("gestion"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    auto* header = list()->header();
    const auto click = [&](int section) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    click(0);  // the sort column: the order flips
    QCOMPARE(column(0).first(), QString("601-101-MQ"));
    QCOMPARE(window_->sortOrder(), Qt::DescendingOrder);
    click(1);  // another column: sorted on it, keeping the order in force
    QCOMPARE(window_->sortColumn(), 1);
    QCOMPARE(column(1), (QStringList{"Écriture", "Philosophie", "Calcul", "Activité physique"}));
    click(1);
    QCOMPARE(column(1), (QStringList{"Activité physique", "Calcul", "Philosophie", "Écriture"}));
    // A new fill goes back to ascending order on the same column.
    choose("etat", "Tous les cours");
    QCOMPARE(window_->sortColumn(), 1);
    QCOMPARE(window_->sortOrder(), Qt::AscendingOrder);
  }

  void rightClickSelectsOrClearsAndOpensTheMenu() {
    QVERIFY(start("gestion"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    auto* viewport = list()->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, rowCentre(2));
    QCOMPARE(list()->selectedItems().size(), 1);
    QCOMPARE(list()->selectedItems().front()->text(0), QString("340-102-MQ"));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, rowCentre(2));
    auto* menu = find<QMenu>("prop");
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    const QPoint empty(10, viewport->height() - 5);
    QVERIFY(list()->itemAt(empty) == nullptr);
    QTest::mousePress(viewport, Qt::RightButton, {}, empty);
    QVERIFY(list()->selectedItems().isEmpty());
    QTest::mouseRelease(viewport, Qt::RightButton, {}, empty);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
  }

  void propertiesOpenTheSheetOnTheProjectFolder() {
    QVERIFY(start("gestion"));
    list()->setCurrentItem(list()->topLevelItem(3));
    find<QAction>("A_prop")->trigger();
    QCOMPARE(RecordingLauncher::requests().size(), std::size_t{1});
    const auto& request = RecordingLauncher::requests().front();
    QCOMPARE(request.component, std::string("DcProperties"));
    QCOMPARE(request.page, std::string("sécurité"));
    QCOMPARE(request.docbaseName, std::string("ecole"));
    QCOMPARE(request.userOSName, std::string("gestion"));
    QCOMPARE(request.selection.front().text(), fixture_->idAt("/Projet Cours/601-101-MQ"));
    // In general mode the label is the folder path, and the project is found by it.
    choose("typeprojet", "Gérer les projets généraux");
    list()->setCurrentItem(list()->topLevelItem(1));
    find<QAction>("A_prop")->trigger();
    QCOMPARE(RecordingLauncher::requests().back().selection.front().text(),
             fixture_->idAt("/Projet General/Technologies/Portail"));
    // With nothing selected the user is told to choose a project.
    list()->clearSelection();
    find<QAction>("A_prop")->trigger();
    QCOMPARE(RecordingLauncher::requests().size(), std::size_t{2});
    QCOMPARE(messages_->texts().back(), std::string("Choisissez d'abord un projet dans la liste."));
  }

  void theCommandsOpenTheirWindows() {
    QVERIFY(start("admin"));
    QVERIFY(find<QPushButton>("Command2")->isEnabled());
    QVERIFY(find<QPushButton>("Command1")->isEnabled());
    QVERIFY(find<QAction>("a_secur")->isEnabled());
    QCOMPARE(find<QPushButton>("Command1")->text(), QString("Ajouter un projet"));
    // The project sheet is for course projects only.
    QVERIFY(find<QAction>("a_gestion")->isVisible());
    choose("typeprojet", "Gérer les projets généraux");
    QVERIFY(!find<QAction>("a_gestion")->isVisible());
    // The clean-up opens its window, one for the whole run.
    QTest::mouseClick(find<QPushButton>("menage"), Qt::LeftButton);
    auto* menage = window_->fenetreMenage();
    QVERIFY(menage && menage->isVisible());
    QCOMPARE(menage->windowTitle(), QString("fonctions de rangement"));
    menage->hide();
    QTest::mouseClick(find<QPushButton>("menage"), Qt::LeftButton);
    QCOMPARE(window_->fenetreMenage(), menage);
  }

  void reapplyingAsksFirstAndReportsEveryFailure() {
    QVERIFY(start("gestion"));
    messages_->shown.clear();
    messages_->answer(tolvane::MessageAnswer::No);
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(messages_->texts(), std::vector<std::string>{"cette opération est très longue car elle affecte tous les "
                                                          "projets de cours, désirez-vous poursuivre ?"});
    QVERIFY(!window_->fenetreReapplication());
    // This docbase has no course template: no project can be repaired, and each says so.
    messages_->answer(tolvane::MessageAnswer::Yes);
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    auto* run = window_->fenetreReapplication();
    QVERIFY(run && run->isVisible());
    const QString bilan = run->findChild<QPlainTextEdit*>("bilan")->toPlainText();
    QVERIFY2(bilan.contains("Projets en échec : 4"), qPrintable(bilan));
    QVERIFY2(bilan.contains("Échec 601-101-MQ (laissé tel quel)"), qPrintable(bilan));
    QCOMPARE(messages_->texts().size(), std::size_t{2});  // nothing popped up during the run
  }

  void aRepositoryErrorIsShownAndTheWindowGoesOn() {
    QVERIFY(start("gestion"));
    fixture_->dql("DELETE dossier_projet_general OBJECTS");
    fixture_->dql("DELETE dm_folder OBJECTS WHERE object_name = 'Technologies'");
    window_->docbase().session()->disconnect();
    choose("typeprojet", "Gérer les projets généraux");
    // The session was lost: the query reconnects with texts it does not have, and fails.
    QVERIFY(std::find(messages_->texts().begin(), messages_->texts().end(), "la requete marche pas") !=
            messages_->texts().end());
    QCOMPARE(find<QComboBox>("etat")->count(), 1);
  }

  void theDemoDocbaseAdmitsAdminAndListsItsCourses() {
    window_.reset();
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(TOLVANE_DEMO_DIR)) {
      if (entry.path().extension() == ".dql") scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    fixture_ = std::make_unique<FixtureDocbase>("demo", scripts);
    window_ = std::make_unique<Principale>(*messages_);
    ScriptedLoginManager::attempts().push_back({"demo", "admin", "tolvane"});
    QVERIFY(window_->demarrer());
    QCOMPARE(list()->topLevelItemCount(), 23);
    QVERIFY(entries("etat").contains("en attente d'approbation"));
    choose("etat", "en attente d'approbation");
    QVERIFY(list()->topLevelItemCount() > 0);

    auto turnedAway = std::make_unique<Principale>(*messages_);
    ScriptedLoginManager::attempts().push_back({"demo", "lecteur", "tolvane"});
    QVERIFY(!turnedAway->demarrer());
  }

  void quitterEndsTheProgram() {
    QVERIFY(start("gestion"));
    QSignalSpy ended(window_.get(), &Principale::finDuProgramme);
    window_->show();
    QTest::mouseClick(find<QPushButton>("quitter"), Qt::LeftButton);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window_->isVisible());
  }
};

QTEST_MAIN(PrincipaleTest)
#include "PrincipaleTest.moc"
