// The per-pass font caches: metrics and offsets of their entries, and when each re-applies a
// style.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layout/KDFontCache.h"
#include "layout/KDMeasure.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// Styles: 0 normal 12 pt (16 pixels at 96 per inch) raised by VShift 50; 1 superscript 12 pt;
// 2 subscript 12 pt; 3 superscript 12 pt with VShift 50.
class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    while (sheet.TextStyles->Count() < 4) sheet.TextStyles->Add();
    for (int32_t i = 0; i < 4; ++i) sheet.TextStyles->Items(i)->Size = 12;
    sheet.TextStyles->Items(0)->VShift = 50;
    sheet.TextStyles->Items(1)->SubSuperScriptType = kdsssSuperScript;
    sheet.TextStyles->Items(2)->SubSuperScriptType = kdsssSubscript;
    sheet.TextStyles->Items(3)->SubSuperScriptType = kdsssSuperScript;
    sheet.TextStyles->Items(3)->VShift = 50;
    sheet.OnApplyStyle = [this](TKDStyle*, TCanvas*, int32_t styleNo, bool&) {
      applied.push_back(styleNo);
    };
    canvas.Font().SetName("Courier New");
    canvas.Font().SetHeight(-13);
  }
  std::vector<int32_t> TakeApplied() { return std::exchange(applied, {}); }

  TKDStyle sheet{nullptr};
  TFixedCanvas canvas;
  std::vector<int32_t> applied;
};

struct TOffsetCase {
  const char* Name;
  int32_t StyleNo;
  bool Outline;
  int32_t VerticalOffset, SubSuperHeight, FontHeight;
};

// h = 16 at normal size. Outline metrics of the fixed canvas: sub/superscript size 10,
// subscript offset 3, superscript offset 6, ascent 12. Without them: 2h/3, h/4, 0.45h.
TEST_F(FontCacheTest, VerticalOffsetsOfBothCaches) {
  const TOffsetCase cases[] = {
      {"VShift 50 of a 16-pixel font", 0, true, 8, 0, 16},
      {"superscript from outline metrics: ascent 12 - offset 6", 1, true, 6, 10, 10},
      {"subscript from outline metrics", 2, true, -3, 10, 10},
      {"superscript plus VShift 50 of its 10-pixel font", 3, true, 11, 10, 10},
      {"VShift without outline metrics", 0, false, 8, 0, 16},
      {"superscript without outline metrics: 0.45 * 16", 1, false, 7, 11, 11},
      {"subscript without outline metrics: 16 / 4", 2, false, -4, 11, 11},
  };
  for (bool fast : {true, false}) {
    for (const TOffsetCase& c : cases) {
      canvas.HasOutlineMetrics = c.Outline;
      std::unique_ptr<TKDFontInfoCache> cache =
          CreateFontInfoCache(fast, nullptr, &canvas, &canvas, &sheet);
      TKDFontInfoCacheItem* e = cache->GetEntry(c.StyleNo);
      const std::string name = std::string(c.Name) + (fast ? " (fast)" : " (low resource)");
      EXPECT_EQ(c.VerticalOffset, e->VerticalOffset) << name;
      EXPECT_EQ(c.SubSuperHeight, e->SubSuperHeight) << name;
      EXPECT_EQ(c.FontHeight, e->Metrics.tmHeight) << name;
      EXPECT_EQ(c.FontHeight / 2, e->DashWidth) << name;
      EXPECT_EQ(c.FontHeight, e->DashHeight) << name;
      EXPECT_EQ(&canvas, e->Canvas) << name;
      EXPECT_EQ(sheet.TextStyles->Items(c.StyleNo), e->TextStyle) << name;
    }
  }
}

// The fallback formulas round to the nearest integer with halves to even.
TEST_F(FontCacheTest, SubSuperFallbackRoundsHalvesToEven) {
  canvas.HasOutlineMetrics = false;
  struct {
    int32_t Height;
    TKDSubSuperScriptType Type;
    int32_t VerticalOffset, SubSuperHeight;
  } const cases[] = {
      {-10, kdsssSubscript, -2, 7},     // 2.5 -> 2; 6.67 -> 7
      {-10, kdsssSuperScript, 4, 7},    // 4.5 -> 4
      {-30, kdsssSuperScript, 14, 20},  // 13.5 -> 14
      {-14, kdsssSubscript, -4, 9},     // 3.5 -> 4; 9.33 -> 9
      {12, kdsssSuperScript, 5, 8},     // positive heights alike: 5.4 -> 5
  };
  TFontInfo* style = sheet.TextStyles->Items(1);
  for (const auto& c : cases) {
    canvas.Font().SetHeight(c.Height);
    style->SubSuperScriptType = c.Type;
    TKDFontInfoCacheItem e;
    e.Canvas = &canvas;
    e.TextStyle = style;
    EXPECT_TRUE(CalcSubSuperMetrics(e));
    EXPECT_EQ(c.VerticalOffset, e.VerticalOffset) << "height " << c.Height;
    EXPECT_EQ(c.SubSuperHeight, e.SubSuperHeight) << "height " << c.Height;
  }
  style->SubSuperScriptType = kdsssNormal;
  TKDFontInfoCacheItem normal;
  normal.Canvas = &canvas;
  normal.TextStyle = style;
  normal.VerticalOffset = 5;
  EXPECT_FALSE(CalcSubSuperMetrics(normal));
  EXPECT_EQ(0, normal.VerticalOffset);
}

TEST_F(FontCacheTest, FastCacheAppliesEachStyleOnce) {
  {
    TKDFontInfoCacheFast cache(nullptr, &canvas, &canvas, &sheet);
    TKDFontInfoCacheItem* normal = cache.GetEntry(0);
    EXPECT_EQ(std::vector<int32_t>{0}, TakeApplied());
    TKDFontInfoCacheItem* super = cache.GetEntry(1);
    EXPECT_EQ((std::vector<int32_t>{1, 1}), TakeApplied());  // normal size, then small

    // Switching back and forth applies nothing, yet the canvas holds each entry's font.
    for (int round = 0; round < 2; ++round) {
      cache.LastStyleNo = 1;
      EXPECT_EQ(normal, cache.GetEntry(0));
      EXPECT_EQ(-16, canvas.Font().Height());
      EXPECT_EQ("Arial", canvas.Font().Name());
      cache.LastStyleNo = 0;
      EXPECT_EQ(super, cache.GetEntry(1));
      EXPECT_EQ(-10, canvas.Font().Height());
    }
    // Someone else changed the canvas font: the entry's font is put back.
    canvas.Font().SetHeight(-40);
    cache.GetEntry(1);
    EXPECT_EQ(-10, canvas.Font().Height());
    EXPECT_TRUE(TakeApplied().empty());

    // Another reading order sets only the reading order; BiDiApplied keeps the first mode.
    cache.CurrentBiDiMode = kdbdRightToLeft;
    cache.GetEntry(0);
    EXPECT_TRUE(canvas.TextAlign() & TA_RTLREADING);
    EXPECT_EQ(kdbdUnspecified, normal->BiDiApplied);
    EXPECT_TRUE(TakeApplied().empty());
  }
  // Freeing the cache gives the formatting canvas back its own font.
  EXPECT_EQ("Courier New", canvas.Font().Name());
  EXPECT_EQ(-13, canvas.Font().Height());
  EXPECT_FALSE(canvas.TextAlign() & TA_RTLREADING);
}

TEST_F(FontCacheTest, LowResourceCacheReappliesOnStyleOrBiDiChange) {
  TKDFontInfoCacheLowResource cache(nullptr, &canvas, &canvas, &sheet);
  TKDFontInfoCacheItem* normal = cache.GetEntry(0);  // LastStyleNo -1
  EXPECT_EQ(std::vector<int32_t>{0}, TakeApplied());
  cache.LastStyleNo = 0;
  TKDFontInfoCacheItem* super = cache.GetEntry(1);
  // Full size for the request, then normal size for the metrics and full size again.
  EXPECT_EQ((std::vector<int32_t>{1, 1, 1}), TakeApplied());
  EXPECT_EQ(6, super->VerticalOffset);
  EXPECT_EQ(-10, canvas.Font().Height());

  cache.LastStyleNo = 1;
  EXPECT_EQ(normal, cache.GetEntry(0));
  EXPECT_EQ(std::vector<int32_t>{0}, TakeApplied());
  EXPECT_EQ(-16, canvas.Font().Height());
  cache.LastStyleNo = 0;
  cache.GetEntry(0);  // the style on the canvas already
  EXPECT_TRUE(TakeApplied().empty());

  cache.CurrentBiDiMode = kdbdLeftToRight;
  cache.GetEntry(0);
  EXPECT_EQ(std::vector<int32_t>{0}, TakeApplied());
  EXPECT_EQ(kdbdLeftToRight, normal->BiDiApplied);
  cache.GetEntry(0);
  EXPECT_TRUE(TakeApplied().empty());
  EXPECT_EQ(8, normal->VerticalOffset);  // metrics taken once, when the entry was made
}

TEST_F(FontCacheTest, StyleNumbersOutsideTheSheetShareTheFallbackEntry) {
  for (bool fast : {true, false}) {
    std::unique_ptr<TKDFontInfoCache> cache =
        CreateFontInfoCache(fast, nullptr, &canvas, &canvas, &sheet);
    EXPECT_EQ(sheet.TextStyles->Count(), cache->Count());
    TKDFontInfoCacheItem* bad = cache->GetEntry(99);
    EXPECT_EQ(sheet.TextStyles->FallbackStyle(), bad->TextStyle);
    EXPECT_EQ(bad, cache->GetEntry(-7));
    EXPECT_NE(bad, cache->GetEntry(0));
  }
  EXPECT_THROW(TKDFontInfoCacheLowResource(nullptr, &canvas, &canvas, nullptr), EKeldocError);
}

TEST(FontCacheChoice, FastOnlyWithTheOptionOnACapablePlatform) {
  TKDStyle sheet(nullptr);
  TFixedCanvas canvas;
  const bool saved = IsNTPlatform;
  IsNTPlatform = true;
  EXPECT_NE(nullptr, dynamic_cast<TKDFontInfoCacheFast*>(
                         CreateFontInfoCache(true, nullptr, &canvas, &canvas, &sheet).get()));
  EXPECT_NE(nullptr, dynamic_cast<TKDFontInfoCacheLowResource*>(
                         CreateFontInfoCache(false, nullptr, &canvas, &canvas, &sheet).get()));
  IsNTPlatform = false;
  EXPECT_NE(nullptr, dynamic_cast<TKDFontInfoCacheLowResource*>(
                         CreateFontInfoCache(true, nullptr, &canvas, &canvas, &sheet).get()));
  IsNTPlatform = saved;
}

}  // namespace
}  // namespace kd
