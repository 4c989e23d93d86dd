// TCustomKDData: adding horizontal lines. Kept apart from the rest of the building operations,
// so a program that never adds a line does not link the line item class.
#include "document/CKDData.h"
#include "document/KDItemBreak.h"

namespace kd {

void TCustomKDData::AppendLine(uint8_t Thickness, uint8_t LineStyle, TColor Color, TKDTag Tag) {
  auto item = std::make_unique<TKDBreakItemInfo>(this);
  item->Thickness = Thickness;
  item->LineStyle = LineStyle;
  item->BreakColor = Color;
  item->SetJoinsPrevious(false);
  item->ParaNo = 0;
  item->Tag = Tag;
  std::string text;
  Add(text, std::move(item));
}

void TCustomKDData::AppendDefaultLine(TKDTag Tag) { AppendLine(1, 0, clNone, Tag); }

}  // namespace kd
