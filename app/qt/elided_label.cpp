/*
 * Draws a label's text cut with "…" at its contents width. It shows the whole text as a tool tip
 * only while the text is cut.
 */
#include "app/qt/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace velmora {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  // However long the text, it asks for no room: the layout gives the panel its width.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetFullText(const QString& text) {
  // The same text skips both the repaint and the tool-tip update.
  if (text == this->text()) {
    return;
  }
  setText(text);
  UpdateToolTip();
}

QString TElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                        isEnabled(), ShownText(), foregroundRole());
}

void TElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // A new width can make the text fit or cut it.
  UpdateToolTip();
}

void TElidedLabel::UpdateToolTip() {
  // The tool tip is empty while the whole text fits.
  setToolTip(ShownText() == text() ? QString() : text());
}

} // namespace velmora
