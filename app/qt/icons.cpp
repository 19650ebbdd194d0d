/*
 * Draws the program's pictures with QPainter at run time. ApplicationImage paints the blue rounded
 * square with a white V into a QImage, and ApplicationIcon collects one such image for each entry
 * of kApplicationIconSizes into a single QIcon. The 16-pixel command pictures are painted onto
 * transparent pixmaps from Canvas, and import and export share one arrow drawing that differs only
 * in side and colour.
 */
#include "app/qt/icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmora {

namespace {

// A new QPixmap's content is undefined, so it is cleared to transparent before anything is drawn
// on it.
QPixmap Canvas(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// An arrow pointing right from a page (export) or into it (import).
QIcon ArrowIcon(bool intoPage) {
  QPixmap pixmap = Canvas(16);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(80, 80, 80), 1));
  painter.setBrush(QColor(250, 250, 245));
  // For import the page sits on the right (x 7.5 to 14.5), and for export on the left (1.5 to
  // 8.5). The half-pixel offsets put the 1-pixel pen on pixel centres so the outline stays sharp
  // under antialiasing.
  painter.drawRect(QRectF(intoPage ? 7.5 : 1.5, 1.5, 7, 13));
  QPainterPath arrow;
  // The arrow runs from x to x + 9.5: 0.5 to 10 for import, ending inside the page; 6.5 to 16 for
  // export, starting inside it. The shaft spans y 6 to 10, the head y 3 to 13, and the tip is at y
  // 8.
  const qreal x = intoPage ? 0.5 : 6.5;
  arrow.moveTo(x, 6);
  arrow.lineTo(x + 5, 6);
  arrow.lineTo(x + 5, 3);
  arrow.lineTo(x + 9.5, 8);
  arrow.lineTo(x + 5, 13);
  arrow.lineTo(x + 5, 10);
  arrow.lineTo(x, 10);
  arrow.closeSubpath();
  painter.setBrush(intoPage ? QColor(40, 140, 60) : QColor(30, 90, 180));
  painter.setPen(Qt::NoPen);
  painter.drawPath(arrow);
  return QIcon(pixmap);
}

} // namespace

QImage ApplicationImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(30, 90, 180));
  painter.setPen(Qt::NoPen);
  // The corner radius is a sixth of the side, about 5.3 pixels at size 32.
  painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
  painter.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Pen width and margin scale with the size: at 32 the pen is 4 wide and the V runs from (8, 8)
  // down to (16, 24) and up to (24, 8).
  const qreal m = size / 4.0;
  painter.drawPolyline(
      QPolygonF({QPointF(m, m), QPointF(size / 2.0, size - m), QPointF(size - m, m)}));
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : kApplicationIconSizes) {
    icon.addPixmap(QPixmap::fromImage(ApplicationImage(size)));
  }
  return icon;
}

QIcon ImportIcon() {
  return ArrowIcon(true);
}

QIcon ExportIcon() {
  return ArrowIcon(false);
}

QIcon BrowseIcon() {
  QPixmap pixmap = Canvas(16);
  QPainter painter(&pixmap);
  // Three 2 x 2 dots on row 11 at x 3, 7 and 11.
  for (int x : {3, 7, 11}) {
    painter.fillRect(QRect(x, 11, 2, 2), QColor(60, 60, 60));
  }
  return QIcon(pixmap);
}

} // namespace velmora
