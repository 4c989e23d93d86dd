// Printing support of picture items: the multi-part print drawing item with its page-part
// rules, rendering into a bitmap, and drawing on a device canvas.
#include <algorithm>

#include "document/CKDData.h"
#include "document/KDItemPicture.h"
#include "document/KDItemPrint.h"
#include "render/KDFuncs.h"

namespace kd {

// ---------------------------------------------------------------------------
// TKDMultiImagePrintInfo. Every part shows its rows with the picture's spacing above and below,
// so a part of N rows takes N + 2 x spacing screen pixels of its page.

bool TKDMultiImagePrintInfo::InitSplit(const TKDResolution&) {
  ClearParts();
  return Item->MinHeightOnPage > 0;
}

int32_t TKDMultiImagePrintInfo::CutRows(int32_t Y, const TKDResolution& R) const {
  const int32_t minRows = Item->MinHeightOnPage;
  if (minRows <= 0) return -1;
  // Spacing and heights come from records: the sums are made in 64 bits.
  const int64_t rows = int64_t{UnscaleY(Y, R)} - 2 * int64_t{Item->SpacingY()};
  const int32_t whole =
      Parts.Count() == 0 ? Item->PictureHeight(nullptr) : Part(Parts.Count() - 1)->ImageHeight;
  if (rows < minRows || whole - rows < minRows) return -1;
  return static_cast<int32_t>(rows);
}

bool TKDMultiImagePrintInfo::CanSplitAt(int32_t Y, const TKDResolution& R) {
  return CutRows(Y, R) >= 0;
}

bool TKDMultiImagePrintInfo::SplitAt(int32_t Y, const TKDResolution& R) {
  const int32_t s = Item->SpacingY();
  bool madeFirst = false;
  if (Parts.Count() == 0) {
    // The first part: the whole picture, which the cut below divides.
    const int32_t minRows = Item->MinHeightOnPage;
    if (minRows > 0 && UnscaleY(Y, R) >= 2 * int64_t{s} + minRows) {
      const int32_t h = Item->PictureHeight(nullptr);
      auto part = std::make_unique<TKDImagePrintPart>(0, h);
      part->Height = ScaleY(Sat32(h + 2 * int64_t{s}), R);
      Parts.Add(std::move(part));
      madeFirst = true;
    }
  }
  if (Parts.Count() == 0) throw EKeldocError("Internal printing error");

  const int32_t rows = CutRows(Y, R);
  if (rows < 0) {
    if (madeFirst) ClearParts();
    return false;
  }
  TKDImagePrintPart* last = Part(Parts.Count() - 1);
  const int32_t rest = last->ImageHeight - rows;
  last->ImageHeight = rows;
  last->Height = ScaleY(Sat32(rows + 2 * int64_t{s}), R);
  auto next = std::make_unique<TKDImagePrintPart>(SatAdd(last->ImageTop, rows), rest);
  next->Height = ScaleY(Sat32(rest + 2 * int64_t{s}), R);
  Parts.Add(std::move(next));
  return true;
}

// ---------------------------------------------------------------------------
// TKDGraphicItemInfo.

std::unique_ptr<TKDDrawLineInfo> TKDGraphicItemInfo::MakePrintDrawItem(TCustomKDData* Data,
                                                                       const TKDResolution* R) {
  TKDStyle* style = Data ? Data->GetStyle() : nullptr;
  const bool splittable = Graphic && QueryStyledFlag(kdbxPrintViaBitmap, style) &&
                          MinHeightOnPage > 0 &&
                          (DisplayHeight <= 0 || DisplayHeight == Graphic->Height());
  if (!splittable) return std::make_unique<TKDDrawLineInfo>();
  auto item = std::make_unique<TKDMultiImagePrintInfo>(this);
  const int32_t w = BoxWidth(), h = BoxHeight();
  item->SetSize(R ? ScaleX(w, *R) : w, R ? ScaleY(h, *R) : h);
  return item;
}

bool TKDGraphicItemInfo::RenderToBitmap(TBitmap& Bitmap, bool Preview, TControl*,
                                        TKDDrawLineInfo* DrawItem, int32_t Part, int32_t) {
  const TGraphic* g = Preview ? GraphicToDraw() : Graphic.get();
  if (!g) return false;

  // The rows of the picture to draw: all of them, or those of one page part.
  int32_t top = 0, rows = g->Height();
  if (Part >= 0) {
    auto* multi = dynamic_cast<TKDMultiImagePrintInfo*>(DrawItem);
    if (!multi || Part >= multi->Parts.Count()) return false;
    const TKDImagePrintPart* part = multi->Part(Part);
    const int32_t ph = PictureHeight(nullptr);
    top = ph > 0 ? MulDiv(part->ImageTop, g->Height(), ph) : 0;
    rows = ph > 0 ? MulDiv(part->ImageHeight, g->Height(), ph) : 0;
  }
  if (rows <= 0 || g->Width() <= 0) return false;

  // Resizing keeps the pixels already there, which a transparent graphic lets through.
  if (Bitmap.Width() < g->Width() || Bitmap.Height() < rows)
    Bitmap.SetSize(std::max(Bitmap.Width(), g->Width()), std::max(Bitmap.Height(), rows));

  // The part's rows fill the bitmap: the whole picture is stretched by the same factor and
  // shifted up, and the bitmap's edges clip the rest.
  const int32_t bw = Bitmap.Width(), bh = Bitmap.Height();
  const int32_t y0 = -MulDiv(top, bh, rows), y1 = MulDiv(g->Height() - top, bh, rows);
  Bitmap.Canvas().StretchDraw(Rect(0, y0, bw, y1), *g);
  return true;
}

void TKDGraphicItemInfo::RenderForPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t,
                                          bool Preview, bool, const TKDResolution& R, TControl*,
                                          TKDDrawLineInfo* DrawItem, int32_t Part, TKDColorMode,
                                          TCustomKDData*) {
  const TGraphic* g = Preview ? GraphicToDraw() : Graphic.get();
  if (!g) return;
  const int32_t x = SatAdd(X, ScaleX(Spacing, R));
  const int32_t w = ScaleX(PictureWidth(nullptr), R);
  int32_t y = SatAdd(Y, ScaleY(Spacing, R));
  int32_t h = ScaleY(PictureHeight(nullptr), R);
  TRect clip = Bounds(x, y, w, h);
  // A page part shows its rows at the top of its box on this page.
  if (auto* multi = dynamic_cast<TKDMultiImagePrintInfo*>(DrawItem);
      multi && Part >= 0 && Part < multi->Parts.Count()) {
    const TKDImagePrintPart* part = multi->Part(Part);
    clip = Bounds(x, y, w, ScaleY(part->ImageHeight, R));
    y = SatSub(y, ScaleY(part->ImageTop, R));
  }
  const int32_t state = Canvas.SaveState();
  Canvas.IntersectClipRect(clip);
  Canvas.StretchDraw(Bounds(x, y, w, h), *g);
  Canvas.RestoreState(state);
}

}  // namespace kd
