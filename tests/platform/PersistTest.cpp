// Assign rules, collections and component ownership / notifications.
#include "platform/KDPersist.h"

#include <gtest/gtest.h>

#include "platform/KDGraphics.h"

namespace kd {
namespace {

// The message puts the source class first and the target second, so swapping the two in Assign's
// error text would fail here.
TEST(PersistTest, IncompatibleAssignNamesBothClasses) {
  TFont font;
  TPen pen;
  try {
    font.Assign(pen);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TPen to a TFont");
  }
  pen.Color = clRed;
  TPen other;
  other.Assign(pen);
  EXPECT_EQ(other.Color, clRed);
}

class TNumItem : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  const char* ClassName() const override { return "TNumItem"; }
  void Assign(const TPersistent& src) override {
    // Sources of another class go on to the base Assign, which keeps its handling of a mismatch in
    // force for this item class.
    if (auto* n = dynamic_cast<const TNumItem*>(&src)) {
      Value = n->Value;
      return;
    }
    TCollectionItem::Assign(src);
  }
  // With false the collection reports this one item, as in "update 1" below, instead of "update
  // all".
  void Touch() { Changed(false); }
  int Value = 0;
};

// Records what the collection reports.
class TLoggingCollection : public TCollection {
 public:
  explicit TLoggingCollection(TPersistent* owner = nullptr)
      : TCollection(owner, [](TCollection* c) { return new TNumItem(c); }) {}
  std::vector<std::string> Events;

 protected:
  // A null item means that the collection as a whole changed, so it must be tested before Index()
  // is called.
  void Update(TCollectionItem* item) override {
    Events.push_back(item ? "update " + std::to_string(item->Index()) : "update all");
  }
  // Logs the ID, which stays with an item when it moves, while Update logs the current index.
  void Notify(TCollectionItem* item, bool added) override {
    Events.push_back((added ? "added " : "removed ") + std::to_string(item->ID()));
  }
};

// The cast is unchecked: it holds for collections whose factory makes TNumItem, as
// TLoggingCollection's does.
TNumItem* Num(TCollection& c, int i) { return static_cast<TNumItem*>(c.Items(i)); }

TEST(PersistTest, CollectionItemsIdsAndOrder) {
  TLoggingCollection c;
  c.Add();
  c.Add();
  // The two items added before have IDs 0 and 1, so the order by ID is now 2, 0, 1 and ID 1 stands
  // at index 2.
  TNumItem* inserted = static_cast<TNumItem*>(c.Insert(0));
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(inserted->Index(), 0);
  EXPECT_EQ(inserted->ID(), 2) << "IDs count up and are never reused";
  EXPECT_EQ(c.FindItemID(1), c.Items(2));
  EXPECT_EQ(inserted->GetOwner(), &c);
  EXPECT_EQ(inserted->DisplayName(), "TNumItem");

  c.Events.clear();
  // The order becomes 0, 1, 2. A move is neither an addition nor a removal, so one whole update is
  // the single event. With three items, 2 is the highest index accepted.
  inserted->SetIndex(2);
  EXPECT_EQ(c.IndexOf(inserted), 2);
  EXPECT_EQ(c.Events, (std::vector<std::string>{"update all"}));
  EXPECT_THROW(inserted->SetIndex(3), EListError);

  c.Events.clear();
  c.Delete(0);  // ID 0
  EXPECT_EQ(c.Events, (std::vector<std::string>{"removed 0", "update all"}));
  EXPECT_THROW(c.Delete(5), EListError);
  EXPECT_THROW(c.Items(-1), EListError);

  // An item destroyed on its own leaves the collection.
  delete c.Items(0);
  // IDs 1 and 2 were left, and the delete took ID 1 from the front, so the inserted item moves
  // down to index 0.
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(c.Items(0), inserted);
}

TEST(PersistTest, UpdateBracketsCallUpdateOnceAtTheOutermostEnd) {
  TLoggingCollection c;
  c.Add();
  c.Events.clear();
  c.BeginUpdate();
  c.BeginUpdate();
  c.Add();
  Num(c, 0)->Touch();
  // This ends the inner bracket, so the count is still 1: the addition has been notified, but the
  // updates from Add and Touch are held back.
  c.EndUpdate();
  EXPECT_EQ(c.Events, (std::vector<std::string>{"added 1"}));
  c.EndUpdate();
  EXPECT_EQ(c.Events, (std::vector<std::string>{"added 1", "update all"}));
  c.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(c.UpdateCount(), 0);

  c.Events.clear();
  Num(c, 1)->Touch();
  EXPECT_EQ(c.Events, (std::vector<std::string>{"update 1"}));
  c.Events.clear();
  c.Clear();
  // Clear removes from the last item to the first and sends one update after them, not one for
  // each removal.
  EXPECT_EQ(c.Events, (std::vector<std::string>{"removed 1", "removed 0", "update all"}));
}

TEST(PersistTest, CollectionAssignCopiesItems) {
  TLoggingCollection a, b;
  Num(a, a.Add()->Index())->Value = 4;
  Num(a, a.Add()->Index())->Value = 5;
  // This item must be gone after the assignment: a count of 3 would mean that Assign appended
  // instead of replacing.
  b.Add();
  b.Assign(a);
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(Num(b, 1)->Value, 5);
  EXPECT_NE(b.Items(1), a.Items(1));
  TPen pen;
  EXPECT_THROW(b.Assign(pen), EConvertError);
}

// A component that remembers a linked component and forgets it when told.
class TWatcher : public TComponent {
 public:
  using TComponent::TComponent;
  TComponent* Linked = nullptr;
  std::vector<std::string>* Events = nullptr;
  void Link(TComponent* c) {
    Linked = c;
    // Asks c to report its destruction to this watcher, which needs it when neither owns the
    // other. A null c just drops the pointer.
    if (c) c->FreeNotification(this);
  }
  void Loaded() override {
    TComponent::Loaded();
    if (Events) Events->push_back(Name() + " loaded");
  }

 protected:
  void Notification(TComponent* c, TOperation op) override {
    // The base class passes the news to the owned components, so calling it first puts their
    // entries ahead of this one's in the log.
    TComponent::Notification(c, op);
    if (Events)
      Events->push_back(Name() + (op == opInsert ? " +" : " -") +
                        (c->Name().empty() ? "?" : c->Name()));
    if (op == opRemove && c == Linked) Linked = nullptr;
  }
};

TEST(PersistTest, OwnerFreesAndTellsTheOwnedComponents) {
  std::vector<std::string> events;
  auto form = std::make_unique<TWatcher>(nullptr);
  form->SetName("Form");
  form->Events = &events;
  auto* viewer = new TWatcher(form.get());
  viewer->SetName("Viewer");
  viewer->Events = &events;
  auto* sheet = new TWatcher(form.get());
  sheet->SetName("Sheet");
  EXPECT_EQ(form->ComponentCount(), 2);
  // The lookup ignores case: "sheet" finds the component named "Sheet".
  EXPECT_EQ(form->FindComponent("sheet"), sheet);
  EXPECT_EQ(sheet->Owner(), form.get());
  viewer->Link(sheet);

  // Drops the entries made while the form was filled, so that the comparison below sees the
  // deletion alone.
  events.clear();
  delete sheet;  // the form hears of it and passes it on to the viewer
  EXPECT_EQ(viewer->Linked, nullptr);
  EXPECT_EQ(form->ComponentCount(), 1);
  // The link first, then the owner's broadcast (the form logs after passing it on).
  EXPECT_EQ(events, (std::vector<std::string>{"Viewer -Sheet", "Viewer -Sheet", "Form -Sheet"}));
  form.reset();  // frees the viewer; nothing dangles (checked by the sanitizers)
}

TEST(PersistTest, FreeNotificationWorksBothWaysAcrossOwners) {
  auto a = std::make_unique<TWatcher>(nullptr);
  auto b = std::make_unique<TWatcher>(nullptr);
  a->Link(b.get());
  b->Link(a.get());
  a.reset();
  EXPECT_EQ(b->Linked, nullptr);
  b->Link(nullptr);
  b.reset();  // a's link was dropped: no use after free
}

TEST(PersistTest, ComponentStateFlags) {
  std::vector<std::string> events;
  TWatcher form(nullptr);
  // Set before the child exists, so the child must pick the flag up from its owner on creation;
  // switching it off later must reach a child already there.
  form.SetDesigning(true);
  auto* child = new TWatcher(&form);
  child->SetName("Child");
  child->Events = &events;
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning)) << "an owner in design passes it on";
  form.SetDesigning(false);
  EXPECT_FALSE(child->ComponentState().Contains(csDesigning));
  child->SetLoading(true);
  // The override calls TComponent::Loaded, which takes csLoading out of the state.
  child->Loaded();
  EXPECT_FALSE(child->ComponentState().Contains(csLoading));
  EXPECT_EQ(events, (std::vector<std::string>{"Child loaded"}));
  // Marks the form and what it owns without freeing them, so the child can still be examined here.
  form.Destroying();
  EXPECT_TRUE(child->ComponentState().Contains(csDestroying));
}

}  // namespace
}  // namespace kd
