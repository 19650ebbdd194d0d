/*
 * Implements the Qt window that TfrmMain drives through TMainWindowView. The constructor builds a
 * tab widget with three pages (the backup file to import, the list of backups, and the export file
 * with a country code), and a status bar with two text panels, a progress bar and a cancel button.
 * Buttons, Enter, Escape, drops, system menu items, showing and closing are forwarded to the form
 * given by SetForm, and each forward first checks FForm, so events before SetForm do nothing. The
 * form in turn calls the view methods to fill the list, read the fields and show progress. On the
 * list page, FCheckedRow and FSettingChecks keep the single check mark in step with the single
 * selection.
 */
#include "app/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "app/main_form.h"
#include "app/qt/elided_label.h"
#include "app/qt/file_name_edit.h"
#include "app/qt/icons.h"

namespace velmora {

namespace {

// The status panel 0's width; panel 1 takes what is left beside the progress.
constexpr int kStatusPanel0Width = 150;
// The progress bar's fixed width in the status bar's permanent area, beside the cancel button.
constexpr int kProgressWidth = 110;
// The device column is never narrower than at the start, nor wider than this share of the
// list, so that the date stays in sight.
constexpr int kDeviceColumnWidth = 100;
// FitListColumns caps the device column at this percentage of the list's viewport width.
constexpr int kDeviceColumnMaxPercent = 65;

// fromStdString reads the bytes as UTF-8.
QString Q(const NarrowString& text) {
  return QString::fromStdString(text);
}

// The one local file a drag carries; empty for several files, or anything else.
QString DroppedFile(const QMimeData* data) {
  // Null mime data counts as no URLs, so the result is empty. A single non-local URL, such as a
  // web address, also gives an empty string.
  const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
  return urls.size() == 1 && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

// With a buddy, the caption's & mnemonic (Alt+M for "&Mobius") moves the focus to that control.
QLabel* CreateLabel(QWidget* page, const char* name, const char* caption, QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(caption), page);
  label->setObjectName(name);
  label->setBuddy(buddy);
  return label;
}

// A command button: a picture, its name for screen readers, a tool tip that names its keys,
// and a place in the Tab order.
QToolButton* CreateCommandButton(QWidget* page, const char* name, const QIcon& icon,
                                 const QString& accessibleName, const QString& toolTip,
                                 Qt::Key mnemonic) {
  auto* button = new QToolButton(page);
  button->setObjectName(name);
  button->setIcon(icon);
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setFixedSize(23, 22);
  button->setAccessibleName(accessibleName);
  button->setToolTip(toolTip);
  button->setShortcut(QKeySequence(Qt::ALT | mnemonic));
  return button;
}

// The row of a page with its file-name field: label, field, browse button, command button.
QGridLayout* CreatePageGrid(QWidget* page) {
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(8, 12, 7, 8);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(7);
  // Only column 1, the file-name field, takes extra width; the label, browse and command columns
  // keep their size hints.
  grid->setColumnStretch(1, 1);
  return grid;
}

void AddFileRow(QGridLayout* grid, QLabel* label, TFileNameEdit* field, QToolButton* command) {
  grid->addWidget(label, 0, 0);
  grid->addWidget(field, 0, 1);
  grid->addWidget(field->BrowseButton(), 0, 2);
  grid->addWidget(command, 0, 3);
}

} // namespace

TQtMainWindow::TQtMainWindow() {
  setObjectName("frmMain");
  QFont windowFont = font();
  // The window and all its children use an 8-point font.
  windowFont.setPointSize(8);
  setFont(windowFont);

  auto* panel = new QFrame(this);
  panel->setObjectName("pmMain");
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(1, 1, 1, 1);
  FPages = new QTabWidget(panel);
  FPages->setObjectName("pgMain");
  // All three tabs stay in sight; the window grows to fit them if the font needs it.
  FPages->setUsesScrollButtons(false);
  panelLayout->addWidget(FPages);
  // Alt and the page's number shows it.
  FPages->addTab(CreateImportPage(), QStringLiteral("&1 - Import from Mobius"));
  FPages->addTab(CreateSelectPage(), QStringLiteral("&2 - Select Contacts"));
  FPages->addTab(CreateOutputPage(), QStringLiteral("&3 - Export to Phoner"));
  setCentralWidget(panel);
  CreateStatusBar();

  ListenForEnter();
  // Escape ends a running command; the window hears it whichever control has the focus.
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(cancel, &QShortcut::activated, this, [this] {
    if (FForm) {
      FForm->CancelCommand();
    }
  });

  // The system menu starts empty; AppendSystemMenuItem fills it, and contextMenuEvent shows it
  // only once it has entries.
  FSystemMenu = new QMenu(this);
  // FLMCFile exists here because CreateImportPage ran above.
  FLMCFile->setFocus();
  // The designed size and position; showEvent later fits them to the screen.
  resize(392, 173);
  move(297, 169);
}

void TQtMainWindow::ListenForEnter() {
  // The window hears Enter wherever the focus is, the page tabs included.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* enter = new QShortcut(QKeySequence(key), this);
    connect(enter, &QShortcut::activated, this, [this] {
      // Any focused button counts, browse buttons included. click() emits clicked, so that
      // button's own connection runs, not the page command.
      if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
        button->click();
      } else if (FForm) {
        // The shown tab's index is the page passed, e.g. index 2 for the export page.
        FForm->EnterPressed(static_cast<TMainPage>(FPages->currentIndex()));
      }
    });
  }
}

QWidget* TQtMainWindow::CreateImportPage() {
  auto* page = new QWidget;
  page->setObjectName("tsLMC");
  // The field's parent is the page, so its browse button also becomes a child of the page.
  FLMCFile = new TFileNameEdit(page, kLMCFileFilter, QStringLiteral("Mobius backup file"));
  FLMCFile->setObjectName("feLMCFile");
  FLMCFile->BrowseButton()->setObjectName("feLMCFileBrowse");
  // A relative default name; Browse resolves it against the working directory.
  FLMCFile->setText(QStringLiteral("Mobius.lmc"));
  QLabel* label = CreateLabel(page, "Label1", "&Mobius Backup-File:", FLMCFile);
  // FImportPage is set before the event filter is installed, so eventFilter recognises the page
  // from the first drag.
  FImportPage = page;
  AcceptFileDrops(page, FLMCFile);
  FImportButton =
      CreateCommandButton(page, "btnImport", ImportIcon(), QStringLiteral("Import"),
                          QStringLiteral("Import the backup file (Enter, Alt+I)"), Qt::Key_I);
  connect(FImportButton, &QToolButton::clicked, this, [this] {
    if (FForm) {
      FForm->ImportButtonClicked();
    }
  });
  QGridLayout* grid = CreatePageGrid(page);
  AddFileRow(grid, label, FLMCFile, FImportButton);
  // The empty row 1 takes the spare height, so the file row stays at the top.
  grid->setRowStretch(1, 1);
  // Tab goes field, browse button, command button.
  QWidget::setTabOrder(FLMCFile, FLMCFile->BrowseButton());
  QWidget::setTabOrder(FLMCFile->BrowseButton(), FImportButton);
  return page;
}

QWidget* TQtMainWindow::CreateSelectPage() {
  auto* page = new QWidget;
  page->setObjectName("tsSelect");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  FSelectList = new QTreeWidget(page);
  FSelectList->setObjectName("lvSelect");
  FSelectList->setAccessibleName(QStringLiteral("Backups"));
  FSelectList->setColumnCount(2);
  FSelectList->setHeaderLabels({QStringLiteral("Device"), QStringLiteral("Date")});
  FSelectList->setColumnWidth(0, kDeviceColumnWidth);
  // Column 0 keeps its set width, and the date column takes whatever is left.
  FSelectList->header()->setStretchLastSection(true);
  FSelectList->setRootIsDecorated(false);
  FSelectList->setUniformRowHeights(true);
  FSelectList->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Single selection of whole rows; AppendRow makes items checkable but not editable.
  FSelectList->setSelectionMode(QAbstractItemView::SingleSelection);
  FSelectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The selection stays visible when the list loses the focus.
  QPalette palette = FSelectList->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  FSelectList->setPalette(palette);
  // The viewport, not the tree, receives the tool-tip events that eventFilter handles.
  FSelectList->viewport()->installEventFilter(this);
  // The check mark is moved before the form hears of the change, so the form sees the checked row
  // already matching the selection.
  connect(FSelectList, &QTreeWidget::itemSelectionChanged, this, [this] {
    CheckSelectedRow();
    if (FForm) {
      FForm->SelectionChanged();
    }
  });
  // itemChanged fires also for the check states CheckSelectedRow sets itself; RowCheckChanged
  // skips those through FSettingChecks.
  connect(FSelectList, &QTreeWidget::itemChanged, this, &TQtMainWindow::RowCheckChanged);
  layout->addWidget(FSelectList);
  FListNote = new QLabel(page);
  FListNote->setObjectName("lvSelectNote");
  FListNote->setContentsMargins(4, 0, 4, 2);
  // Hidden until SetListNote gets non-empty text.
  FListNote->hide();
  layout->addWidget(FListNote);
  return page;
}

QWidget* TQtMainWindow::CreateOutputPage() {
  auto* page = new QWidget;
  page->setObjectName("tsOutput");
  FOutFile = new TFileNameEdit(page, kOutFileFilter, QStringLiteral("Phoner address file"));
  FOutFile->setObjectName("feOutFile");
  FOutFile->BrowseButton()->setObjectName("feOutFileBrowse");
  FOutFile->setText(QStringLiteral("BUCH.ADR"));
  FCountryCode = new QSpinBox(page);
  FCountryCode->setObjectName("seCountryCode");
  FCountryCode->setAccessibleName(QStringLiteral("Country code"));
  // The range is the whole int range, so the spin box itself never clamps a value that is typed or
  // set through SetCountryCodeValue.
  FCountryCode->setRange(INT_MIN, INT_MAX);
  FCountryCode->setSingleStep(1);
  FCountryCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FCountryCode->setValue(49);
  FCountryCode->setFixedWidth(57);
  QLabel* fileLabel = CreateLabel(page, "Label2", "&Phoner Adress File:", FOutFile);
  QLabel* codeLabel = CreateLabel(page, "Label3", "&Country Code:", FCountryCode);
  FOutputPage = page;
  AcceptFileDrops(page, FOutFile);
  FExportButton =
      CreateCommandButton(page, "btnExport", ExportIcon(), QStringLiteral("Export"),
                          QStringLiteral("Export the selected backup (Enter, Alt+E)"), Qt::Key_E);
  connect(FExportButton, &QToolButton::clicked, this, [this] {
    if (FForm) {
      FForm->ExportButtonClicked();
    }
  });
  QGridLayout* grid = CreatePageGrid(page);
  AddFileRow(grid, fileLabel, FOutFile, FExportButton);
  grid->addWidget(codeLabel, 1, 0);
  // The code's field ends where the file name's does.
  grid->addWidget(FCountryCode, 1, 1, Qt::AlignRight);
  grid->setRowStretch(2, 1);
  QWidget::setTabOrder(FOutFile, FOutFile->BrowseButton());
  QWidget::setTabOrder(FOutFile->BrowseButton(), FExportButton);
  // Tab goes on from the export button to the country code, after the file row.
  QWidget::setTabOrder(FExportButton, FCountryCode);
  return page;
}

void TQtMainWindow::AcceptFileDrops(QWidget* page, TFileNameEdit* field) {
  page->setAcceptDrops(true);
  page->installEventFilter(this);
  // With drops turned off on the field, a drag over it is offered to the page instead, where
  // eventFilter handles it.
  field->setAcceptDrops(false);
}

void TQtMainWindow::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("sbStatus");
  bar->setFixedHeight(19);
  bar->setSizeGripEnabled(true);
  // Two panels, indexes 0 and 1, which are the only ones SetStatusText accepts.
  for (int i = 0; i < 2; ++i) {
    FStatusPanels[i] = new TElidedLabel(bar);
    FStatusPanels[i]->setObjectName(QStringLiteral("sbStatusPanel%1").arg(i));
    FStatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }
  // Panel 0 keeps its width; panel 1 takes the rest, and neither paints over the other.
  FStatusPanels[0]->setFixedWidth(kStatusPanel0Width);
  // An ignored width would leave the layout no room for it at all.
  FStatusPanels[0]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  bar->addWidget(FStatusPanels[0]);
  // Stretch factor 1 gives panel 1 all the width left after panel 0 and the permanent widgets.
  bar->addWidget(FStatusPanels[1], 1);
  FProgress = new QProgressBar(bar);
  FProgress->setObjectName("sbProgress");
  FProgress->setFixedWidth(kProgressWidth);
  FProgress->setMaximumHeight(15);
  // The range is 0 to 100, matching the clamp in ShowProgress.
  FProgress->setRange(0, 100);
  FProgress->setTextVisible(true);
  FProgress->hide();
  // Permanent widgets sit at the right end of the bar, after the two panels.
  bar->addPermanentWidget(FProgress);
  FCancelButton = new QToolButton(bar);
  FCancelButton->setObjectName("btnCancel");
  FCancelButton->setText(QStringLiteral("Cancel"));
  FCancelButton->setAccessibleName(QStringLiteral("Cancel"));
  FCancelButton->setToolTip(QStringLiteral("Cancel the running command (Escape)"));
  FCancelButton->setAutoRaise(true);
  FCancelButton->setMaximumHeight(17);
  // Shown and hidden together with the progress bar.
  FCancelButton->hide();
  connect(FCancelButton, &QToolButton::clicked, this, [this] {
    if (FForm) {
      FForm->CancelCommand();
    }
  });
  bar->addPermanentWidget(FCancelButton);
}

TFileNameEdit* TQtMainWindow::Field(TFileNameField field) const {
  // Any value other than feLMCFile selects the output field.
  return field == feLMCFile ? FLMCFile : FOutFile;
}

void TQtMainWindow::SetCaption(const NarrowString& caption) {
  setWindowTitle(Q(caption));
}

TWindowPlacement TQtMainWindow::Placement() const {
  TWindowPlacement placement;
  const Qt::WindowStates state = windowState();
  // A window minimized from the maximized state records that it should come back maximized.
  if (state & Qt::WindowMinimized) {
    placement.ShowCmd = kShowMinimized;
    if (state & Qt::WindowMaximized) {
      placement.Flags |= kPlacementRestoreToMaximized;
    }
  } else if (state & Qt::WindowMaximized) {
    placement.ShowCmd = kShowMaximized;
  }
  // The client area's position and size: X11 window managers add the frame only when the
  // window is mapped, so a frame position could not be given back exactly on the next run.
  const QRect normal =
      (state & (Qt::WindowMinimized | Qt::WindowMaximized)) ? normalGeometry() : geometry();
  // The rectangle is stored as left, top, right, bottom, with right and bottom one past the edge:
  // geometry (100, 50, 400 x 200) becomes {100, 50, 500, 250}, and SetPlacement subtracts to get
  // 400 x 200 back.
  placement.NormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                              normal.top() + normal.height()};
  return placement;
}

void TQtMainWindow::SetPlacement(const TWindowPlacement& placement) {
  const TRect& r = placement.NormalPosition;
  QRect wanted(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  // A rectangle whose centre lies on no screen is fitted to the primary screen.
  QScreen* screen = QGuiApplication::screenAt(wanted.center());
  if (!screen) {
    screen = QGuiApplication::primaryScreen();
  }
  // The layout sets how small the window can get; the stored size may be smaller.
  if (layout()) {
    // Activating the layout now brings minimumSize up to date before it is used below.
    layout()->activate();
  }
  QSize size = wanted.size();
  if (screen) {
    // The size is first capped at the available area and then raised to the minimum size, so when
    // the two conflict, the minimum wins.
    size = size.boundedTo(screen->availableGeometry().size());
  }
  wanted.setSize(size.expandedTo(minimumSize()).boundedTo(maximumSize()));
  // Keep the window, at the size it gets, on the visible screen area; one larger than the
  // area keeps its top left corner on it.
  if (screen) {
    const QRect area = screen->availableGeometry();
    // Example: area x 0 to 1919, window 400 wide at left 1800: min(1800, 1919 - 400 + 1 = 1520)
    // gives 1520. A window wider than the area gives a negative limit, and max puts its left on
    // area.left().
    wanted.moveLeft(
        std::max(area.left(), std::min(wanted.left(), area.right() - wanted.width() + 1)));
    wanted.moveTop(
        std::max(area.top(), std::min(wanted.top(), area.bottom() - wanted.height() + 1)));
  }
  // setGeometry sets the client area, the same rectangle that Placement reads with geometry().
  setGeometry(wanted);
}

bool TQtMainWindow::IsVisible() const {
  return isVisible();
}

TWindowState TQtMainWindow::WindowState() const {
  // Minimized takes precedence, even for a window that is also maximized.
  if (isMinimized()) {
    return wsMinimized;
  }
  return isMaximized() ? wsMaximized : wsNormal;
}

void TQtMainWindow::SetWindowState(TWindowState state) {
  switch (state) {
  case wsNormal:
    // Only the minimized and maximized flags change; any other state flags are kept.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    break;
  case wsMinimized:
    setWindowState(windowState() | Qt::WindowMinimized);
    break;
  case wsMaximized:
    // Maximizing also clears minimized, so a minimized window comes back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    break;
  }
}

void TQtMainWindow::PostApplicationMinimize() {
  // The zero-delay timer runs the minimize after the current event has been handled, not inside
  // the caller.
  QTimer::singleShot(0, this, [this] { showMinimized(); });
}

bool TQtMainWindow::IsApplicationMinimized() const {
  return isMinimized();
}

TScreenMetrics TQtMainWindow::Screen() const {
  TScreenMetrics metrics;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    metrics.Width = screen->size().width();
    metrics.Height = screen->size().height();
    // Without a primary screen, the metrics keep their default values.
    metrics.PixelsPerInch = qRound(screen->logicalDotsPerInch());
  }
  return metrics;
}

void TQtMainWindow::AppendSystemMenuSeparator() {
  FSystemMenu->addSeparator();
}

void TQtMainWindow::AppendSystemMenuItem(int commandId, const NarrowString& caption) {
  QAction* action = FSystemMenu->addAction(Q(caption));
  connect(action, &QAction::triggered, this, [this, commandId] {
    if (FForm) {
      FForm->HandleSystemCommand(commandId);
    }
  });
}

void TQtMainWindow::ShowAboutBox(const NarrowString& applicationName, const NarrowString& text) {
  QMessageBox box(this);
  box.setWindowTitle(QStringLiteral("Info über ") + Q(applicationName));
  // Each carriage return in the text becomes a line feed.
  box.setText(Q(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  // The about box shows the window icon set in main, at 32 x 32.
  box.setIconPixmap(QApplication::windowIcon().pixmap(32, 32));
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.exec();
}

void TQtMainWindow::ShowErrorBox(const NarrowString& title, const NarrowString& message) {
  QMessageBox box(QMessageBox::Critical, Q(title), Q(message), QMessageBox::NoButton, this);
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.exec();
}

void TQtMainWindow::ProcessMessages() {
  // Handles pending events without returning to the event loop, so handlers such as the cancel
  // button's can run while the caller is still busy.
  QCoreApplication::processEvents();
}

void TQtMainWindow::SetActivePage(TMainPage page) {
  // The page value is used directly as the tab index.
  FPages->setCurrentIndex(page);
  // The keyboard goes on where the page begins: the field, or the list.
  QWidget* first = page == tsLMC      ? static_cast<QWidget*>(FLMCFile)
                   : page == tsSelect ? static_cast<QWidget*>(FSelectList)
                                      : static_cast<QWidget*>(FOutFile);
  first->setFocus();
}

void TQtMainWindow::ClearRows() {
  // clear() deletes the items, so the pointer is reset first to avoid leaving it dangling.
  FCheckedRow = nullptr;
  FSelectList->clear();
}

int TQtMainWindow::AppendRow(const NarrowString& caption, const NarrowString& subItem,
                             TRowData data) {
  auto* item = new QTreeWidgetItem(FSelectList, {Q(caption), Q(subItem)});
  // No ItemIsEditable; ItemIsUserCheckable gives column 0 its check box.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(0, Qt::Unchecked);
  // RowData reads this back with value<void*>().
  item->setData(0, Qt::UserRole, QVariant::fromValue(data));
  // The new row is always the last top-level item, so its index is the count minus one.
  return FSelectList->topLevelItemCount() - 1;
}

void TQtMainWindow::CheckSelectAndShowRow(int row) {
  // An out-of-range row gives a null item, and nothing changes.
  if (QTreeWidgetItem* item = FSelectList->topLevelItem(row)) {
    FSelectList->setCurrentItem(item);
    // setCurrentItem emits no selection signal when the row was already selected, so the mark is
    // set directly here.
    CheckSelectedRow();
    FSelectList->scrollToItem(item, QAbstractItemView::EnsureVisible);
  }
}

void TQtMainWindow::CheckSelectedRow() {
  const QList<QTreeWidgetItem*> selected = FSelectList->selectedItems();
  QTreeWidgetItem* row = selected.isEmpty() ? nullptr : selected.first();
  // Returns early when the selected row is the checked one and its mark is set, or when nothing is
  // selected and nothing is checked.
  if (row == FCheckedRow && (!row || row->checkState(0) == Qt::Checked)) {
    return;
  }
  // The flag makes RowCheckChanged ignore the itemChanged signals from the setCheckState calls
  // below.
  FSettingChecks = true;
  if (FCheckedRow) {
    FCheckedRow->setCheckState(0, Qt::Unchecked);
  }
  FCheckedRow = row;
  if (row) {
    row->setCheckState(0, Qt::Checked);
  }
  FSettingChecks = false;
}

void TQtMainWindow::RowCheckChanged(QTreeWidgetItem* item, int column) {
  // Only changes the user makes in column 0 are handled.
  if (FSettingChecks || column != 0) {
    return;
  }
  // What is checked is what is exported: checking selects, unchecking unselects.
  if (item->checkState(0) == Qt::Checked) {
    // Selecting the row emits itemSelectionChanged, which moves the mark and tells the form.
    FSelectList->setCurrentItem(item);
  } else if (item->isSelected()) {
    // Unchecking the selected row leaves nothing selected, so nothing is exported.
    FSelectList->clearSelection();
  }
  // Checking a row that is already selected changes no selection and emits no signal, so this call
  // sets FCheckedRow in that case.
  CheckSelectedRow();
}

void TQtMainWindow::FitListColumns() {
  FSelectList->resizeColumnToContents(0);
  const int most = FSelectList->viewport()->width() * kDeviceColumnMaxPercent / 100;
  // Example: with a 300-pixel viewport the cap is 195; content 250 wide gives 195, and content 60
  // wide gives 100. If the cap falls below 100, 100 still wins.
  FSelectList->setColumnWidth(
      0, std::max(kDeviceColumnWidth, std::min(FSelectList->columnWidth(0), most)));
}

void TQtMainWindow::SetListNote(const NarrowString& text) {
  FListNote->setText(Q(text));
  // Empty text hides the note.
  FListNote->setVisible(!text.empty());
}

int TQtMainWindow::SelectedRow() const {
  const QList<QTreeWidgetItem*> selected = FSelectList->selectedItems();
  // Returns kNoRow when nothing is selected.
  return selected.isEmpty() ? kNoRow : FSelectList->indexOfTopLevelItem(selected.first());
}

TRowData TQtMainWindow::RowData(int row) const {
  const QTreeWidgetItem* item = FSelectList->topLevelItem(row);
  // An out-of-range row gives nullptr.
  return item ? item->data(0, Qt::UserRole).value<void*>() : nullptr;
}

void TQtMainWindow::SetStatusText(int panel, const NarrowString& text) {
  // Other panel numbers are ignored.
  if (panel == 0 || panel == 1) {
    FStatusPanels[panel]->SetFullText(Q(text));
  }
}

NarrowString TQtMainWindow::FileNameText(TFileNameField field) const {
  return Field(field)->text().toStdString();
}

void TQtMainWindow::SetFileNameText(TFileNameField field, const NarrowString& text) {
  Field(field)->setText(Q(text));
}

NarrowString TQtMainWindow::CountryCodeText() const {
  return FCountryCode->text().toStdString();
}

int TQtMainWindow::CountryCodeValue() const {
  return FCountryCode->value();
}

void TQtMainWindow::SetCountryCodeValue(int value) {
  FCountryCode->setValue(value);
}

bool TQtMainWindow::AskQuestion(const NarrowString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Warnung"), Q(text), QMessageBox::NoButton,
                  this);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  // Enter picks OK and Escape picks Abbrechen; only a click on OK returns true.
  box.setDefaultButton(ok);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == ok;
}

void TQtMainWindow::SetBusy(bool busy) {
  if (busy) {
    // Qt stacks override cursors, so every SetBusy(true) needs a matching SetBusy(false).
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TQtMainWindow::SetCommandsEnabled(bool enabled) {
  FImportButton->setEnabled(enabled);
  FExportButton->setEnabled(enabled);
}

void TQtMainWindow::ShowProgress(int percent, const NarrowString& text) {
  // Values outside 0 to 100, such as 130, are clamped (here to 100).
  FProgress->setValue(std::clamp(percent, 0, 100));
  // The text becomes the bar's format, so QProgressBar would replace %p, %v or %m in it.
  FProgress->setFormat(Q(text));
  FProgress->show();
  FCancelButton->show();
}

void TQtMainWindow::HideProgress() {
  FProgress->hide();
  FCancelButton->hide();
}

void TQtMainWindow::PostClose() {
  // Deferred like PostApplicationMinimize, so closeEvent runs after the caller's handler has
  // returned.
  QTimer::singleShot(0, this, [this] { close(); });
}

void TQtMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A spontaneous show is the window coming back from minimized, not being shown.
  if (event->spontaneous()) {
    return;
  }
  if (FForm) {
    // The form's handler runs first; whatever geometry it leaves is then fitted to the screen
    // below.
    FForm->HandleShow();
  }
  // The first start has no placement of its own: on a small or highly scaled screen the
  // designed one may not fit.
  if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
    // Passing the current geometry through SetPlacement clamps it to the available screen area and
    // the window's size limits.
    SetPlacement(Placement());
  }
}

void TQtMainWindow::closeEvent(QCloseEvent* event) {
  // A running command is cancelled first; the form closes the window when it has ended.
  if (FForm && !FForm->HandleClose()) {
    // Ignoring the event keeps the window open.
    event->ignore();
    return;
  }
  event->accept();
}

void TQtMainWindow::contextMenuEvent(QContextMenuEvent* event) {
  // An empty menu is not shown.
  if (!FSystemMenu->isEmpty()) {
    FSystemMenu->exec(event->globalPos());
  }
}

bool TQtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FImportPage || watched == FOutputPage) {
    // Only a single local file is accepted. Returning true keeps the page from handling the drag
    // itself.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // The cast also holds for DragEnter, since QDragEnterEvent derives from QDragMoveEvent.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      drag->setAccepted(!DroppedFile(drag->mimeData()).isEmpty());
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString file = DroppedFile(drop->mimeData());
      if (file.isEmpty() || !FForm) {
        // Returning false leaves the drop to the page's default handling.
        return false;
      }
      drop->acceptProposedAction();
      // The page the file was dropped on tells the form which field it is for.
      FForm->FileDropped(watched == FImportPage ? tsLMC : tsOutput, file.toStdString());
      return true;
    }
  }
  // Tool tips only for cell texts that the column cuts off.
  if (FSelectList && watched == FSelectList->viewport() && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = FSelectList->indexAt(help->pos());
    if (index.isValid()) {
      const QString text = index.data().toString();
      const QRect cell = FSelectList->visualRect(index);
      const int textWidth = FSelectList->fontMetrics().horizontalAdvance(text);
      // Column 0 allows 28 pixels less text than its cell width, other columns 8: a 100-pixel
      // device cell holds 72 pixels of text before a tip shows.
      const int room = cell.width() - (index.column() == 0 ? 28 : 8);
      if (textWidth > room) {
        QToolTip::showText(help->globalPos(), text, FSelectList->viewport(), cell);
        return true;
      }
    }
    // Text that fits, or a point on no cell, hides any tip and consumes the event, so no default
    // tip appears.
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

} // namespace velmora
