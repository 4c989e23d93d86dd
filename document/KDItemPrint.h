// The drawing item that prints a picture split across pages, and its page parts.
//
// A paginating formatter asks the item where it can be cut (CanSplitAt) and cuts it (SplitAt);
// each cut adds a page part holding the rows of the picture shown on that page. Heights given
// to the split operations are device pixels measured from the top of the last part (of the
// item, before the first cut); parts keep their picture rows in screen pixels.
#pragma once

#include <cstdint>

#include "layout/DLines.h"
#include "render/KDFuncs.h"

namespace kd {

class TKDGraphicItemInfo;

// One page part of a picture: the rows ImageTop .. ImageTop + ImageHeight - 1 of the picture
// (screen pixels); Height is the device height the part takes on its page.
class TKDImagePrintPart : public TKDMultiDrawItemPart {
 public:
  TKDImagePrintPart(int32_t AImageTop, int32_t AImageHeight)
      : ImageTop(AImageTop), ImageHeight(AImageHeight) {}
  int32_t GetPartContentHeight() const override { return ImageHeight; }
  int32_t GetPartContentTop() const override { return ImageTop; }
  int32_t GetPartImageHeight() const override { return ImageHeight; }

  int32_t ImageTop = 0;
  int32_t ImageHeight = 0;
};

// The print drawing item of a picture that may be split across pages. Item is the picture
// (not owned; it outlives its drawing items).
class TKDMultiImagePrintInfo : public TKDMultiDrawItemInfo {
 public:
  explicit TKDMultiImagePrintInfo(TKDGraphicItemInfo* AItem) : Item(AItem) {}

  // Drops the parts; true when the picture may be split at all (MinHeightOnPage > 0).
  bool InitSplit(const TKDResolution& R) override;
  // Whether the picture can be cut Y device pixels below the top of its last part (of the
  // picture when there are no parts yet): a first part needs room for both spacings and
  // MinHeightOnPage rows, and both pieces of a cut keep at least MinHeightOnPage rows.
  bool CanSplitAt(int32_t Y, const TKDResolution& R) override;
  // Makes the cut that CanSplitAt allows; false, without change, when a later part cannot be
  // cut there. Asking for a cut where no first part can be made raises EKeldocError
  // "Internal printing error": a paginator asks CanSplitAt first.
  bool SplitAt(int32_t Y, const TKDResolution& R) override;

  TKDImagePrintPart* Part(int32_t i) const { return static_cast<TKDImagePrintPart*>(Parts[i]); }

  TKDGraphicItemInfo* Item;

 private:
  // Rows of the last part that stay on the current page when it is cut Y device pixels below
  // its top, or -1 when that cut is not allowed.
  int32_t CutRows(int32_t Y, const TKDResolution& R) const;
};

}  // namespace kd
