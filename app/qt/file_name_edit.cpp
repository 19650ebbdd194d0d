/*
 * Combines a line edit for a file name with a browse button created as a child of the same parent.
 * Clicking the button runs Browse, which passes the field's text through UnquotedFileName, opens
 * the file-open dialog at that path, and writes the chosen file back through
 * QuotedFileNameForField. The filter is converted once, at construction, into Qt's dialog form and
 * reused for every dialog.
 */
#include "app/qt/file_name_edit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QToolButton>

#include "app/main_form.h"
#include "app/qt/file_filter.h"
#include "app/qt/icons.h"

namespace velmora {

TFileNameEdit::TFileNameEdit(QWidget* parent, std::string_view filter, const QString& what)
    : QLineEdit(parent), FFilter(QString::fromStdString(QtFileDialogFilter(filter))),
      FBrowseButton(new QToolButton(parent)) {
  FBrowseButton->setIcon(BrowseIcon());
  FBrowseButton->setIconSize(QSize(16, 16));
  FBrowseButton->setAutoRaise(true);
  FBrowseButton->setFocusPolicy(Qt::StrongFocus);
  FBrowseButton->setToolTip(QStringLiteral("Choose the %1…").arg(what));
  FBrowseButton->setAccessibleName(QStringLiteral("Choose the %1").arg(what));
  connect(FBrowseButton, &QToolButton::clicked, this, &TFileNameEdit::Browse);
  setAccessibleName(what);
}

void TFileNameEdit::Browse() {
  const QString current = QString::fromStdString(UnquotedFileName(text().toStdString()));
  // An empty field opens the dialog at its default place; otherwise QFileInfo resolves a relative
  // name such as "Mobius.lmc" against the current working directory.
  const QString chosen = QFileDialog::getOpenFileName(
      this, QString(), current.isEmpty() ? QString() : QFileInfo(current).absoluteFilePath(),
      FFilter);
  // Cancelling the dialog returns an empty string, which leaves the field's text as it was.
  if (!chosen.isEmpty()) {
    setText(QString::fromStdString(QuotedFileNameForField(chosen.toStdString())));
  }
}

} // namespace velmora
