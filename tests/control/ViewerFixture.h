// The viewer on a fake window host with the fixed-metrics canvas, shared by the viewer's test
// files: a box item of a settable height and a viewer with the default style sheet.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"

namespace kd {

// A box of a settable height on a line of its own.
class TTallBox : public TKDRectItemInfo {
 public:
  explicit TTallBox(int32_t h) : TKDRectItemInfo(nullptr), Height(h) {
    StyleNo = -20;
    Spacing = 0;
  }
  int32_t BoxWidth() const override { return 50; }
  int32_t BoxHeight() const override { return Height; }
  void FitDocumentWidth(int32_t, TKDDrawLineInfo*, bool, bool, int32_t& Shift, int32_t& Descent,
                        const TKDResolution*, TCustomKDData*, TCanvas*, bool) override {
    Shift = 0;
    Descent = 0;
  }
  int32_t Height;
};

// A viewer with the default style sheet in a 300 x 200 client area.
struct ViewerFixture : ::testing::Test {
  TKDSystemSettings savedSettings = SystemSettings();
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;

  void SetUp() override {
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
  }
  void TearDown() override {
    host.reset();
    SystemSettings() = savedSettings;
  }
  // Paragraphs of one line each (13 pixels of text on the fixed canvas).
  void Lines(int32_t n) {
    for (int32_t i = 0; i < n; ++i) viewer.AppendTextRun("line " + std::to_string(i), 0, 0);
  }
  TKeldocKDData& Data() { return viewer.KDData(); }
};

}  // namespace kd
