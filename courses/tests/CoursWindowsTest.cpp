// The course windows under the offscreen platform, opened from the main window as a manager
// would: the security window, the creation dialog and the project sheet.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "CoursFixture.h"
#include "Principale.h"
#include "ajoutercours.h"
#include "fenetrereapplication.h"
#include "ppgestion.h"
#include "securite.h"

using tolvane::MessageAnswer;
using tolvane::testing::CoursFixture;
using tolvane::testing::RecordingLauncher;
using tolvane::testing::ScriptedLoginManager;

// Each private slot is one test: init builds a fresh fixture and main window before it and cleanup
// destroys both after it, so no test sees another's moves, saves or messages.
class CoursWindowsTest : public QObject {
  Q_OBJECT

 private:
  // Owns the docbase fixture and its scripted message boxes; the main window is built on those
  // messages, so the fixture must outlive it.
  std::unique_ptr<CoursFixture> f_;
  std::unique_ptr<Principale> main_;

  tolvane::testing::ScriptedMessages& messages() { return f_->messages(); }
  template <class T>
  T* find(QWidget* window, const char* name) {
    auto* widget = window->findChild<T*>(name);
    if (!widget) qFatal("no child named %s", name);
    return widget;
  }
  // Texts in row order, hidden rows included, so a filtered list still reports every entry.
  QStringList items(QWidget* window, const char* list) {
    QStringList all;
    auto* widget = find<QListWidget>(window, list);
    for (int i = 0; i < widget->count(); ++i) all << widget->item(i)->text();
    return all;
  }
  // Takes its own copy, so the window's lists are never reordered; used where the tests do not
  // check the order the lists load in.
  QStringList sorted(QStringList list) {
    list.sort();
    return list;
  }
  // Matches the exact course number in column 0 and expects exactly one row; a failure ends only
  // this helper and is recorded against the calling test.
  void selectRow(const QString& cours) {
    auto* list = find<QTreeWidget>(main_.get(), "listecours");
    const auto found = list->findItems(cours, Qt::MatchExactly, 0);
    QVERIFY2(found.size() == 1, qPrintable(cours));
    list->setCurrentItem(found.front());
  }
  // Takes the manager's path: select the row, then trigger the security action. Returns what the
  // main window holds, which is null when no window was opened.
  securite* openSecurity(const QString& cours) {
    selectRow(cours);
    find<QAction>(main_.get(), "a_secur")->trigger();
    return main_->fenetreSecurite();
  }
  // Clears the selection first so only the named entry is selected, since the move buttons act on
  // the whole selection; with duplicates the first match is taken.
  void select(QWidget* window, const char* list, const QString& name) {
    auto* widget = find<QListWidget>(window, list);
    const auto found = widget->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    widget->clearSelection();
    found.front()->setSelected(true);
  }
  // A real mouse click, so the button emits clicked as it would for a user.
  void click(QWidget* window, const char* button) { QTest::mouseClick(find<QPushButton>(window, button), Qt::LeftButton); }
  // Scans the ACL entries the fixture reads for the path and returns the level for that name; 0
  // when the name has no entry. For example, anne saved as a holder on the project gives 5.
  int permit(const std::string& path, const std::string& who) {
    for (const auto& [name, level] : f_->entrees(path)) {
      if (name == who) return level;
    }
    return 0;
  }

 private slots:
  // The scripted login is queued before demarrer, so the login it asks for is answered with the
  // docbase, gestion and tolvane; shown is cleared so startup messages never reach a test's
  // assertions.
  void init() {
    f_ = std::make_unique<CoursFixture>();
    main_ = std::make_unique<Principale>(f_->messages());
    ScriptedLoginManager::attempts().push_back({CoursFixture::kDocbase, "gestion", "tolvane"});
    QVERIFY(main_->demarrer());
    main_->show();
    messages().shown.clear();
  }
  void cleanup() {
    // The window goes first, since it was built on the fixture's messages.
    main_.reset();
    f_.reset();
  }

  void theSecurityWindowOpensOnTheSelectedCourseAndIsReused() {
    securite* window = openSecurity("601-101-MQ-00-1");
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QString("Configuration de la sécurité"));
    QCOMPARE(find<QLabel>(window, "labelnocours")->text(), QString("601-101-MQ-00-1"));
    QCOMPARE(window->mode(), QString("manuel"));
    // In each pair of lists the one ending in d holds the candidates and the one ending in a the
    // holders; Command9 and Command10 move entries between cpd and cpa.
    QCOMPARE(sorted(items(window, "cpd")), (QStringList{"anne", "marc", "pierre"}));
    QCOMPARE(sorted(items(window, "postd")), (QStringList{"gabriel", "louise"}));
    // Pairs each button's object name with the caption it must show, arrows included.
    const std::pair<const char*, const char*> captions[] = {{"sauvegarder_permission", "Sauvegarder les modification"},
                                                            {"Command2", "Annuler"}, {"Command9", "-->"},
                                                            {"Command10", "<--"}, {"apost", "-->"}, {"rcimp", "<--"}};
    for (const auto& [name, caption] : captions) QCOMPARE(find<QPushButton>(window, name)->text(), QString(caption));

    // A double-click on another row refills the same window.
    auto* list = find<QTreeWidget>(main_.get(), "listecours");
    const auto other = list->findItems("340-101-MQ-00-1", Qt::MatchExactly, 0).front();
    list->setCurrentItem(other);
    // The signal is emitted directly, so the test does not depend on where the row sits on screen.
    emit list->itemDoubleClicked(other, 0);
    // Pointer equality shows the same window was refilled rather than a second one opened.
    QCOMPARE(main_->fenetreSecurite(), window);
    QCOMPARE(window->projet(), QString("340-101-MQ-00-1"));
    // Opening it repaired the project's missing parts, and says so in the window.
    QVERIFY(!f_->idAt("/Projet Cours/340-101-MQ-00-1/Documentation du projet de cours").empty());
    QVERIFY(find<QLabel>(window, "reparation")->text().contains("Composantes corrigés"));
    // The repair is reported only in the label; no message box appears.
    QVERIFY(messages().texts().empty());
  }

  // With no row selected, each of the three actions shows the same single message and opens no
  // window; shown is cleared on each pass so every action is checked alone.
  void commandsOnARowNeedARow() {
    find<QTreeWidget>(main_.get(), "listecours")->clearSelection();
    for (const char* action : {"a_secur", "a_gestion", "A_prop"}) {
      messages().shown.clear();
      find<QAction>(main_.get(), action)->trigger();
      QCOMPARE(messages().texts(), std::vector<std::string>{"Choisissez d'abord un projet dans la liste."});
    }
    QVERIFY(!main_->fenetreSecurite());
    QVERIFY(!main_->fenetreGestion());
  }

  // A click with an empty selection leaves both lists as they were; a double-click on a holder
  // sends it back to the end of the candidate list.
  void moveButtonsAndDoubleClicks() {
    securite* w = openSecurity("601-101-MQ-00-1");
    const QStringList candidates = items(w, "cimpd");
    click(w, "acimp");  // nothing selected: nothing moves
    QCOMPARE(items(w, "cimpd"), candidates);
    QVERIFY(items(w, "cimpa").isEmpty());
    select(w, "cimpd", "louise");
    click(w, "acimp");
    QCOMPARE(items(w, "cimpa"), QStringList{"louise"});
    QVERIFY(!items(w, "cimpd").contains("louise"));
    auto* holders = find<QListWidget>(w, "cimpa");
    emit holders->itemDoubleClicked(holders->item(0));
    QVERIFY(items(w, "cimpa").isEmpty());
    QCOMPARE(items(w, "cimpd").last(), QString("louise"));
  }

  // Thirty extra users in the external group make the docud list long enough to get a filter,
  // while cpd keeps its three names and gets none.
  void longListsGetAFilterThatMovesWork() {
    for (int i = 0; i < 30; ++i) {
      const std::string name = "collab" + std::to_string(i);
      f_->fixture().dql("CREATE dm_user OBJECT SET user_name = '" + name + "'");
      f_->fixture().dql("ALTER GROUP 'collaborateurs externes' ADD '" + name + "'");
    }
    securite* w = openSecurity("601-101-MQ-00-1");
    // Whether the filter shows depends on the laid-out window, so the test waits for exposure and
    // QTRY_VERIFY polls until it appears.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* filter = find<QLineEdit>(w, "docud_filtre");
    QTRY_VERIFY(filter->isVisible());
    QVERIFY(!find<QLineEdit>(w, "cpd_filtre")->isVisible());  // three names fit
    QTest::keyClicks(filter, "GÂB");  // case and accents ignored
    auto* list = find<QListWidget>(w, "docud");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) {
      // Only rows the filter leaves visible are collected.
      if (!list->item(i)->isHidden()) shown << list->item(i)->text();
    }
    QCOMPARE(shown, QStringList{"gabriel"});
    // Everything is selected, hidden rows included, yet only gabriel moves: the move takes only
    // what the filter shows.
    list->selectAll();
    click(w, "adocu");
    QCOMPARE(items(w, "docua"), QStringList{"gabriel"});
    // The thirty collaborators and louise stay as candidates: 31 rows.
    QCOMPARE(list->count(), 31);
  }

  // Cancel on the question must leave the repository state and the window as they were; Ok closes
  // the window and writes level 5 for the project holder and 6 for the documentation holder.
  void theSaveAsksInManualModeAndCancelChangesNothing() {
    securite* w = openSecurity("601-101-MQ-00-1");
    const std::string projet = "/Projet Cours/601-101-MQ-00-1";
    select(w, "cpd", "anne");
    click(w, "Command9");
    select(w, "docud", "louise");
    click(w, "adocu");
    const auto avant = f_->etat(projet);
    // The answer is queued before the click, because the question is asked during the click
    // itself.
    messages().answer(MessageAnswer::Cancel);
    click(w, "sauvegarder_permission");
    QCOMPARE(messages().texts(), std::vector<std::string>{"voulez-vous appliquer ces configurations de sécurités ?"});
    QVERIFY(w->isVisible());
    QCOMPARE(f_->etat(projet), avant);

    messages().answer(MessageAnswer::Ok);
    click(w, "sauvegarder_permission");
    QVERIFY(!w->isVisible());
    QCOMPARE(permit(projet, "anne"), 5);
    QCOMPARE(permit(projet + "/Documentation du projet de cours", "louise"), 6);

    // Reopened, the window shows the same people.
    w = openSecurity("601-101-MQ-00-1");
    QCOMPARE(items(w, "cpa"), QStringList{"anne"});
    QCOMPARE(items(w, "docua"), QStringList{"louise"});
  }

  // Together with the default mode, reported as lowercase "manuel", the capitalised row shows that
  // the mode check matching it is case sensitive.
  void otherModesSaveWithoutAsking_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("automatique") << "automatique";
    QTest::newRow("Manuel") << "Manuel";
  }
  void otherModesSaveWithoutAsking() {
    QFETCH(QString, mode);
    securite* w = openSecurity("601-101-MQ-00-1");
    w->mode_traitement(mode);
    select(w, "cintd", "gabriel");
    click(w, "acint");
    click(w, "sauvegarder_permission");
    QVERIFY(messages().texts().empty());
    QVERIFY(!w->isVisible());
    // The collaborator gets level 3 on the finals folder and on the project folder itself.
    QCOMPARE(permit("/Projet Cours/601-101-MQ-00-1/Composantes technologiques finales", "gabriel"), 3);
    QCOMPARE(permit("/Projet Cours/601-101-MQ-00-1", "gabriel"), 3);
  }

  // Yes hides the window but keeps the unsaved moves in it; No keeps it open and reloads the
  // lists, dropping the moves.
  void annulerYesKeepsTheMovesAndNoReloads() {
    securite* w = openSecurity("601-101-MQ-00-1");
    select(w, "postd", "gabriel");
    click(w, "apost");
    messages().answer(MessageAnswer::Yes);
    click(w, "Command2");
    QCOMPARE(messages().shown.back().title, std::string("Annuler"));
    QCOMPARE(messages().shown.back().text, std::string("voulez-vous fermer cette fenêtre"));
    QVERIFY(!w->isVisible());
    QCOMPARE(items(w, "posta"), QStringList{"gabriel"});
    // The hidden window is shown again, so the second answer is tested on the same object.
    w->show();
    messages().answer(MessageAnswer::No);
    click(w, "Command2");
    QVERIFY(w->isVisible());
    QVERIFY(items(w, "posta").isEmpty());
  }

  // The apostrophe must survive the queries that save and reload the project's access.
  void aCourseNamedWithAnApostrophe() {
    securite* w = openSecurity("601-104-MQ-d'été-1");
    select(w, "cpd", "pierre");
    click(w, "Command9");
    messages().answer(MessageAnswer::Ok);
    click(w, "sauvegarder_permission");
    QCOMPARE(messages().texts(), std::vector<std::string>{"voulez-vous appliquer ces configurations de sécurités ?"});
    w = openSecurity("601-104-MQ-d'été-1");
    QCOMPARE(items(w, "cpa"), QStringList{"pierre"});
    // Over both openings the save question is the only message.
    QCOMPARE(messages().texts().size(), std::size_t{1});
  }

  void creatingACourseOpensItsSheetAndItsSecurity() {
    click(main_.get(), "Command1");
    auto* dialog = main_->fenetreAjoutCours();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Ajouter un projet de cours"));
    auto* ncours = find<QLineEdit>(dialog, "ncours");
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // A click in the middle of the empty mask still types from its first character.
    QTest::mouseClick(ncours, Qt::LeftButton, {}, QPoint(ncours->width() - 8, ncours->height() / 2));
    // Lets the event loop handle the click before the typing starts.
    QTest::qWait(10);
    QTest::keyClicks(ncours, "410abc12");
    // The mask inserts the dashes: 410abc12 becomes 410-abc-12, and on OK the number part becomes
    // 410-ABC-12 while the option Ab keeps its case.
    QCOMPARE(ncours->text(), QString("410-abc-12"));
    QTest::keyClicks(find<QLineEdit>(dialog, "noption"), "Ab");
    QTest::keyClicks(find<QLineEdit>(dialog, "nversion"), "v2");
    messages().answer(MessageAnswer::Ok);
    click(dialog, "OKButton");
    QCOMPARE(messages().texts(), std::vector<std::string>{"voulez-vous créer le dossier de cours 410-ABC-12-Ab-v2 ?"});
    const std::string id = f_->idAt("/Projet Cours/410-ABC-12-Ab-v2");
    QVERIFY(!id.empty());
    // Exactly one request to the launcher, for the new folder's id and the security page.
    QCOMPARE(RecordingLauncher::requests().size(), std::size_t{1});
    QCOMPARE(RecordingLauncher::requests().front().selection.front().text(), id);
    QCOMPARE(RecordingLauncher::requests().front().page, std::string("sécurité"));
    QVERIFY(!dialog->isVisible());
    // An empty mask still holds its dashes, so they are removed before checking that the field was
    // cleared.
    QVERIFY(ncours->text().remove('-').isEmpty());
    QVERIFY(main_->fenetreSecurite()->isVisible());
    QCOMPARE(main_->fenetreSecurite()->projet(), QString("410-ABC-12-Ab-v2"));
    QCOMPARE(main_->fenetreSecurite()->mode(), QString("manuel"));
  }

  // Each row gives the typed number and option, the answer to any question, the messages expected
  // in order and whether the dialog stays open.
  void creationRefusals_data() {
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("empty option") << "601-101-MQ" << "" << int(MessageAnswer::Ok)
                                  << QStringList{"numéro de projet de cours Invalide"} << true;
    QTest::newRow("incomplete number") << "601-1" << "00" << int(MessageAnswer::Ok)
                                       << QStringList{"numéro de projet de cours Invalide"} << true;
    // 601-101-MQ with option 00 and version 1 gives 601-101-MQ-00-1, which already exists: the
    // question is asked, then the refusal follows.
    QTest::newRow("existing number") << "601-101-MQ" << "00" << int(MessageAnswer::Ok)
                                     << QStringList{"voulez-vous créer le dossier de cours 601-101-MQ-00-1 ?",
                                                    "numéro de cours existant - opération annulée"}
                                     << false;
    QTest::newRow("cancel") << "601-999-MQ" << "00" << int(MessageAnswer::Cancel)
                            << QStringList{"voulez-vous créer le dossier de cours 601-999-MQ-00-1 ?"} << false;
  }
  void creationRefusals() {
    QFETCH(QString, numero);
    QFETCH(QString, option);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, staysOpen);
    // The folder count before the click catches any folder a refused creation would leave behind.
    const auto dossiers = f_->compte("select r_object_id from dm_folder");
    click(main_.get(), "Command1");
    auto* dialog = main_->fenetreAjoutCours();
    find<QLineEdit>(dialog, "ncours")->setText(numero);
    find<QLineEdit>(dialog, "noption")->setText(option);
    find<QLineEdit>(dialog, "nversion")->setText("1");
    // Queued even for rows where no question is asked.
    messages().answer(static_cast<MessageAnswer>(answer));
    click(dialog, "OKButton");
    QStringList shown;
    for (const auto& t : messages().texts()) shown << QString::fromStdString(t);
    QCOMPARE(shown, texts);
    QCOMPARE(f_->compte("select r_object_id from dm_folder"), dossiers);
    QCOMPARE(dialog->isVisible(), staysOpen);
    // Refused input stays for the user to mend; a finished dialog starts empty next time.
    QCOMPARE(find<QLineEdit>(dialog, "noption")->text(), staysOpen ? option : QString());
    // No refusal starts the launcher.
    QVERIFY(RecordingLauncher::requests().empty());
  }

  // Three projects in the fixture docbase, all re-applied; 340-101-MQ-00-1 lacks three folders,
  // listed in the summary.
  void theReapplyWindowShowsItsSummary() {
    fenetrereapplication w(main_.get());
    const auto bilan = w.executer(f_->docbase());
    QCOMPARE(bilan.reappliques, std::size_t{3});
    const QString texte = find<QPlainTextEdit>(&w, "bilan")->toPlainText();
    QVERIFY2(texte.contains("Projets réappliqués : 3 sur 3"), qPrintable(texte));
    QVERIFY2(texte.contains("Réparé 340-101-MQ-00-1 : Documentation du projet de cours, Composantes examens, "
                            "Composantes corrigés"),
             qPrintable(texte));
    QVERIFY(find<QPushButton>(&w, "fermer")->isVisible());
    QVERIFY(!find<QPushButton>(&w, "annuler")->isVisible());
    QVERIFY(messages().texts().empty());  // nothing pops up during the run
    // Closed, it gives the other windows back.
    QTest::mouseClick(find<QPushButton>(&w, "fermer"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    // No modal widget is left once the window is closed.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  // The examens folder of the course with the apostrophe is removed, so the last project in name
  // order is broken too.
  void theReapplyWindowStopsBetweenTwoProjects() {
    const std::string examens = "/Projet Cours/601-104-MQ-d'été-1/Composantes examens";
    f_->fixture().dql("DELETE dossier_maitre OBJECTS WHERE r_object_id = '" + f_->idAt(examens) + "'");
    fenetrereapplication w(main_.get());
    // The click lands while the first project is under way: the run stops once it is done.
    QTimer guetteur;
    QObject::connect(&guetteur, &QTimer::timeout, [&] {
      if (find<QLabel>(&w, "etape")->text().startsWith("Projet 1 de")) {
        find<QPushButton>(&w, "annuler")->click();
        guetteur.stop();
      }
    });
    guetteur.start(0);
    const auto bilan = w.executer(f_->docbase());
    QVERIFY(bilan.annule);
    // Cancel takes effect between projects: one project is counted as done.
    QCOMPARE(bilan.traites(), std::size_t{1});
    QVERIFY(find<QLabel>(&w, "etape")->text().startsWith("Arrêté après 1 projets sur 3"));
    // In name order the first project was repaired; the last one, broken too, was not reached.
    QCOMPARE(bilan.reparations.size(), std::size_t{1});
    QCOMPARE(bilan.reparations.front().projet, std::string("340-101-MQ-00-1"));
    // The last project's folder is still missing, since the run never reached it.
    QVERIFY(f_->idAt(examens).empty());
  }

  void theProjectSheetReloadsItsAccessTab() {
    auto* list = find<QTreeWidget>(main_.get(), "listecours");
    QVERIFY(find<QAction>(main_.get(), "a_gestion")->isVisible());
    selectRow("340-101-MQ-00-1");
    find<QAction>(main_.get(), "a_gestion")->trigger();
    ppgestion* w = main_->fenetreGestion();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QString("Gestion de projet"));
    auto* onglet = find<QTabWidget>(w, "onglet");
    QCOMPARE(onglet->count(), 7);
    QCOMPARE(onglet->tabText(6), QString("Accès"));
    // The access lists are read only when their tab is chosen.
    QVERIFY(items(w, "cpd").isEmpty());  // not read before the tab is chosen
    onglet->setCurrentIndex(6);
    QCOMPARE(sorted(items(w, "cpd")), (QStringList{"anne", "luc"}));
    QCOMPARE(sorted(items(w, "cimpd")), (QStringList{"gabriel", "louise", "paul"}));
    // The documentation folder is missing: its pair cannot be used; the others can.
    for (const char* name : {"docud", "docua"}) QVERIFY(!find<QListWidget>(w, name)->isEnabled());
    for (const char* name : {"adocu", "rdocu"}) QVERIFY(!find<QPushButton>(w, name)->isEnabled());
    QVERIFY(find<QListWidget>(w, "cimpd")->isEnabled());
    QVERIFY(f_->idAt("/Projet Cours/340-101-MQ-00-1/Documentation du projet de cours").empty());

    select(w, "cpd", "luc");
    click(w, "Command9");
    // Leaving the tab and coming back rereads the repository, so luc's unsaved move is dropped.
    onglet->setCurrentIndex(0);
    onglet->setCurrentIndex(6);  // back on the tab: what the repository holds
    QVERIFY(items(w, "cpa").isEmpty());
    QVERIFY(!find<QListWidget>(w, "docud")->isEnabled());

    // On a complete project the sheet saves and says so; an internal collaborator is offered,
    // held after the save, and still not listed as a holder.
    list->clearSelection();
    selectRow("601-101-MQ-00-1");
    find<QAction>(main_.get(), "a_gestion")->trigger();
    // A second row reuses the same sheet.
    QCOMPARE(main_->fenetreGestion(), w);
    QVERIFY(find<QListWidget>(w, "docud")->isEnabled());
    select(w, "docud", "paul");
    click(w, "adocu");
    select(w, "cpd", "luc");
    click(w, "Command9");
    messages().shown.clear();
    messages().answer(MessageAnswer::Ok);
    // Unlike the security window, the sheet stays open after saving and confirms with a second
    // message.
    click(w, "sauvegarder_permission");
    QCOMPARE(messages().texts(), (std::vector<std::string>{"voulez-vous appliquer ces configurations de sécurités ?",
                                                           "sécurité appliquée avec succès"}));
    QVERIFY(w->isVisible());
    QCOMPARE(permit("/Projet Cours/601-101-MQ-00-1/Documentation du projet de cours", "paul"), 6);
    onglet->setCurrentIndex(0);
    onglet->setCurrentIndex(6);
    QCOMPARE(items(w, "cpa"), QStringList{"luc"});
    // paul gets level 6 on the documentation folder but is not shown as a documentation holder.
    QVERIFY(items(w, "docua").isEmpty());
  }
};

QTEST_MAIN(CoursWindowsTest)
#include "CoursWindowsTest.moc"
