// The formatted document's side of background painting: the viewer background behind a
// client rectangle, and what lies behind one item (for items that blend over it).
#include <algorithm>

#include "document/KDItem.h"
#include "layout/CKDFData.h"
#include "render/KDBack.h"
#include "style/KDStyle.h"

namespace kd {

// Paints the viewer's background behind a client rectangle and captures the part behind one item.
// The capture fills a bitmap with the viewer's colour, then goes through the same drawing routine
// as the screen, so scrolling affects both alike.
void TCustomKDFormattedData::DrawBackground(TCanvas& Canvas, const TRect& Rect) {
  const TPoint origin = DataOrigin();
  // Without a background painter the colour is still painted.
  const TKDBackground plain(false);
  const TKDBackground* back = GetBackground();
  if (!back) back = &plain;
  back->Draw(Canvas, Rect, false, false, GetColor(), GetClientHeight(), GetClientWidth(), 0, 0,
             SatAdd(GetVertOffset(), origin.Y), SatAdd(GetHorzOffset(), origin.X));
}

// Color is set on every path; HasPicture tells whether Bitmap counts as well. A paragraph colour
// other than clNone wins over the viewer's background and ends the search.
void TCustomKDFormattedData::GetItemBackground(int32_t ItemNo, TRect& Rect, bool& HasPicture,
                                               std::unique_ptr<TBitmap>& Bitmap, TColor& Color,
                                               bool UseItemBox) {
  HasPicture = false;
  TCustomKDItemInfo* item = ItemAt(ItemNo);
  if (TKDStyle* style = GetStyle()) {
    Color = style->ParaStyles->Items(item->ParaNo)->Background.Color;
    if (Color != clNone) return;
  }
  Color = GetColor();
  const TKDBackground* back = GetBackground();
  if (!back || back->Style == bsNoBitmap) return;
  if (!Bitmap) Bitmap = std::make_unique<TBitmap>();
  const int32_t d = item->FirstDrawItemNo;
  // Without a valid drawing item HasPicture stays false, though Bitmap may already have been
  // created.
  if (d < 0 || d >= DrawItems.Count()) return;
  HasPicture = true;
  if (UseItemBox) {
    const TKDDrawLineInfo& di = *DrawItems[d];
    Rect = Bounds(SatAdd(di.Left, item->SpacingX()), SatAdd(di.Top, item->SpacingY()),
                  item->PictureWidth(GetStyle()), item->PictureHeight(GetStyle()));
  }
  Bitmap->SetSize(std::max(0, Rect.Width()), std::max(0, Rect.Height()));
  if (Bitmap->Empty()) return;
  TCanvas& canvas = Bitmap->Canvas();
  canvas.Brush().Color = Color;
  canvas.Brush().Style = bsSolid;
  canvas.FillRect(kd::Rect(0, 0, Bitmap->Width(), Bitmap->Height()));
  TRect client = Rect;
  // Rect is in document coordinates, but DrawBackground takes client ones and adds the scroll
  // offset itself: top 500 scrolled by 450 becomes 50.
  client.Offset(-GetHorzOffset(), -GetVertOffset());
  DrawBackground(canvas, client);
}

}  // namespace kd
