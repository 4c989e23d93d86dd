// Item base classes: flags, the neutral defaults of the virtual operations, copying, tag texts
// and the registry of item kinds.
#include "document/KDItemBase.h"

#include <cstring>
#include <mutex>
#include <ostream>
#include <vector>

#include "document/CKDData.h"
#include "document/KDAddressSet.h"
#include "layout/DLines.h"

namespace kd {

// ---------------------------------------------------------------------------
// Tag texts.

namespace {

// The live tag texts: made by MakeTagText and not yet freed.
struct TTagTexts {
  // Guards Live. The functions below hold it for each insert, erase and lookup, so tag texts may
  // be made, freed and tested from several threads.
  std::mutex Lock;
  // Addresses kept as plain integers, so a tag can be looked up without reading the memory it
  // points to; an integer tag is therefore never dereferenced by the test.
  TKDAddressSet Live;
};

// The set is built on the first call, so a tag text can be made even while other static objects
// are still being initialised.
TTagTexts& TagTexts() {
  static TTagTexts texts;
  return texts;
}

}  // namespace

// Copies the text together with its closing zero, so "abc" takes 4 bytes, and records the address
// as live. The tag is the address itself, which is why FreeTagText and TagText can cast it
// straight back.
TKDTag MakeTagText(const std::string& Text) {
  char* p = new char[Text.size() + 1];
  std::memcpy(p, Text.c_str(), Text.size() + 1);
  const auto tag = reinterpret_cast<TKDTag>(p);
  TTagTexts& texts = TagTexts();
  const std::lock_guard<std::mutex> hold(texts.Lock);
  texts.Live.Insert(static_cast<uintptr_t>(tag));
  return tag;
}

void FreeTagText(TKDTag Tag) {
  if (Tag == 0) return;
  TTagTexts& texts = TagTexts();
  {
    const std::lock_guard<std::mutex> hold(texts.Lock);
    // Testing and removing are one step under the lock: when two callers free the same tag, only
    // one gets past this line. The entry must go before the memory does, because once the block is
    // released a new tag text may receive the same address, and a late erase would remove that new
    // entry.
    if (!texts.Live.Erase(static_cast<uintptr_t>(Tag))) return;
  }
  delete[] reinterpret_cast<char*>(Tag);
}

bool IsTagText(TKDTag Tag) {
  if (Tag == 0) return false;
  TTagTexts& texts = TagTexts();
  const std::lock_guard<std::mutex> hold(texts.Lock);
  return texts.Live.Contains(static_cast<uintptr_t>(Tag));
}

// Returns a pointer into the tag's own buffer, not a copy, and the lock is already released by
// then. The caller must not use the pointer after FreeTagText has been called for this tag.
const char* TagText(TKDTag Tag) { return IsTagText(Tag) ? reinterpret_cast<const char*>(Tag) : ""; }

// ---------------------------------------------------------------------------
// TCustomKDItemInfo.

TCustomKDItemInfo::TCustomKDItemInfo(TCustomKDData* /*Data*/) { FirstDrawItemNo = -1; }

// Releases neither Tag nor AttachedCheckpoint, as both are held as plain values; whoever destroys
// an item must deal with them separately.
TCustomKDItemInfo::~TCustomKDItemInfo() = default;

// Turning the flag off does not bring back what turning it on cleared. An item with kdifNewLine
// that is joined and then unjoined carries neither flag, so IsParagraphStart answers true for it.
void TCustomKDItemInfo::SetJoinsPrevious(bool Value) {
  if (Value) {
    ItemFlags.Include(kdifJoinsPrevious);
    ItemFlags.Exclude(kdifStartsNewPage);
    ItemFlags.Exclude(kdifNewLine);
  } else {
    ItemFlags.Exclude(kdifJoinsPrevious);
  }
}

void TCustomKDItemInfo::SetNewLine(bool Value) {
  // An item that occupies a whole line already starts one; it never carries the flag.
  if (!Value || QueryFlag(kdbpOccupiesLine)) {
    // Only the new-line flag is dropped here; kdifJoinsPrevious stays as it was.
    ItemFlags.Exclude(kdifNewLine);
    return;
  }
  ItemFlags.Include(kdifNewLine);
  ItemFlags.Exclude(kdifJoinsPrevious);
}

int32_t TCustomKDItemInfo::MinimalWidth(const TKDResolution* R, TCanvas* /*Canvas*/,
                                        TCustomKDData* /*Data*/) {
  constexpr int32_t kWidth = 20;
  // Also keeps the scaling below from dividing by zero. With 96 screen and 600 device pixels per
  // inch the result is 20 * 600 / 96 = 125.
  if (!R || R->ScreenPpiX <= 0) return kWidth;
  return MulDiv(kWidth, R->DevicePpiX, R->ScreenPpiX);
}

// Derived kinds answer the numbers they care about and pass the rest down to this method. Of the
// numbers below 12 only 1 and 2 get a yes, so a new question numbered 12 or higher starts out as
// yes for kinds that do not override it.
bool TCustomKDItemInfo::QueryFlag(uint8_t Prop) const {
  switch (Prop) {
    case kdbpUsable:
    case 2:
      return true;
    default:
      // Numbers 12 and above are answered yes by every item.
      return Prop >= 12;
  }
}

bool TCustomKDItemInfo::QueryStyledFlag(uint8_t Prop, TKDStyle* /*Style*/) const {
  return Prop == kdbxPrintViaBitmap;
}

void TCustomKDItemInfo::PaintAcross(int32_t, int32_t, int32_t, TCanvas&, TKDPaintStates, TKDStyle*,
                                    const TRect&, TKDDrawLineInfo*, int32_t, int32_t) {}

void TCustomKDItemInfo::PaintAt(int32_t, int32_t, TCanvas&, TKDPaintStates, TKDStyle*,
                                TKDDrawLineInfo*) {}

bool TCustomKDItemInfo::RenderToBitmap(TBitmap&, bool, TControl*, TKDDrawLineInfo*, int32_t,
                                       int32_t) {
  return false;
}

void TCustomKDItemInfo::RenderForPrinter(TCanvas&, int32_t, int32_t, int32_t, bool, bool,
                                         const TKDResolution&, TControl*, TKDDrawLineInfo*, int32_t,
                                         TKDColorMode, TCustomKDData*) {}

int32_t TCustomKDItemInfo::PictureWidth(TKDStyle*) const { return 0; }
int32_t TCustomKDItemInfo::PictureHeight(TKDStyle*) const { return 0; }

std::unique_ptr<TKDDrawLineInfo> TCustomKDItemInfo::MakePrintDrawItem(TCustomKDData*,
                                                                      const TKDResolution*) {
  return std::make_unique<TKDDrawLineInfo>();
}

void TCustomKDItemInfo::BeforeInsert(TCustomKDData* Data, std::string& Text, bool /*Safe*/) {
  // Text goes on by reference, so a change made by the handler reaches the caller, which has to
  // store the string after this call.
  if (Data) Data->DoItemAction(kdiaInserting, this, Text);
}

void TCustomKDItemInfo::AfterInsert(TCustomKDData* Data, int32_t /*ItemNo*/) {
  if (!Data) return;
  // A throwaway string: whatever the handler writes into it is dropped.
  std::string empty;
  Data->DoItemAction(kdiaInserted, this, empty);
}

void TCustomKDItemInfo::FitDocumentWidth(int32_t, TKDDrawLineInfo*, bool, bool, int32_t& Shift,
                                         int32_t& Descent, const TKDResolution*, TCustomKDData*,
                                         TCanvas*, bool) {
  Descent = 1;
  Shift = 0;
}

void TCustomKDItemInfo::KDFHeaderTail(TCustomKDData*, std::string& Text) const { Text.clear(); }

void TCustomKDItemInfo::WriteKDFPropertyLines(std::ostream&) const {}

void TCustomKDItemInfo::CopyPropertiesFrom(const TCustomKDItemInfo& Source) {
  // StyleNo tells the kind of an item, so copying it between different classes would give an
  // object the number of another kind. The typeid test compares the actual classes; a base and a
  // class derived from it count as different.
  if (typeid(Source) == typeid(*this)) StyleNo = Source.StyleNo;
  ParaNo = Source.ParaNo;
  ItemFlags = Source.ItemFlags;
}

TCustomKDData* TCustomKDItemInfo::NestedDocumentAt(int32_t, int32_t) { return nullptr; }

bool TCustomKDItemInfo::HoldsControl(const TControl*) const { return false; }

void TCustomKDItemInfo::PlainTextForm(int32_t, TCustomKDData*, std::string& Text,
                                      const std::string&, bool, bool) {
  Text.clear();
}

void TCustomKDItemInfo::ApplyPaletteMode(TKDPaletteAction, bool, HPALETTE, const TLogPalette*) {}

bool TCustomKDItemInfo::ParseKDFHeaderTail(const char*&, TCustomKDData*) { return true; }

bool TCustomKDItemInfo::ParseKDFLine(const std::string& Line, TCustomKDData*, int32_t, int32_t,
                                     int32_t, std::string&, int32_t&, bool&, bool Wide) {
  // The parse reports no result, so a line with an unknown keyword does not make the record fail.
  ParsePropertyLine(Line, Wide);
  return true;
}

void TCustomKDItemInfo::WriteKDFRecord(std::ostream&, TCustomKDData*, int32_t, int32_t,
                                       const std::string&, int32_t, bool) {}

void TCustomKDItemInfo::WriteRTF(std::ostream&, const std::string&, TCustomKDData*, int32_t,
                                 const TKDIntegerList&, int32_t, double) {}

void TCustomKDItemInfo::CollectRTFColors(TKDIntegerList&) const {}

void TCustomKDItemInfo::LeavingForUndo(int32_t, TCustomKDData* Data) {
  if (!Data) return;
  // The handler gets a copy, so its changes do not reach TextOrName.
  std::string text = TextOrName;
  Data->DoItemAction(kdiaMovingToUndoList, this, text);
}

bool TCustomKDItemInfo::HandleMouseMove(TShiftState, int32_t, int32_t, int32_t ItemNo,
                                        TCustomKDData* Data) {
  if (Data && Data->GetOptions().Contains(kdoShowItemHints)) {
    // The root document is asked for the hint, and Data goes along because ItemNo counts within
    // Data, which may be a nested document.
    std::string hint = Data->GetRootData()->GetItemHint(Data, ItemNo, std::string());
    Data->SetControlHint(hint);
  }
  return false;
}

bool TCustomKDItemInfo::HandleMouseDown(TMouseButton, TShiftState, int32_t, int32_t, int32_t,
                                        TCustomKDData*) {
  return false;
}

bool TCustomKDItemInfo::HandleMouseUp(TMouseButton, TShiftState, int32_t, int32_t, int32_t,
                                      TCustomKDData*) {
  return false;
}

void TCustomKDItemInfo::AfterCreateOrLoad(TKDLoadFormat) {}

void TCustomKDItemInfo::ContributeJumpAreas(int32_t, int32_t, TKDJumpList&, int32_t&) {}

bool TCustomKDItemInfo::FindFocusableInside(bool, TCustomKDData*, int32_t&) { return false; }

void TCustomKDItemInfo::ActivateHypertext(TCustomKDData*) {}

// False from these defaults means the property was not handled; the read forms then leave Value
// untouched.
bool TCustomKDItemInfo::WriteIntProperty(uint8_t, int32_t) { return false; }
bool TCustomKDItemInfo::ReadIntProperty(uint8_t, int32_t&) const { return false; }
bool TCustomKDItemInfo::WriteTextProperty(uint8_t, const std::string&) { return false; }
bool TCustomKDItemInfo::ReadTextProperty(uint8_t, std::string&) const { return false; }
bool TCustomKDItemInfo::WriteNamedProperty(const std::string&, const std::string&) { return false; }

// ---------------------------------------------------------------------------
// Non-text and full-line items.

void TKDNonTextItemInfo::PlaceAt(int32_t, int32_t, bool) {}

void TKDNonTextItemInfo::CopyPropertiesFrom(const TCustomKDItemInfo& Source) {
  // A source that is not a non-text item leaves Unremovable alone, while the base call still
  // copies the paragraph number and flags.
  if (auto* src = dynamic_cast<const TKDNonTextItemInfo*>(&Source)) Unremovable = src->Unremovable;
  TCustomKDItemInfo::CopyPropertiesFrom(Source);
}

bool TKDFullLineItemInfo::QueryFlag(uint8_t Prop) const {
  if (Prop == kdbpOccupiesLine) return true;
  return TKDNonTextItemInfo::QueryFlag(Prop);
}

// ---------------------------------------------------------------------------
// Registry of item kinds.

const TKDItemClass* DefaultTextItemClass = &KDItemClassOf<TKDTextItemInfo>();

namespace {

// Unlike the tag texts, this list has no lock: register kinds before other threads start looking
// them up.
std::vector<TKeldocItemTypeInfo>& Registry() {
  // Created on first use, destroyed with its entries when the program ends.
  static std::vector<TKeldocItemTypeInfo> registry;
  return registry;
}

constexpr const char* kRegisterError =
    "Can't register Keldoc item type - this StyleNo is already registered";

}  // namespace

void RegisterItemKind(int32_t StyleNo, const TKDItemClass& ItemClass) {
  auto& registry = Registry();
  // Numbers from -9 upward belong to the built-in kinds and the text styles.
  if (StyleNo >= -9) throw EKeldocError(kRegisterError);
  // This scan keeps each number unique, so FindItemKind can stop at its first match.
  for (const TKeldocItemTypeInfo& entry : registry) {
    if (entry.StyleNo != StyleNo) continue;
    // Comparing addresses is enough because KDItemClassOf gives one descriptor per class.
    if (entry.KindClass == &ItemClass) return;
    throw EKeldocError(kRegisterError);
  }
  // Only the descriptor's address is stored, so ItemClass must outlive its use through the
  // registry. Growing the vector may move the entries, which ends references obtained from
  // ItemKindAt.
  registry.push_back(TKeldocItemTypeInfo{StyleNo, &ItemClass});
}

// Built-in numbers such as kdskBreak (-1) and kdskPicture (-3) give nullptr, since
// RegisterItemKind refuses them.
const TKDItemClass* FindItemKind(int32_t StyleNo) {
  for (const TKeldocItemTypeInfo& entry : Registry())
    if (entry.StyleNo == StyleNo) return entry.KindClass;
  return nullptr;
}

int32_t ItemKindCount() { return static_cast<int32_t>(Registry().size()); }

const TKeldocItemTypeInfo& ItemKindAt(int32_t i) {
  auto& registry = Registry();
  // A negative index has to be caught before the cast to size_t, which would turn it into a huge
  // number.
  if (i < 0 || i >= static_cast<int32_t>(registry.size())) RaiseListIndexError(i);
  return registry[static_cast<size_t>(i)];
}

}  // namespace kd
