// Shared set-up of the formatting tests: a formatted document without a viewer, the default
// style sheet and the fixed-metrics canvas. Style 0 ("Normal text", Arial 10 pt) is 13 pixels
// high there: every character advances 6 pixels, ascent 10, descent 3.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/KDItemPicture.h"
#include "layout/CKDFData.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {

// A box of a fixed size (Spacing 0) for placing on lines.
class TTestBox : public TKDRectItemInfo {
 public:
  TTestBox(int32_t w, int32_t h, uint8_t valign = kdvaOnBaseline) : TKDRectItemInfo(nullptr) {
    StyleNo = -20;
    Spacing = 0;
    VAlign = valign;
    width_ = w;
    height_ = h;
  }
  int32_t BoxWidth() const override { return width_; }
  int32_t BoxHeight() const override { return height_; }
  // The box asks for Offset pixels of space before it.
  void FitDocumentWidth(int32_t, TKDDrawLineInfo*, bool, bool, int32_t& Shift, int32_t& Descent,
                        const TKDResolution*, TCustomKDData*, TCanvas*, bool) override {
    Shift = Offset;
    Descent = 1;
  }
  int32_t Offset = 0;

 private:
  int32_t width_, height_;
};

// The fixed-metrics canvas with one zero-width character: U+200B advances 0 pixels.
class TZeroWidthSpaceCanvas : public TFixedCanvas {
 public:
  static constexpr const char* ZWSP = "\xE2\x80\x8B";
  using TFixedCanvas::TextExtent;
  TSize TextExtent(const std::string& s, int32_t n) override {
    TSize e = TFixedCanvas::TextExtent(s, n);
    for (int32_t k = 2; k < n && k < static_cast<int32_t>(s.size()); ++k)
      if (EndsZwsp(s, k)) e.cx -= Advance();
    return e;
  }
  TSize TextExtentFit(const std::string& s, int32_t n, int32_t maxWidth, int32_t* fit,
                      std::vector<int32_t>* extents) override {
    std::vector<int32_t> ext;
    TSize e = TFixedCanvas::TextExtentFit(s, n, maxWidth, nullptr, &ext);
    const int32_t count = static_cast<int32_t>(ext.size());
    int32_t less = 0, fitted = 0, charStart = 0;
    for (int32_t k = 0; k < count; ++k) {
      if (EndsZwsp(s, k)) less += Advance();
      ext[static_cast<size_t>(k)] -= less;
      if (k + 1 < count &&
          (static_cast<unsigned char>(s[static_cast<size_t>(k) + 1]) & 0xC0) == 0x80)
        continue;  // inside a character
      if (fitted == charStart && ext[static_cast<size_t>(k)] <= maxWidth) fitted = k + 1;
      charStart = k + 1;
    }
    e.cx -= less;
    if (fit) *fit = fitted;
    if (extents) *extents = ext;
    return e;
  }

 private:
  static bool EndsZwsp(const std::string& s, int32_t k) {
    return k >= 2 && s.compare(static_cast<size_t>(k) - 2, 3, ZWSP) == 0;
  }
};

class FormatFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    data.View.Style = &style;
    data.View.FormatCanvas = &canvas;
    data.View.ClientWidth = 310;  // text width 300 between the default margins of 5
    data.View.ClientHeight = 200;
    // The metrics every expectation below is computed from.
    style.ApplyStyle(canvas, 0, kdbdUnspecified);
    ASSERT_EQ(canvas.TextExtent("abc"), (TSize{18, 13}));
    TTextMetric tm;
    ASSERT_TRUE(canvas.GetTextMetrics(tm));
    ASSERT_EQ(tm.tmAscent, 10);
    ASSERT_EQ(tm.tmDescent, 3);
  }

  void Text(const std::string& s, int32_t styleNo = 0, int32_t paraNo = 0) {
    data.AppendTextRun(s, styleNo, paraNo);
  }
  // A text item that continues the line of the previous item.
  void Joined(const std::string& s, int32_t styleNo = 0) { data.AppendTextRun(s, styleNo, -1); }
  TTestBox* Box(int32_t w, int32_t h, uint8_t valign, bool joined, int32_t paraNo = 0) {
    auto box = std::make_unique<TTestBox>(w, h, valign);
    box->ParaNo = joined ? -1 : paraNo;
    TTestBox* p = box.get();
    data.AppendItem("", std::move(box));
    return p;
  }
  TParaInfo& Para(int32_t n) {
    while (style.ParaStyles->Count() <= n) style.ParaStyles->Add();
    return *style.ParaStyles->Items(n);
  }
  void Format() { data.DoFormat(false, true, true, nullptr); }

  int32_t Count() const { return data.DrawItems.Count(); }
  const TKDDrawLineInfo& D(int32_t i) const { return *data.DrawItems[i]; }

  // "left,top wxh item:offset+length" per drawing item, "|" before those that begin a line,
  // " a=N b=N" for SpaceAbove / SpaceBelow.
  std::string Dump() const { return Dump(0, Count()); }
  std::string Dump(int32_t from, int32_t to) const {
    std::ostringstream out;
    for (int32_t i = from; i < to; ++i) {
      const TKDDrawLineInfo& d = D(i);
      if (i > from) out << ' ';
      if (d.BeginsLine) out << '|';
      out << d.Left << ',' << d.Top << ' ' << d.Width << 'x' << d.Height << ' ' << d.ItemNo << ':'
          << d.Offset << '+' << d.Length;
      if (d.SpaceAbove != 0) out << " a=" << d.SpaceAbove;
      if (d.SpaceBelow != 0) out << " b=" << d.SpaceBelow;
    }
    return out.str();
  }
  // The shown text of every drawing item, "|" before line starts.
  std::string Lines() const {
    std::string out;
    for (int32_t i = 0; i < Count(); ++i) {
      if (D(i).BeginsLine && i > 0) out += '|';
      out += data.DrawItems.GetDrawItemText(i, data.ItemList);
      if (i + 1 < Count() && !D(i + 1).BeginsLine) out += '~';
    }
    return out;
  }

  TKDStyle style{nullptr};
  TFixedCanvas canvas;
  TCustomKDFormattedData data;
};

}  // namespace kd
