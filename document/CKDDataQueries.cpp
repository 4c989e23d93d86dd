// TCustomKDData: queries by item number, walking lines and paragraphs, the settings answered by
// a document without a control, and the requests that only a control's document handles.
#include "document/CKDData.h"
#include "document/KDUtf8.h"
#include "style/KDStyle.h"

namespace kd {

// ---------------------------------------------------------------------------
// Queries.

int32_t TCustomKDData::ActualStyleOf(int32_t ItemNo) const {
  const TCustomKDItemInfo* item = ItemAt(ItemNo);
  // A negative number marks a non-text item and is returned as it stands; only text items have
  // their style resolved through EffectiveStyleNo.
  if (item->StyleNo < 0) return item->StyleNo;
  return item->EffectiveStyleNo(GetStyle());
}

// Together with LastPositionOf this gives the full range of an item: 1 to 4 for a text of three
// bytes, 0 to 1 for a non-text item. WriteRangeAsText passes these bounds to export whole items.
int32_t TCustomKDData::FirstPositionOf(int32_t ItemNo) const {
  return ItemAt(ItemNo)->StyleNo >= 0 ? 1 : 0;
}

int32_t TCustomKDData::LastPositionOf(int32_t ItemNo) const {
  const TCustomKDItemInfo* item = ItemAt(ItemNo);
  return item->StyleNo >= 0 ? static_cast<int32_t>(item->TextOrName.size()) + 1 : 1;
}

// Counted in bytes of the stored text, so a multi-byte UTF-8 character adds more than one. A
// non-text item counts as 1, which equals the last position minus the first in both cases.
int32_t TCustomKDData::LengthOf(int32_t ItemNo) const {
  const TCustomKDItemInfo* item = ItemAt(ItemNo);
  return item->StyleNo >= 0 ? static_cast<int32_t>(item->TextOrName.size()) : 1;
}

// Asks the items in order and returns the first that holds the control, or -1 if none does.
int32_t TCustomKDData::ItemOwningControl(const TControl* Control) const {
  for (int32_t i = 0; i < ItemList.Count(); ++i)
    if (ItemList.Items(i)->HoldsControl(Control)) return i;
  return -1;
}

// The direction is looked up from the narrowest setting to the widest: text style, then paragraph
// style, then the document. An unspecified mode passes the question on, and non-text items start
// at the paragraph.
TKDBiDiMode TCustomKDData::BiDiModeOfItem(int32_t ItemNo) const {
  const TCustomKDItemInfo* item = ItemAt(ItemNo);
  const TKDStyle* style = GetStyle();
  if (style && item->StyleNo >= 0) {
    TKDBiDiMode mode = style->TextStyles->Items(item->EffectiveStyleNo(style))->BiDiMode;
    if (mode != kdbdUnspecified) return mode;
  }
  return BiDiModeOfPara(item->ParaNo);
}

TKDBiDiMode TCustomKDData::BiDiModeOfPara(int32_t ParaNo) const {
  if (const TKDStyle* style = GetStyle()) {
    TKDBiDiMode mode = style->ParaStyles->Items(ParaNo)->BiDiMode;
    if (mode != kdbdUnspecified) return mode;
  }
  // Reached without a style object or when the paragraph style leaves the mode unspecified.
  return GetBiDiMode();
}

namespace {

// Character set number to code page; 0 for any other set.
TKDCodePage CodePageOfCharset(int32_t Charset) {
  switch (Charset) {
    case 0:
      return 1252;
    case 77:
      return 2;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 1252;
    case 255:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// The result is 0 without a style object or for a character set missing from the table above. For
// example, a text style with Charset 204 gives 1251.
TKDCodePage TCustomKDData::CodePageOfStyle(int32_t StyleNo) const {
  const TKDStyle* style = GetStyle();
  if (!style) return 0;
  if (StyleNo < 0) return style->DefCodePage;
  const int32_t charset = style->TextStyles->Items(StyleNo)->Charset;
  // Charset 1 is caught before the table, which would turn it into 0, and gets the document
  // default just as a negative style number does.
  if (charset == 1) return style->DefCodePage;
  return CodePageOfCharset(charset);
}

// Ch must hold exactly one character, since it is compared with one delimiter at a time; two
// delimiters passed together would not match.
bool TCustomKDData::IsWordDelimiter(std::string_view Ch) const {
  if (Ch.empty()) return false;
  const std::string delims = GetDelimiters();
  // Compare whole characters, so a byte of a multi-byte character never matches part of
  // another one.
  const std::string_view all(delims);
  for (int32_t i = 0; i < static_cast<int32_t>(all.size());) {
    const int32_t len = utf8::CharLength(all, i);
    if (all.substr(static_cast<size_t>(i), static_cast<size_t>(len)) == Ch) return true;
    // Advancing by the character's full length keeps i on a character boundary.
    i += len;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Walking.

int32_t TCustomKDData::LineStartOf(int32_t ItemNo) const {
  while (ItemNo > 0 && !StartsLine(ItemNo)) --ItemNo;
  // Item 0 ends the walk even if it is not marked as a line start.
  return ItemNo;
}

int32_t TCustomKDData::ParaStartOf(int32_t ItemNo) const {
  while (ItemNo > 0 && !StartsParagraph(ItemNo)) --ItemNo;
  return ItemNo;
}

// Both bounds are inclusive. With eight items and lines starting at 0, 3 and 6, the range 4 to 4
// grows to 3 to 5, and 7 to 7 grows to 6 to 7 because the end of the list closes the last line.
void TCustomKDData::ExpandToWholeLines(int32_t& StartNo, int32_t& EndNo) const {
  StartNo = LineStartOf(StartNo);
  const int32_t count = CountItems();
  int32_t next = EndNo + 1;
  while (next < count && !StartsLine(next)) ++next;
  EndNo = next - 1;
}

// ---------------------------------------------------------------------------
// Settings of a document without a control.

TColor TCustomKDData::GetColor() const {
  if (const TKDStyle* style = GetStyle()) return style->Color;
  return clWindow;
}

std::string TCustomKDData::GetDelimiters() const { return KDDefaultDelimiters; }

// ---------------------------------------------------------------------------
// Requests that only a control's document answers.

void TCustomKDData::DoItemAction(TKDItemAction, TCustomKDItemInfo*, std::string&) {}

// Returning false makes ItemTextRange fall back to the item's own text form.
bool TCustomKDData::SaveItemToFile(const std::string&, TCustomKDData*, int32_t, TKDSaveFormat, bool,
                                   std::string&) {
  return false;
}

// The hint passes through unchanged, so the caller's default is what gets shown.
std::string TCustomKDData::GetItemHint(TCustomKDData*, int32_t, const std::string& Default) {
  return Default;
}

void TCustomKDData::SetControlHint(const std::string&) {}

void TCustomKDData::DoJump(int32_t) {}

void TCustomKDData::ControlRemoving(TCustomKDItemInfo*) {}

// A start of -1 means no selection. WriteRangeAsText tests for it, so a selection-only export from
// such a document writes nothing and returns true.
void TCustomKDData::GetSelectionBounds(int32_t& StartNo, int32_t& StartOffs, int32_t& EndNo,
                                       int32_t& EndOffs) const {
  StartNo = -1;
  EndNo = -1;
  StartOffs = 0;
  EndOffs = 0;
}

}  // namespace kd
