// A control character inside a shaped run is drawn as nothing and advances by nothing, as it
// does in text measured character by character: a part of the run holding it measures the
// same from the run's shaping as by itself, so a part fitted by one measure never reaches past
// the line by the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "tests/layout/FormatFixture.h"
#include "tests/layout/QtMeasuring.h"

namespace kd {
namespace {

const char* const kControls[] = {"\n", "\x01", "\x7F"};

TEST_F(FormatFixture, AControlCharacterOfAShapedRunMeasuresAsByItself) {
  qt::InitForTests();
  TBitmap bmp(10, 10, pf32bit);
  TCanvas& c = bmp.Canvas();
  style.TextStyles->Items(0)->FontName = "DejaVu Sans";
  style.TextStyles->Items(0)->Size = 20;
  style.ApplyStyle(c, 0, kdbdUnspecified);
  for (const char* control : kControls) {
    const std::string s = std::string("ab") + control + "\u0645\u0631\u062D\u0628\u0627";
    std::vector<int32_t> ext;
    ASSERT_TRUE(c.ShapedExtents(s, static_cast<int32_t>(s.size()), ext));
    // The prefixes ending at the control character and just after it, where the shaping may be
    // cut: as wide as the same bytes measured by themselves.
    for (const int32_t b : {2, 3}) {
      ASSERT_GE(ext[static_cast<size_t>(b - 1)], 0) << b;
      EXPECT_EQ(ext[static_cast<size_t>(b - 1)], c.TextExtent(s.substr(0, b)).cx)
          << "control " << int(control[0]) << ", bytes " << b;
    }
  }
}

TEST_F(FormatFixture, AControlCharacterOfAShapedRunJoinedToAFullLineStaysInsideTheDocument) {
  TQtMeasuring measuring(data);
  style.TextStyles->Items(0)->FontName = "DejaVu Sans";
  style.TextStyles->Items(0)->Size = 20;
  for (const char* control : kControls) {
    data.Clear();
    Text("star");
    Joined(std::string(control) + "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644");
    for (int32_t client = 30; client <= 120; ++client) {
      data.View.ClientWidth = client;
      Format();
      const int64_t area = int64_t{5} + data.DocumentWidth + 5;
      for (int32_t i = 0; i < Count(); ++i) {
        // A line takes at least one character, however wide: only its first part may reach
        // past the edge.
        if (D(i).BeginsLine) continue;
        EXPECT_LE(D(i).Left + D(i).Width, area)
            << "control " << int(control[0]) << ", client " << client << ": " << Dump();
      }
    }
  }
}

}  // namespace
}  // namespace kd
