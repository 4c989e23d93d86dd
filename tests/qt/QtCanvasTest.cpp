// Shapes, pens, brushes, clipping, states and copies of the Qt canvas, drawn into bitmaps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/QtCanvas.h"

namespace kd {
namespace {

// The bitmap as rows of characters: '.' white, '#' black, '?' anything else.
std::string Picture(const TBitmap& b) {
  std::string out;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      const TColor c = b.PixelColor(x, y);
      // A blended edge pixel would come out as '?', so the expected pictures also pin down that
      // edges are not smoothed.
      out += c == clWhite ? '.' : c == clBlack ? '#' : '?';
    }
    out += '\n';
  }
  return out;
}

// The canvas keeps its state after this: the tests start with a solid white brush and a black pen
// and set only what differs from that.
std::unique_ptr<TBitmap> White(int w, int h, TPixelFormat pf = pf32bit) {
  qt::InitForTests();
  auto b = std::make_unique<TBitmap>(w, h, pf);
  TCanvas& c = b->Canvas();
  c.Brush().Color = clWhite;
  c.Brush().Style = bsSolid;
  c.FillRect(Rect(0, 0, w, h));
  c.Pen().Color = clBlack;
  return b;
}

TEST(QtCanvasTest, ABitmapsCanvasDrawsIntoItsPixels) {
  for (TPixelFormat pf : {pf32bit, pf24bit, pf8bit}) {
    SCOPED_TRACE(TBitmap::BitsPerPixel(pf));
    auto b = White(6, 4, pf);
    TCanvas& c = b->Canvas();
    c.Brush().Color = RGB(255, 0, 0);
    c.FillRect(Rect(1, 1, 3, 3));
    EXPECT_EQ(b->PixelColor(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(b->PixelColor(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(b->PixelColor(3, 2), clWhite);
    EXPECT_EQ(b->PixelColor(0, 0), clWhite);
    if (pf != pf8bit) {
      // Rows hold blue, green, red.
      const uint8_t* row = b->ScanLine(1);
      // Skips pixel 0, so that the offsets below address x = 1, the first red pixel of the row.
      const int bytes = TBitmap::BitsPerPixel(pf) / 8;
      EXPECT_EQ(row[bytes + 0], 0);
      EXPECT_EQ(row[bytes + 1], 0);
      EXPECT_EQ(row[bytes + 2], 255);
    }
    // Pixels written directly are what the canvas reads and draws over.
    b->SetPixelColor(5, 3, clBlack);
    EXPECT_EQ(c.Pixel(5, 3), clBlack);
    // After a resize the canvas draws into the new pixels.
    b->SetSize(10, 5);
    // c was taken before the resize and is still used: SetSize has to keep the canvas object
    // usable and lead it to the new pixels.
    c.Brush().Color = clBlue;
    c.FillRect(Rect(8, 4, 10, 5));
    EXPECT_EQ(b->PixelColor(9, 4), clBlue);
    EXPECT_EQ(b->PixelColor(1, 1), RGB(255, 0, 0));
  }
}

TEST(QtCanvasTest, ReleasingAnIndexedBitmapsCanvasKeepsTheDrawing) {
  auto b = White(4, 4, pf8bit);
  b->Canvas().Brush().Color = clLime;
  b->Canvas().FillRect(Rect(0, 0, 2, 2));
  // Drawing on an indexed bitmap may not have reached its palette indexes yet. Releasing the
  // canvas must write it back first, or (1, 1) would still read as white.
  b->ReleaseCanvas();
  EXPECT_EQ(b->PixelColor(1, 1), clLime);
  EXPECT_EQ(b->PixelColor(2, 2), clWhite);
}

// Every drawing operation with a clNone (or clear) pen and brush leaves the pixels alone.
TEST(QtCanvasTest, NoColourDrawsNothing) {
  const std::pair<const char*, std::function<void(TCanvas&)>> ops[] = {
      {"FillRect", [](TCanvas& c) { c.FillRect(Rect(1, 1, 7, 7)); }},
      {"Rectangle", [](TCanvas& c) { c.Rectangle(1, 1, 7, 7); }},
      {"Ellipse", [](TCanvas& c) { c.Ellipse(1, 1, 7, 7); }},
      {"Polygon",
       [](TCanvas& c) {
         c.Polygon({{1, 1}, {6, 1}, {3, 6}});
       }},
      {"Polyline",
       [](TCanvas& c) {
         c.Polyline({{1, 1}, {6, 1}, {3, 6}});
       }},
      {"LineTo",
       [](TCanvas& c) {
         c.MoveTo(0, 0);
         c.LineTo(7, 7);
       }},
      {"FrameRect", [](TCanvas& c) { c.FrameRect(Rect(1, 1, 7, 7)); }},
  };
  // Two separate ways to switch drawing off. With the clear styles the pen keeps its black colour,
  // so an outline drawn by looking at the colour alone would show up as '#'.
  for (bool clearStyle : {false, true}) {
    for (const auto& [name, op] : ops) {
      SCOPED_TRACE(std::string(name) + (clearStyle ? " clear style" : " clNone"));
      auto b = White(8, 8);
      TCanvas& c = b->Canvas();
      if (clearStyle) {
        c.Pen().Style = psClear;
        c.Brush().Style = bsClear;
      } else {
        c.Pen().Color = clNone;
        c.Brush().Color = clNone;
      }
      const std::string before = Picture(*b);
      op(c);
      EXPECT_EQ(Picture(*b), before);
    }
  }
}

TEST(QtCanvasTest, OutlinesAndLinesCoverExactPixels) {
  struct Case {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    const char* Expected;
  };
  const Case cases[] = {
      {"rectangle, one-pixel pen",
       [](TCanvas& c) {
         c.Brush().Style = bsClear;
         c.Rectangle(1, 1, 6, 5);
       },
       "......\n"
       ".#####\n"
       ".#...#\n"
       ".#...#\n"
       ".#####\n"
       "......\n"},
      {"inside frame of width 2",
       [](TCanvas& c) {
         c.Brush().Style = bsClear;
         // Keeps the whole pen width within the rectangle: two pixels on each side of a 6 by 6
         // square leave a 2 by 2 hole.
         c.Pen().Style = psInsideFrame;
         c.Pen().Width = 2;
         c.Rectangle(0, 0, 6, 6);
       },
       "######\n"
       "######\n"
       "##..##\n"
       "##..##\n"
       "######\n"
       "######\n"},
      {"lines leave out their last pixel",
       [](TCanvas& c) {
         // Covers x = 0 to 3. The end point is left out whatever the direction: the upward line
         // stops at y = 2 and the diagonal at (2, 4).
         c.MoveTo(0, 0);
         c.LineTo(4, 0);
         c.MoveTo(5, 5);
         c.LineTo(5, 1);
         c.MoveTo(0, 2);
         c.LineTo(3, 5);
       },
       "####..\n"
       "......\n"
       "#....#\n"
       ".#...#\n"
       "..#..#\n"
       ".....#\n"},
      {"frame in the brush colour",
       [](TCanvas& c) {
         c.Brush().Color = clBlack;
         c.FrameRect(Rect(1, 1, 5, 4));
       },
       "......\n"
       ".####.\n"
       ".#..#.\n"
       ".####.\n"
       "......\n"
       "......\n"},
      {"filled ellipse without outline",
       [](TCanvas& c) {
         // With no outline the fill itself has to reach the edges of the box, so the middle rows
         // are black over all 6 columns.
         c.Pen().Style = psClear;
         c.Brush().Color = clBlack;
         c.Ellipse(0, 0, 6, 4);
       },
       ".####.\n"
       "######\n"
       "######\n"
       ".####.\n"
       "......\n"
       "......\n"},
      {"origin moves drawing",
       [](TCanvas& c) {
         c.SetOrigin({2, 3});
         c.Brush().Color = clBlack;
         c.FillRect(Rect(0, 0, 2, 2));
         c.SetOrigin({0, 0});
       },
       "......\n"
       "......\n"
       "......\n"
       "..##..\n"
       "..##..\n"
       "......\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    auto b = White(6, 6);
    k.Draw(b->Canvas());
    EXPECT_EQ(Picture(*b), k.Expected);
  }
}

TEST(QtCanvasTest, FocusRectangleIsUndoneByDrawingItAgain) {
  auto b = White(6, 5);
  const std::string before = Picture(*b);
  // Inverts the border pixels whose x + y is even, which is why the right column begins at y = 1
  // (5 + 1 = 6). Undoing it takes the same rectangle again, so that the same pixels are inverted
  // back.
  b->Canvas().DrawFocusRect(Rect(0, 0, 6, 5));
  EXPECT_EQ(Picture(*b),
            "#.#.#.\n"
            ".....#\n"
            "#.....\n"
            ".....#\n"
            "#.#.#.\n");
  b->Canvas().DrawFocusRect(Rect(0, 0, 6, 5));
  EXPECT_EQ(Picture(*b), before);
}

TEST(QtCanvasTest, ClippingStatesAndClipBox) {
  auto b = White(8, 6);
  TCanvas& c = b->Canvas();
  EXPECT_EQ(c.ClipBox(), Rect(0, 0, 8, 6));
  const int32_t outer = c.SaveState();
  c.IntersectClipRect(Rect(1, 1, 7, 5));
  c.ExcludeClipRect(Rect(3, 2, 5, 4));
  // The clip stays on its device pixels while the origin moves: the box (1, 1, 7, 5) less an
  // origin of (1, 0) reads as (0, 1, 6, 5). The hole excluded from its middle does not change the
  // box.
  c.SetOrigin({1, 0});
  EXPECT_EQ(c.ClipBox(), Rect(0, 1, 6, 5));  // logical coordinates
  c.SaveState();
  c.IntersectClipRect(Rect(0, 0, 1, 1));
  // -1 undoes the latest save only, here the one-pixel clip. A number returned by SaveState, as
  // with outer below, goes back to that save.
  c.RestoreState(-1);
  c.Brush().Color = clBlack;
  c.FillRect(Rect(-1, 0, 8, 6));
  EXPECT_EQ(Picture(*b),
            "........\n"
            ".######.\n"
            ".##..##.\n"
            ".##..##.\n"
            ".######.\n"
            "........\n");
  c.RestoreState(outer);
  EXPECT_EQ(c.Origin(), (TPoint{0, 0}));
  EXPECT_EQ(c.ClipBox(), Rect(0, 0, 8, 6));
  c.SetPixel(0, 0, clBlack);
  EXPECT_EQ(b->PixelColor(0, 0), clBlack);
}

TEST(QtCanvasTest, CopyRectStretchesAndCopiesWithinOneCanvas) {
  auto src = White(4, 4);
  src->SetPixelColor(0, 0, clBlack);
  src->SetPixelColor(1, 1, clBlack);
  auto dst = White(8, 6, pf24bit);
  // Each source pixel becomes a 2 by 2 block, so the black pixel at (1, 1) fills (2, 2) to (3, 3).
  // Smoothing would leave '?' along the block edges.
  dst->Canvas().CopyRect(Rect(0, 0, 4, 4), src->Canvas(), Rect(0, 0, 2, 2));
  // Overlapping copy inside one canvas reads the pixels from before the copy.
  dst->Canvas().CopyRect(Rect(2, 2, 6, 6), dst->Canvas(), Rect(0, 0, 4, 4));
  // The second copy shifts the blocks at (0, 0) and (2, 2) to (2, 2) and (4, 4).
  EXPECT_EQ(Picture(*dst),
            "##......\n"
            "##......\n"
            "..##....\n"
            "..##....\n"
            "....##..\n"
            "....##..\n");
}

TEST(QtCanvasTest, TransparentBitmapsMaskTheirTransparentColour) {
  TBitmap sprite(3, 1, pf24bit);
  sprite.SetPixelColor(0, 0, clRed);
  sprite.SetPixelColor(1, 0, clBlack);
  sprite.SetPixelColor(2, 0, clRed);
  auto b = White(3, 2);
  b->Canvas().Draw(0, 0, sprite);
  sprite.SetTransparent(true);
  sprite.SetTransparentColor(clRed);
  b->Canvas().Draw(0, 1, sprite);
  EXPECT_EQ(Picture(*b),
            "?#?\n"
            ".#.\n");
  // A stretched draw scales it.
  auto big = White(6, 1);
  // Each sprite pixel doubles in width and the red ones stay masked. Blending while scaling would
  // mix red into the black, giving colours that no longer equal the transparent one.
  big->Canvas().StretchDraw(Rect(0, 0, 6, 1), sprite);
  EXPECT_EQ(Picture(*big), "..##..\n");
}

}  // namespace
}  // namespace kd
