// Formatting tests that measure with real fonts: the fixture's data formats on a Qt canvas.
#pragma once

#include <memory>

#include "layout/CKDFData.h"
#include "platform/KDGraphics.h"
#include "platform/qt/QtCanvas.h"

namespace kd {

// Makes Data measure on the canvas of a small Qt bitmap (the application for tests made first).
// Data keeps pointing at the canvas: format it only while this object lives.
class TQtMeasuring {
 public:
  explicit TQtMeasuring(TCustomKDFormattedData& Data) {
    qt::InitForTests();
    bmp_ = std::make_unique<TBitmap>(10, 10, pf32bit);
    Data.View.FormatCanvas = &bmp_->Canvas();
  }
  TCanvas& Canvas() { return bmp_->Canvas(); }

 private:
  std::unique_ptr<TBitmap> bmp_;
};

}  // namespace kd
