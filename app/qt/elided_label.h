#pragma once
// A status panel's label: a text wider than the panel ends in "…", and the whole text is its
// tool tip. text() stays the whole text.

#include <QLabel>

namespace velmora {

class TElidedLabel : public QLabel {
  Q_OBJECT

public:
  explicit TElidedLabel(QWidget* parent);

  void SetFullText(const QString& text);
  // The text as the panel shows it now.
  QString ShownText() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateToolTip();
};

} // namespace velmora
