// The viewer control: construction and destruction, properties, the public operations on the
// document, and the overrides of the scroller.
#include "control/Keldoc.h"

#include <algorithm>

#include <climits>
#include <utility>

#include "document/KDItemBase.h"
#include "style/KDStyle.h"

namespace kd {

#ifndef KD_VERSION_TEXT
#define KD_VERSION_TEXT "1.0"
#endif
#ifndef KD_SITE_ADDRESS
#define KD_SITE_ADDRESS "https://keldoc.example.org"
#endif
const char* const KDVersionText = KD_VERSION_TEXT;
const char* const KDSiteAddress = KD_SITE_ADDRESS;

// data_ is made before any other setting, because overrides such as InitScrollRanges and
// AfterVertScroll dereference it without a test.
TCustomKeldoc::TCustomKeldoc(TComponent* owner) : TKDScroller(owner) {
  data_ = DocumentDataClass();
  Cursor = crDefault;
  Color = clNone;
  style_ = nullptr;
  background_ = std::make_unique<TKDBackground>(true);
  SetBounds(Left(), Top(), 100, 40);
  ControlFlags = KDDefaultControlFlags;
  Delimiters = KDDefaultDelimiters;
  AutoScrollTimerActive = false;
  Options = KDDefaultOptions;
  KDFOptions = KDDefaultKDFOptions;
  RTFOptions = KDDefaultRTFOptions;
  SetBorderStyle(bsSingle);
  KDFTextStylesReadMode = kdf_sInsertMerge;
  KDFParaStylesReadMode = kdf_sInsertMerge;
  docProperties_ = std::make_unique<std::vector<std::string>>();
  WordWrap = true;
}

TCustomKeldoc::~TCustomKeldoc() {
  // The window outlives this body (the scroller destroys it); its timer must not.
  StopAutoScrollTimer();
  Destroying();
  background_.reset();
  // Clearing works through data_, so it must come before data_ is reset. Inside a destructor the
  // virtual DropFormatting resolves to this class's version, so an override in a derived class
  // does not run here.
  ClearDocument();
  data_.reset();
  rtfReadProperties_.reset();
  docProperties_.reset();
  // The style sheet is not owned and may outlive the viewer, so the registration made in SetStyle
  // is taken back.
  if (style_ != nullptr) RemoveFreeNotification(style_);
  style_ = nullptr;
}

std::unique_ptr<TKeldocKDData> TCustomKeldoc::DocumentDataClass() {
  return std::make_unique<TKeldocKDData>(this);
}

// ---------------------------------------------------------------------------
// Properties.

void TCustomKeldoc::SetStyle(TKDStyle* Value) {
  // Setting the same sheet again returns early, which keeps one FreeNotification registration per
  // assigned sheet.
  if (Value == style_) return;
  if (style_ != nullptr) RemoveFreeNotification(style_);
  style_ = Value;
  if (style_ != nullptr) FreeNotification(style_);
  if (Designing() || Options.Contains(kdoFormatInvalidate)) Invalidate();
}

void TCustomKeldoc::Notification(TComponent* AComponent, TOperation Operation) {
  // The style sheet is being destroyed elsewhere: the pointer is dropped so that EffectiveColor
  // and the destructor do not touch a dead object. The base class still hears of every removal.
  if (Operation == opRemove && AComponent != nullptr &&
      AComponent == static_cast<TComponent*>(style_))
    style_ = nullptr;
  TKDScroller::Notification(AComponent, Operation);
}

int32_t TCustomKeldoc::JumpItemNo(int32_t Id) const {
  // The subtraction is done in 64 bits so that extreme ids cannot overflow. With FirstJumpNo 10,
  // Id 12 gives index 2 and Id 9 gives -1, which the next line rejects.
  const int64_t index = int64_t{Id} - data_->FirstJumpNo;
  if (index < 0 || index > INT32_MAX) return -1;
  for (const auto& area : data_->JumpList) {
    // Several areas may carry the same jump index; the first one with data and a valid drawing
    // item decides, and unusable ones are passed over.
    if (area->JumpIndex != index || area->Data == nullptr) continue;
    const TKDDrawLines& items = area->Data->DrawItems;
    if (area->DrawItemIndex < 0 || area->DrawItemIndex >= items.Count()) continue;
    return items[area->DrawItemIndex]->ItemNo;
  }
  return -1;
}

std::string TCustomKeldoc::JumpTarget(int32_t Id) {
  std::string target = data_->GetURL(Id);
  if (!target.empty()) return target;
  const int32_t itemNo = JumpItemNo(Id);
  if (itemNo < 0 || !Options.Contains(kdoTagsArePChars)) return target;
  return TagText(data_->ItemAt(itemNo)->Tag);
}

TColor TCustomKeldoc::EffectiveColor() const {
  if (Color != clNone) return Color;
  if (style_ != nullptr) return style_->Color;
  return clWindow;
}

void TCustomKeldoc::SetBackgroundBitmap(const TBitmap* Value) {
  // Null puts an empty bitmap in place rather than a null pointer, since BackgroundBitmap and
  // BackgroundPicture dereference Image unconditionally.
  if (Value != nullptr)
    background_->Image->Assign(*Value);
  else
    background_->Image = std::make_unique<TBitmap>();
  BackgroundChanged();
}

const TPicture* TCustomKeldoc::BackgroundPicture() const {
  const TBitmap& bmp = *background_->Image;
  if (bmp.Empty()) return nullptr;
  // The picture is refreshed on each call, so it follows in-place changes to the bitmap. The
  // returned pointer belongs to the viewer and its content changes with the next call.
  backgroundPicture_.SetGraphic(&bmp);
  return &backgroundPicture_;
}

void TCustomKeldoc::SetBackgroundStyle(TBackgroundStyle Value) {
  background_->Style = Value;
  BackgroundChanged();
}

void TCustomKeldoc::BackgroundChanged() {
  // UpdatePalette sets dsBackgroundUpdating while it changes the background itself; a call
  // arriving in that time is ignored.
  if (!background_ || data_->DocState.Contains(dsBackgroundUpdating)) return;
  // A fixed background stays put while the text moves, so scrolling has to repaint the whole view.
  RepaintWholeOnScroll = background_->IsFixed();
  background_->UpdatePalette(DoInPaletteMode(), PaletteEntries.get());
  if (Options.Contains(kdoFormatInvalidate)) Invalidate();
}

TKDRTFReaderProperties* TCustomKeldoc::RTFReadProperties() {
  if (!rtfReadProperties_) rtfReadProperties_ = std::make_unique<TKDRTFReaderProperties>();
  return rtfReadProperties_.get();
}

void TCustomKeldoc::SetRTFReadProperties(const TKDRTFReaderProperties* Value) {
  if (Value == nullptr) {
    rtfReadProperties_.reset();
    return;
  }
  // Passing back the viewer's own object is a no-op rather than a self-assignment.
  if (Value == rtfReadProperties_.get()) return;
  RTFReadProperties()->Assign(*Value);
}

// ---------------------------------------------------------------------------
// The document.

void TCustomKeldoc::FormatDocument() {
  if (Designing()) return;
  data_->FormatAll(Canvas());
  if (Options.Contains(kdoFormatInvalidate)) Invalidate();
}

void TCustomKeldoc::ResizeFormat() {
  if (Designing()) return;
  data_->FormatAfterResize(Canvas());
}

void TCustomKeldoc::DropFormatting() {
  // The timer stops first, so no autoscroll tick is left running over a document without drawing
  // lines.
  StopAutoScrollTimer();
  data_->ClearDrawLines();
}

void TCustomKeldoc::ClearDocument() {
  DropFormatting();
  data_->Clear();
}

void TCustomKeldoc::AppendTextRun(const std::string& Text, int32_t StyleNo, int32_t ParaNo) {
  data_->AppendTextRun(Text, StyleNo, ParaNo, 0);
}

void TCustomKeldoc::AppendItem(const std::string& Name, std::unique_ptr<TCustomKDItemInfo> Item) {
  data_->AppendItem(Name, std::move(Item));
}

void TCustomKeldoc::AppendDefaultLine() { data_->AppendDefaultLine(0); }

void TCustomKeldoc::ClearSelection() { data_->ClearSelection(true); }

bool TCustomKeldoc::CopySelection() { return data_->CopySelection(); }

void TCustomKeldoc::RefreshHook(bool Refresh) {
  if (Refresh) Repaint();
}

// ---------------------------------------------------------------------------
// Scroller overrides.

void TCustomKeldoc::SetVertUnitSize(int32_t Value) {
  // The unit is used as a divisor here and in ScrollVertToPixel, so zero and negative values are
  // ignored.
  if (Value <= 0) return;
  // While the vertical bar shows, a unit so small that the document would need more than
  // MaxVertUnits units is refused and the old one stays.
  if (VScrollVisible() && data_ && data_->DocumentHeight / Value > TKeldocKDData::MaxVertUnits)
    return;
  TKDScroller::SetVertUnitSize(Value);
}

int64_t TCustomKeldoc::VertPixelOffset(int32_t pos) const {
  const int64_t offset = TKDScroller::VertPixelOffset(pos);
  if (!CoarseVertUnits() || !data_) return offset;
  const int64_t bottom = std::max<int64_t>(0, int64_t{data_->DocumentHeight} - ClientHeight());
  // VertFine, the pixels scrolled into the unit, applies to the current position only. With an
  // offset of 3000, VertFine 40, a document of 3500 and a client height of 600, bottom is 2900 and
  // the result is 2900, not 3040.
  return std::min(offset + (pos == VertPosition ? VertFine : 0), bottom);
}

void TCustomKeldoc::ScrollVertToPixel(int64_t Top, bool Repaint) {
  const int32_t U = VertUnitSize;
  if (!CoarseVertUnits() || !data_) {
    // Whole units only: the remainder of Top / U is dropped, so pixel 1234 with unit 10 becomes
    // position 123. The clamp keeps the narrowing to 32 bits in range.
    SetVertPosition(static_cast<int32_t>(std::clamp<int64_t>(Top / U, INT32_MIN, INT32_MAX)),
                    Repaint);
    return;
  }
  const int64_t bottom = std::max<int64_t>(0, int64_t{data_->DocumentHeight} - ClientHeight());
  Top = std::clamp<int64_t>(Top, 0, bottom);
  // Splits the pixel into unit and remainder: with U 50, Top 1234 becomes unit 24 and 34 fine
  // pixels.
  MoveVert(static_cast<int32_t>(Top / U), static_cast<int32_t>(Top % U), Repaint);
}

void TCustomKeldoc::ScrollVertSteps(int64_t delta, int32_t pageDirection) {
  if (!CoarseVertUnits()) {
    TKDScroller::ScrollVertSteps(delta, pageDirection);
    return;
  }
  const int64_t D = DefaultVertUnitSize();
  // The inner division rounds a page down to whole default units: with D 10 and a client height of
  // 605, one page up is -600 pixels. A delta of 3 steps is 30 pixels.
  const int64_t pixels = pageDirection != 0 ? pageDirection * (ClientHeight() / D) * D : delta * D;
  ScrollVertToPixel(VertPixelOffset(VertPosition) + pixels, true);
}

void TCustomKeldoc::AfterVertScroll() {
  TKDScroller::AfterVertScroll();
  UpdateHoverAtCursor();
  CheckVisibleCheckpoint();
}

void TCustomKeldoc::AfterHorzScroll() {
  TKDScroller::AfterHorzScroll();
  UpdateHoverAtCursor();
}

void TCustomKeldoc::ResetScrollPosition() {
  // A document with items keeps its scroll position, so the reader does not lose the place.
  if (data_->CountItems() == 0) TKDScroller::ResetScrollPosition();
}

void TCustomKeldoc::InitScrollRanges() {
  // With items present, ranges come out of the formatting; an empty or designed viewer uses the
  // scroller's own.
  if (data_->CountItems() > 0 && !Designing())
    ResizeFormat();
  else
    TKDScroller::InitScrollRanges();
}

void TCustomKeldoc::UpdatePalette() {
  TKDScroller::UpdatePalette();
  const TKDPaletteAction mode = DoInPaletteMode();
  for (int32_t i = 0; i < data_->CountItems(); ++i)
    data_->ItemAt(i)->ApplyPaletteMode(mode, true, Palette, PaletteEntries.get());
  // The earlier state is saved and restored, on an exception too, so a call made while the flag is
  // already set does not clear it for the outer one.
  const bool wasUpdating = data_->DocState.Contains(dsBackgroundUpdating);
  data_->DocState.Include(dsBackgroundUpdating);
  try {
    background_->UpdatePalette(mode, PaletteEntries.get());
  } catch (...) {
    data_->DocState.Set(dsBackgroundUpdating, wasUpdating);
    throw;
  }
  data_->DocState.Set(dsBackgroundUpdating, wasUpdating);
  Invalidate();
}

void TCustomKeldoc::SetBiDiMode(TKDBiDiMode Value) {
  if (Value == BiDiMode()) return;
  TKDScroller::SetBiDiMode(Value);
  ClearSelection();
  // When formatting is already under way, a second run is not started from inside it.
  if (!data_->DocState.Contains(dsFormatting)) FormatDocument();
}

void TCustomKeldoc::Loaded() {
  TKDScroller::Loaded();
  UpdatePalette();
  FormatDocument();
}

}  // namespace kd
