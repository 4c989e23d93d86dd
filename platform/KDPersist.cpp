// Assign semantics, collections with update brackets, components with owners and free
// notifications.
#include "platform/KDPersist.h"

#include <strings.h>
#include <algorithm>

namespace kd {

// ---------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

// The roles turn round here: dest raises the error and this object is passed as the source, so the
// message names this class first and the destination's class second.
void TPersistent::AssignTo(TPersistent& dest) const { dest.AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  std::string srcName = source ? source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + srcName + " to a " + ClassName());
}

// ---------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* c) {
  // Also ends the destructor's call early for an item that is in no collection. An item set to the
  // collection it is already in keeps its ID and position.
  if (c == collection_) return;
  // Leaving comes before joining because RemoveItem sets collection_ to nullptr; the other way
  // round it would wipe the pointer InsertItem had just stored.
  if (collection_) collection_->RemoveItem(this);
  if (c) c->InsertItem(this);
}

int32_t TCollectionItem::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

void TCollectionItem::SetIndex(int32_t i) {
  int32_t cur = Index();
  // A negative index means there is no collection, so collection_ can be used without a test
  // below.
  if (cur < 0 || cur == i) return;
  std::vector<TCollectionItem*>& items = collection_->items_;
  if (i < 0 || i >= static_cast<int32_t>(items.size())) RaiseListIndexError(i);
  // i is the final position, counted after the erase. With A B C D, moving A to 2 gives B C D,
  // then B C A D.
  items.erase(items.begin() + cur);
  items.insert(items.begin() + i, this);
  Changed(true);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed(bool allItems) {
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

// ---------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TPersistent* owner, ItemFactory factory)
    : owner_(owner), factory_(std::move(factory)) {}

// Each delete runs the item's destructor, which takes the item out of items_ through RemoveItem;
// that is what ends the loop. Overrides of Notify in derived collections are no longer reached
// from here.
TCollection::~TCollection() {
  // No Update calls while the collection goes away.
  updateCount_ = 1;
  clearing_ = true;
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = factory_ ? factory_(this) : new TCollectionItem(this);
  // A factory may create the item without a collection; it belongs here either way.
  if (item->collection_ != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int32_t index) {
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  // The new item is first added at the end, then moved: with three items, Insert(1) creates it at
  // 3 and shifts it to 1. Notify therefore sees it in the last place.
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int32_t index) { delete Items(index); }

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  try {
    while (!items_.empty()) delete items_.back();
  } catch (...) {
    // Without this the count would stay raised after an exception and later changes would never
    // reach Update.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::Items(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::FindItemID(int32_t id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

int32_t TCollection::IndexOf(const TCollectionItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  // An unmatched call is ignored, so the count cannot go negative.
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0) Changed();
}

void TCollection::Assign(const TPersistent& source) {
  const auto* src = dynamic_cast<const TCollection*>(&source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  // Clear would otherwise delete the very items about to be copied.
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    // Copies are made by this collection's own factory and get new IDs. If an item's Assign
    // throws, the old items are already gone and those added so far stay.
    for (TCollectionItem* item : src->items_) Add()->Assign(*item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, bool) {}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  // Clear does not reset nextId_, so a refilled collection goes on counting instead of reusing
  // IDs.
  item->id_ = nextId_++;
  Notify(item, true);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Told before the erase, so an override can still read the item's index and collection.
  Notify(item, false);
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) items_.erase(it);
  item->collection_ = nullptr;
  Changed();
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

// ---------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* owner) : owner_(nullptr) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Tell every linked component; drop their link to us first so that an override that does
  // not call the base Notification still leaves no dangling pointer behind.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    other->RemoveNotification(this);
    other->Notification(this, opRemove);
  }
  // Owned components go without telling this (dying) owner.
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // With no owner set, the child's destructor skips RemoveComponent and does not call back into
    // this object.
    c->owner_ = nullptr;
    delete c;
  }
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetDesigning(bool on) {
  state_.Set(csDesigning, on);
  for (TComponent* c : components_) c->SetDesigning(on);
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // Unnamed components hold an empty name, so an empty search would match the first of them.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (strcasecmp(c->name_.c_str(), name.c_str()) == 0) return c;
  return nullptr;
}

void TComponent::FreeNotification(TComponent* other) {
  if (!other || other == this) return;
  // This test also ends the mutual call below: a adds b, b adds a, then a finds b already listed
  // and returns.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) != freeNotifies_.end()) return;
  freeNotifies_.push_back(other);
  other->FreeNotification(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (!other) return;
  RemoveNotification(other);
  other->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* c) {
  auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), c);
  if (it != freeNotifies_.end()) freeNotifies_.erase(it);
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Pass on to the owned components; one of them may remove others while handling it.
  for (size_t i = components_.size(); i > 0;) {
    --i;
    components_[i]->Notification(component, operation);
    // Handlers may shrink the list. If i is 4 and only two components remain, i becomes 2 and the
    // next one visited is 1.
    if (i > components_.size()) i = components_.size();
  }
}

void TComponent::InsertComponent(TComponent* c) {
  components_.push_back(c);
  c->owner_ = this;
  if (state_.Contains(csDesigning)) c->SetDesigning(true);
  // c is already in the list, so it receives its own opInsert along with its siblings.
  Notification(c, opInsert);
}

// The removed component leaves the list first, so it is not asked about its own removal.
void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
  c->owner_ = nullptr;
  Notification(c, opRemove);
}

}  // namespace kd
