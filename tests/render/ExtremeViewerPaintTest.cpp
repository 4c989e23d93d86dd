// A filled viewer whose measures a program set anywhere in 32 bits (margins, indents, spacing,
// borders, picture sizes, font sizes and spacing, scroll offsets) paints without overflow, on
// the Qt canvas in a Qt window host and on the fixed-metrics canvas: the sanitizers of the test
// build stop at any overflow, and a part of the client painted by itself shows what the whole
// client painted at once shows there (coordinates that wrapped would land elsewhere).
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "document/KDItemBreak.h"
#include "document/KDItemPicture.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "tests/render/PaintedViewer.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

struct TExtremePaintCase {
  const char* Name;
  std::function<void(TPaintedViewer&, TKDStyle&, TKDGraphicItemInfo&)> Set;
};

constexpr int32_t kWidth = 300, kHeight = 200;

// Text with a jump, an underlined run with its own background, a sub- and a superscript with
// lines of their own, a picture, a dotted and a solid line; paragraph 1 has a border and a
// background.
void Fill(TPaintedViewer& viewer, TKDStyle& style, const TExtremePaintCase& c) {
  TFontInfo& jump = *style.TextStyles->Add();
  jump.Jump = true;
  jump.Style.Include(fsUnderline);
  jump.UnderlineType = kdutDotted;
  jump.BackColor = clYellow;
  TFontInfo& sub = *style.TextStyles->Add();
  sub.SubSuperScriptType = kdsssSubscript;
  sub.Style.Include(fsUnderline);
  sub.UnderlineType = kdutDouble;
  sub.StyleEx.Include(kdfsOverline);
  TFontInfo& super = *style.TextStyles->Add();
  super.SubSuperScriptType = kdsssSuperScript;
  super.Style.Include(fsStrikeOut);
  TParaInfo& framed = *style.ParaStyles->Add();
  framed.Border.Style = kdbDouble;
  framed.Border.Width = 2;
  framed.Background.Color = clAqua;
  framed.Background.BorderOffsets.SetAll(3);

  auto picture = std::make_unique<TKDGraphicItemInfo>(std::make_unique<TBitmap>(8, 6, pf24bit));
  TKDGraphicItemInfo& pic = *picture;
  c.Set(viewer, style, pic);

  viewer.AppendTextRun("plain words before a jump ", 0, 0);
  viewer.AppendTextRun("the jump", 1, -1);
  viewer.AppendTextRun(" sub", 2, -1);
  viewer.AppendTextRun(" super", 3, -1);
  viewer.AppendItem("", std::move(picture));
  viewer.KDData().AppendLine(3, kdbsDotted, clBlack);
  viewer.AppendTextRun("a framed paragraph of some words", 0, 1);
  viewer.KDData().AppendLine(2, kdbsSolid, clRed);
  viewer.AppendTextRun("last", 0, 0);
}

// The painted pixels of clip inside a whole-client picture (the rest left white).
std::unique_ptr<TBitmap> Painted(TPaintedViewer& viewer, const TRect& clip) {
  auto bitmap = std::make_unique<TBitmap>(kWidth, kHeight, pf24bit);
  TCanvas& canvas = bitmap->Canvas();
  canvas.Brush().Color = clWhite;
  canvas.Brush().Style = bsSolid;
  canvas.FillRect(Rect(0, 0, kWidth, kHeight));
  canvas.IntersectClipRect(clip);
  viewer.Paint(canvas, clip);
  return bitmap;
}

// Paints the whole client and some parts of it at the top-left and at the far end of the
// scroll ranges: every part matches the whole.
void PaintEverywhere(TPaintedViewer& viewer) {
  viewer.SelectAll();
  const TRect parts[] = {Rect(0, 0, 37, 23), Rect(101, 57, 250, 131),
                         Rect(kWidth - 9, kHeight - 11, kWidth, kHeight)};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "at the top left" : "scrolled to the far end");
    if (pass == 1) {
      viewer.ScrollVertTo(INT32_MAX);
      viewer.SetHorzOffset(INT32_MAX);
    }
    const auto whole = Painted(viewer, Rect(0, 0, kWidth, kHeight));
    for (const TRect& r : parts) {
      const auto part = Painted(viewer, r);
      int differing = 0;
      std::string first;
      for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x) {
          const TColor a = part->PixelColor(x, y), b = whole->PixelColor(x, y);
          if (a == b) continue;
          if (differing++ == 0)
            first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a) +
                    " painted alone, " + std::to_string(b) + " in the whole";
        }
      EXPECT_EQ(differing, 0) << "pixels of the part " << r.Left << "," << r.Top << "," << r.Right
                              << "," << r.Bottom << ", the first at " << first;
    }
  }
}

class ExtremeViewerPaint : public ::testing::TestWithParam<TExtremePaintCase> {};

TEST_P(ExtremeViewerPaint, InAQtWindowHost) {
  qt::InitForTests();
  TKDStyle style(nullptr);
  TPaintedViewer viewer(nullptr);
  viewer.SetStyle(&style);
  viewer.SetBounds(0, 0, kWidth, kHeight);
  qt::TQtWindowHost host(viewer);
  Fill(viewer, style, GetParam());
  viewer.FormatDocument();
  ASSERT_GT(viewer.KDData().DrawItems.Count(), 0);
  PaintEverywhere(viewer);
}

TEST_P(ExtremeViewerPaint, OnTheFixedCanvas) {
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style(nullptr);
  TPaintedViewer viewer(nullptr);
  viewer.SetStyle(&style);
  TFakeWindowHost host(viewer, TSize{kWidth, kHeight});
  Fill(viewer, style, GetParam());
  viewer.FormatDocument();
  ASSERT_GT(viewer.KDData().DrawItems.Count(), 0);
  // The fixed canvas records calls instead of pixels: painting is the check here.
  viewer.SelectAll();
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      viewer.ScrollVertTo(INT32_MAX);
      viewer.SetHorzOffset(INT32_MAX);
    }
    TFixedCanvas canvas;
    viewer.Paint(canvas, Rect(0, 0, kWidth, kHeight));
    viewer.Paint(canvas, Rect(kWidth - 9, kHeight - 11, kWidth, kHeight));
    EXPECT_FALSE(canvas.Log.empty());
  }
}

const TExtremePaintCase kCases[] = {
    {"HugeLeftMargin", [](auto& v, auto&, auto&) { v.LeftMargin = INT32_MAX; }},
    {"LowestLeftMargin", [](auto& v, auto&, auto&) { v.LeftMargin = INT32_MIN; }},
    {"HugeRightMargin", [](auto& v, auto&, auto&) { v.RightMargin = INT32_MAX; }},
    {"HugeTopMargin", [](auto& v, auto&, auto&) { v.TopMargin = INT32_MAX; }},
    {"LowestTopMargin", [](auto& v, auto&, auto&) { v.TopMargin = INT32_MIN; }},
    {"HugeBottomMargin", [](auto& v, auto&, auto&) { v.BottomMargin = INT32_MAX; }},
    {"HugeMinTextWidth", [](auto& v, auto&, auto&) { v.MinTextWidth = INT32_MAX; }},
    {"HugeMaxTextWidth", [](auto& v, auto&, auto&) { v.MaxTextWidth = INT32_MAX; }},
    {"HugeIndents",
     [](auto&, auto& s, auto&) {
       for (int32_t k = 0; k < s.ParaStyles->Count(); ++k) {
         s.ParaStyles->Items(k)->LeftIndent = INT32_MAX;
         s.ParaStyles->Items(k)->RightIndent = INT32_MAX;
       }
     }},
    {"LowestFirstIndent",
     [](auto&, auto& s, auto&) { s.ParaStyles->Items(1)->FirstIndent = INT32_MIN; }},
    {"HugeSpacing",
     [](auto&, auto& s, auto&) {
       s.ParaStyles->Items(1)->SpaceBefore = INT32_MAX;
       s.ParaStyles->Items(1)->SpaceAfter = INT32_MAX;
     }},
    {"HugeBorder",
     [](auto&, auto& s, auto&) {
       TKDBorder& b = s.ParaStyles->Items(1)->Border;
       b.Width = INT32_MAX;
       b.InternalWidth = INT32_MAX;
       b.BorderOffsets.SetAll(INT32_MAX);
       s.ParaStyles->Items(1)->Background.BorderOffsets.SetAll(INT32_MIN);
     }},
    {"HugePicture",
     [](auto&, auto&, auto& p) {
       p.DisplayWidth = INT32_MAX;
       p.DisplayHeight = INT32_MAX;
     }},
    {"HugePictureSpacing", [](auto&, auto&, auto& p) { p.Spacing = INT32_MAX; }},
    {"HugePictureZoomed",
     [](auto& v, auto&, auto& p) {
       v.SetZoom(300);
       p.DisplayWidth = INT32_MAX;
       p.DisplayHeight = INT32_MAX;
     }},
    {"HugeFontSize",
     [](auto&, auto& s, auto&) {
       for (int32_t k = 0; k < s.TextStyles->Count(); ++k) s.TextStyles->Items(k)->Size = INT32_MAX;
     }},
    {"HugeCharSpacing",
     [](auto&, auto& s, auto&) {
       for (int32_t k = 0; k < s.TextStyles->Count(); ++k)
         s.TextStyles->Items(k)->CharSpacing = INT32_MAX;
     }},
    {"LowestCharSpacing",
     [](auto&, auto& s, auto&) {
       for (int32_t k = 0; k < s.TextStyles->Count(); ++k)
         s.TextStyles->Items(k)->CharSpacing = INT32_MIN;
     }},
    {"HugeCharScaleAndShift",
     [](auto&, auto& s, auto&) {
       for (int32_t k = 0; k < s.TextStyles->Count(); ++k) {
         s.TextStyles->Items(k)->CharScale = INT32_MAX;
         s.TextStyles->Items(k)->VShift = INT32_MAX;
       }
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExtremeViewerPaint, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kd
