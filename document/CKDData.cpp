// TCustomKDData: the item list, building, clearing, removing and the checkpoint chain.
#include "document/CKDData.h"

#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "document/KDItemBreak.h"
#include "platform/KDFreeLater.h"
#include "platform/KDScopeExit.h"
#include "render/KDFuncs.h"
#include "style/KDStyle.h"

namespace kd {

// ---------------------------------------------------------------------------
// TKDItemList.

int32_t TKDItemList::AddObject(const std::string& Text, TCustomKDItemInfo* Item) {
  Item->TextOrName = Text;
  items_.push_back(Item);
  return Count() - 1;
}

int32_t TKDItemList::AddObject(std::string&& Text, TCustomKDItemInfo* Item) {
  Item->TextOrName = std::move(Text);
  items_.push_back(Item);
  return Count() - 1;
}

void TKDItemList::InsertObject(int32_t i, const std::string& Text, TCustomKDItemInfo* Item) {
  if (i < 0 || i > Count()) RaiseListIndexError(i);
  Item->TextOrName = Text;
  items_.insert(items_.begin() + i, Item);
}

void TKDItemList::Delete(int32_t i) { items_.erase(items_.begin() + Check(i)); }

void TKDItemList::DeleteRange(int32_t i, int32_t Count) {
  if (Count <= 0) return;
  Check(i);
  Check(i + Count - 1);
  items_.erase(items_.begin() + i, items_.begin() + i + Count);
}

int32_t TKDItemList::IndexOf(const TCustomKDItemInfo* Item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == Item) return static_cast<int32_t>(i);
  return -1;
}

// ---------------------------------------------------------------------------
// Lifecycle.

bool TextExportFormFeeds = false;

TCustomKDData::TCustomKDData() = default;

TCustomKDData::~TCustomKDData() { TCustomKDData::Clear(); }

void TCustomKDData::Clear() {
  // The clearing bit is restored to its previous value, also when freeing an item throws.
  const TScopeExit restore(
      [this, was = DocState.Contains(dsClearing)] { DocState.Set(dsClearing, was); });
  DocState.Include(dsClearing);

  if (!SharesItems()) ClearItems();
  if (PendingCheckpoint) {
    FreeCheckpoint(PendingCheckpoint);
    PendingCheckpoint = nullptr;
    --CheckpointCount;
  }
  FirstCheckpoint = nullptr;
  LastCheckpoint = nullptr;
}

namespace {

// Documents of at least this many items free their plain items on the freeing thread.
constexpr int32_t kFreeLaterItems = 4096;

// Items whose destructors free nothing but their own text and storage: plain text runs and
// horizontal lines (not classes derived from them, which may hold more).
bool FreesOnlyItself(const TCustomKDItemInfo& Item) {
  return typeid(Item) == typeid(TKDTextItemInfo) || typeid(Item) == typeid(TKDBreakItemInfo);
}

// How far ahead the loops over a long item list ask for the item objects (and their texts),
// so that the next ones are in the cache when they are reached: the items lie in slabs and the
// texts in heap blocks of their own, and a loop that only waits for each in turn spends most of
// its time on the memory.
constexpr size_t kPrefetchItems = 16;

// Destroys plain items (FreesOnlyItself) and gives their storage back in one chain per size,
// instead of one locked pool call per item.
void DeletePlainItems(const std::vector<TCustomKDItemInfo*>& Items) {
  TKDSlotChain texts, breaks;
  const size_t n = Items.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kPrefetchItems < n) __builtin_prefetch(Items[i + kPrefetchItems]);
    if (i + kPrefetchItems / 2 < n) {
      // The heap block of a long text: its header is what freeing it reads first.
      const std::string& t = Items[i + kPrefetchItems / 2]->TextOrName;
      if (t.capacity() > 15) __builtin_prefetch(t.data() - 16);
    }
    TCustomKDItemInfo* item = Items[i];
    if (typeid(*item) == typeid(TKDTextItemInfo)) {
      item->~TCustomKDItemInfo();
      FreeItemStorage(item, sizeof(TKDTextItemInfo), texts);
    } else {
      item->~TCustomKDItemInfo();
      FreeItemStorage(item, sizeof(TKDBreakItemInfo), breaks);
    }
  }
  FreeItemStorage(texts, sizeof(TKDTextItemInfo));
  FreeItemStorage(breaks, sizeof(TKDBreakItemInfo));
}

void DeleteLater(std::vector<TCustomKDItemInfo*>&& Items) {
  if (Items.empty()) return;
  const auto items = std::make_shared<std::vector<TCustomKDItemInfo*>>(std::move(Items));
  const auto free = [items] {
    DeletePlainItems(*items);
    items->clear();
  };
  try {
    FreeLater(free);
  } catch (...) {
    free();  // no room to hand them over: freed here
  }
}

}  // namespace

void TCustomKDData::ClearItems() {
  const int32_t n = ItemList.Count();
  if (n < kFreeLaterItems) {
    FreeItemRange(0, n, true);
    return;
  }
  // Every item's notifications, checkpoint and tag are dealt with here, in order; what is left
  // of a plain item is only memory, freed on the freeing thread so that clearing a long
  // document returns at once.
  std::vector<TCustomKDItemInfo*> later;
  later.reserve(static_cast<size_t>(n));
  freeLater_ = &later;
  try {
    FreeItemRange(0, n, true);
  } catch (...) {
    freeLater_ = nullptr;
    DeleteLater(std::move(later));
    throw;
  }
  freeLater_ = nullptr;
  DeleteLater(std::move(later));
}

void TCustomKDData::FreeItemRange(int32_t StartNo, int32_t Count, bool Clearing) {
  // Items are freed in order while the list still holds every entry; the entries go at the end.
  // When freeing fails part-way (a notification handler throws before the item is released),
  // the entries of the items already destroyed are removed before the error travels on, so no
  // entry refers to a destroyed item.
  int32_t freed = 0;
  try {
    for (; freed < Count; ++freed) {
      // Looked up each time: a notification handler may change the list.
      const int32_t ahead = StartNo + freed + static_cast<int32_t>(kPrefetchItems);
      if (ahead < ItemList.Count()) __builtin_prefetch(ItemList.begin()[ahead]);
      FreeItem(StartNo + freed, Clearing);
    }
  } catch (...) {
    ItemList.DeleteRange(StartNo, freed);
    throw;
  }
  ItemList.DeleteRange(StartNo, Count);
}

void TCustomKDData::FreeItem(int32_t ItemNo, bool /*Clearing*/) {
  TCustomKDItemInfo* item = ItemList.Items(ItemNo);
  if (ReportsItemActions()) {
    std::string text = item->TextOrName;
    DoItemAction(kdiaDestroying, item, text);
  }
  if (item->QueryFlag(kdbpOwnsControl)) GetRootData()->ControlRemoving(item);
  ReleaseItem(item);
}

void TCustomKDData::ReleaseItem(TCustomKDItemInfo* Item) {
  std::unique_ptr<TCustomKDItemInfo> owned(Item);
  if (TKDCPInfo* cp = Item->AttachedCheckpoint) {
    Item->AttachedCheckpoint = nullptr;
    UnlinkCheckpoint(cp);
    FreeCheckpoint(cp);
    --CheckpointCount;
  }
  FreeTagText(Item->Tag);
  Item->Tag = 0;
  if (freeLater_ != nullptr && FreesOnlyItself(*Item)) {
    freeLater_->push_back(Item);  // room was reserved; if not, owned still frees it
    owned.release();
  }
}

// ---------------------------------------------------------------------------
// Checkpoints.

void TCustomKDData::UnlinkCheckpoint(TKDCPInfo* CP) {
  CP->Item = nullptr;
  if (FirstCheckpoint == CP) FirstCheckpoint = CP->Next;
  if (LastCheckpoint == CP) LastCheckpoint = CP->Prev;
  if (CP->Prev) CP->Prev->Next = CP->Next;
  if (CP->Next) CP->Next->Prev = CP->Prev;
  CP->Next = nullptr;
  CP->Prev = nullptr;
}

void TCustomKDData::FreeCheckpoint(TKDCPInfo* CP) {
  FreeTagText(CP->Tag);
  delete CP;
}

int32_t TCustomKDData::SetPendingCheckpoint(const std::string& Name, bool RaiseEvent, TKDTag Tag) {
  if (PendingCheckpoint) return CheckpointCount - 1;
  auto* cp = new TKDCPInfo;
  cp->Name = Name;
  cp->RaiseEvent = RaiseEvent;
  cp->Tag = Tag;
  PendingCheckpoint = cp;
  return CheckpointCount++;
}

// ---------------------------------------------------------------------------
// Building.

void TCustomKDData::Add(std::string& Text, std::unique_ptr<TCustomKDItemInfo> Item) {
  TCustomKDItemInfo* item = Item.get();
  const int32_t count = ItemList.Count();
  const bool occupiesLine = item->QueryFlag(kdbpOccupiesLine);

  // 1-2. Paragraph and line flags: -1 continues the previous paragraph, but never a line of
  // its own (such as a horizontal line) and never at the document start.
  if (item->ParaNo == -1 && count > 0 && !ItemList.Items(count - 1)->QueryFlag(kdbpOccupiesLine)) {
    item->SetJoinsPrevious(true);
    item->ParaNo = ItemList.Items(count - 1)->ParaNo;
  } else {
    item->SetJoinsPrevious(false);
    const bool keepNewLine = (item->HasNewLine() || !NewParasAllowed) && !occupiesLine && count > 0;
    item->ItemFlags.Set(kdifNewLine, keepNewLine);
    if (item->ParaNo == -1) item->ParaNo = 0;
  }

  // 3. A checkpoint carried by the item becomes the pending one; the carried record goes.
  if (TKDCPInfo* carried = item->AttachedCheckpoint) {
    item->AttachedCheckpoint = nullptr;
    std::unique_ptr<TKDCPInfo> record(carried);
    if (PendingCheckpoint) {
      // The pending checkpoint stays; the carried tag text is not taken over.
      FreeTagText(record->Tag);
    } else {
      SetPendingCheckpoint(record->Name, record->RaiseEvent, record->Tag);
    }
  }

  // 4. The pending checkpoint is attached to this item.
  if (TKDCPInfo* cp = PendingCheckpoint) {
    cp->Prev = LastCheckpoint;
    cp->Next = nullptr;
    if (LastCheckpoint)
      LastCheckpoint->Next = cp;
    else
      FirstCheckpoint = cp;
    cp->Item = item;
    LastCheckpoint = cp;
    item->AttachedCheckpoint = cp;
    PendingCheckpoint = nullptr;
  }

  // 5-6. When the item cannot be stored (a notification handler refuses it), it is destroyed
  // here: its checkpoint leaves the chain and is pending again, and its owned tag text goes.
  int32_t itemNo = -1;
  try {
    item->ApplyPaletteMode(GetDoInPaletteMode(), false, GetPalette(), GetLogPalette());
    item->BeforeInsert(this, Text, false);
    itemNo = ItemList.AddObject(std::move(Text), item);
  } catch (...) {
    if (TKDCPInfo* cp = item->AttachedCheckpoint) {
      item->AttachedCheckpoint = nullptr;
      UnlinkCheckpoint(cp);
      PendingCheckpoint = cp;
    }
    FreeTagText(item->Tag);
    item->Tag = 0;
    throw;
  }
  Item.release();
  item->AfterInsert(this, itemNo);
}

void TCustomKDData::AppendTextRun(const std::string& Text, int32_t StyleNo, int32_t ParaNo,
                                  TKDTag Tag) {
  std::unique_ptr<TCustomKDItemInfo> item = DefaultTextItemClass->CreateForDocument(this);
  item->StyleNo = StyleNo < 0 ? kdskParaDefault : StyleNo;
  item->ParaNo = ParaNo;
  item->Tag = Tag;
  const TKDStyle* style = GetStyle();
  std::string text = ExpandTabs(Text, style ? style->SpacesInTab : 8);
  Add(text, std::move(item));
}

void TCustomKDData::AppendItem(const std::string& Name, std::unique_ptr<TCustomKDItemInfo> Item) {
  std::string text = Name;
  Add(text, std::move(Item));
}

void TCustomKDData::AppendItem(std::string&& Name, std::unique_ptr<TCustomKDItemInfo> Item) {
  Add(Name, std::move(Item));
}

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

void TCustomKDData::RemoveItems(int32_t StartNo, int32_t Count) {
  const int32_t total = ItemList.Count();
  if (StartNo < 0 || StartNo >= total || Count <= 0) return;
  if (Count > total - StartNo) Count = total - StartNo;
  FreeItemRange(StartNo, Count, false);
}

bool TCustomKDData::InsertItemAt(int32_t ItemNo, std::string& Text,
                                 std::unique_ptr<TCustomKDItemInfo> Item) {
  if (ItemNo < 0 || ItemNo > ItemList.Count()) RaiseListIndexError(ItemNo);
  TCustomKDItemInfo* item = Item.get();
  item->BeforeInsert(this, Text, false);
  ItemList.InsertObject(ItemNo, Text, Item.release());
  item->AfterInsert(this, ItemNo);
  return true;
}

}  // namespace kd
