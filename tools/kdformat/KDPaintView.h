// kdformat --png: the viewer background settings of a description and the painting of one
// view of the formatted document into a PNG file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "layout/CKDFData.h"
#include "render/KDBack.h"

namespace kd {

// The background lines of a description: "Color = clWindow" (a colour name, #RRGGBB or a
// number; clNone: the style sheet's colour), "BackgroundStyle = bsTiled" and
// "BackgroundBitmap = "file"" (BMP, PNG or JPEG; relative to the description's folder).
struct TKDBackgroundSettings {
  TColor Color = clNone;
  TBackgroundStyle Style = bsNoBitmap;
  std::string BitmapFile;  // empty: no picture
  int32_t BitmapLine = 0, BitmapColumn = 0;
};

// Takes the background lines out of Text and returns the rest, with those lines left empty so
// that the places of errors in the rest stay right. Raises EDescriptionError for a bad value.
std::string ExtractBackgroundSettings(const std::string& Text, TKDBackgroundSettings& Settings);

// A formatted document shown in a view: scroll offsets, the viewer's colour and background.
class TKDViewData : public TCustomKDFormattedData {
 public:
  int32_t HorzOffset = 0, VertOffset = 0;
  TColor Color = clNone;
  TKDBackground Background{true};

  int32_t GetHorzOffset() const override { return HorzOffset; }
  int32_t GetVertOffset() const override { return VertOffset; }
  TColor GetColor() const override {
    return Color != clNone ? Color : TCustomKDFormattedData::GetColor();
  }
  TKDBackground* GetBackground() const override { return const_cast<TKDBackground*>(&Background); }
};

// Sets Data's colour and background from Settings; the picture is read from its file
// (FileName is the description's, for relative names). Raises EDescriptionError when the
// picture cannot be read.
void ApplyBackgroundSettings(const TKDBackgroundSettings& Settings, const std::string& FileName,
                             TKDViewData& Data);

// Scrolls the formatted Data to (X, Y), clamped to the document as a scroll bar would, and
// paints its client area with the Qt canvas into the PNG file File. Returns an error message,
// or an empty text on success.
std::string PaintViewToPng(TKDViewData& Data, int32_t X, int32_t Y, const std::string& File);

}  // namespace kd
