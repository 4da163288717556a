// The desktop components under the offscreen platform: the login window and its manager, the
// property sheet and its launcher, the message boxes.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <fstream>

#include "LoginDialog.h"
#include "PropertySheet.h"
#include "QtComponentLauncher.h"
#include "QtLoginManager.h"
#include "QtMessageService.h"
#include "TestSupport.h"
#include "dfc/Error.h"
#include "dfc/Factories.h"

using namespace tolvane::desktop;
using tolvane::testing::FixtureDocbase;

// init gives each case a fresh fixture docbase and clears the remembered login values. cleanup
// restores the default dialog runner, so a runner set by one case never drives the next.
class DesktopTest : public QObject {
  Q_OBJECT

  std::unique_ptr<FixtureDocbase> fixture_;

  // Fills the login window as a user would and presses OK (or Cancel).
  static void typeInto(LoginDialog& dialog, const QString& user, const QString& password, bool ok = true) {
    dialog.findChild<QLineEdit*>("user")->selectAll();  // typing replaces what a retry brought back
    QTest::keyClicks(dialog.findChild<QLineEdit*>("user"), user);
    QTest::keyClicks(dialog.findChild<QLineEdit*>("password"), password);
    // The domain is set directly rather than typed, so it replaces whatever a retry brought back.
    dialog.findChild<QLineEdit*>("domain")->setText("ecole");
    // The click calls accept or reject without exec running, so a runner can read result() right
    // after this returns.
    QTest::mouseClick(dialog.findChild<QPushButton*>(ok ? "ok" : "cancel"), Qt::LeftButton);
  }

 private slots:
  void init() {
    // A new fixture for each case keeps objects one case creates, such as the cabinet below, out
    // of the others.
    fixture_ = std::make_unique<FixtureDocbase>("ecole", std::vector<std::filesystem::path>{TOLVANE_APP_FIXTURE});
    QtLoginManager::forgetTypedValues();  // each case starts as a new run would
  }
  void cleanup() {
    QtLoginManager::setDialogRunner([](LoginDialog& d) { return d.exec() == QDialog::Accepted; });
    fixture_.reset();
  }

  void theLoginWindowOffersTheDocbasesAndHidesThePassword() {
    // The preset docbase ecole is in the list, so it becomes the current item instead of the first
    // one, demo.
    LoginDialog dialog({"demo", "ecole"}, {"ecole", "", "", ""});
    auto* docbase = dialog.findChild<QComboBox*>("docbase");
    QCOMPARE(docbase->count(), 2);
    QCOMPARE(docbase->currentText(), QString("ecole"));
    QCOMPARE(dialog.findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
    typeInto(dialog, "gestion", "tolvane");
    // The result is Accepted even though exec never ran, because clicking OK called accept.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.values().user, std::string("gestion"));
    QCOMPARE(dialog.values().password, std::string("tolvane"));
  }

  void theLoginManagerOpensASessionAndRemembersItsProperties() {
    // The runner fills in the real dialog instead of running exec, so login goes ahead with no
    // user present.
    QtLoginManager::setDialogRunner([](LoginDialog& dialog) {
      typeInto(dialog, "gestion", "tolvane");
      return dialog.result() == QDialog::Accepted;
    });
    QtLoginManager manager;
    // Every caller value is empty and nothing is remembered, so the dialog holds only what the
    // runner types.
    const std::string ticket = manager.login("", "", "", "", 0);
    // Another instance knows the ticket too: the program asks a fresh one each time.
    const auto properties = QtLoginManager().properties(ticket);
    QCOMPARE(properties.docbaseName, std::string("ecole"));
    QCOMPARE(properties.userName, std::string("gestion"));
    QCOMPARE(properties.userOSName, std::string("gestion"));
    QCOMPARE(properties.domain, std::string("ecole"));
    // The same ticket also finds the open session through the local client.
    QCOMPARE(DFCLib::newClientX()->getLocalClient().findSession(ticket)->userName(), std::string("gestion"));
    // An unknown ticket throws rather than returning empty properties.
    QVERIFY_THROWS_EXCEPTION(DFCLib::Error, manager.properties("DM_TICKET=unknown"));
  }

  void aWrongPasswordOrACancelIsAFailedLogin() {
    QtLoginManager::setDialogRunner([](LoginDialog& dialog) {
      typeInto(dialog, "gestion", "faux");
      return dialog.result() == QDialog::Accepted;
    });
    // The refused password makes the session error propagate out of login.
    QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtLoginManager().login("", "", "", "", 0));
    QtLoginManager::setDialogRunner([](LoginDialog& dialog) {
      typeInto(dialog, "gestion", "tolvane", false);
      return dialog.result() == QDialog::Accepted;
    });
    // Cancel throws before any session is attempted.
    QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtLoginManager().login("", "", "", "", 0));
  }

  void aRetryKeepsWhatWasTypedButThePassword() {
    QtLoginManager::setDialogRunner([](LoginDialog& dialog) {
      typeInto(dialog, "gestion", "faux");
      return dialog.result() == QDialog::Accepted;
    });
    // This failed attempt leaves behind the typed docbase, user and domain, together with the
    // reason it failed.
    QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtLoginManager().login("", "", "", "", 0));
    // The program asks again, through a fresh manager: only the password is typed this time.
    LoginValues seen;
    QString message;
    bool messageShown = false;
    bool onPassword = false;
    QtLoginManager::setDialogRunner([&](LoginDialog& dialog) {
      // Read before anything is typed, so it holds exactly the preset the manager built from the
      // earlier attempt.
      seen = dialog.values();
      auto* label = dialog.findChild<QLabel*>("message");
      message = label->text();
      // isHidden is used rather than isVisible because the dialog is never shown, so none of its
      // children counts as visible.
      messageShown = !label->isHidden();
      // focusWidget reports the child that setFocus was last called on, even in a window that was
      // never shown.
      onPassword = dialog.focusWidget() == dialog.findChild<QLineEdit*>("password");
      // The password field comes back empty, so typing alone fills it in.
      QTest::keyClicks(dialog.findChild<QLineEdit*>("password"), "tolvane");
      QTest::mouseClick(dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
      return dialog.result() == QDialog::Accepted;
    });
    const std::string ticket = QtLoginManager().login("", "", "", "", 0);
    QCOMPARE(seen.docbase, std::string("ecole"));
    QCOMPARE(seen.user, std::string("gestion"));
    QCOMPARE(seen.domain, std::string("ecole"));
    // The password is never carried over from an earlier attempt.
    QCOMPARE(seen.password, std::string());
    QVERIFY2(messageShown && message.contains("échoué"), qPrintable(message));
    QVERIFY(onPassword);  // the cursor waits where the user has to type
    QCOMPARE(QtLoginManager().properties(ticket).userName, std::string("gestion"));
    // After a success the window says nothing of the old failure.
    QtLoginManager::setDialogRunner([&](LoginDialog& dialog) {
      message = dialog.findChild<QLabel*>("message")->text();
      seen = dialog.values();
      // Returning false takes the cancel path, which throws after the runner has recorded what the
      // window showed.
      return false;
    });
    QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtLoginManager().login("", "", "", "", 0));
    // The successful login cleared the stored failure, so the message label starts out empty.
    QCOMPARE(message, QString());
    // The typed user is still remembered after a success.
    QCOMPARE(seen.user, std::string("gestion"));
  }

  // A refused password is asked for again; a docbase out of reach says so, and why, instead.
  void aFailedLoginSaysWhetherThePasswordOrTheDocbaseFailed() {
    // Writes a second docbase entry into the fixture's directory. The expected message below says
    // it cannot be reached, which gives a failure other than a refused password.
    std::ofstream(fixture_->directory() / "horsligne.pgdocbase") << "host=127.0.0.1 port=1 dbname=absente\n";
    struct Case {
      QString docbase, password, says, neverSays;
    };
    // Each case gives the docbase and password to try, a phrase the next window's message must
    // contain, and a phrase it must not.
    const Case cases[] = {
        {"ecole", "faux", "Vérifiez l'utilisateur et le mot de passe", "cannot reach"},
        {"horsligne", "tolvane", "a échoué : cannot reach the docbase server of 'horsligne'", "Vérifiez"},
    };
    for (const auto& c : cases) {
      // Cleared for each case so the first case's failure cannot leak into the second case's
      // message.
      QtLoginManager::forgetTypedValues();
      QtLoginManager::setDialogRunner([&](LoginDialog& dialog) {
        // Chosen before typing. The combo lists the new docbase because login asks the local
        // client for docbaseNames on every call.
        dialog.findChild<QComboBox*>("docbase")->setCurrentText(c.docbase);
        typeInto(dialog, "gestion", c.password);
        return dialog.result() == QDialog::Accepted;
      });
      QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtLoginManager().login("", "", "", "", 0));
      QString message;
      // The second login only reads the message left by the first one, then cancels.
      QtLoginManager::setDialogRunner([&](LoginDialog& dialog) {
        message = dialog.findChild<QLabel*>("message")->text();
        return false;
      });
      QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtLoginManager().login("", "", "", "", 0));
      QVERIFY2(message.contains(c.says), qPrintable(message));
      QVERIFY2(!message.contains(c.neverSays), qPrintable(message));
    }
  }

  void whatTheCallerGivesComesBeforeWhatWasTyped() {
    QtLoginManager::setDialogRunner([](LoginDialog& dialog) {
      typeInto(dialog, "gestion", "faux");
      return dialog.result() == QDialog::Accepted;
    });
    // This failure leaves gestion as the remembered user and ecole as the remembered domain.
    QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtLoginManager().login("", "", "", "", 0));
    LoginValues seen;
    QtLoginManager::setDialogRunner([&](LoginDialog& dialog) {
      seen = dialog.values();
      return false;
    });
    // The caller's user admin takes precedence over the remembered gestion, while the empty domain
    // falls back to the remembered ecole.
    QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtLoginManager().login("", "admin", "", "", 0));
    QCOMPARE(seen.user, std::string("admin"));
    QCOMPARE(seen.domain, std::string("ecole"));
  }

  void thePropertySheetShowsTheAclAndEveryAccessor() {
    const std::string id = fixture_->idAt("/Projet Cours/601-101-MQ");
    const auto properties = loadObjectProperties(fixture_->owner(), DFCLib::Id(id));
    // Asks for the security page by its translated title.
    PropertySheet sheet(properties, "sécurité");
    QCOMPARE(sheet.objectName(), QString("DcProperties"));
    QCOMPARE(sheet.currentPage(), QString("sécurité"));
    QCOMPARE(sheet.findChild<QLabel*>("acl")->text(), QString("ACL_PROJET_COURS"));
    auto* table = sheet.findChild<QTableWidget*>("acces");
    // One row per accessor of the ACL, in the order loadObjectProperties read them.
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(0, 0)->text(), QString("dm_world (groupe)"));
    // permitName produces "Lecture" only from permit 3.
    QCOMPARE(table->item(0, 1)->text(), QString("Lecture"));
    QCOMPARE(table->item(1, 0)->text(), QString("gestion"));
    QCOMPARE(table->item(1, 1)->text(), QString("Écriture"));
    QCOMPARE(table->item(3, 0)->text(), QString("admingroup (groupe)"));
    QCOMPARE(table->item(3, 1)->text(), QString("Détruire"));
    // A folder with a single path shows it with no newline added.
    QCOMPARE(sheet.findChild<QLabel*>("chemin")->text(), QString("/Projet Cours/601-101-MQ"));

    // An object without an ACL (only its owner reaches it) says so.
    fixture_->dql("CREATE dm_cabinet OBJECT SET object_name = 'Sans ACL'");
    // The new cabinet is found by its path straight after the DQL create.
    const auto bare = loadObjectProperties(fixture_->owner(), DFCLib::Id(fixture_->idAt("/Sans ACL")));
    QCOMPARE(PropertySheet(bare, "sécurité").findChild<QLabel*>("acl")->text(), QString("(aucune)"));
  }

  void theLauncherShowsTheSheetOnTheProgramsSession() {
    DFCLib::LoginInfo info;
    info.setUser("gestion");
    info.setPassword("tolvane");
    // Opens the session first, so the launcher's findSession finds one for docbase ecole and user
    // gestion.
    auto session = DFCLib::newClientX()->getLocalClient().newSession("ecole", info);
    DFCLib::ComponentRequest request;
    request.component = "DcProperties";
    request.page = "sécurité";
    request.docbaseName = "ecole";
    request.userOSName = "gestion";
    request.selection = {DFCLib::Id(fixture_->idAt("/Projet Cours/340-102-MQ"))};
    // run returns while the modeless sheet is still open.
    QtComponentLauncher().run(request);
    PropertySheet* sheet = nullptr;
    // The sheet has no parent window here, so it is searched for among the top-level widgets by
    // object name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "DcProperties" && w->isVisible()) sheet = qobject_cast<PropertySheet*>(w);
    }
    QVERIFY(sheet);
    QCOMPARE(sheet->currentPage(), QString("sécurité"));
    QCOMPARE(sheet->findChild<QLabel*>("acl")->text(), QString("ACL_PROJET_COURS"));  // its cabinet's
    // Closing deletes the sheet because the launcher set WA_DeleteOnClose.
    sheet->close();
    request.component = "Autre";
    // Any component name other than DcProperties throws.
    QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtComponentLauncher().run(request));
    request.component = "DcProperties";
    request.selection.clear();
    // An empty selection throws before any session is looked up.
    QVERIFY_THROWS_EXCEPTION(DFCLib::Error, QtComponentLauncher().run(request));
  }

  void messageBoxesHaveTheAskedButtonsAndNoTitle() {
    QtMessageService service;
    QString seenTitle;
    QStringList seenButtons;
    // A zero timer runs this inside the box's own event loop, once exec has made the box the
    // active modal widget.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      seenTitle = box->windowTitle();
      for (auto* b : box->buttons()) seenButtons << QString::number(box->standardButton(b));
      box->button(QMessageBox::No)->click();
    });
    const auto answer = service.show("désirez-vous poursuivre ?", tolvane::MessageIcon::Question,
                                     tolvane::MessageButtons::YesNo, "");
    QCOMPARE(answer, tolvane::MessageAnswer::No);
    // An empty title argument leaves the box untitled.
    QCOMPARE(seenTitle, QString());
    // Yes/No gives exactly two buttons.
    QCOMPARE(seenButtons.size(), 2);
  }

  // The rows pass the enums as ints because the columns are declared as int for QFETCH.
  void eachButtonGivesItsAnswer_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("answer");
    using B = tolvane::MessageButtons;
    using A = tolvane::MessageAnswer;
    QTest::newRow("OK alone") << int(B::Ok) << int(QMessageBox::Ok) << int(A::Ok);
    QTest::newRow("OK of OK/Cancel") << int(B::OkCancel) << int(QMessageBox::Ok) << int(A::Ok);
    QTest::newRow("Cancel of OK/Cancel") << int(B::OkCancel) << int(QMessageBox::Cancel) << int(A::Cancel);
    QTest::newRow("Yes") << int(B::YesNo) << int(QMessageBox::Yes) << int(A::Yes);
    QTest::newRow("No") << int(B::YesNo) << int(QMessageBox::No) << int(A::No);
  }
  void eachButtonGivesItsAnswer() {
    QFETCH(int, buttons);
    QFETCH(int, clicked);
    QFETCH(int, answer);
    QtMessageService service;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      // Clicks the row's button, and show must return the matching answer.
      box->button(static_cast<QMessageBox::StandardButton>(clicked))->click();
    });
    QCOMPARE(int(service.show("?", tolvane::MessageIcon::Question, static_cast<tolvane::MessageButtons>(buttons), "")),
             answer);
  }

  void aBoxBelongsToTheWindowLastBroughtUp() {
    QWidget main;
    QtMessageService service;
    // setParent also starts tracking, so both main and second are recorded when they are shown.
    service.setParent(&main);
    main.show();
    QWidget second;
    second.show();
    QWidget* seenParent = nullptr;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      seenParent = box->parentWidget();
      box->button(QMessageBox::Ok)->click();
    });
    service.show("sécurité appliquée avec succès", tolvane::MessageIcon::None, tolvane::MessageButtons::Ok, "");
    // Offscreen, no window is active: the box goes with the window opened last, not behind it.
    QWidget* expected = QApplication::activeWindow() ? QApplication::activeWindow() : &second;
    QCOMPARE(seenParent, expected);
    // Once second is hidden it no longer qualifies, and owner() falls past it to another window.
    second.hide();
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      seenParent = box->parentWidget();
      box->button(QMessageBox::Ok)->click();
    });
    service.show("connecté", tolvane::MessageIcon::None, tolvane::MessageButtons::Ok, "");
    QVERIFY(seenParent != &second);
  }

  void standardButtonsReadInFrenchOnceQtsTranslationIsLoaded() {
    QTranslator french;
    // Loads Qt's own French (Canada) translation of its standard widgets from the installed
    // translations directory.
    QVERIFY(french.load(QLocale(QLocale::French, QLocale::Canada), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QApplication::installTranslator(&french);
    QtMessageService service;
    QStringList texts;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      for (auto* b : box->buttons()) texts << b->text().remove('&');
      box->button(QMessageBox::Cancel)->click();
    });
    QCOMPARE(service.show("voulez-vous poursuivre ?", tolvane::MessageIcon::None, tolvane::MessageButtons::OkCancel,
                          ""),
             tolvane::MessageAnswer::Cancel);
    // The translator is removed before the check, so it is removed even when the check fails and
    // ends the case early.
    QApplication::removeTranslator(&french);
    // The ampersands marking keyboard shortcuts were stripped, so the plain word is what gets
    // compared.
    QVERIFY2(texts.contains("Annuler"), qPrintable(texts.join(",")));
  }
};

// QTEST_MAIN creates the QApplication that every widget in these cases needs.
QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
