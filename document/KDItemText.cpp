// Text items and the style-dependent answers of items: the actual text style, hypertext, the
// hypertext cursor and action, and style usage.
#include "document/CKDData.h"
#include "document/KDItemBase.h"
#include "style/KDStyle.h"

namespace kd {

// Only kdskParaDefault is resolved, through the item's paragraph style; other numbers, item kinds
// such as kdskTab among them, come back unchanged. Without a style, or with a negative DefStyleNo,
// the answer is text style 0.
int32_t TCustomKDItemInfo::EffectiveStyleNo(const TKDStyle* Style) const {
  if (StyleNo != kdskParaDefault) return StyleNo;
  if (!Style) return 0;
  int32_t def = Style->ParaStyles->Items(ParaNo)->DefStyleNo;
  return def < 0 ? 0 : def;
}

TCursor TCustomKDItemInfo::CursorForHypertext(const TKDStyle* Style) const {
  return Style ? Style->JumpCursor : crDefault;
}

namespace {

void MarkEntry(TKDIntegerList& List, int32_t No) {
  if (No >= 0 && No < List.Count()) List.Put(No, 1);
}

// No + 1 - List[No]; numbers outside the list stay as they are.
int32_t Renumbered(const TKDIntegerList& List, int32_t No) {
  // An entry of 1 keeps the number, and an entry of 3 turns style 5 into 5 + 1 - 3 = 3.
  if (No < 0 || No >= List.Count()) return No;
  return No + 1 - List.Get(No);
}

}  // namespace

void TCustomKDItemInfo::MarkUsedStyles(TKDStyleUsage& Usage) const {
  MarkEntry(Usage.ParaStyles, ParaNo);
}

void TCustomKDItemInfo::RenumberStyles(const TKDStyleUsage& Usage) {
  ParaNo = Renumbered(Usage.ParaStyles, ParaNo);
}

// ---------------------------------------------------------------------------
// TKDTextItemInfo.

bool TKDTextItemInfo::QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const {
  switch (Prop) {
    case kdbxPrintViaBitmap:
      return true;
    case kdbxHypertext:
    case kdbxFocusable:
    case kdbxHotForControl:
      // The effective number is used, so an item with kdskParaDefault is hypertext when its
      // paragraph's default text style is.
      return Style && Style->TextStyles->Items(EffectiveStyleNo(Style))->Jump;
    case kdbxHoverRepaint: {
      if (!Style) return false;
      int32_t s = EffectiveStyleNo(Style);
      // Hovering repaints only when the style is both a jump and hover sensitive.
      return Style->TextStyles->Items(s)->Jump && Style->IsHoverSensitive(s);
    }
    default:
      return false;
  }
}

bool TKDTextItemInfo::ParseKDFHeaderTail(const char*&, TCustomKDData*) { return true; }

// JumpIndex counts from the document's FirstJumpNo: 2 with a first number of 10 reports jump 12.
// The sum saturates instead of overflowing.
void TKDTextItemInfo::ActivateHypertext(TCustomKDData* Data) {
  if (Data && QueryStyledFlag(kdbxHypertext, Data->GetStyle()))
    Data->DoJump(SatAdd(Data->FirstJumpNo, JumpIndex));
}

void TKDTextItemInfo::MarkUsedStyles(TKDStyleUsage& Usage) const {
  TCustomKDItemInfo::MarkUsedStyles(Usage);
  if (StyleNo != kdskParaDefault) MarkEntry(Usage.TextStyles, StyleNo);
}

void TKDTextItemInfo::RenumberStyles(const TKDStyleUsage& Usage) {
  TCustomKDItemInfo::RenumberStyles(Usage);
  // kdskParaDefault is a marker, not an index into the text styles, so it has to survive
  // renumbering unchanged.
  if (StyleNo != kdskParaDefault) StyleNo = Renumbered(Usage.TextStyles, StyleNo);
}

}  // namespace kd
