/*
 * Draws the program's small pictures in code rather than loading them. Each Create function paints
 * a TPicture, a square pixel buffer that starts fully transparent, using filled rectangles,
 * bordered pages and right-pointing arrows. ToIcon then copies the buffer into a top-down 32-bit
 * DIB section and pairs it with a one-bit mask to build an HICON. Both bitmaps are deleted again
 * once CreateIconIndirect has made the icon, so only the returned icon needs destroying.
 */
#include "app/win32/icons.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace velmora {

namespace {

constexpr uint32_t kTransparent = 0x00000000;
constexpr uint32_t kPageBorder = 0xFF505050;
constexpr uint32_t kPageFill = 0xFFFAFAF5;
constexpr uint32_t kImportArrow = 0xFF288C3C;
constexpr uint32_t kExportArrow = 0xFF1E5AB4;
constexpr uint32_t kBlue = 0xFF1E5AB4;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// Premultiplied-alpha pixels, top row first, of a square picture.
class TPicture {
public:
  explicit TPicture(int size)
      : FSize(size), FPixels(static_cast<size_t>(size * size), kTransparent) {}

  void Set(int x, int y, uint32_t colour) {
    // Points outside the square are dropped, so the drawing helpers never write past the buffer
    // whatever coordinates they get.
    if (x >= 0 && y >= 0 && x < FSize && y < FSize) {
      FPixels[static_cast<size_t>(y * FSize + x)] = colour;
    }
  }
  void Fill(int left, int top, int right, int bottom, uint32_t colour) {
    // Right and bottom are exclusive: Fill(1, 1, 15, 15) paints 14 x 14 pixels.
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        Set(x, y, colour);
      }
    }
  }
  // A page: a light rectangle with a dark border.
  void Page(int left, int top, int width, int height) {
    // The inner fill leaves only a one-pixel rim of the border colour.
    Fill(left, top, left + width, top + height, kPageBorder);
    Fill(left + 1, top + 1, left + width - 1, top + height - 1, kPageFill);
  }
  // An arrow pointing right, with its shaft starting at x and its tip at x + length.
  void Arrow(int x, int centreY, int length, int scale, uint32_t colour) {
    // The shaft takes the first half of the length and is 4 * scale rows high; the head takes the
    // rest.
    const int shaft = length / 2;
    Fill(x, centreY - 2 * scale, x + shaft, centreY + 2 * scale, colour);
    for (int dx = 0; dx < length - shaft; ++dx) {
      // The head narrows column by column: with length 10 and scale 1 its 5 columns have half
      // heights 5, 4, 3, 2, 1, so it is 10 rows at its base and 2 at its tip.
      const int half = (length - shaft - dx) * 5 * scale / (length - shaft);
      Fill(x + shaft + dx, centreY - half, x + shaft + dx + 1, centreY + half, colour);
    }
  }

  HICON ToIcon() const {
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof header;
    header.bV5Width = FSize;
    header.bV5Height = -FSize; // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    // With these masks each uint32_t reads as alpha, red, green, blue from the high byte down, the
    // layout of the colour constants above.
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HBITMAP colour = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                              DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    // Without a DIB section there are no bits to fill, so there is no icon.
    if (!colour) {
      return nullptr;
    }
    std::copy(FPixels.begin(), FPixels.end(), static_cast<uint32_t*>(bits));
    // ICONINFO needs a mask bitmap alongside the 32-bit colour one.
    const HBITMAP mask = ::CreateBitmap(FSize, FSize, 1, 1, nullptr);
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    const HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
    ::DeleteObject(colour);
    return icon;
  }

private:
  int FSize;
  std::vector<uint32_t> FPixels;
};

} // namespace

HICON CreateApplicationIcon(int size) {
  // Everything is measured in sixteenths of size: at 32, scale is 2, the blue square leaves a
  // 2-pixel margin and the arrow starts at x 6 with length 20 about the centre row 16.
  const int scale = size / 16;
  TPicture picture(size);
  picture.Fill(scale, scale, size - scale, size - scale, kBlue);
  picture.Arrow(3 * scale, size / 2, 10 * scale, scale, kWhite);
  return picture.ToIcon();
}

HICON CreateImportIcon() {
  TPicture picture(16);
  picture.Page(7, 1, 8, 14);
  picture.Arrow(0, 8, 10, 1, kImportArrow);
  return picture.ToIcon();
}

HICON CreateExportIcon() {
  TPicture picture(16);
  picture.Page(1, 1, 8, 14);
  picture.Arrow(6, 8, 10, 1, kExportArrow);
  return picture.ToIcon();
}

HICON CreateBrowseIcon() {
  TPicture picture(16);
  for (const int x : {3, 7, 11}) {
    picture.Fill(x, 10, x + 2, 12, kBlack);
  }
  return picture.ToIcon();
}

} // namespace velmora
