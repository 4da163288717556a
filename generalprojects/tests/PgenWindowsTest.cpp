// The general-project and cabinet windows under the offscreen platform, opened from the main
// window as an administrator would: project creation, the security window in both modes, the
// rights dialog, master folder creation, and the saves they lead to.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "Ajouterdossiermaitre.h"
#include "PgenFixture.h"
#include "Principale.h"
#include "ProjetsGeneraux.h"
#include "ajouterprojet.h"
#include "droitsdossierspgen.h"
#include "securitepgen.h"

using tolvane::MessageAnswer;
using tolvane::testing::PgenFixture;
using tolvane::testing::RecordingLauncher;
using tolvane::testing::ScriptedLoginManager;

namespace {

// The project the save tests edit; with Guide d'accueil below, they are rows of the main window's
// list.
const QString kRefonte = "/Projet General/Refonte du site";
const QString kGuide = "/Projet General/Formation/Guide d'accueil";
// The question each save asks; tests compare the recorded message texts with it.
const std::string kQuestion = "voulez-vous enregistrer les modifications que vous avez effectuées ?";
// The cabinet tree must show exactly this order, since it is compared unsorted.
const QStringList kSixCabinets{"/Interservice",
                               "/Direction",
                               "/Service à la clientèle",
                               "/Service de la Conception",
                               "/Recherche et Développement",
                               "/Production et TI"};

// Sorts a copy, for lists whose order the tests do not check.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

}  // namespace

// Each test slot runs on a fresh fixture and a fresh main window logged in as admin, built by init
// and torn down by cleanup.
class PgenWindowsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<PgenFixture> f_;
  // The main window is built on the fixture's messages, so it must go before f_.
  std::unique_ptr<Principale> main_;

  tolvane::testing::ScriptedMessages& messages() { return f_->messages(); }
  // Turns the recorded message texts into a QStringList that QCOMPARE can compare with expected
  // lists.
  QStringList shown() {
    QStringList all;
    for (const auto& t : messages().texts()) all << QString::fromStdString(t);
    return all;
  }
  template <class T>
  T* find(QWidget* window, const char* name) {
    auto* widget = window->findChild<T*>(QString::fromUtf8(name));
    // qFatal ends the whole run, because a missing widget name makes every later step of the test
    // meaningless; otherwise the pointer is never null.
    if (!widget) qFatal("no child named %s", name);
    return widget;
  }
  QStringList items(QWidget* window, const char* list) {
    QStringList all;
    auto* widget = find<QListWidget>(window, list);
    // Hidden items are included, in list order.
    for (int i = 0; i < widget->count(); ++i) all << widget->item(i)->text();
    return all;
  }
  void select(QWidget* window, const char* list, const QString& name) {
    auto* widget = find<QListWidget>(window, list);
    const auto found = widget->findItems(name, Qt::MatchExactly);
    // On a missing name, QVERIFY2 records the failure with that name and returns from this helper,
    // so the current item stays as it was.
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    widget->setCurrentItem(found.front());
  }
  void click(QWidget* window, const char* button) {
    // A real mouse click, so the button's clicked signal fires as it would for a user.
    QTest::mouseClick(find<QPushButton>(window, button), Qt::LeftButton);
  }
  void chooseGeneral() {
    auto* box = find<QComboBox>(main_.get(), "typeprojet");
    const int index = box->findText(tolvane::app::kModeGeneral);
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction, so
    // it is emitted by hand to let the main window switch to general projects.
    emit box->activated(index);
  }
  bool start(const char* user) {
    main_ = std::make_unique<Principale>(messages());
    // Queues the credentials the scripted login manager answers with when demarrer logs in.
    ScriptedLoginManager::attempts().push_back({PgenFixture::kDocbase, user, "tolvane"});
    if (!main_->demarrer()) return false;
    main_->show();
    chooseGeneral();
    // Cleared so each test sees only the messages and launcher requests that its own steps
    // produce.
    messages().shown.clear();
    RecordingLauncher::requests().clear();
    return true;
  }
  // "Afficher la sécurité" on the main window's row for that project path.
  securitepgen* openProject(const QString& path) {
    auto* list = find<QTreeWidget>(main_.get(), "listecours");
    const auto found = list->findItems(path, Qt::MatchExactly, 0);
    // Exactly one row must match the path in column 0.
    if (found.size() != 1) qFatal("no row %s", qPrintable(path));
    list->setCurrentItem(found.front());
    find<QAction>(main_.get(), "a_secur")->trigger();
    // The main window keeps a single security window; later tests compare this pointer to check
    // that it is reused.
    auto* w = main_->fenetreSecuritePgen();
    if (w && !QTest::qWaitForWindowExposed(w)) qWarning("security window not exposed");
    return w;
  }
  securitepgen* openCabinets() {
    click(main_.get(), "btn_gerercabinet");
    auto* w = main_->fenetreSecuritePgen();
    if (w && !QTest::qWaitForWindowExposed(w)) qWarning("cabinet window not exposed");
    return w;
  }
  QTreeWidgetItem* row(QTreeWidget* tree, const QString& name) {
    const auto found = tree->findItems(name, Qt::MatchExactly, 0);
    // Null unless exactly one top-level row matches, so duplicate names count as absent.
    return found.size() == 1 ? found.front() : nullptr;
  }
  QStringList cells(QWidget* window, const QString& name) {
    QTreeWidgetItem* item = row(find<QTreeWidget>(window, "lesdroits"), name);
    QStringList all;
    if (!item) return all;
    // Includes the hidden columns: userdisp at 4, r_object_id at 5 and modifié at 6.
    for (int c = 0; c < item->columnCount(); ++c) all << item->text(c);
    return all;
  }
  QStringList column(QTreeWidget* tree, int c) {
    QStringList all;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) all << tree->topLevelItem(i)->text(c);
    return all;
  }
  void chooseCabinet(securitepgen* w, const QString& name) {
    auto* tree = find<QTreeWidget>(w, "cabinet");
    QTreeWidgetItem* item = row(tree, name);
    QVERIFY2(item, qPrintable(name));
    // A click at the row's centre, not setCurrentItem, so the window reacts as to a user's click;
    // it also fires on the row already current, which theCabinetWindowListsTheSixCabinets relies
    // on.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  }
  // A double-click on a row of lesdroits: the rights dialog it opens.
  droitsdossierspgen* editRow(securitepgen* w, const QString& name) {
    auto* tree = find<QTreeWidget>(w, "lesdroits");
    QTreeWidgetItem* item = row(tree, name);
    if (!item) qFatal("no row %s", qPrintable(name));
    const QPoint at = tree->visualItemRect(item).center();
    // A double-click is a click, then a second press that the view reads as the double one.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    // The dialog the window opened for that row, or null.
    return w->fenetreDroits();
  }
  void clickHeader(securitepgen* w, int section) {
    QHeaderView* header = find<QTreeWidget>(w, "lesdroits")->header();
    // The middle of the section in header viewport coordinates: a section starting at 133 with
    // size 300 is clicked at x = 133 + 150 = 283.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  // Every folder in the docbase, so a count taken before an operation shows whether anything was
  // created or left behind.
  std::size_t folders() { return f_->compte("select r_object_id from dm_folder"); }

 private slots:
  void init() {
    // Each test gets its own fixture, so edits made by one test never reach the next.
    f_ = std::make_unique<PgenFixture>();
    // The main window lists course projects first, and admits administrators.
    f_->fixture().dql(
        "CREATE TYPE dossier_projet_cours (titre_cours string(255), programme string(64), etat_a "
        "string(64), charge_projet string(64) REPEATING) WITH SUPERTYPE dm_folder");
    QVERIFY(start("admin"));
  }
  void cleanup() {
    // The window goes first, while the messages it uses still exist.
    main_.reset();
    f_.reset();
  }

  void creatingAProjectOpensItsSheetThenItsSecurity() {
    // Command1 opens the add-project dialog.
    click(main_.get(), "Command1");
    ajouterprojet* dialog = main_->fenetreAjoutProjet();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Ajouter un projet général"));
    // Every master folder of the template, at any depth, starts selected.
    auto* list = find<QListWidget>(dialog, "listedesdossiers");
    // Nested template entries are listed by their path below the template.
    QCOMPARE(sorted(items(dialog, "listedesdossiers")),
             (QStringList{"Administration/Budget", "Gestion de projet", "Livrables", "Livrables/Versions finales"}));
    for (int i = 0; i < list->count(); ++i) QVERIFY2(list->item(i)->isSelected(), qPrintable(list->item(i)->text()));
    auto* souscat = find<QComboBox>(dialog, "souscat");
    QCOMPARE(souscat->currentText(), QString("Aucune"));
    QCOMPARE(souscat->itemText(0), QString("Aucune"));
    // Formation is offered, but not the template folder itself, which the copies come from.
    QVERIFY(souscat->findText("Formation") > 0);
    QCOMPARE(souscat->findText("Gabarit No. projet général"), -1);

    // Deselecting this entry keeps it out of the copy, as checked at 329.
    list->findItems("Gestion de projet", Qt::MatchExactly).front()->setSelected(false);
    souscat->setCurrentText("Formation");
    find<QLineEdit>(dialog, "nomdossier")->setText("Plan d'été");
    // The scripted answer to the creation question recorded at 320.
    messages().answer(MessageAnswer::Ok);
    click(dialog, "ok");

    QCOMPARE(shown(), QStringList{"voulez-vous créer le dossier de projet Plan d'été ?"});
    const std::string path = "/Projet General/Formation/Plan d'été";
    const std::string id = f_->idAt(path);
    QVERIFY(!id.empty());
    QCOMPARE(f_->typeDe(path), std::string("dossier_projet_general"));
    QCOMPARE(f_->aclDe(path), std::string("ACL_PROJET_GENERAL"));
    // The entry at depth two came from where it lies; the one left out did not come.
    QCOMPARE(f_->typeDe(path + "/Budget"), std::string("dossier_maitre"));
    QCOMPARE(f_->typeDe(path + "/Livrables/Versions finales"), std::string("dossier_maitre"));
    QVERIFY(f_->idAt(path + "/Gestion de projet").empty());
    // Creation sends one request to the launcher, for the new project's id and its security page.
    QCOMPARE(RecordingLauncher::requests().size(), std::size_t{1});
    QCOMPARE(RecordingLauncher::requests().front().selection.front().text(), id);
    QCOMPARE(RecordingLauncher::requests().front().page, std::string("sécurité"));
    // The dialog closes and its name field is emptied for the next project.
    QVERIFY(!dialog->isVisible());
    QVERIFY(find<QLineEdit>(dialog, "nomdossier")->text().isEmpty());

    securitepgen* w = main_->fenetreSecuritePgen();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->etat().mode, tolvane::generalprojects::Mode::projet);
    QCOMPARE(find<QLineEdit>(w, "projetencours")->text(), QString::fromStdString(path));
    // Rows are the project's direct subfolders, so Versions finales, inside Livrables, has none.
    QCOMPARE(column(find<QTreeWidget>(w, "lesdroits"), 0), (QStringList{"Budget", "Livrables"}));
    // The new project joins the main window's list, by its path.
    QCOMPARE(
        find<QTreeWidget>(main_.get(), "listecours")->findItems(QString::fromStdString(path), Qt::MatchExactly).size(),
        1);
  }

  void creationRefusals_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("staysOpen");
    // An empty name is refused before any question, and the dialog stays open.
    QTest::newRow("empty name") << "" << int(MessageAnswer::Ok) << QStringList{"Nom de projet Invalide Invalide"}
                                << true;
    QTest::newRow("cancel") << "Nouveau" << int(MessageAnswer::Cancel)
                            << QStringList{"voulez-vous créer le dossier de projet Nouveau ?"} << false;
    // Refused although the sub-category differs: names are unique among general projects.
    QTest::newRow("existing name") << "Guide d'accueil" << int(MessageAnswer::Ok)
                                   << QStringList{"voulez-vous créer le dossier de projet Guide d'accueil ?",
                                                  "nom de projet existant - opération annulée"}
                                   << false;
  }
  void creationRefusals() {
    QFETCH(QString, nom);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, staysOpen);
    // Taken before the dialog opens, so any folder made during the refusal would show at 374.
    const auto avant = folders();
    click(main_.get(), "Command1");
    ajouterprojet* dialog = main_->fenetreAjoutProjet();
    find<QLineEdit>(dialog, "nomdossier")->setText(nom);
    messages().answer(static_cast<MessageAnswer>(answer));
    click(dialog, "ok");
    QCOMPARE(shown(), texts);
    QCOMPARE(folders(), avant);
    QCOMPARE(dialog->isVisible(), staysOpen);
    // The name is kept only when the dialog stays open; otherwise it is cleared.
    QCOMPARE(find<QLineEdit>(dialog, "nomdossier")->text(), staysOpen ? nom : QString());
    QVERIFY(RecordingLauncher::requests().empty());
    QVERIFY(!main_->fenetreSecuritePgen());
  }

  void aFailureMidCreationLeavesNothingAndKeepsTheDialog() {
    click(main_.get(), "Command1");
    ajouterprojet* dialog = main_->fenetreAjoutProjet();
    // The entry disappears after the list was read: its copy fails after the project was made.
    const std::string budget = f_->idAt("/Projet General/Gabarit No. projet général/Administration/Budget");
    f_->fixture().dql("DELETE dossier_maitre OBJECTS WHERE r_object_id = '" + budget + "'");
    // Counted after the deletion, so the comparison at 390 checks only that the half-made project
    // was removed again.
    const auto avant = folders();
    find<QLineEdit>(dialog, "nomdossier")->setText("Projet avorté");
    click(dialog, "ok");
    QCOMPARE(folders(), avant);
    QVERIFY(f_->idAt("/Projet General/Projet avorté").empty());
    // The last message names the entry that failed and ends by saying the project was not made.
    QVERIFY(shown().back().contains("Administration/Budget"));
    QVERIFY(shown().back().endsWith("Le projet n'a pas été créé."));
    QVERIFY(dialog->isVisible());
    QCOMPARE(find<QLineEdit>(dialog, "nomdossier")->text(), QString("Projet avorté"));
    QVERIFY(RecordingLauncher::requests().empty());
    QVERIFY(!main_->fenetreSecuritePgen());
  }

  void projectModeShowsItsFramesAndSevenColumns() {
    securitepgen* w = openProject(kRefonte);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QString("Gestion de la sécurité"));
    QVERIFY(find<QGroupBox>(w, "framepgen")->isVisible());
    QVERIFY(!find<QGroupBox>(w, "framecabinet")->isVisible());
    auto* projet = find<QLineEdit>(w, "projetencours");
    QVERIFY(projet->isVisible());
    QVERIFY(projet->isReadOnly());
    QCOMPARE(projet->text(), kRefonte);

    auto* tree = find<QTreeWidget>(w, "lesdroits");
    // Seven columns, of which only the first four are shown (checked at 423).
    QCOMPARE(tree->columnCount(), 7);
    const QStringList titles{"Nom du sous-dossier",
                             "droits d'écritures",
                             "droits de lecture",
                             "répertoire public",
                             "userdisp",
                             "r_object_id",
                             "modifié"};
    // Indexed by column: 1 and 2 must have exactly these widths, and 0 and 3 at least these.
    const int widths[] = {133, 300, 300, 333};
    for (int c = 0; c < 7; ++c) {
      QCOMPARE(tree->headerItem()->text(c), titles[c]);
      QCOMPARE(tree->isColumnHidden(c), c >= 4);
      // The names' column widens to its names, the last shown one takes what room is left.
      if (c == 1 || c == 2) QCOMPARE(tree->columnWidth(c), widths[c]);
      if (c == 0 || c == 3) QVERIFY(tree->columnWidth(c) >= widths[c]);
    }
    // Only master folders; each equal to its default shows empty cells and "privé".
    QCOMPARE(column(tree, 0), (QStringList{"Gestion de projet", "Livrables"}));
    for (const QString name : {"Gestion de projet", "Livrables"}) {
      const QStringList c = cells(w, name);
      // mid(1, 3) gives columns 1 to 3: writers, readers and the public state.
      QCOMPARE(c.mid(1, 3), (QStringList{"", "", "privé"}));
      // The userdisp cell holds the people offered in the rights dialog, separated by semicolons.
      QCOMPARE(sorted(c[4].split(';')), (QStringList{"anne", "gabriel", "louise", "luc", "marc"}));
      // The hidden r_object_id cell ties the row to its folder in the docbase.
      QCOMPARE(c[5].toStdString(), f_->idAt(kRefonte.toStdString() + "/" + name.toStdString()));
      QCOMPARE(c[6], QString("non"));
    }
    // Everyone starts in cpd and nobody in cpa.
    QCOMPARE(sorted(items(w, "cpd")), (QStringList{"anne", "gabriel", "louise", "luc", "marc"}));
    QVERIFY(items(w, "cpa").isEmpty());
    QCOMPARE(items(w, "accèspardéfautprojet"),
             (QStringList{"admingroup : Détruire", "dm_owner : Détruire", "service de la conception gestion : Détruire"}));
    const std::pair<const char*, const char*> captions[] = {{"Command5", "Ajouter un sous dossier"},
                                                            {"sauvegarder", "Sauvegarder les sécurité"},
                                                            {"Command7", "Annuler"},
                                                            {"Command9", "-->"},
                                                            {"Command10", "<--"}};
    // Each button's caption, by its object name.
    for (const auto& [name, caption] : captions) QCOMPARE(find<QPushButton>(w, name)->text(), QString(caption));

    // Another project, by double-click in the main window: the same window, refilled.
    auto* list = find<QTreeWidget>(main_.get(), "listecours");
    QTreeWidgetItem* guide = list->findItems(kGuide, Qt::MatchExactly, 0).front();
    list->setCurrentItem(guide);
    // Emitted by hand, as the main window's list would emit it on a double-click.
    emit list->itemDoubleClicked(guide, 0);
    // The same window object, refilled with the other project.
    QCOMPARE(main_->fenetreSecuritePgen(), w);
    QCOMPARE(projet->text(), kGuide);
    QCOMPARE(column(tree, 0), QStringList{"Livrables"});
    // Switching an unmodified window asks nothing.
    QVERIFY(shown().isEmpty());
  }

  void editedRowsAreSavedAndReadBack() {
    securitepgen* w = openProject(kRefonte);
    droitsdossierspgen* d = editRow(w, "Livrables");
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->windowTitle(), QString("Droits d'un sous-dossiers maître"));
    QVERIFY(w->etat().modifie);  // opening the dialog marks the window
    QCOMPARE(find<QLabel>(d, "nomdossier")->text(), QString("Livrables"));
    QVERIFY(items(d, "de").isEmpty());
    QVERIFY(items(d, "dl").isEmpty());
    QCOMPARE(sorted(items(d, "dispo")), (QStringList{"anne", "gabriel", "louise", "luc", "marc"}));
    QVERIFY(!find<QCheckBox>(d, "dossierpublic")->isChecked());

    // Command4 and Command1, per the comments on their lines, move the selected dispo name to the
    // writers and to the readers.
    select(d, "dispo", "louise");
    click(d, "Command4");  // to the writers
    select(d, "dispo", "anne");
    click(d, "Command1");  // to the readers
    find<QCheckBox>(d, "dossierpublic")->setChecked(true);
    // Command5 accepts the dialog and writes its choices into the row.
    click(d, "Command5");
    QVERIFY(!d->isVisible());
    const QStringList livrables = cells(w, "Livrables");
    QCOMPARE(livrables.mid(1, 3), (QStringList{"louise", "anne", "public"}));
    // Names chosen as writer or reader leave the offered list.
    QCOMPARE(sorted(livrables[4].split(';')), (QStringList{"gabriel", "luc", "marc"}));
    // Only the edited row is marked "oui".
    QCOMPARE(livrables[6], QString("oui"));
    QCOMPARE(cells(w, "Gestion de projet")[6], QString("non"));

    select(w, "cpd", "marc");
    // Command9 moves the selected name from cpd to cpa.
    click(w, "Command9");
    QCOMPARE(items(w, "cpa"), QStringList{"marc"});

    messages().answer(MessageAnswer::Ok);
    click(w, "sauvegarder");
    // One question, answered Ok, then the window closes after saving.
    QCOMPARE(shown(), QStringList{QString::fromStdString(kQuestion)});
    QVERIFY(!w->isVisible());
    const std::string projet = kRefonte.toStdString();
    // The levels the saved ACL of Livrables must give each accessor.
    const std::pair<const char*, int> dossier[] = {{"louise", 6}, {"anne", 3}, {"employés cad", 3}, {"marc", 7}};
    for (const auto& [qui, niveau] : dossier) QCOMPARE(f_->permit(projet + "/Livrables", qui), niveau);
    // The levels the project folder's own ACL must give; marc, put in cpa, gets 5.
    const std::pair<const char*, int> racine[] = {{"marc", 5}, {"louise", 3}, {"anne", 3}, {"employés cad", 3}};
    for (const auto& [qui, niveau] : racine) QCOMPARE(f_->permit(projet, qui), niveau);
    // The row left alone keeps its named ACL.
    QCOMPARE(f_->aclDe(projet + "/Gestion de projet"), std::string("ACL_SOUS_DOSSIER_PROJET_GENERAL"));

    // Reopened, the window shows what was saved.
    w = openProject(kRefonte);
    QVERIFY(w->isVisible());
    QCOMPARE(cells(w, "Livrables").mid(1, 3), (QStringList{"louise", "anne", "public"}));
    // A reload resets every row's modifié cell to "non".
    QCOMPARE(cells(w, "Livrables")[6], QString("non"));
    QCOMPARE(items(w, "cpa"), QStringList{"marc"});
  }

  void theRightsDialogMovesBackAndAnnulerLeavesTheRow() {
    securitepgen* w = openProject(kRefonte);
    droitsdossierspgen* d = editRow(w, "Gestion de projet");
    const QStringList dispo = items(d, "dispo");
    // Arrows without a selection change nothing.
    for (const char* arrow : {"Command1", "Command2", "Command3", "Command4"}) click(d, arrow);
    QCOMPARE(items(d, "dispo"), dispo);
    QVERIFY(items(d, "de").isEmpty() && items(d, "dl").isEmpty());

    select(d, "dispo", "luc");
    // luc becomes a writer before the filter is tried.
    click(d, "Command4");
    // The filter narrows what is offered; the move takes the name shown.
    QTest::keyClicks(find<QLineEdit>(d, "dispo_filtre"), "GAB");
    auto* offered = find<QListWidget>(d, "dispo");
    QStringList visible;
    for (int i = 0; i < offered->count(); ++i) {
      // Filtered-out names stay in the list but are hidden, so only the visible ones are
      // collected.
      if (!offered->item(i)->isHidden()) visible << offered->item(i)->text();
    }
    QCOMPARE(visible, QStringList{"gabriel"});
    select(d, "dispo", "gabriel");
    click(d, "Command1");
    find<QLineEdit>(d, "dispo_filtre")->clear();
    QCOMPARE(items(d, "de"), QStringList{"luc"});
    QCOMPARE(items(d, "dl"), QStringList{"gabriel"});
    select(d, "de", "luc");
    // Command3 returns a writer and Command2 a reader to dispo.
    click(d, "Command3");
    select(d, "dl", "gabriel");
    click(d, "Command2");
    QVERIFY(items(d, "de").isEmpty() && items(d, "dl").isEmpty());
    // Returned names go to the end of dispo, in the order they came back.
    QCOMPARE(items(d, "dispo").mid(dispo.size() - 2), (QStringList{"luc", "gabriel"}));

    select(d, "dispo", "luc");
    click(d, "Command4");
    click(d, "Command6");  // Annuler: the row stays as it was
    QVERIFY(!d->isVisible());
    QCOMPARE(cells(w, "Gestion de projet").mid(1, 3), (QStringList{"", "", "privé"}));
    QCOMPARE(cells(w, "Gestion de projet")[6], QString("non"));
    // The window stays modified, since opening the dialog marked it.
    QVERIFY(w->etat().modifie);

    // Reopened on the row, the dialog starts from the row again.
    d = editRow(w, "Gestion de projet");
    QVERIFY(items(d, "de").isEmpty());
    // Compared sorted, because the moves above may have changed the order.
    QCOMPARE(sorted(items(d, "dispo")), sorted(dispo));
  }

  void saveAndAnnulerQuestions_data() {
    // Each row gives the button, whether cpa was edited first, the scripted answer, the texts
    // expected, whether the window stays open and whether luc was written.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<bool>("saved");
    const QStringList question{QString::fromStdString(kQuestion)};
    // Saving with nothing changed shows a notice and keeps the window open.
    QTest::newRow("save, nothing modified") << "sauvegarder" << false << int(MessageAnswer::Ok)
                                            << QStringList{"Aucune modifications à sauvegarder"} << true << false;
    QTest::newRow("save, Cancel") << "sauvegarder" << true << int(MessageAnswer::Cancel) << question << true << false;
    // Annuler with nothing changed closes without a question.
    QTest::newRow("annuler, nothing modified")
        << "Command7" << false << int(MessageAnswer::Ok) << QStringList{} << false << false;
    QTest::newRow("annuler, Cancel") << "Command7" << true << int(MessageAnswer::Cancel) << question << true << false;
    // Annuler answered Ok saves before closing.
    QTest::newRow("annuler, OK") << "Command7" << true << int(MessageAnswer::Ok) << question << false << true;
  }
  void saveAndAnnulerQuestions() {
    QFETCH(QString, button);
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, staysOpen);
    QFETCH(bool, saved);
    securitepgen* w = openProject(kRefonte);
    if (modified) {
      // Moving luc to cpa is the edit that makes the window modified.
      select(w, "cpd", "luc");
      click(w, "Command9");
    }
    // The project and its subfolders' ACLs before the button, for rows that must write nothing.
    const auto avant = f_->etat(kRefonte.toStdString());
    messages().answer(static_cast<MessageAnswer>(answer));
    click(w, button.toUtf8().constData());
    QCOMPARE(shown(), texts);
    QCOMPARE(w->isVisible(), staysOpen);
    // luc gets 5 on the project only when saved, like marc at 495.
    QCOMPARE(f_->permit(kRefonte.toStdString(), "luc"), saved ? 5 : 0);
    if (!saved) QCOMPARE(f_->etat(kRefonte.toStdString()), avant);
  }

  void reopeningWhileModifiedAsksFirst() {
    securitepgen* w = openProject(kRefonte);
    select(w, "cpd", "luc");
    click(w, "Command9");
    messages().answer(MessageAnswer::Cancel);
    // Opening another project first asks about the pending edit, then reuses the same window.
    QCOMPARE(openProject(kGuide), w);
    QCOMPARE(shown(), QStringList{QString::fromStdString(kQuestion)});
    // Cancel dropped the edit: the window moved on, nothing was written.
    QCOMPARE(find<QLineEdit>(w, "projetencours")->text(), kGuide);
    QVERIFY(!w->etat().modifie);
    QCOMPARE(f_->permit(kRefonte.toStdString(), "luc"), 0);
  }

  void aRepositoryErrorIsShownAndTheWindowStays() {
    securitepgen* w = openProject(kRefonte);
    select(w, "cpd", "luc");
    click(w, "Command9");
    // Cutting the main window's session makes the save fail after the question is answered.
    main_->docbase().session()->disconnect();
    messages().answer(MessageAnswer::Ok);
    click(w, "sauvegarder");
    // The question and then one error message.
    QCOMPARE(shown().size(), 2);
    QCOMPARE(shown().front(), QString::fromStdString(kQuestion));
    QVERIFY(w->isVisible());
    QVERIFY(w->etat().modifie);  // still there to save once the repository answers
  }

  void theCabinetWindowListsTheSixCabinets() {
    securitepgen* w = openCabinets();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->etat().mode, tolvane::generalprojects::Mode::cabinet);
    QVERIFY(find<QGroupBox>(w, "framecabinet")->isVisible());
    QVERIFY(!find<QGroupBox>(w, "framepgen")->isVisible());
    QVERIFY(!find<QLineEdit>(w, "projetencours")->isVisible());
    auto* cabinets = find<QTreeWidget>(w, "cabinet");
    QCOMPARE(cabinets->headerItem()->text(0), QString("Nom du cabinet"));
    // Compared unsorted: the window's own order.
    QCOMPARE(column(cabinets, 0), kSixCabinets);
    // No cabinet is chosen at first, so there are no rows and Command5 stays disabled.
    QVERIFY(!cabinets->currentItem());
    QCOMPARE(find<QTreeWidget>(w, "lesdroits")->topLevelItemCount(), 0);
    QVERIFY(!find<QPushButton>(w, "Command5")->isEnabled());

    chooseCabinet(w, "/Direction");
    QCOMPARE(w->etat().cabinet, std::string("/Direction"));
    // The default access of the chosen cabinet, one "name : level" item per entry.
    QCOMPARE(items(w, "accespardéfaut"), (QStringList{"admingroup : Détruire", "direction gestion : Détruire", "dm_owner : Détruire"}));
    auto* tree = find<QTreeWidget>(w, "lesdroits");
    QCOMPARE(column(tree, 0), (QStringList{"Budget", "Ressources humaines"}));
    // The rights dialog offers the cabinet's own people.
    QCOMPARE(sorted(cells(w, "Budget")[4].split(';')), (QStringList{"anne", "marc"}));
    QVERIFY(find<QPushButton>(w, "Command5")->isEnabled());

    chooseCabinet(w, "/Service à la clientèle");
    QCOMPARE(column(tree, 0), QStringList{"Admissions"});
    // Service à la clientèle offers its own people, unlike /Direction.
    QCOMPARE(sorted(cells(w, "Admissions")[4].split(';')), (QStringList{"josée", "éric"}));
    QVERIFY(shown().isEmpty());

    // A click on the cabinet already shown reads it again, asking first about pending edits.
    droitsdossierspgen* d = editRow(w, "Admissions");
    select(d, "dispo", "josée");
    // josée becomes a reader, shown in column 2 at 648.
    click(d, "Command1");
    click(d, "Command5");
    QCOMPARE(cells(w, "Admissions")[2], QString("josée"));
    // Cancel drops the pending edit, and the reread shows the saved row.
    messages().answer(MessageAnswer::Cancel);
    chooseCabinet(w, "/Service à la clientèle");
    QCOMPARE(shown(), QStringList{QString::fromStdString(kQuestion)});
    QCOMPARE(cells(w, "Admissions")[2], QString());
    QVERIFY(!w->etat().modifie);

    // Coming back in cabinet mode starts again with no cabinet chosen.
    w->hide();
    // The same window, reset to no chosen cabinet.
    QCOMPARE(openCabinets(), w);
    QVERIFY(!cabinets->currentItem());
    QCOMPARE(tree->topLevelItemCount(), 0);
  }

  void switchingCabinetsWhileModified_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("OK saves") << int(MessageAnswer::Ok);
    QTest::newRow("Cancel discards") << int(MessageAnswer::Cancel);
  }
  void switchingCabinetsWhileModified() {
    QFETCH(int, answer);
    // Ok saves the /Direction edits before the switch; Cancel discards them.
    const bool ok = answer == int(MessageAnswer::Ok);
    securitepgen* w = openCabinets();
    chooseCabinet(w, "/Direction");
    droitsdossierspgen* d = editRow(w, "Budget");
    select(d, "dispo", "anne");
    click(d, "Command4");
    // findChild directly, without find's check.
    d->findChild<QCheckBox*>("dossierpublic")->setChecked(true);
    click(d, "Command5");
    // anne is a writer and the folder public, not yet saved.
    QCOMPARE(cells(w, "Budget").mid(1, 3), (QStringList{"anne", "", "public"}));

    messages().answer(static_cast<MessageAnswer>(answer));
    chooseCabinet(w, "/Service à la clientèle");
    QCOMPARE(shown(), QStringList{QString::fromStdString(kQuestion)});
    // In both cases the window moves on to the new cabinet and is no longer modified.
    QCOMPARE(w->etat().cabinet, std::string("/Service à la clientèle"));
    QCOMPARE(column(find<QTreeWidget>(w, "lesdroits"), 0), QStringList{"Admissions"});
    QVERIFY(!w->etat().modifie);
    // Only a save gives anne 7 and direction 3 on Budget.
    QCOMPARE(f_->permit("/Direction/Budget", "anne"), ok ? 7 : 0);
    QCOMPARE(f_->permit("/Direction/Budget", "direction"), ok ? 3 : 0);
    // A save gives Budget an internal ACL; otherwise it keeps its named one.
    QCOMPARE(f_->aclDe("/Direction/Budget"), ok ? std::string("(privée)") : std::string("ADOS DIRECTION"));
    QCOMPARE(f_->aclDe("/Direction/Ressources humaines"), std::string("ADOS DIRECTION"));  // not edited
    QCOMPARE(f_->aclDe("/Direction"), std::string("ACAB DIRECTION"));

    chooseCabinet(w, "/Direction");
    QCOMPARE(cells(w, "Budget").mid(1, 3), ok ? (QStringList{"anne", "", "public"}) : (QStringList{"", "", "privé"}));
    // The question recorded at 681 is still the only message.
    QCOMPARE(shown().size(), 1);  // nothing modified any more: no question
  }

  void masterFolderCreation_data() {
    QTest::addColumn<bool>("cabinet");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("created");
    QTest::addColumn<bool>("staysOpen");
    // The question shown before any master folder is created.
    const auto question = [](const QString& nom) { return "voulez-vous créer le dossier maître " + nom + " ?"; };
    QTest::newRow("project") << false << "Annexes" << int(MessageAnswer::Ok) << QStringList{question("Annexes")} << true
                             << false;
    QTest::newRow("cabinet") << true << "Archives" << int(MessageAnswer::Ok) << QStringList{question("Archives")}
                             << true << false;
    // "Budget" lies under /Direction, not under the project: allowed here, refused there.
    QTest::newRow("project, a name used in a cabinet")
        << false << "Budget" << int(MessageAnswer::Ok) << QStringList{question("Budget")} << true << false;
    QTest::newRow("cabinet, existing name")
        << true << "Budget" << int(MessageAnswer::Ok)
        << QStringList{question("Budget"), "nom de dossier existant - opération annulée"} << false << false;
    QTest::newRow("cancel") << true << "Archives" << int(MessageAnswer::Cancel) << QStringList{question("Archives")}
                            << false << false;
    // An empty name is refused without a question, and the dialog stays open.
    QTest::newRow("empty name") << false << "" << int(MessageAnswer::Ok)
                                << QStringList{"Nom de projet Invalide Invalide"} << false << true;
  }
  void masterFolderCreation() {
    QFETCH(bool, cabinet);
    QFETCH(QString, nom);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, created);
    QFETCH(bool, staysOpen);
    securitepgen* w = cabinet ? openCabinets() : openProject(kRefonte);
    // In cabinet mode a cabinet must be chosen before Command5 is enabled.
    if (cabinet) chooseCabinet(w, "/Direction");
    const QString parent = cabinet ? "/Direction" : kRefonte;
    auto* tree = find<QTreeWidget>(w, "lesdroits");
    const int rows = tree->topLevelItemCount();
    // Taken before the dialog, so 745 shows whether exactly one folder was added.
    const auto avant = folders();

    click(w, "Command5");
    Ajouterdossiermaitre* dialog = w->fenetreDossierMaitre();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Ajouter un dossier"));
    QCOMPARE(find<QLabel>(dialog, "lepathdurep")->text(), parent);
    // The dialog knows whether its parent is a project or something else.
    QCOMPARE(dialog->typeParent(), QString(cabinet ? "autre" : "projet"));
    find<QLineEdit>(dialog, "nomdudossier")->setText(nom);
    messages().answer(static_cast<MessageAnswer>(answer));
    // Command1 asks the question and creates the folder on Ok.
    click(dialog, "Command1");

    QCOMPARE(shown(), texts);
    QCOMPARE(dialog->isVisible(), staysOpen);
    QCOMPARE(folders(), avant + (created ? 1 : 0));
    QCOMPARE(tree->topLevelItemCount(), rows + (created ? 1 : 0));
    // Refused or cancelled rows stop here; the checks below need the new folder.
    if (!created) return;
    const std::string path = parent.toStdString() + "/" + nom.toStdString();
    QCOMPARE(f_->typeDe(path), std::string("dossier_maitre"));
    // The new folder's ACL follows its parent's kind.
    QCOMPARE(f_->aclDe(path), std::string(cabinet ? "ADOS DIRECTION" : "ACL_SOUS_DOSSIER_PROJET_GENERAL"));
    const QStringList c = cells(w, nom);
    QCOMPARE(c.mid(1, 3), (QStringList{"", "", "privé"}));
    // Cabinet folders offer the cabinet's people; project folders offer the project's.
    QCOMPARE(sorted(c[4].split(';')),
             cabinet ? (QStringList{"anne", "marc"}) : (QStringList{"anne", "gabriel", "louise", "luc", "marc"}));
    QCOMPARE(c[5].toStdString(), f_->idAt(path));
    QCOMPARE(c[6], QString("non"));
    QVERIFY(find<QLineEdit>(dialog, "nomdudossier")->text().isEmpty());
    // Creating a folder does not mark the window modified.
    QVERIFY(!w->etat().modifie);
  }

  void headerClicksSortAndASecondClickReverses() {
    securitepgen* w = openProject(kRefonte);
    // Header clicks need the header laid out, which needs the window exposed.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* tree = find<QTreeWidget>(w, "lesdroits");
    QCOMPARE(column(tree, 0), (QStringList{"Gestion de projet", "Livrables"}));
    clickHeader(w, 0);  // already the key: reversed
    QCOMPARE(column(tree, 0), (QStringList{"Livrables", "Gestion de projet"}));
    QCOMPARE(w->sortOrder(), Qt::DescendingOrder);
    // A double-click still edits the row it hits, whatever the order.
    droitsdossierspgen* d = editRow(w, "Livrables");
    QCOMPARE(find<QLabel>(d, "nomdossier")->text(), QString("Livrables"));
    find<QCheckBox>(d, "dossierpublic")->setChecked(true);
    click(d, "Command5");
    // Only the edited row turned public.
    QCOMPARE(cells(w, "Livrables")[3], QString("public"));
    QCOMPARE(cells(w, "Gestion de projet")[3], QString("privé"));

    clickHeader(w, 3);  // a new key, in the order in force
    QCOMPARE(column(tree, 3), (QStringList{"public", "privé"}));
    QCOMPARE(tree->header()->sortIndicatorSection(), 3);
    QCOMPARE(tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(w, 3);
    // A second click on the same section reverses the order.
    QCOMPARE(column(tree, 3), (QStringList{"privé", "public"}));
    QCOMPARE(w->sortOrder(), Qt::AscendingOrder);
  }

  void aManagerCannotOpenTheCabinetWindow() {
    // Destroyed first, so two main windows never exist at once; the assignment in start would
    // build the new one before freeing the old.
    main_.reset();
    QVERIFY(start("gestion"));
    auto* button = find<QPushButton>(main_.get(), "btn_gerercabinet");
    QCOMPARE(button->text(), QString("Gérer les cabinets des services"));
    // For a manager the cabinet button is disabled, with a tooltip saying why.
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), QString("Réservé aux membres du groupe admingroup."));
    // Clicking the disabled button opens no window.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!main_->fenetreSecuritePgen());
    // A general project's security is theirs to manage.
    QVERIFY(openProject(kRefonte)->isVisible());
  }
};

// QTEST_MAIN builds the application and runs the private slots, calling init before each test and
// cleanup after it.
QTEST_MAIN(PgenWindowsTest)
#include "PgenWindowsTest.moc"
