// The main window under the offscreen platform: login and admission, the project lists and
// their filters, sorting, the search box, the status bar, the keyboard, the pop-up menu and the
// property sheet command.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include "Principale.h"
#include "ProjectLists.h"
#include "ecranmenage.h"
#include "fenetrereapplication.h"
#include "securite.h"
#include "TestSupport.h"

using tolvane::testing::FixtureDocbase;
using tolvane::testing::RecordingLauncher;
using tolvane::testing::ScriptedLoginManager;
using tolvane::testing::ScriptedMessages;

// Drives a Principale built on a fresh fixture docbase for each test. Logins are fed through
// ScriptedLoginManager's queue, what the user was told is read back from ScriptedMessages, and
// every widget is found by its object name.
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
  // The cells of column c in display order, hidden rows included.
  QStringList column(int c) {
    QStringList cells;
    for (int i = 0; i < list()->topLevelItemCount(); ++i) cells << list()->topLevelItem(i)->text(c);
    return cells;
  }
  // The first column of the rows the search box lets through.
  QStringList shown() {
    QStringList cells;
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
      if (!list()->topLevelItem(i)->isHidden()) cells << list()->topLevelItem(i)->text(0);
    }
    return cells;
  }
  // Null when the label is absent, or when it occurs more than once in the first column.
  QTreeWidgetItem* row(const QString& label) {
    const auto found = list()->findItems(label, Qt::MatchExactly, 0);
    return found.size() == 1 ? found.front() : nullptr;
  }
  QString count() { return find<QLabel>("compte")->text(); }
  // Types as on a French keyboard: accented letters too, which keyClicks cannot send.
  static void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
      // ASCII goes through keyClick. Any other character is sent as event text with no key code.
      if (c.unicode() < 128) {
        QTest::keyClick(widget, c.toLatin1());
      } else {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }
  // For tests that need geometry: waits until the window is actually exposed.
  void showWindow() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  // The texts the box shows. For states these are visibleState forms, not the raw values.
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
    // Each failing attempt uses the password wrong. The last attempt uses tolvane, which the
    // fixture accepts, and demarrer consumes the queue in order.
    for (int i = 0; i < failuresFirst; ++i) ScriptedLoginManager::attempts().push_back({"ecole", user, "wrong"});
    ScriptedLoginManager::attempts().push_back({"ecole", user, "tolvane"});
    return window_->demarrer();
  }
  QPoint rowCentre(int row) {
    return list()->visualItemRect(list()->topLevelItem(row)).center();
  }

 private slots:
  void init() {
    // Each test starts from a docbase named ecole, built from the fixture script, and a window
    // that takes the messages by reference.
    fixture_ = std::make_unique<FixtureDocbase>("ecole", std::vector<std::filesystem::path>{TOLVANE_APP_FIXTURE});
    messages_ = std::make_unique<ScriptedMessages>();
    window_ = std::make_unique<Principale>(*messages_);
  }
  void cleanup() {
    // Torn down in reverse order of creation, since the window holds a reference to the messages.
    window_.reset();
    messages_.reset();
    fixture_.reset();
  }

  void loginSucceedsOnTheFourthAttempt() {
    // Three failures, then a success: one error per failure, then connecté.
    QVERIFY(start("gestion", 3));
    QCOMPARE(messages_->texts(), (std::vector<std::string>{"loginmanager error", "loginmanager error",
                                                           "loginmanager error", "connecté"}));
    QCOMPARE(window_->windowTitle(), QString("Gestion des projets de cours"));
  }

  void fourFailedLoginsEndTheProgram() {
    QSignalSpy ended(window_.get(), &Principale::finDuProgramme);
    // Four wrong passwords give four errors plus the closing message, five in all, and
    // finDuProgramme fires once.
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
    // admin is in admingroup only, gestion in conception gestion only, and lecteur in neither.
    // Either group admits a user, but only admingroup enables the administrator buttons.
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
      // demarrer does not show the window here, so visibility is only required once the window is
      // shown.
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
    // twipsToPixels of the course widths: 2000, 4500, 4500, 5000 and 1500 twips, divided by 15.
    const int widths[] = {133, 300, 300, 333, 100};
    for (int c = 0; c < 5; ++c) {
      QCOMPARE(header->text(c), headers[c]);
      // The usual widths are the least a column gets.
      QVERIFY2(list()->columnWidth(c) >= widths[c], qPrintable(headers[c]));
    }
    // Blank names are never listed; rows sort on the first column.
    QCOMPARE(column(0), (QStringList{"109-101-MQ", "201-NYA-05", "340-102-MQ", "601-101-MQ"}));
    // Cells keep the raw text: the state '   ' and ' en production ' keep their blanks, unlike the
    // filter entries.
    QCOMPARE(column(3), (QStringList{"", "", "zoe", "anne, marc"}));
    QCOMPARE(column(4), (QStringList{"   ", " en production ", "en attente d'approbation", "diffusé"}));
    // Blank states are not offered; states with surrounding blanks are, their blanks drawn. The
    // docbase gives distinct values in their byte order, on either store.
    QCOMPARE(entries("etat"),
             (QStringList{"Tous les cours", "· en production ·", "diffusé", "en attente d'approbation"}));
    // The entry's data holds the raw state that the query uses; its text only displays it.
    QCOMPARE(find<QComboBox>("etat")->itemData(1).toString(), QString(" en production "));
    QCOMPARE(find<QLabel>("Label1")->text(), QString("Afficher les cours à l'état"));
  }

  void aStateFiltersTheListEvenWithAnApostrophe() {
    QVERIFY(start("gestion"));
    // The apostrophe must survive listQuery's quoting. The message list stays at connecté, so no
    // query failed.
    choose("etat", "en attente d'approbation");
    QCOMPARE(column(0), QStringList{"340-102-MQ"});
    choose("etat", "· en production ·");
    QCOMPARE(window_->etatChoisi(), QString(" en production "));
    QCOMPARE(column(0), QStringList{"201-NYA-05"});
    QVERIFY(find<QComboBox>("etat")->isEnabled());
    QCOMPARE(messages_->texts(), std::vector<std::string>{"connecté"});
  }

  void generalListAndSwitchingModes() {
    QVERIFY(start("gestion"));
    choose("etat", "diffusé");
    // Switching kind resets the filter to the new all-states entry and rebuilds the columns: six
    // of them, with 3500 twips giving 233 pixels.
    choose("typeprojet", "Gérer les projets généraux");
    QCOMPARE(list()->columnCount(), 6);
    QCOMPARE(list()->headerItem()->text(4), QString("Services responsable"));
    QVERIFY(list()->columnWidth(2) >= 233);
    QCOMPARE(find<QComboBox>("etat")->currentText(), QString("Tous les projets"));
    // General rows are labelled by folder path.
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
    // Clicks just inside the section's left edge at mid-height, so the press lands on the section
    // and not on a resize handle.
    const auto click = [&](int section) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    click(0);  // the sort column: the order flips
    QCOMPARE(column(0).first(), QString("601-101-MQ"));
    QCOMPARE(window_->sortOrder(), Qt::DescendingOrder);
    click(1);  // another column: sorted on it, keeping the order in force
    QCOMPARE(window_->sortColumn(), 1);
    // "Écriture" sorts as an E, not after every plain letter.
    QCOMPARE(column(1), (QStringList{"Philosophie", "Écriture", "Calcul", "Activité physique"}));
    click(1);
    QCOMPARE(column(1), (QStringList{"Activité physique", "Calcul", "Écriture", "Philosophie"}));
    // A new fill goes back to ascending order on the same column.
    choose("etat", "Tous les cours");
    QCOMPARE(window_->sortColumn(), 1);
    QCOMPARE(window_->sortOrder(), Qt::AscendingOrder);
  }

  void frenchOrder_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Each row is a pair that must sort in this order under both comparisons, and in the reverse
    // order when swapped.
    QTest::newRow("É among the E") << "Dessin" << "Écriture et littérature";
    QTest::newRow("É before F") << "Écriture et littérature" << "Fin";
    QTest::newRow("É before T") << "Écriture et littérature" << "Traitement de texte";
    QTest::newRow("letters before accents") << "côte" << "cotes";
    QTest::newRow("no accent first") << "cote" << "côte";
    QTest::newRow("accents read from the end") << "côte" << "coté";
    QTest::newRow("é before è") << "pécher" << "pècher";
    QTest::newRow("letters before case") << "Abc" << "abd";
    QTest::newRow("lower case first") << "élève" << "Élève";
    QTest::newRow("numbers by value") << "Module 9" << "Module 10";
    QTest::newRow("leading zeros") << "projet 007" << "projet 8";
    // 410 matches, then 2 is compared against 10 by value. Under the rule, 2 gets length 1 and 10
    // gets length 2, so 2C5 comes first even though '1' sorts below '2' as text.
    QTest::newRow("course numbers") << "410-2C5-EA" << "410-10A-EA";
    // In the rule's base the apostrophe sorts below every letter, so L'être comes before
    // Littérature.
    QTest::newRow("apostrophe") << "L'être humain" << "Littérature";
    QTest::newRow("ligature as oe") << "Odyssée" << "Œuvres";
    QTest::newRow("ligature before h") << "Œuvres" << "Ohm";
    // Digit runs start with the character '0', which sorts below any letter.
    QTest::newRow("digits before letters") << "9 h" << "a";
    QTest::newRow("empty first") << "" << "a";
  }
  void frenchOrder() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    // What the list uses, and the rules it falls back on where the system cannot collate French.
    QVERIFY(tolvane::app::compareForList(before, after) < 0);
    QVERIFY(tolvane::app::compareForList(after, before) > 0);
    // The rule is also checked on its own, because compareForList uses it only where the system
    // collation fails the check.
    QVERIFY(tolvane::app::compareFrenchByRule(before, after) < 0);
    QVERIFY(tolvane::app::compareFrenchByRule(after, before) > 0);
    // Identical texts give zero, since every level and the final code-unit comparison match.
    QCOMPARE(tolvane::app::compareFrenchByRule(before, before), 0);
  }

  void visibleStates_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << "en production" << "en production";
    QTest::newRow("trailing") << "en production " << "en production ·";
    QTest::newRow("both ends") << "  en production " << "·· en production ·";
    QTest::newRow("inside kept") << "en  production" << "en  production";
    // A tab counts as a blank and becomes one dot, like a space.
    QTest::newRow("tab") << "terminé\t" << "terminé ·";
  }
  void visibleStates() {
    QFETCH(QString, state);
    QFETCH(QString, shown);
    QCOMPARE(tolvane::app::visibleState(state), shown);
  }

  void twoStatesThatDifferByABlankLookDifferentAndEachListsItsOwn() {
    // A second course gets 'diffusé ' with a trailing blank, so two states differ only by that
    // blank.
    fixture_->dql("UPDATE dossier_projet_cours OBJECTS SET etat_a = 'diffusé ' WHERE object_name = '340-102-MQ'");
    QVERIFY(start("gestion"));
    const QStringList states = entries("etat");
    QVERIFY2(states.contains("diffusé") && states.contains("diffusé ·"), qPrintable(states.join("|")));
    // Each entry lists only its own course: the query keeps the blank rather than trimming it.
    choose("etat", "diffusé ·");
    QCOMPARE(column(0), QStringList{"340-102-MQ"});
    choose("etat", "diffusé");
    QCOMPARE(column(0), QStringList{"601-101-MQ"});
  }

  void theSearchBoxKeepsRowsWithTheTextInAnyColumn_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    const QString cours = "Gérer les projets de cours";
    const QString generaux = "Gérer les projets généraux";
    // Matching ignores case and accents: ECRITURE finds Écriture.
    QTest::newRow("title, accents and case ignored") << cours << "ECRITURE" << QStringList{"601-101-MQ"};
    QTest::newRow("number") << cours << "201-nya" << QStringList{"201-NYA-05"};
    QTest::newRow("programme") << cours << "générale" << QStringList{"340-102-MQ", "601-101-MQ"};
    QTest::newRow("project officers") << cours << "marc" << QStringList{"601-101-MQ"};
    QTest::newRow("state") << cours << "d'appro" << QStringList{"340-102-MQ"};
    // Blanks around the typed text are ignored.
    QTest::newRow("blanks around the text") << cours << "  calcul " << QStringList{"201-NYA-05"};
    QTest::newRow("nothing matches") << cours << "zzz" << QStringList{};
    // In general mode the folder path in the first column is searched too.
    QTest::newRow("path") << generaux << "technologies/" << QStringList{"/Projet General/Technologies/Portail"};
    QTest::newRow("path without its accent") << generaux << "etudiant"
                                             << QStringList{"/Projet General/Guide de l'étudiant"};
    QTest::newRow("services") << generaux << "PRODUCTION" << QStringList{"/Projet General/Guide de l'étudiant"};
  }
  void theSearchBoxKeepsRowsWithTheTextInAnyColumn() {
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QVERIFY(start("gestion"));
    choose("typeprojet", kind);
    const int all = list()->topLevelItemCount();
    auto* search = find<QLineEdit>("recherche");
    // type is needed for words such as générale, which keyClicks cannot send.
    type(search, typed);
    QCOMPARE(shown(), rows);
    // Escape gives every row back.
    QTest::keyClick(search, Qt::Key_Escape);
    QVERIFY(search->text().isEmpty());
    QCOMPARE(shown().size(), all);
  }

  void aRowTheSearchHidesIsNoLongerTheOneCommandsActOn() {
    QVERIFY(start("gestion"));
    // The current row is then hidden by a search it does not match, so the property command
    // refuses it instead of opening it.
    list()->setCurrentItem(row("601-101-MQ"));
    QTest::keyClicks(find<QLineEdit>("recherche"), "calcul");
    find<QAction>("A_prop")->trigger();
    QVERIFY(RecordingLauncher::requests().empty());
    QCOMPARE(messages_->texts().back(), std::string("Choisissez d'abord un projet dans la liste."));
  }

  void theStatusBarCountsTheRowsAndNamesTheConnection() {
    QVERIFY(start("gestion"));
    const QString connexion = find<QLabel>("connexion")->text();
    QVERIFY2(connexion.contains("ecole") && connexion.contains("gestion"), qPrintable(connexion));
    // With no filter and no search the count stands alone. Once rows are hidden it reads as shown
    // out of total, with singular, plural and none forms.
    QCOMPARE(count(), QString("4 projets"));
    choose("etat", "diffusé");
    QCOMPARE(count(), QString("1 projet affiché sur 4"));
    auto* search = find<QLineEdit>("recherche");
    QTest::keyClicks(search, "zzz");
    // The total comes from countProjects, so a state filter leaves it at 4.
    QCOMPARE(count(), QString("Aucun projet affiché sur 4"));
    search->clear();
    // The search stays through a new fill.
    type(search, "générale");
    choose("etat", "Tous les cours");
    QCOMPARE(shown(), (QStringList{"340-102-MQ", "601-101-MQ"}));
    QCOMPARE(count(), QString("2 projets affichés sur 4"));
    search->clear();
    QCOMPARE(count(), QString("4 projets"));
    choose("typeprojet", "Gérer les projets généraux");
    // The general kind has its own total, 2.
    QCOMPARE(count(), QString("2 projets"));
    choose("etat", "terminé");
    QCOMPARE(count(), QString("1 projet affiché sur 2"));
  }

  void columnsFitTheirTextAndShowCutTextAsATooltip() {
    const QString longTitle = "Introduction aux méthodes quantitatives appliquées aux sciences humaines et sociales";
    fixture_->dql("UPDATE dossier_projet_cours OBJECTS SET titre_cours = '" + longTitle.toStdString() +
                  "' WHERE object_name = '340-102-MQ'");
    QVERIFY(start("gestion"));
    showWindow();
    const QFontMetrics metrics(list()->font());
    // The column widened to the longest cell instead of staying at its 300-pixel default.
    QVERIFY2(list()->columnWidth(1) > metrics.horizontalAdvance(longTitle),
             qPrintable(QString::number(list()->columnWidth(1))));
    // A cell the column is too narrow for tells its whole text; one that fits does not.
    list()->header()->resizeSection(1, 120);
    const auto tip = [&](const QString& label) {
      QToolTip::hideText();  // it goes after a moment
      if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QString("(still shown)");
      // The help event goes to the viewport at the centre of that row's column 1, as a hover
      // would.
      const QPoint at = list()->visualRect(list()->indexFromItem(row(label), 1)).center();
      QHelpEvent help(QEvent::ToolTip, at, list()->viewport()->mapToGlobal(at));
      QApplication::sendEvent(list()->viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The short title fits in 120 pixels, so it gives no tip. Asking again after the long title
    // shows that the long title's tip does not linger.
    QCOMPARE(tip("201-NYA-05"), QString());
    QCOMPARE(tip("340-102-MQ"), longTitle);
    QCOMPARE(tip("201-NYA-05"), QString());
  }

  void widthsTheUserDragsAreKeptForTheRun() {
    QVERIFY(start("gestion"));
    showWindow();
    auto* header = list()->header();
    // Presses one pixel inside the section's right edge, where the header's resize handle is, then
    // moves in two steps before releasing.
    const auto drag = [&](int section, int by) {
      const int edge = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
      const int y = header->height() / 2;
      QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
      QTest::mouseMove(header->viewport(), QPoint(edge + by / 2, y));
      QTest::mouseMove(header->viewport(), QPoint(edge + by, y));
      QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + by, y));
    };
    const int first = list()->columnWidth(0);
    const int before = list()->columnWidth(2);
    drag(2, 90);
    const int dragged = list()->columnWidth(2);
    // Only a clear gain over the old width is required, not the exact 90 pixels.
    QVERIFY2(dragged > before + 40, qPrintable(QString("%1 -> %2").arg(before).arg(dragged)));
    choose("etat", "diffusé");
    // A new fill of the same kind keeps the dragged width.
    QCOMPARE(list()->columnWidth(2), dragged);
    // Per kind of project: the general list has its own widths, and the course list keeps its own.
    choose("typeprojet", "Gérer les projets généraux");
    QVERIFY(list()->columnWidth(2) != dragged);
    choose("typeprojet", "Gérer les projets de cours");
    QCOMPARE(list()->columnWidth(2), dragged);
    QCOMPARE(list()->columnWidth(0), first);
  }

  void theMenuOpensFromTheKeyboardOnTheSelectedRow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The two standard keyboard ways to ask for a context menu.
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
  }
  void theMenuOpensFromTheKeyboardOnTheSelectedRow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QVERIFY(start("gestion"));
    showWindow();
    list()->setFocus();
    list()->setCurrentItem(list()->topLevelItem(2));
    QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    auto* menu = find<QMenu>("prop");
    QTRY_VERIFY(menu->isVisible());
    // Beside the row, not wherever the pointer happens to be.
    const QRect rowRect = list()->visualItemRect(list()->topLevelItem(2));
    const QPoint rowBottom = list()->viewport()->mapToGlobal(rowRect.bottomLeft());
    // The menu's top must lie within one row height of the row's bottom edge, in global
    // coordinates.
    QVERIFY2(qAbs(menu->geometry().top() - rowBottom.y()) <= rowRect.height(),
             qPrintable(QString("%1 vs %2").arg(menu->geometry().top()).arg(rowBottom.y())));
    menu->hide();
    // Opening the menu leaves the row selected; in ascending order topLevelItem(2) is 340-102-MQ.
    QCOMPARE(list()->selectedItems().front()->text(0), QString("340-102-MQ"));
  }

  void f10AloneOpensNoMenu() {
    QVERIFY(start("gestion"));
    showWindow();
    list()->setCurrentItem(list()->topLevelItem(0));
    QTest::keyClick(list(), Qt::Key_F10);
    // A short wait gives a wrongly opened menu time to appear.
    QTest::qWait(50);
    QVERIFY(!find<QMenu>("prop")->isVisible());
  }

  void returnOnARowOpensItsSecurity_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // Keypad Enter arrives as Key_Enter with KeypadModifier, and must act like Return.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  }
  void returnOnARowOpensItsSecurity() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QVERIFY(start("gestion"));
    showWindow();
    list()->setFocus();
    // Nothing chosen: nothing opens, and nobody is scolded for a stray key.
    list()->clearSelection();
    QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!window_->fenetreSecurite());
    QCOMPARE(messages_->texts(), std::vector<std::string>{"connecté"});
    list()->setCurrentItem(row("601-101-MQ"));
    QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    auto* security = window_->fenetreSecurite();
    QVERIFY(security && security->isVisible());
    QCOMPARE(security->projet(), QString("601-101-MQ"));
    // Opened from the keyboard, the security window is in mode manuel.
    QCOMPARE(security->mode(), QString("manuel"));
  }

  void f5ReadsTheListAgainKeepingTheStateAndTheRow() {
    QVERIFY(start("gestion"));
    showWindow();
    choose("etat", "diffusé");
    list()->setCurrentItem(row("601-101-MQ"));
    // Someone else adds a course in that state and a new state meanwhile.
    fixture_->dql("CREATE dossier_projet_cours OBJECT SET object_name = '101-AAA-01', SET titre_cours = 'Zoologie', "
                  "SET etat_a = 'diffusé' LINK '/Projet Cours'");
    fixture_->dql("UPDATE dossier_projet_cours OBJECTS SET etat_a = 'archivé' WHERE object_name = '340-102-MQ'");
    // F5 on the list rereads states and rows: the new course joins the chosen state, archivé
    // appears, and the state that 340-102-MQ left disappears.
    QTest::keyClick(list(), Qt::Key_F5);
    QCOMPARE(window_->etatChoisi(), QString("diffusé"));
    QVERIFY(entries("etat").contains("archivé"));
    QVERIFY(!entries("etat").contains("en attente d'approbation"));
    QCOMPARE(column(0), (QStringList{"101-AAA-01", "601-101-MQ"}));
    QCOMPARE(list()->selectedItems().size(), 1);
    QCOMPARE(list()->selectedItems().front()->text(0), QString("601-101-MQ"));
    // The total counts the new course too, making 5.
    QCOMPARE(count(), QString("2 projets affichés sur 5"));
    // A state nobody is in any more gives way to every project.
    fixture_->dql("UPDATE dossier_projet_cours OBJECTS SET etat_a = 'en révision' WHERE etat_a = 'diffusé'");
    // F5 also works from the search box.
    QTest::keyClick(find<QLineEdit>("recherche"), Qt::Key_F5);
    QCOMPARE(window_->etatChoisi(), QString("Tous les cours"));
    QCOMPARE(list()->topLevelItemCount(), 5);
    // The selected row survives the fall-back to every project.
    QCOMPARE(list()->selectedItems().front()->text(0), QString("601-101-MQ"));
  }

  void rightClickSelectsOrClearsAndOpensTheMenu() {
    QVERIFY(start("gestion"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    auto* viewport = list()->viewport();
    // The press alone selects the row under the pointer; the menu opens on release.
    QTest::mousePress(viewport, Qt::RightButton, {}, rowCentre(2));
    QCOMPARE(list()->selectedItems().size(), 1);
    QCOMPARE(list()->selectedItems().front()->text(0), QString("340-102-MQ"));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, rowCentre(2));
    auto* menu = find<QMenu>("prop");
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    // Near the viewport's bottom, below the four rows, where itemAt finds nothing.
    const QPoint empty(10, viewport->height() - 5);
    QVERIFY(list()->itemAt(empty) == nullptr);
    QTest::mousePress(viewport, Qt::RightButton, {}, empty);
    // A right press on empty space clears the selection, and the menu still opens.
    QVERIFY(list()->selectedItems().isEmpty());
    QTest::mouseRelease(viewport, Qt::RightButton, {}, empty);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
  }

  void propertiesOpenTheSheetOnTheProjectFolder() {
    QVERIFY(start("gestion"));
    // In ascending order, row 3 is 601-101-MQ.
    list()->setCurrentItem(list()->topLevelItem(3));
    find<QAction>("A_prop")->trigger();
    QCOMPARE(RecordingLauncher::requests().size(), std::size_t{1});
    const auto& request = RecordingLauncher::requests().front();
    QCOMPARE(request.component, std::string("DcProperties"));
    QCOMPARE(request.page, std::string("sécurité"));
    QCOMPARE(request.docbaseName, std::string("ecole"));
    QCOMPARE(request.userOSName, std::string("gestion"));
    // The launcher receives the folder's object id, which the fixture finds from /Projet Cours and
    // the label.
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
    // Still two requests: with nothing selected the launcher is not called.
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
    // a_gestion is hidden in general mode.
    QVERIFY(!find<QAction>("a_gestion")->isVisible());
    // The clean-up opens its window, one for the whole run.
    QTest::mouseClick(find<QPushButton>("menage"), Qt::LeftButton);
    auto* menage = window_->fenetreMenage();
    QVERIFY(menage && menage->isVisible());
    QCOMPARE(menage->windowTitle(), QString("fonctions de rangement"));
    menage->hide();
    QTest::mouseClick(find<QPushButton>("menage"), Qt::LeftButton);
    // The second click reuses the same window object.
    QCOMPARE(window_->fenetreMenage(), menage);
  }

  void reapplyingAsksFirstAndReportsEveryFailure() {
    QVERIFY(start("gestion"));
    messages_->shown.clear();
    // The first answer is No: only the question is shown and no run window is made.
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
    // All four courses fail, and the report names each one and says it was left as is.
    QVERIFY2(bilan.contains("Projets en échec : 4"), qPrintable(bilan));
    QVERIFY2(bilan.contains("Échec 601-101-MQ (laissé tel quel)"), qPrintable(bilan));
    // Two messages in all: the question asked twice, and nothing shown during the run.
    QCOMPARE(messages_->texts().size(), std::size_t{2});  // nothing popped up during the run
  }

  void aRepositoryErrorIsShownAndTheWindowGoesOn() {
    QVERIFY(start("gestion"));
    // The general data is emptied and the session dropped, so the query after the mode switch must
    // reconnect.
    fixture_->dql("DELETE dossier_projet_general OBJECTS");
    fixture_->dql("DELETE dm_folder OBJECTS WHERE object_name = 'Technologies'");
    window_->docbase().session()->disconnect();
    choose("typeprojet", "Gérer les projets généraux");
    // The session was lost: the query reconnects with texts it does not have, and fails.
    QVERIFY(std::find(messages_->texts().begin(), messages_->texts().end(), "la requete marche pas") !=
            messages_->texts().end());
    // When loading the states fails, only the all-states entry remains.
    QCOMPARE(find<QComboBox>("etat")->count(), 1);
  }

  void theDemoDocbaseAdmitsAdminAndListsItsCourses() {
    window_.reset();
    std::vector<std::filesystem::path> scripts;
    // directory_iterator gives no set order, so the scripts are sorted to run in name order.
    for (const auto& entry : std::filesystem::directory_iterator(TOLVANE_DEMO_DIR)) {
      if (entry.path().extension() == ".dql") scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    fixture_ = std::make_unique<FixtureDocbase>("demo", scripts);
    window_ = std::make_unique<Principale>(*messages_);
    ScriptedLoginManager::attempts().push_back({"demo", "admin", "tolvane"});
    QVERIFY(window_->demarrer());
    // The demo docbase lists 23 courses.
    QCOMPARE(list()->topLevelItemCount(), 23);
    QVERIFY(entries("etat").contains("en attente d'approbation"));
    choose("etat", "en attente d'approbation");
    QVERIFY(list()->topLevelItemCount() > 0);

    // A second window on the same messages: demarrer turns lecteur away.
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
    // Quitting hides the window and signals the end once.
    QVERIFY(!window_->isVisible());
  }
};

// QTEST_MAIN builds the QApplication the widgets need, and the moc include supplies the Q_OBJECT
// code for a class defined in a .cpp file.
QTEST_MAIN(PrincipaleTest)
#include "PrincipaleTest.moc"
