#pragma once
// The program's pictures, drawn rather than shipped as files.

#include <QIcon>
#include <QImage>

namespace velmora {

// The sizes the window's icon comes in; the desktop entry's icon files have the same.
inline constexpr int kApplicationIconSizes[] = {16, 32, 48, 64, 128, 256};
// The program's icon at one size: drawn into an image, so it needs no display.
QImage ApplicationImage(int size);
QIcon ApplicationIcon();
// 16 x 16 pictures of the two command buttons.
QIcon ImportIcon();
QIcon ExportIcon();
QIcon BrowseIcon();

} // namespace velmora
