// The keyboard and the clipboard of the control's document: the copy keys and copying, Tab
// navigation between focusable items (then on to the window's next control), Enter on the
// focused item, focus entry, and scrolling an item into view.
#include <algorithm>
#include <new>
#include <sstream>
#include <utility>
#include <vector>

#include "control/KDCtrlData.h"
#include "document/KDItemBase.h"
#include "layout/KDMeasure.h"
#include "style/KDStyle.h"

namespace kd {

// ---------------------------------------------------------------------------
// Clipboard.

const TKDControlData::TKDClipboardFormats& TKDControlData::ClipboardFormats() {
  static TKDClipboardFormats formats;
  static const TKDClipboard* registeredWith = nullptr;
  TKDClipboard* cb = Clipboard();
  // Once per clipboard realisation: a run has one; tests install others.
  if (cb != nullptr && cb != registeredWith) {
    formats.KDF = static_cast<uint16_t>(cb->RegisterFormat("Keldoc Format"));
    formats.RTF = static_cast<uint16_t>(cb->RegisterFormat("Rich Text Format"));
    formats.URL = static_cast<uint16_t>(cb->RegisterFormat("UniformResourceLocator"));
    formats.HTML = static_cast<uint16_t>(cb->RegisterFormat("HTML Format"));
    registeredWith = cb;
  }
  return formats;
}

std::string TKDControlData::SelectionText() {
  // Text only: a horizontal line or picture inside the selection leaves only its line breaks.
  std::ostringstream out;
  if (!WriteRangeAsText(std::string(), out, 80, true, true, false)) return std::string();
  return std::move(out).str();  // the stream's buffer itself, not a copy of it
}

void TKDControlData::CopyTextToClipboard() {
  if (!HasSelection(false)) return;
  TKDClipboard* cb = Clipboard();
  if (cb == nullptr) return;
  try {
    cb->SetText(SelectionText());
  } catch (const std::bad_alloc&) {
    throw EKeldocError("No memory");
  }
}

void TKDControlData::CopyPictureToClipboard() {
  TGraphic* picture = SelectedPicture();
  TKDClipboard* cb = Clipboard();
  if (picture == nullptr || cb == nullptr) return;
  try {
    cb->SetPicture(*picture);
  } catch (...) {
    // A picture the clipboard refuses leaves what was written before.
  }
}

bool TKDControlData::CopySelection() {
  const TKDOptions options = GetOptions();
  const bool enabled = options.Contains(kdoAutoCopyText) || options.Contains(kdoAutoCopyImage) ||
                       EventAssigned(kddeCopy);
  if (!enabled || !HasSelection(true)) return enabled;
  ClipboardFormats();
  TKDClipboard* cb = Clipboard();
  if (cb == nullptr || !cb->Open()) return enabled;
  struct TCloser {  // the clipboard never stays open, whatever fails below
    TKDClipboard* Clipboard;
    ~TCloser() { Clipboard->Close(); }
  } closer{cb};
  cb->Empty();
  DoCopy();
  // A Unicode-capable platform with kdoAutoCopyUnicodeText leaves the text to a Unicode
  // writer, which this system does not have.
  if (options.Contains(kdoAutoCopyText) &&
      !(IsNTPlatform && options.Contains(kdoAutoCopyUnicodeText)))
    CopyTextToClipboard();
  if (options.Contains(kdoAutoCopyImage)) CopyPictureToClipboard();
  return enabled;
}

// ---------------------------------------------------------------------------
// Keys and focus entry.

void TKDControlData::KeyDown(uint16_t& Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt);
  if (ctrl && !alt && (Key == 67 || Key == VK_INSERT)) CopySelection();
  if (TabNavigation != kdtnNone && Key == VK_TAB && !alt &&
      ((ctrl && TabNavigation == kdtnCtrlTab) || (!ctrl && TabNavigation == kdtnTab))) {
    DocState.Exclude(dsFocusFromMouse);
    MoveTabFocus(Shift.Contains(ssShift), OwningControl());
  }
  if (Key == VK_RETURN) ActivateFocusedItem();
}

void TKDControlData::FocusEntry(TControl* PreviousFocus, bool HadFocusedWindow) {
  if (TabNavigation == kdtnNone) return;
  const TKDSystemSettings& sys = SystemSettings();
  const auto down = [&sys](uint16_t vk) { return sys.KeyDown && sys.KeyDown(vk); };
  // Some platforms give a window the focus before they deliver the press that caused it: a
  // button held now also means the focus comes from the pointer.
  if (!HadFocusedWindow || down(VK_LBUTTON) || down(VK_RBUTTON) || down(VK_MBUTTON))
    DocState.Include(dsFocusFromMouse);
  MoveTabFocus(down(VK_SHIFT), PreviousFocus);
}

// ---------------------------------------------------------------------------
// Item focus.

namespace {

TWinControl* ParentFormOf(const TControl* c) {
  for (TWinControl* p = c != nullptr ? c->Parent() : nullptr; p != nullptr; p = p->Parent())
    if (auto* form = dynamic_cast<TForm*>(p)) return form;
  return nullptr;
}

bool Contains(const TWinControl* outer, const TControl* c) {
  for (const TControl* p = c; p != nullptr; p = p->Parent())
    if (p == outer) return true;
  return false;
}

// The windowed controls inside parent in Tab order, depth first.
void CollectTabOrder(const TWinControl& parent, std::vector<TWinControl*>& out) {
  std::vector<TWinControl*> children;
  for (int32_t i = 0; i < parent.ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(parent.Controls(i))) children.push_back(w);
  std::stable_sort(children.begin(), children.end(),
                   [](const TWinControl* a, const TWinControl* b) {
                     // Controls without a Tab position keep their order after those with one.
                     const uint32_t ta = static_cast<uint32_t>(a->TabOrder),
                                    tb = static_cast<uint32_t>(b->TabOrder);
                     return ta < tb;
                   });
  for (TWinControl* w : children) {
    out.push_back(w);
    CollectTabOrder(*w, out);
  }
}

bool CanFocus(const TWinControl* c) {
  if (!c->HandleAllocated()) return false;
  for (const TControl* p = c; p != nullptr; p = p->Parent())
    if (!p->Visible || !p->Enabled) return false;
  return true;
}

}  // namespace

TWinControl* TKDControlData::NextFormControl(TWinControl* Form, TWinControl* Viewer, bool Forward) {
  if (Form == nullptr) return nullptr;
  std::vector<TWinControl*> list;
  CollectTabOrder(*Form, list);
  const int32_t n = static_cast<int32_t>(list.size());
  if (n == 0) return nullptr;
  const auto at = std::find(list.begin(), list.end(), Viewer);
  const int32_t start =
      at != list.end() ? static_cast<int32_t>(at - list.begin()) : (Forward ? n - 1 : 0);
  int32_t i = start;
  do {
    i = Forward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    if (!Contains(Viewer, c) && c->TabStop && CanFocus(c)) return c;
  } while (i != start);
  return nullptr;
}

int32_t TKDControlData::FindNextFocusable(int32_t From, bool Forward,
                                          TCustomKDFormattedData*& Data) {
  Data = nullptr;
  const int32_t n = CountItems();
  if (TabFocusItem < -1 || TabFocusItem >= n) {
    if (From == TabFocusItem) From = -1;
    TabFocusItem = -1;
  }
  TKDStyle* style = GetStyle();
  const auto focusable = [&](int32_t i) {
    return ItemAt(i)->QueryStyledFlag(kdbxFocusable, style);
  };
  const auto answer = [&](int32_t i) {
    if (focusable(i)) return true;
    int32_t inner = -1;
    return ItemAt(i)->FindFocusableInside(!Forward, this, inner);
  };
  if (Forward) {
    if (From >= n) return -1;
    const int32_t start = (From < 0 || focusable(From)) ? From + 1 : From;
    for (int32_t i = start; i < n; ++i)
      if (answer(i)) {
        Data = this;
        return i;
      }
  } else {
    if (From < 0 || From > n) From = n;
    const int32_t start = (From == n || focusable(From)) ? From - 1 : From;
    for (int32_t i = start; i >= 0; --i)
      if (answer(i)) {
        Data = this;
        return i;
      }
  }
  return -1;
}

void TKDControlData::SetFocusedItem(int32_t ItemNo, TCustomKDFormattedData* Data) {
  // The old frame may have been painted again since the caller invalidated it (a release
  // repaints the selection at once): it is taken off the screen here.
  InvalidateFocusRectangle();
  if (FocusedData != nullptr && FocusedItemNo >= 0 && FocusedItemNo < FocusedData->CountItems())
    FocusedData->ItemAt(FocusedItemNo)->DropFocus();
  TabFocusItem = ItemNo;
  FocusedItemNo = ItemNo;
  FocusedData = Data;
}

void TKDControlData::ActivateFocusedItem() {
  if (FocusedData == nullptr || FocusedItemNo < 0 || FocusedItemNo >= FocusedData->CountItems())
    return;
  FocusedData->ItemAt(FocusedItemNo)->ActivateHypertext(FocusedData);
}

void TKDControlData::MoveTabFocus(bool Backward, TControl* FromControl) {
  if (DocState.Contains(dsFocusFromMouse)) {
    DocState.Exclude(dsFocusFromMouse);
    return;
  }
  TWinControl* viewer = OwningControl();
  if (FromControl != nullptr && FromControl != viewer) {
    TWinControl* fromForm = ParentFormOf(FromControl);
    TWinControl* viewerForm = ParentFormOf(viewer);
    if (fromForm != nullptr && viewerForm != nullptr && fromForm != viewerForm) return;
    if (fromForm == nullptr || viewerForm == nullptr) FromControl = nullptr;
  }
  const bool hadTabFocus = TabFocusItem != -1;
  if (hadTabFocus && FromControl == nullptr) return;

  if (FromControl != nullptr && FromControl != viewer) {
    // Leaving an embedded control: its item is where navigation continues.
    const int32_t owner = ItemOwningControl(FromControl);
    if (owner >= 0) {
      InvalidateFocusRectangle();
      if (FocusedData != nullptr && FocusedItemNo >= 0 && FocusedItemNo < FocusedData->CountItems())
        FocusedData->ItemAt(FocusedItemNo)->DropFocus();
      FocusedData = nullptr;
      FocusedItemNo = -1;
      TabFocusItem = owner;
    }
  }

  InvalidateFocusRectangle();
  if (FocusedData != nullptr && FocusedItemNo >= 0 && FocusedItemNo < FocusedData->CountItems())
    FocusedData->ItemAt(FocusedItemNo)->DropFocus();
  TCustomKDFormattedData* data = nullptr;
  const int32_t d = FindNextFocusable(TabFocusItem, !Backward, data);
  FocusedData = d >= 0 ? data : nullptr;
  FocusedItemNo = d >= 0 ? d : -1;
  if (FromControl != viewer && d == -1 && TabFocusItem == -1) {
    if (viewer != nullptr) viewer->SetFocus();
    return;
  }
  TabFocusItem = d;
  if (FocusedData != nullptr) {
    TCustomKDItemInfo* item = FocusedData->ItemAt(FocusedItemNo);
    item->FocusByClick();
    InvalidateFocusRectangle();
    const int32_t first = item->FirstDrawItemNo;
    if (first >= 0 && first < FocusedData->DrawItems.Count()) {
      const TKDDrawLineInfo& di = *FocusedData->DrawItems[first];
      ShowRectangle(di.Left, di.Top, di.Width, di.Height);
    }
    return;
  }
  TWinControl* form = ParentFormOf(viewer);
  if (form == nullptr && viewer != nullptr) form = viewer->Parent();
  if (TWinControl* next = NextFormControl(form, viewer, !Backward)) {
    next->SetFocus();
  } else if (hadTabFocus) {
    MoveTabFocus(Backward, viewer);  // round again from the first (last) item
  }
}

void TKDControlData::ShowRectangle(int32_t X, int32_t Y, int32_t W, int32_t H) {
  // In 64 bits: a drawing item's position and size may each lie anywhere in 32 bits.
  const int64_t hOffs = GetHorzOffset(), cw = GetClientWidth();
  if (hOffs > X || hOffs + cw < int64_t{X} + W) ScrollToHorz(Sat32(X - cw / 4));
  const int64_t v = GetVertOffset(), ch = GetClientHeight(), u = VertScrollUnit();
  const int64_t bottom = int64_t{Y} + H;
  if (v + ch - 2 * u < bottom && Y < v + u) return;  // the rectangle spans the view already
  if (v + ch < bottom)
    ScrollToVert(Sat32(bottom - ch + u), true);
  else if (Y < v)
    ScrollToVert(Y, true);
}

}  // namespace kd
