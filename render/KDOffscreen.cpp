// The off-screen paint procedure of a viewer's document.
#include "render/KDOffscreen.h"

#include <exception>

#include "layout/CKDFData.h"

namespace kd {

std::string PaintOffscreen(TCustomKDFormattedData& Data, TCanvas& Target, const TRect& Rect) {
  if (Data.DocState.Contains(dsFormatting) || Rect.IsEmpty()) return {};
  std::string error;
  TBitmap buffer(Rect.Width(), Rect.Height(), pf32bit);
  {
    TCanvas& canvas = buffer.Canvas();
    // Fonts sized in points take the target's resolution (a screen at a device pixel ratio
    // above 1 has more pixels per inch).
    canvas.Font().SetPixelsPerInch(Target.Font().PixelsPerInch());
    try {
      Data.DrawBackground(canvas, Rect);
      Data.PaintOnScreen(canvas, Rect);
    } catch (const std::exception& e) {
      error = e.what();
      if (error.empty()) error = "Unknown error";
    } catch (...) {
      error = "Unknown error";
    }
  }
  // What was painted before the error stays visible under the message. The canvas is dropped
  // first: the bitmap is then copied straight from its pixels, which is several times cheaper
  // than reading them back through a canvas that is still drawing.
  buffer.ReleaseCanvas();
  Target.Draw(Rect.Left, Rect.Top, buffer);
  if (!error.empty()) ShowPaintError(Target, error);
  return error;
}

void ShowPaintError(TCanvas& Canvas, const std::string& Message) {
  TFont& font = Canvas.Font();
  font.SetName("Arial");
  font.SetSize(10);
  font.SetStyle(TFontStyles());
  font.SetColor(clRed);
  Canvas.Brush().Color = clWhite;
  Canvas.Brush().Style = bsSolid;
  Canvas.TextOut(0, 0, "Error:" + Message);
}

}  // namespace kd
