#pragma once
// A file-name field: a line edit, and beside it a browse button that opens the file-open
// dialog with the field's filter, preset to the folder and name in the field.

#include <QLineEdit>

#include "runtime/strings.h"

class QToolButton;

namespace velmora {

class TFileNameEdit : public QLineEdit {
  Q_OBJECT

public:
  // filter: descriptions and patterns separated by "|". The browse button is a sibling of
  // the field, for the page to place after it; what says what it browses for is its name.
  TFileNameEdit(QWidget* parent, std::string_view filter, const QString& what);

  QToolButton* BrowseButton() const { return FBrowseButton; }
  void Browse();

private:
  QString FFilter;
  QToolButton* FBrowseButton;
};

} // namespace velmora
