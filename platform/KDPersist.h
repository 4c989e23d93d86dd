// Persistent objects, collections and components.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/KDSet.h"
#include "platform/KDTypes.h"

namespace kd {

// Base of objects with assign semantics. Assign(src) asks src.AssignTo(*this) when it does not
// know the source; the base AssignTo raises EConvertError "Cannot assign a <src> to a <dst>".
class TPersistent {
 public:
  virtual ~TPersistent() = default;
  virtual void Assign(const TPersistent& source);
  virtual const char* ClassName() const { return "TPersistent"; }
  // The owner for name paths and notifications; nullptr at the root.
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  virtual void AssignTo(TPersistent& dest) const;
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

// The sender type of events: every object that raises events is a persistent object.
using TObject = TPersistent;

class TCollection;

// An item of a collection. Creating it with a collection adds it there; destroying it removes it.
class TCollectionItem : public TPersistent {
 public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  const char* ClassName() const override { return "TCollectionItem"; }

  TCollection* Collection() const { return collection_; }
  // Moves the item into another collection (or none).
  void SetCollection(TCollection* c);
  int32_t Index() const;
  void SetIndex(int32_t i);
  int32_t ID() const { return id_; }
  virtual std::string DisplayName() const;
  virtual void SetDisplayName(const std::string&) {}
  TPersistent* GetOwner() const override;

 protected:
  // Tells the collection that this item changed (all = false) or the whole set changed.
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int32_t id_ = 0;
};

// An owned, ordered set of items of one class. Items are created by the collection's item
// factory; the collection frees them.
class TCollection : public TPersistent {
 public:
  using ItemFactory = std::function<TCollectionItem*(TCollection*)>;
  TCollection(TPersistent* owner, ItemFactory factory);
  ~TCollection() override;
  const char* ClassName() const override { return "TCollection"; }

  TCollectionItem* Add();
  TCollectionItem* Insert(int32_t index);
  void Delete(int32_t index);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TCollectionItem* Items(int32_t index) const;
  TCollectionItem* FindItemID(int32_t id) const;
  int32_t IndexOf(const TCollectionItem* item) const;

  // Update brackets: Update is called once when the outermost EndUpdate runs.
  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateCount() const { return updateCount_; }

  TPersistent* GetOwner() const override { return owner_; }
  void SetOwner(TPersistent* owner) { owner_ = owner; }
  // Assigns item by item from another collection (same item class expected).
  void Assign(const TPersistent& source) override;

 protected:
  // Called after a change (item = the changed item, nullptr for all) when not updating.
  virtual void Update(TCollectionItem* item);
  virtual void Notify(TCollectionItem* item, bool added);

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void Changed();
  TPersistent* owner_;
  ItemFactory factory_;
  std::vector<TCollectionItem*> items_;  // owned
  int32_t nextId_ = 0;
  int32_t updateCount_ = 0;
  bool clearing_ = false;
};

enum TComponentStateFlag { csLoading, csReading, csWriting, csDestroying, csDesigning, csUpdating };
using TComponentState = TSet<TComponentStateFlag, uint16_t>;
enum TOperation { opInsert, opRemove };

// A named object with an owner that frees it; components tell one another when they go away.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  const char* ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  // Virtual so that a component can react to being named (the viewer reads design-time
  // defaults then).
  virtual void SetName(const std::string& name) { name_ = name; }
  TComponentState ComponentState() const { return state_; }
  // Puts the component and every component it owns into (or out of) the designing state.
  void SetDesigning(bool on);
  void SetLoading(bool on) { state_.Set(csLoading, on); }
  // Marks the component and the ones it owns as being destroyed. The destructor calls it; a
  // derived destructor may call it first so that its own teardown sees csDestroying.
  void Destroying();
  int32_t Tag = 0;

  int32_t ComponentCount() const { return static_cast<int32_t>(components_.size()); }
  TComponent* Components(int32_t i) const { return components_.at(static_cast<size_t>(i)); }
  TComponent* FindComponent(const std::string& name) const;

  // Links this component and `other` both ways: whichever is destroyed first tells the other
  // through Notification(destroyed, opRemove), and the link is dropped.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);
  // Called after the component's stored properties have been read.
  virtual void Loaded();
  TPersistent* GetOwner() const override { return owner_; }

 protected:
  // Called when `component` is inserted into / removed from the owner chain or, for opRemove,
  // when a linked component is destroyed. The base drops the free-notification link and passes
  // the call on to every owned component; overrides clear their references and call the base.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);
  void RemoveNotification(TComponent* c);
  TComponent* owner_;
  std::string name_;
  TComponentState state_;
  std::vector<TComponent*> components_;    // owned
  std::vector<TComponent*> freeNotifies_;  // not owned
};

}  // namespace kd
