// The clean-up window under the offscreen platform: the question, Cancel closing it, a run with
// its progress and summary, and "Annuler" stopping between two statements.
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "TestSupport.h"
#include "dfc/Error.h"
#include "ecranmenage.h"
#include "foncDocBase.h"

using tolvane::MessageAnswer;
using tolvane::testing::FixtureDocbase;
using tolvane::testing::ScriptedMessages;

class EcranMenageTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FixtureDocbase> fixture_;
  std::unique_ptr<ScriptedMessages> messages_;
  std::unique_ptr<foncDocBase> docbase_;
  std::unique_ptr<ecranmenage> window_;

  // A missing child aborts the whole test run instead of returning null, so a renamed object name
  // in the window fails at once and plainly.
  template <class T>
  T* find(const char* name) {
    auto* widget = window_->findChild<T*>(name);
    if (!widget) qFatal("no child named %s", name);
    return widget;
  }
  // This reads the type straight from the fixture, not through the window's docbase. A name with
  // no row gives "(introuvable)", so the comparison fails readably.
  std::string typeDe(const std::string& nom) {
    const auto rows = fixture_->dql("select r_object_type from dm_document where object_name = '" + nom + "'");
    return rows.empty() ? "(introuvable)" : rows[0][0];
  }

 private slots:
  // Each test gets a fresh docbase built from the course and clean-up scripts, holding two
  // mistyped documents. "devis" is a gestion in a course's printed components, and "note de
  // service" is an imprime in /Direction.
  void init() {
    fixture_ = std::make_unique<FixtureDocbase>(
        "menage", std::vector<std::filesystem::path>{TOLVANE_COURS_FIXTURE, TOLVANE_MENAGE_FIXTURE});
    messages_ = std::make_unique<ScriptedMessages>();
    docbase_ = std::make_unique<foncDocBase>(*messages_);
    QVERIFY(docbase_->connecterDocbase("menage", "admin", "tolvane"));
    fixture_->dql("CREATE gestion OBJECT SET object_name = 'devis', SET a_content_type = 'pdf' LINK '/Projet "
                  "Cours/601-101-MQ-00-1/Composantes imprimées finales'");
    fixture_->dql("CREATE imprime OBJECT SET object_name = 'note de service', SET a_content_type = 'pdf' LINK "
                  "'/Direction'");
    window_ = std::make_unique<ecranmenage>(*messages_);
    window_->initdocu(*docbase_);
    window_->show();
  }
  // Objects are released in reverse order of creation. The window keeps a pointer to the docbase
  // given to initdocu, and that docbase uses the scripted messages.
  void cleanup() {
    window_.reset();
    docbase_.reset();
    messages_.reset();
    fixture_.reset();
  }

  void captions() {
    QCOMPARE(window_->windowTitle(), QString("fonctions de rangement"));
    QCOMPARE(find<QPushButton>("Command1")->text(),
             QString("déclancher la procédure de ménage des types dans les dossier de projets de cours"));
  }

  // With Cancel scripted, the question is the only text shown, the window is hidden afterwards,
  // and "devis" keeps its type.
  void cancelChangesNothingAndClosesTheWindow() {
    messages_->answer(MessageAnswer::Cancel);
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(messages_->texts(), std::vector<std::string>{"voulez-vous déclancher la procédure de ménage?"});
    QVERIFY(!window_->isVisible());
    QCOMPARE(typeDe("devis"), std::string("gestion"));
  }

  void aRunRetypesAndEndsOnItsSummary() {
    messages_->answer(MessageAnswer::Ok);
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
    // Command1_Click runs the whole clean-up before the click returns, so the checks below see the
    // final state.
    QVERIFY(window_->isVisible());
    QCOMPARE(typeDe("devis"), std::string("imprime"));
    QCOMPARE(typeDe("note de service"), std::string("docu_hors_projet"));
    const QString bilan = window_->bilan();
    QVERIFY2(bilan.contains("/Projet Cours/%/Composantes imprimées finales% : 1 documents retypés"), qPrintable(bilan));
    QVERIFY2(bilan.contains("/Direction% : 1 documents retypés"), qPrintable(bilan));
    QCOMPARE(find<QLabel>("compte")->text(), QString("Documents retypés : 2"));
    QVERIFY(find<QLabel>("etape")->text().startsWith("Terminé"));
    // Every statement reached its Apres call, so the bar ends at its maximum, which is the table's
    // size.
    QCOMPARE(find<QProgressBar>("progression")->value(), find<QProgressBar>("progression")->maximum());
    QVERIFY(find<QPushButton>("Command1")->isEnabled());
    // Once done, the other windows are usable again.
    QVERIFY(!window_->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  // A zero-interval timer fires from inside the run whenever suivre pumps events. Once the label
  // reads "Règle 1 de", it clicks Annuler, so the flag is set before statement 1 finishes and the
  // run stops right after it.
  void annulerStopsBetweenTwoStatements() {
    messages_->answer(MessageAnswer::Ok);
    QTimer guetteur;
    QObject::connect(&guetteur, &QTimer::timeout, [&] {
      if (find<QLabel>("etape")->text().startsWith("Règle 1 de")) {
        find<QPushButton>("annuler")->click();
        guetteur.stop();
      }
    });
    guetteur.start(0);
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
    QVERIFY2(find<QLabel>("etape")->text().startsWith("Arrêté après 1 instructions"),
             qPrintable(find<QLabel>("etape")->text()));
    // The first rule turns "gestion" into "dm_document" in the printed components; the last
    // step of that pattern, and the cabinets, were never reached.
    QCOMPARE(typeDe("devis"), std::string("dm_document"));
    // The /Direction cabinet comes after all the course patterns, so this document keeps its type.
    QCOMPARE(typeDe("note de service"), std::string("imprime"));
  }
};

QTEST_MAIN(EcranMenageTest)
#include "EcranMenageTest.moc"
