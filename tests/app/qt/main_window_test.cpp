// The real Qt window, built on the offscreen platform.

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <climits>
#include <functional>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/caption_about.h"
#include "app/form_storage.h"
#include "app/main_form.h"
#include "app/qt/elided_label.h"
#include "app/qt/file_filter.h"
#include "app/qt/main_window.h"
#include "platform/executable_path.h"
#include "tests/support/generated_backup.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Fixture that puts the real main window around a TfrmMain for each test, all under one
// QApplication shared by the whole suite.
class QtWindowTest : public ::testing::Test {
protected:
  // argc and argv are static because QApplication keeps references to them for as long as it
  // lives; the offscreen platform is chosen only when QT_QPA_PLATFORM is unset, so a run can still
  // pick another one.
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "velmora_qt_tests";
    static char* argv[] = {name, nullptr};
    FQtApplication = new QApplication(argc, argv);
  }

  static void TearDownTestSuite() {
    delete FQtApplication;
    FQtApplication = nullptr;
  }

  // Order matters: the environment is set before the form is built, the INI file is pointed into
  // the temporary folder before the window is shown, and the form becomes the main form before the
  // caption is applied and the window shows.
  void SetUp() override {
    Application().SetTitle("Velmora");
    Application().SetEnvironment({ExecutablePath(), FFolder.File("config"), FFolder.File("none")});
    FForm = new TfrmMain(nullptr, FWindow);
    FForm->FormStorage1()->SetIniFileName(FFolder.File("velmora.INI"));
    FWindow.SetForm(FForm);
    Application().SetMainForm(FForm);
    ApplyCaptionAndAbout();
    FWindow.show();
  }

  // The window closes before the form is freed, so the close handling (which writes the settings,
  // see ClosingWritesTheSettings) still finds its form.
  void TearDown() override {
    FWindow.close();
    FForm->Free();
  }

  // Records a non-fatal failure naming the control when it is missing; callers that dereference
  // the result check it with ASSERT themselves.
  template <class T> T* Control(const char* name) {
    T* control = FWindow.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  static QApplication* FQtApplication;
  // Declared before the window, so members are destroyed in reverse and the temporary folder
  // outlives the window and form.
  testing::TTempFolder FFolder;
  TQtMainWindow FWindow;
  TfrmMain* FForm = nullptr;
};

QApplication* QtWindowTest::FQtApplication = nullptr;

TEST_F(QtWindowTest, WindowHasItsCaptionPagesAndControls) {
  EXPECT_EQ(FWindow.objectName(), "frmMain");
  EXPECT_EQ(FWindow.windowTitle(), "Velmora v0.2.1.19");

  auto* pages = Control<QTabWidget>("pgMain");
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count(), 3);
  // Alt and the page's number shows it.
  EXPECT_EQ(pages->tabText(0), "&1 - Import from Mobius");
  EXPECT_EQ(pages->tabText(1), "&2 - Select Contacts");
  EXPECT_EQ(pages->tabText(2), "&3 - Export to Phoner");
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(pages->widget(0)->objectName(), "tsLMC");
  EXPECT_EQ(pages->widget(1)->objectName(), "tsSelect");
  EXPECT_EQ(pages->widget(2)->objectName(), "tsOutput");

  auto* label1 = Control<QLabel>("Label1");
  auto* label2 = Control<QLabel>("Label2");
  auto* label3 = Control<QLabel>("Label3");
  auto* lmcFile = Control<QLineEdit>("feLMCFile");
  auto* outFile = Control<QLineEdit>("feOutFile");
  auto* countryCode = Control<QSpinBox>("seCountryCode");
  ASSERT_TRUE(label1 && label2 && label3 && lmcFile && outFile && countryCode);
  EXPECT_EQ(label1->text(), "&Mobius Backup-File:");
  EXPECT_EQ(label2->text(), "&Phoner Adress File:");
  EXPECT_EQ(label3->text(), "&Country Code:");
  // Each label's buddy is its field, so the label's Alt key moves the focus into that field.
  EXPECT_EQ(label1->buddy(), lmcFile);
  EXPECT_EQ(label2->buddy(), outFile);
  EXPECT_EQ(label3->buddy(), countryCode);

  EXPECT_EQ(lmcFile->text(), "Mobius.lmc");
  EXPECT_EQ(outFile->text(), "BUCH.ADR");
  EXPECT_EQ(countryCode->value(), 49);
  // The spin box takes the whole int range, which is why the negative code set in the next test is
  // accepted.
  EXPECT_EQ(countryCode->minimum(), INT_MIN);
  EXPECT_EQ(countryCode->maximum(), INT_MAX);
  EXPECT_TRUE(countryCode->alignment() & Qt::AlignRight);

  // Every button can be reached with Tab, says what it does and has a name for screen
  // readers; the command buttons have their Alt key.
  for (const char* name :
       {"btnImport", "btnExport", "feLMCFileBrowse", "feOutFileBrowse", "btnCancel"}) {
    auto* button = Control<QToolButton>(name);
    ASSERT_NE(button, nullptr);
    // focusPolicy is a set of flags; testing the TabFocus bit accepts both TabFocus and
    // StrongFocus.
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << name;
    EXPECT_FALSE(button->toolTip().isEmpty()) << name;
    EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
  }
  EXPECT_EQ(Control<QToolButton>("btnImport")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_I));
  EXPECT_EQ(Control<QToolButton>("btnExport")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_E));
  // The import button has no text, so the tool tip and accessible name checked above are all that
  // describe it.
  EXPECT_TRUE(Control<QToolButton>("btnImport")->text().isEmpty());
  // Cancel stays hidden until ShowProgress shows it along with the progress bar.
  EXPECT_FALSE(Control<QToolButton>("btnCancel")->isVisible());

  auto* list = Control<QTreeWidget>("lvSelect");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->headerItem()->text(0), "Device");
  EXPECT_EQ(list->headerItem()->text(1), "Date");
  EXPECT_EQ(list->columnWidth(0), 100);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);

  auto* status = Control<QStatusBar>("sbStatus");
  auto* panel0 = Control<QLabel>("sbStatusPanel0");
  auto* panel1 = Control<QLabel>("sbStatusPanel1");
  ASSERT_TRUE(status && panel0 && panel1);
  // Panel 0 has a fixed width of 150; panel 1 must lie to its right and be wider.
  EXPECT_EQ(panel0->width(), 150);
  // Panel 1 takes the rest of the bar beside panel 0.
  EXPECT_GE(panel1->geometry().left(), panel0->geometry().right());
  EXPECT_GT(panel1->width(), 150);
}

TEST_F(QtWindowTest, ViewOperationsDriveTheWidgets) {
  int first = 1;
  int second = 2;
  EXPECT_EQ(FWindow.SelectedRow(), kNoRow);
  // AppendRow returns the new row's index, counting from 0; an empty device name is taken like any
  // other.
  EXPECT_EQ(FWindow.AppendRow("Phone A", "2026-01-01", &first), 0);
  EXPECT_EQ(FWindow.AppendRow("", "2026-02-01", &second), 1);
  // Only the shown row ends up checked: row 0 stays unchecked, and the row's data pointer comes
  // back from RowData.
  FWindow.CheckSelectAndShowRow(1);
  EXPECT_EQ(FWindow.SelectedRow(), 1);
  EXPECT_EQ(FWindow.RowData(1), &second);
  auto* list = Control<QTreeWidget>("lvSelect");
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
  // Clearing the rows also drops the selection back to kNoRow.
  FWindow.ClearRows();
  EXPECT_EQ(FWindow.SelectedRow(), kNoRow);

  FWindow.SetActivePage(tsSelect);
  EXPECT_EQ(Control<QTabWidget>("pgMain")->currentIndex(), 1);
  FWindow.SetStatusText(0, "Jörg");
  EXPECT_EQ(Control<QLabel>("sbStatusPanel0")->text(), "Jörg");
  // A negative code comes back the same through both the text and the value.
  FWindow.SetCountryCodeValue(-7);
  EXPECT_EQ(FWindow.CountryCodeText(), "-7");
  EXPECT_EQ(FWindow.CountryCodeValue(), -7);
  FWindow.SetCommandsEnabled(false);
  EXPECT_FALSE(Control<QToolButton>("btnImport")->isEnabled());
  FWindow.SetCommandsEnabled(true);
  EXPECT_TRUE(Control<QToolButton>("btnExport")->isEnabled());

  FWindow.ShowProgress(37, "37 / 100");
  auto* progress = Control<QProgressBar>("sbProgress");
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->value(), 37);
  EXPECT_EQ(progress->text(), "37 / 100");
  EXPECT_TRUE(Control<QToolButton>("btnCancel")->isVisible());
  FWindow.HideProgress();
  EXPECT_FALSE(progress->isVisible());
  EXPECT_FALSE(Control<QToolButton>("btnCancel")->isVisible());

  // The note is a child of the Select page, so it can only report visible while that page is the
  // current one.
  FWindow.SetActivePage(tsSelect);
  FWindow.SetListNote("This backup holds 3 contacts.");
  EXPECT_TRUE(Control<QLabel>("lvSelectNote")->isVisible());
  FWindow.SetListNote("");
  EXPECT_FALSE(Control<QLabel>("lvSelectNote")->isVisible());
}

// A text longer than its panel ends in "…" and is whole in the panel's tool tip; the
// panels never paint over each other, at any width of the window.
TEST_F(QtWindowTest, StatusPanelsElideLongTextsAtAnyWidth) {
  auto* panel0 = Control<TElidedLabel>("sbStatusPanel0");
  auto* panel1 = Control<TElidedLabel>("sbStatusPanel1");
  ASSERT_TRUE(panel0 && panel1);
  const NarrowString longText = "Anna Maria Beispiel-Mustermann (Work): 0 30 1234 5678 9012 3456";
  // The window first grows and then shrinks, so elision is checked after both kinds of resize.
  for (int width : {392, 700, 300}) {
    FWindow.resize(width, 200);
    // Lets the resize lay out the status bar before the texts are set, so the elision uses the new
    // widths.
    QCoreApplication::processEvents();
    FWindow.SetStatusText(0, longText);
    FWindow.SetStatusText(1, longText);
    EXPECT_LE(panel0->geometry().right(), panel1->geometry().left()) << width;
    // text() keeps the full string; only ShownText is shortened.
    EXPECT_EQ(panel1->text().toStdString(), longText);
    for (TElidedLabel* panel : {panel0, panel1}) {
      // A panel is expected cut exactly when its full text is wider than the panel's contents
      // rectangle; only then must ShownText end in the ellipsis and the tool tip hold the full
      // text.
      const bool cut =
          panel->fontMetrics().horizontalAdvance(panel->text()) > panel->contentsRect().width();
      EXPECT_EQ(panel->ShownText().endsWith(QChar(0x2026)), cut) << width;
      EXPECT_EQ(panel->toolTip(), cut ? panel->text() : QString()) << width;
    }
  }
  // The loop ends at the narrowest width, where the long text no longer fits panel 0.
  EXPECT_TRUE(panel0->ShownText().endsWith(QChar(0x2026)));
  // A short text clears the ellipsis and the tool tip again.
  FWindow.SetStatusText(0, "81");
  EXPECT_EQ(panel0->ShownText(), "81");
  EXPECT_EQ(panel0->toolTip(), "");
}

TEST_F(QtWindowTest, ClosingWritesTheSettings) {
  // A path with a blank is written to the INI file without quotes.
  Control<QLineEdit>("feOutFile")->setText("/tmp/out file.adr");
  FWindow.close();
  const NarrowString settings = testing::ReadWholeFile(FFolder.File("velmora.INI"));
  EXPECT_NE(settings.find("OutFileName=/tmp/out file.adr\n"), NarrowString::npos);
  // Visible=0 because the settings are written once the close has hidden the window.
  EXPECT_NE(settings.find("Visible=0\n"), NarrowString::npos);
}

// Expected size is the stored one, bounded to the screen's free area and then raised to the
// window's minimum; e.g. {2000, 2000, 2010, 2010} is 10 by 10, so it grows to the minimum size and
// is moved inside the area, while {0, 0, width + 500, height + 500} shrinks to the area's size.
TEST_F(QtWindowTest, PlacementKeepsTheWindowAtItsRealSizeOnTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize minimum = FWindow.minimumSize();
  ASSERT_GT(minimum.width(), 0);
  const TRect cases[] = {
      {50, 60, 550, 360},                                          // fits as it is
      {2000, 2000, 2400, 2200},                                    // beyond the bottom right
      {2000, 2000, 2010, 2010},                                    // also smaller than allowed
      {-500, -400, -100, -200},                                    // beyond the top left
      {100, 100, 110, 110},                                        // smaller than allowed
      {0, 0, area.width() + 500, area.height() + 500},             // larger than the screen
      {area.right() - 5, 10, area.right() + minimum.width(), 300}, // the right edge
  };
  for (const TRect& stored : cases) {
    FWindow.SetPlacement({0, kShowNormal, {-1, -1}, {-1, -1}, stored});
    const QRect placed = FWindow.geometry();
    const QSize size = QSize(stored.Right - stored.Left, stored.Bottom - stored.Top)
                           .boundedTo(area.size())
                           .expandedTo(minimum);
    const auto where = ::testing::Message() << stored.Left << "," << stored.Top << ","
                                            << stored.Right << "," << stored.Bottom;
    EXPECT_EQ(placed.size(), size) << where;
    EXPECT_TRUE(area.contains(placed)) << where;
    // The stored top left is kept only when the rectangle fits the area at its final size;
    // otherwise only containment is checked.
    if (area.contains(QRect(QPoint(stored.Left, stored.Top), size))) {
      EXPECT_EQ(placed.topLeft(), QPoint(stored.Left, stored.Top)) << where;
    }
    // NormalPosition's right and bottom are exclusive while QRect's are inclusive, hence the +1: a
    // window at x 50 that is 500 wide has right() 549 and Right 550.
    EXPECT_EQ(FWindow.Placement().NormalPosition,
              (TRect{placed.left(), placed.top(), placed.right() + 1, placed.bottom() + 1}))
        << where;
  }
}

// Minimizing a maximized window sets kPlacementRestoreToMaximized, minimizing a normal one does
// not, and the normal rectangle stays the same through every state.
TEST_F(QtWindowTest, WindowStatesMapOntoTheShowCommandAndKeepTheNormalRectangle) {
  const TRect normal{50, 60, 550, 360};
  FWindow.SetPlacement({0, kShowNormal, {-1, -1}, {-1, -1}, normal});
  const struct {
    TWindowState Set;
    TWindowState Expected;
    int ShowCmd;
    uint32_t Flags;
  } steps[] = {
      {wsMaximized, wsMaximized, kShowMaximized, 0},
      {wsMinimized, wsMinimized, kShowMinimized, kPlacementRestoreToMaximized},
      {wsNormal, wsNormal, kShowNormal, 0},
      {wsMinimized, wsMinimized, kShowMinimized, 0},
      {wsNormal, wsNormal, kShowNormal, 0},
  };
  for (const auto& step : steps) {
    FWindow.SetWindowState(step.Set);
    EXPECT_EQ(FWindow.WindowState(), step.Expected) << step.Set;
    const TWindowPlacement placement = FWindow.Placement();
    EXPECT_EQ(placement.ShowCmd, step.ShowCmd) << step.Set;
    EXPECT_EQ(placement.Flags, step.Flags) << step.Set;
    EXPECT_EQ(placement.NormalPosition, normal) << step.Set;
  }
}

// The window of the program's next run, with the same settings file.
struct TNextRun {
  // Window is declared before Form, so it is already built when the initializer hands it to the
  // new TfrmMain.
  explicit TNextRun(const NarrowString& iniFile) : Form(new TfrmMain(nullptr, Window)) {
    Form->FormStorage1()->SetIniFileName(iniFile);
    Window.SetForm(Form);
    Application().SetMainForm(Form);
    Window.show();
    QCoreApplication::processEvents(); // a minimize that the restore posted
  }
  // The destructor body runs before the members are destroyed, so the form is freed while its
  // window still exists.
  ~TNextRun() { Form->Free(); }

  TQtMainWindow Window;
  TfrmMain* Form;
};

// Each state is saved by one run and read by the next one with the same INI file.
TEST_F(QtWindowTest, PlacementAndStateComeBackInTheNextRun) {
  const NarrowString iniFile = FFolder.File("velmora.INI");
  const TRect normal{40, 50, 540, 350};
  for (TWindowState state : {wsMaximized, wsMinimized, wsNormal}) {
    {
      TNextRun run(iniFile);
      // Returns to normal first, because this window restores whatever state the previous pass
      // saved, and the placement is to be set on a normal window.
      run.Window.SetWindowState(wsNormal);
      run.Window.SetPlacement({0, kShowNormal, {-1, -1}, {-1, -1}, normal});
      run.Window.SetWindowState(state);
      run.Window.close();
    }
    TNextRun next(iniFile);
    EXPECT_EQ(next.Window.WindowState(), state) << state;
    EXPECT_EQ(next.Window.Placement().NormalPosition, normal) << state;
  }
}

// Clicks the button of the next message box as soon as it is shown, and keeps what it said.
struct TBoxAnswer {
  // Title and text of the last box answered, kept for the test to check after the click returns.
  QString Title;
  QString Text;

  // The timer ticks every 10 ms in whatever event loop runs, including the box's own modal loop;
  // it records the box, clicks each button whose text equals the given one and then deletes
  // itself, so every box needs its own call.
  void Next(const QString& button) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [this, poll, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Until a message box is the active modal widget the tick does nothing and the timer keeps
      // polling.
      if (!box) {
        return;
      }
      Title = box->windowTitle();
      Text = box->text();
      for (QAbstractButton* candidate : box->buttons()) {
        if (candidate->text() == button) {
          candidate->click();
        }
      }
      poll->deleteLater();
    });
    poll->start(10);
  }
};

TEST_F(QtWindowTest, AConversionAsAPersonDoesIt) {
  using testing::ReadWholeFile;
  using testing::TestDataFile;
  const NarrowString backup = ReadWholeFile(TestDataFile("../../examples/Mobius.lmc"));
  FFolder.WriteFile("Mobius.lmc", backup);
  auto* lmcFile = Control<QLineEdit>("feLMCFile");
  auto* list = Control<QTreeWidget>("lvSelect");
  ASSERT_TRUE(lmcFile && list);
  lmcFile->setText(QString::fromStdString(FFolder.File("Mobius.lmc")));
  // The checks right after the click rely on the import having finished within it.
  QTest::mouseClick(Control<QToolButton>("btnImport"), Qt::LeftButton);

  EXPECT_EQ(Control<QTabWidget>("pgMain")->currentIndex(), 1);
  ASSERT_EQ(list->topLevelItemCount(), 6);
  EXPECT_EQ(list->topLevelItem(3)->text(0), "Handy Büro");
  EXPECT_EQ(list->topLevelItem(3)->text(1), "2026-01-02 12:00");
  // After the import the last row is the checked and current one.
  EXPECT_EQ(list->topLevelItem(5)->checkState(0), Qt::Checked);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(5));
  EXPECT_EQ(Control<QLabel>("sbStatusPanel0")->text(), "Handy Büro");
  EXPECT_EQ(Control<QLabel>("sbStatusPanel1")->text(), "2026-03-02 12:02");
  // Each panel shows its whole text once the bar is laid out without the import's progress.
  QCoreApplication::processEvents();
  for (const char* name : {"sbStatusPanel0", "sbStatusPanel1"}) {
    auto* panel = Control<QLabel>(name);
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
        << name;
  }

  // A click on another row moves the check mark with the selection; checking a row selects
  // it. What is checked is what is exported.
  auto checked = [list] {
    std::vector<int> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      if (list->topLevelItem(i)->checkState(0) == Qt::Checked) {
        rows.push_back(i);
      }
    }
    return rows;
  };
  const QRect second = list->visualItemRect(list->topLevelItem(1));
  // A click on the centre of row 1's rectangle in the list's viewport, the way a mouse would
  // select it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(FWindow.SelectedRow(), 1);
  EXPECT_EQ(checked(), std::vector<int>{1});
  // Checking row 5 directly, not by a click, still moves the selection there and clears row 1's
  // check.
  list->topLevelItem(5)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(FWindow.SelectedRow(), 5);
  EXPECT_EQ(checked(), std::vector<int>{5});
  EXPECT_EQ(Control<QLabel>("lvSelectNote")->text(), "This backup holds 40 contacts.");

  Control<QTabWidget>("pgMain")->setCurrentIndex(2);
  Control<QLineEdit>("feOutFile")->setText(QString::fromStdString(FFolder.File("BUCH.ADR")));
  Control<QSpinBox>("seCountryCode")->setValue(49);
  // An existing address file makes the export ask before overwriting it.
  FFolder.WriteFile("BUCH.ADR", "old");
  TBoxAnswer answer;
  // Answers the overwrite question with the cancel button, so the file must still hold "old".
  answer.Next("Abbrechen");
  QTest::mouseClick(Control<QToolButton>("btnExport"), Qt::LeftButton);
  EXPECT_EQ(answer.Title, "Warnung");
  EXPECT_EQ(answer.Text,
            "Adressfile exists, overwrite?\n" + QString::fromStdString(FFolder.File("BUCH.ADR")));
  EXPECT_EQ(FFolder.ReadFile("BUCH.ADR"), "old");

  answer.Next("OK");
  QTest::mouseClick(Control<QToolButton>("btnExport"), Qt::LeftButton);
  // The export's result must match the expected address file byte for byte.
  EXPECT_EQ(FFolder.ReadFile("BUCH.ADR"), ReadWholeFile(TestDataFile("convert/Mobius.adr")));
  EXPECT_EQ(Control<QLabel>("sbStatusPanel0")->text(), "81");
  EXPECT_EQ(Control<QLabel>("sbStatusPanel1")->text().toStdString(),
            "81 entries written to " + FFolder.File("BUCH.ADR"));

  // A backup that is not XML: the import fails with a box titled with the program's name, the list
  // ends empty and the page stays on the export page that was showing.
  FFolder.WriteFile("Mobius.lmc", "this is no XML");
  answer.Next("OK");
  QTest::mouseClick(Control<QToolButton>("btnImport"), Qt::LeftButton);
  EXPECT_EQ(answer.Title, "Velmora");
  EXPECT_EQ(answer.Text,
            "Parser error.\nZeile 1, Spalte 1: 'this is no XML' outside the root element.");
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(Control<QTabWidget>("pgMain")->currentIndex(), 2);
}

// Drags the files onto a page and drops them there; whether the page took the drag.
bool DropFiles(QWidget* page, const QStringList& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& file : files) {
    urls.append(QUrl::fromLocalFile(file));
  }
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &enter);
  if (!enter.isAccepted()) {
    return false;
  }
  QDropEvent drop(QPointF(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &drop);
  return true;
}

TEST_F(QtWindowTest, AFileDroppedOnThePagesIsImportedOrBecomesTheAddressFile) {
  using testing::ReadWholeFile;
  using testing::TestDataFile;
  FFolder.WriteFile("My Backup.lmc", ReadWholeFile(TestDataFile("../../examples/Mobius.lmc")));
  const QString backup = QString::fromStdString(FFolder.File("My Backup.lmc"));
  auto* list = Control<QTreeWidget>("lvSelect");
  ASSERT_TRUE(list);

  // Two files at once are refused at the drag-enter stage.
  EXPECT_FALSE(DropFiles(Control<QWidget>("tsLMC"), {backup, backup}));
  EXPECT_TRUE(DropFiles(Control<QWidget>("tsLMC"), {backup}));
  // The dropped path, which holds a blank, lands in the field inside quotes and the import runs at
  // once.
  EXPECT_EQ(Control<QLineEdit>("feLMCFile")->text(), "\"" + backup + "\"");
  EXPECT_EQ(list->topLevelItemCount(), 6);
  EXPECT_EQ(Control<QTabWidget>("pgMain")->currentIndex(), 1);

  // Dropped on the field, the file goes to the page, not into the field's text.
  const QString addressFile = QString::fromStdString(FFolder.File("BUCH.ADR"));
  // A drop on the field is passed to its page and sets the address file; the page stays where the
  // import left it.
  EXPECT_TRUE(DropFiles(Control<QLineEdit>("feOutFile"), {addressFile}));
  EXPECT_EQ(Control<QLineEdit>("feOutFile")->text(), addressFile);
  EXPECT_EQ(Control<QTabWidget>("pgMain")->currentIndex(), 1);
}

// Escape pressed while a large backup is read ends the import: no rows, no message.
TEST_F(QtWindowTest, EscapeEndsAnImportWhileTheFileIsRead) {
  FFolder.WriteFile("Mobius.lmc", testing::GeneratedBackup(400000));
  Control<QLineEdit>("feLMCFile")->setText(QString::fromStdString(FFolder.File("Mobius.lmc")));
  // The window must be active so that the key click from the timer reaches it.
  FWindow.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
  bool busyWhileRead = false;
  // The zero-delay timer fires from the event loop that the import runs while reading, during the
  // click below; the override cursor set then shows the import was still under way when Escape
  // came.
  QTimer::singleShot(0, [this, &busyWhileRead] {
    busyWhileRead = QApplication::overrideCursor() != nullptr;
    QTest::keyClick(&FWindow, Qt::Key_Escape);
  });
  QTest::mouseClick(Control<QToolButton>("btnImport"), Qt::LeftButton);
  EXPECT_TRUE(busyWhileRead);
  // The busy cursor is gone again once the cancelled import returns.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Control<QTreeWidget>("lvSelect")->topLevelItemCount(), 0);
  EXPECT_EQ(Control<QLabel>("sbStatusPanel0")->text(), kImportCancelled);
  EXPECT_EQ(Control<QTabWidget>("pgMain")->currentIndex(), 0);
}

// The whole conversion with the keyboard alone: Tab reaches every control in page order,
// Enter runs the page's command, Alt and a number shows a page.
TEST_F(QtWindowTest, AConversionWithTheKeyboardOnly) {
  FFolder.WriteFile("Mobius.lmc",
                    testing::ReadWholeFile(testing::TestDataFile("../../examples/Mobius.lmc")));
  FWindow.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
  auto* lmcFile = Control<QLineEdit>("feLMCFile");
  lmcFile->setFocus();
  std::vector<QString> order;
  // Records the focus order by pressing Tab three times from the backup field.
  for (int i = 0; i < 3; ++i) {
    order.push_back(QApplication::focusWidget()->objectName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(order, (std::vector<QString>{"feLMCFile", "feLMCFileBrowse", "btnImport"}));

  lmcFile->setText(QString::fromStdString(FFolder.File("Mobius.lmc")));
  // Enter is heard wherever the focus is, on the page tabs too.
  auto* pages = Control<QTabWidget>("pgMain");
  // Enter on the tab bar still runs the current page's command, the import.
  pages->tabBar()->setFocus();
  QTest::keyClick(pages->tabBar(), Qt::Key_Return);
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_EQ(Control<QTreeWidget>("lvSelect")->topLevelItemCount(), 6);

  // The list has the keyboard: Up chooses the backup before, Enter goes on to the export.
  auto* list = Control<QTreeWidget>("lvSelect");
  // After the import the list has the focus.
  EXPECT_EQ(QApplication::focusWidget(), list);
  // Up moves from the last row, 5, to row 4, and the check mark follows the selection.
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(FWindow.SelectedRow(), 4);
  EXPECT_EQ(list->topLevelItem(4)->checkState(0), Qt::Checked);
  // Enter in the list switches to the export page and puts the focus into the address field.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(pages->currentIndex(), 2);
  auto* outFile = Control<QLineEdit>("feOutFile");
  EXPECT_EQ(QApplication::focusWidget(), outFile);
  order.clear();
  for (int i = 0; i < 4; ++i) {
    order.push_back(QApplication::focusWidget()->objectName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(order,
            (std::vector<QString>{"feOutFile", "feOutFileBrowse", "btnExport", "seCountryCode"}));
  outFile->setText(QString::fromStdString(FFolder.File("BUCH.ADR")));
  // Enter runs the export from wherever the fourth Tab left the focus; no address file exists, so
  // no question is asked.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
  EXPECT_EQ(FFolder.ReadFile("BUCH.ADR").substr(0, 2), "1;");
  // Alt with the tab's mnemonic number goes back to the import page.
  QTest::keyClick(&FWindow, Qt::Key_1, Qt::AltModifier);
  EXPECT_EQ(pages->currentIndex(), 0);
}

// Runs action as soon as widget is shown (polled from the event loop of whatever runs).
void WhenShown(QWidget* widget, const std::function<void()>& action) {
  // The timer is stopped and scheduled for deletion before the action runs, so an action that runs
  // its own event loop (such as closing the window) is not started a second time.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, widget, action] {
    if (widget->isVisible()) {
      poll->stop();
      poll->deleteLater();
      action();
    }
  });
  poll->start(5);
}

// The progress's Cancel button ends an export; closing the window during one ends it too,
// and the window closes when it has. Either way the old address file stays as it was.
TEST_F(QtWindowTest, CancelAndCloseDuringAnExport) {
  FFolder.WriteFile("Mobius.lmc", testing::GeneratedBackup(3'000'000));
  Control<QLineEdit>("feLMCFile")->setText(QString::fromStdString(FFolder.File("Mobius.lmc")));
  QTest::mouseClick(Control<QToolButton>("btnImport"), Qt::LeftButton);
  // The generated backup gives one row.
  ASSERT_EQ(Control<QTreeWidget>("lvSelect")->topLevelItemCount(), 1);
  Control<QLineEdit>("feOutFile")->setText(QString::fromStdString(FFolder.File("BUCH.ADR")));
  Control<QTabWidget>("pgMain")->setCurrentIndex(2);
  FFolder.WriteFile("BUCH.ADR", "old");
  auto* cancel = Control<QToolButton>("btnCancel");
  // Cancel is clicked from the export's event loop as soon as the progress shows it.
  WhenShown(cancel, [cancel] { cancel->click(); });
  TBoxAnswer answer;
  // Answers the overwrite question that the existing BUCH.ADR raises.
  answer.Next("OK");
  QTest::mouseClick(Control<QToolButton>("btnExport"), Qt::LeftButton);
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_EQ(Control<QLabel>("sbStatusPanel0")->text(), kExportCancelled);
  EXPECT_EQ(FFolder.ReadFile("BUCH.ADR"), "old");

  bool stayedOpen = false;
  QElapsedTimer sinceClose;
  // Captures the locals by reference; that holds because the lambda runs during the export click
  // below, while they still exist.
  WhenShown(cancel, [&] {
    sinceClose.start();
    FWindow.close();
    // The close is asked for while the export runs; the window must still be visible right after
    // the request.
    stayedOpen = FWindow.isVisible();
  });
  answer.Next("OK");
  QTest::mouseClick(Control<QToolButton>("btnExport"), Qt::LeftButton);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(FFolder.ReadFile("BUCH.ADR"), "old");
  // The close comes once the command has ended, within half a second; it saves the settings.
  while (FWindow.isVisible() && sinceClose.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_FALSE(FWindow.isVisible());
  EXPECT_LT(sinceClose.elapsed(), 500);
  EXPECT_NE(testing::ReadWholeFile(FFolder.File("velmora.INI")).find("OutFileName="),
            NarrowString::npos);
}

// At twice the scale (QT_SCALE_FACTOR=2 on a laptop's screen, run as a test of its own) the
// first start lies wholly on the screen.
TEST_F(QtWindowTest, FirstStartLiesOnTheScreenAtAnyScale) {
  // Skips unless the run sets the scale factor to 2.
  if (qEnvironmentVariable("QT_SCALE_FACTOR") != "2") {
    GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
  }
  QCoreApplication::processEvents();
  const QRect area = FWindow.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(FWindow.geometry()))
      << FWindow.geometry().x() << "," << FWindow.geometry().y() << " "
      << FWindow.geometry().width() << "x" << FWindow.geometry().height() << " in " << area.width()
      << "x" << area.height();
}

// Description and pattern pairs separated by "|" become entries joined by ";;"; "*.*" becomes "*",
// patterns separated by ";" become blank-separated inside parentheses, and a description already
// holding its pattern is not given it twice.
TEST(FileDialogFilter, DescriptionsAndPatternsBecomeQtFilters) {
  EXPECT_EQ(QtFileDialogFilter("Mobius Backup File (Mobius.lmc)|Mobius.lmc|All Files (*.*)|*.*"),
            "Mobius Backup File (Mobius.lmc);;All Files (*)");
  EXPECT_EQ(QtFileDialogFilter("Text|*.txt;*.csv"), "Text (*.txt *.csv)");
  EXPECT_EQ(QtFileDialogFilter(""), "");
  // A name holding a blank is quoted, one already in quotes is left as it is, and one without
  // blanks stays plain.
  EXPECT_EQ(QuotedFileNameForField("/home/a b/Mobius.lmc"), "\"/home/a b/Mobius.lmc\"");
  EXPECT_EQ(QuotedFileNameForField("\"/home/a b/x\""), "\"/home/a b/x\"");
  EXPECT_EQ(QuotedFileNameForField("/home/ab/x"), "/home/ab/x");
}

} // namespace
} // namespace velmora
