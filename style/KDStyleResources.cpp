// The built-in resource images of the style sheet, drawn in code: the jump cursor (a pointing
// hand), the flip-arrow cursor (an arrow pointing up and to the right) and the invalid picture.
#include <cstring>

#include "style/KDStyle.h"
#include "style/KDStyleInternal.h"

namespace kd {

namespace {

// 'X' black, 'o' white, anything else transparent.
std::shared_ptr<const TBitmap> CursorFromArt(const char* const* rows, int count, bool mirror) {
  auto bmp = std::make_shared<TBitmap>(32, 32, pf32bit);
  for (int y = 0; y < 32; ++y) std::memset(bmp->ScanLine(y), 0, 32 * 4);
  for (int y = 0; y < count && y < 32; ++y) {
    const char* row = rows[y];
    const int len = static_cast<int>(std::strlen(row));
    uint8_t* line = bmp->ScanLine(y);
    for (int x = 0; x < len && x < 32; ++x) {
      const char c = row[x];
      if (c != 'X' && c != 'o') continue;
      const int px = mirror ? len - 1 - x : x;
      const uint8_t v = c == 'o' ? 255 : 0;
      uint8_t* p = line + px * 4;
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  bmp->Modified();
  return bmp;
}

}  // namespace

std::shared_ptr<const TBitmap> MakeJumpCursorImage() {
  // The finger tip is at column 6 of row 0 (the hot spot).
  static const char* const art[] = {
      ".....XX...........", "....XooX..........", "....XooX..........", "....XooX..........",
      "....XooX..........", "....XooXXX........", "....XooXooXXX.....", "....XooXooXooXX...",
      "....XooXooXooXoX..", "XX..XooooooooXooX.", "XoX.XoooooooooooX.", "XooXXoooooooooooX.",
      ".XooXoooooooooooX.", "..XoXoooooooooooX.", "..XooooooooooooX..", "...XoooooooooooX..",
      "...XooooooooooX...", "....XoooooooooX...", "....XoooooooooX...", ".....XooooooooX...",
      ".....XXXXXXXXXX...",
  };
  return CursorFromArt(art, static_cast<int>(sizeof art / sizeof *art), false);
}

std::shared_ptr<const TBitmap> MakeFlipArrowCursorImage() {
  // The usual arrow (tip at column 0) drawn mirrored: 12 columns wide, so the tip is at
  // column 11 of row 0 (the hot spot).
  static const char* const art[] = {
      "X...........", "XX..........", "XoX.........", "XooX........", "XoooX.......",
      "XooooX......", "XoooooX.....", "XooooooX....", "XoooooooX...", "XooooooooX..",
      "XoooooooooX.", "XooooooXXXXX", "XoooXooX....", "XooXXooX....", "XoX..XooX...",
      "XX...XooX...", "X.....XooX..", "......XooX..", ".......XX...",
  };
  return CursorFromArt(art, static_cast<int>(sizeof art / sizeof *art), true);
}

std::unique_ptr<TBitmap> MakeBadPictureBitmap() {
  auto bmp = std::make_unique<TBitmap>(32, 32, pf4bit);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool outer = x == 0 || y == 0 || x == 31 || y == 31;
      const bool inner = x == 1 || y == 1 || x == 30 || y == 30;
      bmp->SetPixelColor(x, y, outer ? clGray : inner ? clSilver : clWhite);
    }
  // A small framed box holding a red cross.
  const int l = 9, t = 9, r = 22, b = 22;
  for (int i = l; i <= r; ++i) {
    bmp->SetPixelColor(i, t, clGray);
    bmp->SetPixelColor(i, b, clGray);
    bmp->SetPixelColor(l, i, clGray);
    bmp->SetPixelColor(r, i, clGray);
  }
  for (int i = 2; i <= (r - l) - 2; ++i) {
    bmp->SetPixelColor(l + i, t + i, clRed);
    bmp->SetPixelColor(l + i + 1, t + i, clRed);
    bmp->SetPixelColor(r - i, t + i, clRed);
    bmp->SetPixelColor(r - i - 1, t + i, clRed);
  }
  return bmp;
}

void RegisterStyleCursors() {
  // Every sheet registers the same image objects: the windowing layer keeps one realised cursor
  // per image, and a fresh image could take the address of a freed one and show the wrong cursor.
  TCursorImage jump;
  if (HasStandardCursor(crHandPoint)) {
    jump.UsesStandardShape = true;
    jump.StandardShape = crHandPoint;
  } else {
    static const std::shared_ptr<const TBitmap> hand = MakeJumpCursorImage();
    jump.Image = hand;
    jump.HotSpot = {6, 0};
  }
  RegisterCursor(crJump, jump);
  static const std::shared_ptr<const TBitmap> arrow = MakeFlipArrowCursorImage();
  TCursorImage flip;
  flip.Image = arrow;
  flip.HotSpot = {11, 0};
  RegisterCursor(crFlipArrow, flip);
}

std::string FormatStyleName(const std::string& pattern, int32_t n) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == 'd') {
        out += std::to_string(n);
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace kd
