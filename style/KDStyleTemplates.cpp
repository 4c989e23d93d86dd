// Style templates: style parts with blocked base properties, names, ids, parent links with the
// circular-reference check, applying along parent chains, and copying whole collections.
#include "style/KDStyleTemplates.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "style/KDStyle.h"
#include "style/KDStyleInternal.h"

namespace kd {

namespace {

// Keeps a sheet's style templates as trees linked by numeric ids, and fills text and paragraph
// styles by walking from a template up through its parents, the nearest definition winning. The
// stored link is parentId_; parent_ and children_ are derived from it, by SetParentId in normal
// use and by UpdateParents after a load, when only ids were stored. Templates and their collection
// share state: the Normal reference, the used ids and the name counter, which naming, id creation
// and destruction keep current. Each template owns its style parts, whose base property setters
// all end in the exception raised here.
[[noreturn]] void NotValidHere() { throw EKeldocError("This property is not valid here"); }

}  // namespace

// ---------------------------------------------------------------------------
// Style parts

TKDSTFontInfo::TKDSTFontInfo(TKDStyleTemplate* owner) : TCustomKDFontInfo(nullptr), owner_(owner) {}
// The part is constructed with a null collection, so it belongs to no style list; this override is
// what connects it to its template.
TPersistent* TKDSTFontInfo::GetOwner() const { return owner_; }
// Raises for any value, even the one already held, so generic code that sets base properties must
// not be given a template's part.
void TKDSTFontInfo::SetBaseStyleNo(int32_t) { NotValidHere(); }
void TKDSTFontInfo::SetStyleName(const std::string&) { NotValidHere(); }
void TKDSTFontInfo::SetStandard(bool) { NotValidHere(); }
void TKDSTFontInfo::SetStyleTemplateId(TKDStyleTemplateId) { NotValidHere(); }

TKDSTParaInfo::TKDSTParaInfo(TKDStyleTemplate* owner) : TCustomKDParaInfo(nullptr), owner_(owner) {}
TPersistent* TKDSTParaInfo::GetOwner() const { return owner_; }
void TKDSTParaInfo::SetBaseStyleNo(int32_t) { NotValidHere(); }
void TKDSTParaInfo::SetStyleName(const std::string&) { NotValidHere(); }
void TKDSTParaInfo::SetStandard(bool) { NotValidHere(); }
void TKDSTParaInfo::SetStyleTemplateId(TKDStyleTemplateId) { NotValidHere(); }

TKDSTListInfo::TKDSTListInfo(TKDStyleTemplate* owner) : TKDListInfo(nullptr), owner_(owner) {}
TPersistent* TKDSTListInfo::GetOwner() const { return owner_; }
void TKDSTListInfo::SetBaseStyleNo(int32_t) { NotValidHere(); }
void TKDSTListInfo::SetStyleName(const std::string&) { NotValidHere(); }
void TKDSTListInfo::SetStandard(bool) { NotValidHere(); }
void TKDSTListInfo::SetStyleTemplateId(TKDStyleTemplateId) { NotValidHere(); }

// ---------------------------------------------------------------------------
// TKDStyleTemplate

TKDStyleTemplate::TKDStyleTemplate(TCollection* collection)
    : TCollectionItem(collection),
      textStyle_(std::make_unique<TKDSTFontInfo>(this)),
      paraStyle_(std::make_unique<TKDSTParaInfo>(this)),
      listStyle_(std::make_unique<TKDSTListInfo>(this)) {
  // During loading the name comes from the description, so generating one here would only use up a
  // counter value.
  if (!SheetLoading()) GenerateName();
}

// Unlinks in both directions, so that no parent, child or Normal reference is left pointing at the
// destroyed template. The collection must still be intact at this point, which is why its own
// destructor clears the items first.
TKDStyleTemplate::~TKDStyleTemplate() {
  if (parent_) parent_->RemoveChild(this);
  parent_ = nullptr;
  const std::vector<TKDStyleTemplate*> children = children_;
  for (TKDStyleTemplate* child : children) {
    // The children become top-level templates; they are not handed to this template's parent. The
    // fields are set directly, since SetParentId would call back into this template's child list.
    child->parentId_ = -1;
    child->parent_ = nullptr;
  }
  children_.clear();
  if (TKDStyleTemplateCollection* c = Templates(); c && c->normal_ == this) c->normal_ = nullptr;
}

// Gives null for a template without a collection or in one of another class, so callers have to
// check the result.
TKDStyleTemplateCollection* TKDStyleTemplate::Templates() const {
  return dynamic_cast<TKDStyleTemplateCollection*>(Collection());
}

// A template outside a sheet counts as not loading, so its setters act at once.
bool TKDStyleTemplate::SheetLoading() const {
  TKDStyleTemplateCollection* c = Templates();
  return c && c->Style() && c->Style()->ComponentState().Contains(csLoading);
}

void TKDStyleTemplate::GenerateName() {
  TKDStyleTemplateCollection* c = Templates();
  if (!c) return;
  // A template that is alone in its collection restarts the numbering, so it gets number 1. The
  // same reset handles a counter that is negative or at its limit.
  if (c->Count() == 1 || c->NameCounter >= INT32_MAX || c->NameCounter < 0) c->NameCounter = 0;
  // Each try takes a new counter value; among Count() + 1 of them at least one name is free
  // unless the pattern ignores the counter, so the loop always ends.
  std::string name;
  for (int32_t tries = 0; tries <= c->Count(); ++tries) {
    // Wraps before the increment, because adding to INT32_MAX would overflow. With the counter at
    // 1 and the name for 2 taken, the first try fails and the second settles on 3.
    if (c->NameCounter >= INT32_MAX) c->NameCounter = 0;
    ++c->NameCounter;
    name = FormatStyleName(c->DefStyleName, c->NameCounter);
    bool taken = false;
    for (int32_t i = 0; i < c->Count() && !taken; ++i) {
      const TKDStyleTemplate* t = c->Items(i);
      taken = t != this && t->name_ == name;
    }
    if (!taken) break;
  }
  SetName(name);
}

// The target keeps its own id, since two templates of one collection must not share one.
void TKDStyleTemplate::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TKDStyleTemplate*>(&source)) {
    if (s == this) return;
    textStyle_->Assign(*s->textStyle_);
    paraStyle_->Assign(*s->paraStyle_);
    SetName(s->name_);
    ValidTextProperties = s->ValidTextProperties;
    ValidParaProperties1 = s->ValidParaProperties1;
    ValidParaProperties2 = s->ValidParaProperties2;
    // A parent id means something only within one collection; for copies between collections
    // AssignTemplates sets the links. It comes last because it can throw: assigning a child to its
    // own parent asks the parent to become its own parent, which is refused after the other values
    // were copied.
    if (Collection() && Collection() == s->Collection()) SetParentId(s->parentId_);
    return;
  }
  TCollectionItem::Assign(source);
}

// Assigning a template to a style applies it in full: ResetModified is true, so properties marked
// as modified are overwritten wherever a template defines them.
void TKDStyleTemplate::AssignTo(TPersistent& dest) const {
  if (auto* fi = dynamic_cast<TCustomKDFontInfo*>(&dest)) {
    ApplyToTextStyle(*fi, nullptr, true);
    return;
  }
  if (auto* pi = dynamic_cast<TCustomKDParaInfo*>(&dest)) {
    ApplyToParaStyle(*pi, true);
    return;
  }
  TCollectionItem::AssignTo(dest);
}

// The old name is checked before it is replaced, because afterwards nothing would show that this
// was the Normal template. If several templates take that name, the latest one becomes the
// reference.
void TKDStyleTemplate::SetName(const TKDStyleTemplateName& Value) {
  if (Value == name_) return;
  TKDStyleTemplateCollection* c = Templates();
  if (c && name_ == NormalName && c->normal_ == this) c->normal_ = nullptr;
  name_ = Value;
  if (c && name_ == NormalName) c->normal_ = this;
}

// The id is created on first use, so even this const call can change the template. Zero and below
// mean that there is no id yet.
TKDStyleTemplateId TKDStyleTemplate::Id() const {
  if (id_ > 0) return id_;
  TKDStyleTemplateCollection* c = Templates();
  for (;;) {
    const TKDStyleTemplateId v = RandomStyleId(0, 0x7FFFFFFE);
    if (v <= 0) continue;
    if (c == nullptr) {
      id_ = v;
      return id_;
    }
    // The insert both tests and reserves the id: it fails for one already in use, and the loop
    // draws again. A template without a collection skips this test.
    if (c->usedIds_.insert(v).second) {
      id_ = v;
      return id_;
    }
  }
}

// Records a positive id as used, so Id() will not draw it for another template, but does not check
// whether it is already taken. With zero or less, the next call of Id() creates a new one.
void TKDStyleTemplate::SetIdDirect(TKDStyleTemplateId Value) {
  id_ = Value;
  if (TKDStyleTemplateCollection* c = Templates(); c != nullptr && Value > 0)
    c->usedIds_.insert(Value);
}

void TKDStyleTemplate::AddChild(TKDStyleTemplate* t) {
  if (std::find(children_.begin(), children_.end(), t) == children_.end()) children_.push_back(t);
}

void TKDStyleTemplate::RemoveChild(TKDStyleTemplate* t) {
  children_.erase(std::remove(children_.begin(), children_.end(), t), children_.end());
}

void TKDStyleTemplate::SetParentId(TKDStyleTemplateId Value) {
  // Setting the same id again does nothing, so it cannot be used to link an id that was stored
  // while loading; that takes UpdateParents.
  if (Value == parentId_) return;
  const bool loading = SheetLoading();
  // While loading, the child lists are left alone, as UpdateParents rebuilds them from nothing.
  if (!loading && parent_) parent_->RemoveChild(this);
  parentId_ = Value;
  parent_ = nullptr;
  if (loading || Value <= 0) return;
  TKDStyleTemplateCollection* c = Templates();
  TKDStyleTemplate* p = c ? c->FindById(Value) : nullptr;
  // An id that matches no template is kept without a link, so a later UpdateParents can still
  // resolve it.
  if (!p) return;
  // Following the parent links from the new parent must not lead back here; equally, the new
  // parent must not be among this template's descendants. Both walks go a step at a time, and
  // the first to end answers: linking a chain in either order costs a step or two per link
  // instead of a walk of the chain. Each walk stops after as many steps as there are templates,
  // so a loop elsewhere cannot hang it.
  const int32_t limit = c->Count();
  const TKDStyleTemplate* up = p;
  std::vector<const TKDStyleTemplate*> down{this};
  size_t next = 0;
  bool circular = false;
  for (int32_t step = 0; step <= limit; ++step) {
    // For a template without children the downward walk ends after one step, however long the
    // parent's chain is.
    if (up == nullptr || next == down.size()) break;  // an end without meeting: no loop
    // Example: B is a child of A, and A is to get B as its parent. At step 0 the upward walk is at
    // B and the downward walk at A, so nothing meets; at step 1 the upward walk has reached A, and
    // the loop is found.
    if (up == this || down[next] == p) {
      circular = true;
      break;
    }
    up = up->parent_;
    for (const TKDStyleTemplate* child : down[next++]->children_)
      if (static_cast<int32_t>(down.size()) <= limit) down.push_back(child);
  }
  if (circular) {
    // The old parent was already unlinked above, so after a refusal the template stands at the top
    // level and does not return to its former place.
    parentId_ = -1;
    throw EKeldocError("Circular references are not allowed");
  }
  parent_ = p;
  p->AddChild(this);
}

// Copies each property from the nearest template that defines it and returns what was copied, so
// the caller can fill the remainder from elsewhere. If a template defines size and its parent size
// and color, size comes from the template and color from the parent.
TKDFontInfoProperties TKDStyleTemplate::ApplyTextChain(TCustomKDFontInfo& TextStyle,
                                                       TKDFontInfoProperties Mask) const {
  TKDFontInfoProperties applied;
  // UpdateParents links without looking for circles, so the walk remembers the templates it has
  // visited and stops at the first repeat.
  std::unordered_set<const TKDStyleTemplate*> seen;
  for (const TKDStyleTemplate* t = this; t && seen.insert(t).second; t = t->parent_) {
    const TKDFontInfoProperties p = (t->ValidTextProperties * Mask) - applied;
    if (p.Empty()) continue;
    TextStyle.AssignSelected(*t->textStyle_, p);
    applied += p;
  }
  return applied;
}

TKDParaInfoProperties TKDStyleTemplate::ApplyParaChain(TCustomKDParaInfo& ParaStyle,
                                                       TKDParaInfoProperties Mask) const {
  TKDParaInfoProperties applied;
  std::unordered_set<const TKDStyleTemplate*> seen;
  for (const TKDStyleTemplate* t = this; t && seen.insert(t).second; t = t->parent_) {
    const TKDParaInfoProperties p = (t->ValidParaProperties() * Mask) - applied;
    if (p.Empty()) continue;
    ParaStyle.AssignSelected(*t->paraStyle_, p);
    applied += p;
  }
  return applied;
}

// Fills the style in three stages, each limited to what the earlier ones left open: this
// template's chain, the chain of the paragraph's template, then the Normal template or, without
// one, the sheet's first text style.
void TKDStyleTemplate::ApplyToTextStyle(TCustomKDFontInfo& TextStyle,
                                        const TCustomKDParaInfo* ParaStyle,
                                        bool ResetModified) const {
  const TKDFontInfoProperties all = KDAllFontInfoProperties;
  auto* fi = dynamic_cast<TFontInfo*>(&TextStyle);
  TKDFontInfoProperties mask = all;
  // Without ResetModified, properties the style has marked as its own changes are kept out of this
  // template's chain.
  if (!ResetModified && fi) mask -= fi->ModifiedProperties;
  TKDFontInfoProperties applied = ApplyTextChain(TextStyle, mask);

  TKDStyleTemplateCollection* c = Templates();
  if (ParaStyle && ParaStyle->StyleTemplateId > 0 && c) {
    if (const TKDStyleTemplate* t = c->FindById(ParaStyle->StyleTemplateId)) {
      TKDFontInfoProperties m2 = all - applied;
      // Compares with the template the style referred to before this call, so StyleTemplateId must
      // not be updated until after this stage.
      if (fi && fi->StyleTemplateId != t->Id()) m2 -= fi->ModifiedProperties;
      applied += t->ApplyTextChain(TextStyle, m2);
    }
  }
  if (fi && ResetModified) {
    // Only properties that a template supplied lose their mark; a modified property that none of
    // them defines stays modified and is left out of the last stage too.
    fi->ModifiedProperties -= applied;
    fi->StyleTemplateId = Id();
  }
  const TKDFontInfoProperties rest =
      all - applied - (fi ? fi->ModifiedProperties : TKDFontInfoProperties());
  if (rest.Empty()) return;
  if (c && c->NormalStyleTemplate()) {
    c->NormalStyleTemplate()->ApplyTextChain(TextStyle, rest);
  } else if (c && c->Style() && c->Style()->TextStyles->Count() > 0) {
    TextStyle.AssignSelected(*c->Style()->TextStyles->Items(0), rest);
  }
}

// Works like the text version, but has no paragraph template stage in between.
void TKDStyleTemplate::ApplyToParaStyle(TCustomKDParaInfo& ParaStyle, bool ResetModified) const {
  const TKDParaInfoProperties all = KDAllParaInfoProperties;
  auto* pi = dynamic_cast<TParaInfo*>(&ParaStyle);
  // Reads the two sets anew at each call. This matters for the last stage, which has to see the
  // marks as they are after the reset.
  auto modified = [pi] {
    return pi ? JoinParaProperties(pi->ModifiedProperties1, pi->ModifiedProperties2)
              : TKDParaInfoProperties();
  };
  TKDParaInfoProperties mask = all;
  if (!ResetModified) mask -= modified();
  const TKDParaInfoProperties applied = ApplyParaChain(ParaStyle, mask);
  if (pi && ResetModified) {
    const TKDParaInfoProperties left = modified() - applied;
    pi->ModifiedProperties1 = ParaProperties1Of(left);
    pi->ModifiedProperties2 = ParaProperties2Of(left);
    pi->StyleTemplateId = Id();
  }
  const TKDParaInfoProperties rest = all - applied - modified();
  if (rest.Empty()) return;
  TKDStyleTemplateCollection* c = Templates();
  if (c && c->NormalStyleTemplate()) {
    c->NormalStyleTemplate()->ApplyParaChain(ParaStyle, rest);
  } else if (c && c->Style() && c->Style()->ParaStyles->Count() > 0) {
    ParaStyle.AssignSelected(*c->Style()->ParaStyles->Items(0), rest);
  }
}

// ---------------------------------------------------------------------------
// TKDStyleTemplateCollection

TKDStyleTemplateCollection::TKDStyleTemplateCollection(TKDStyle* owner)
    : TCollection(owner, [](TCollection* c) { return new TKDStyleTemplate(c); }), style_(owner) {}

// The templates go while the collection is still whole: they unlink from one another and
// from the Normal reference.
TKDStyleTemplateCollection::~TKDStyleTemplateCollection() { Clear(); }

TKDStyleTemplate* TKDStyleTemplateCollection::Add() {
  return static_cast<TKDStyleTemplate*>(TCollection::Add());
}

// The cast holds because the factory passed to the base constructor creates only TKDStyleTemplate
// items.
TKDStyleTemplate* TKDStyleTemplateCollection::Items(int32_t Index) const {
  return static_cast<TKDStyleTemplate*>(TCollection::Items(Index));
}

void TKDStyleTemplateCollection::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TKDStyleTemplateCollection*>(&source)) {
    AssignTemplates(*s, false);
    return;
  }
  TCollection::Assign(source);
}

// With CopyIds the copies keep the source's ids and parent ids; otherwise they get new ids, and
// the links are rebuilt by position.
void TKDStyleTemplateCollection::AssignTemplates(const TKDStyleTemplateCollection& Source,
                                                 bool CopyIds) {
  // Clearing the target would otherwise empty the source as well.
  if (&Source == this) return;
  BeginUpdate();
  try {
    Clear();
    for (int32_t i = 0; i < Source.Count(); ++i) Add()->Assign(*Source.Items(i));
    if (CopyIds) {
      // All ids are set before any parent, because SetParentId looks the parent up by id and it
      // may stand later in the list.
      for (int32_t i = 0; i < Source.Count(); ++i) Items(i)->SetIdDirect(Source.Items(i)->Id());
      for (int32_t i = 0; i < Source.Count(); ++i)
        Items(i)->SetParentId(Source.Items(i)->ParentId());
    } else {
      for (int32_t i = 0; i < Source.Count(); ++i) {
        const TKDStyleTemplate* parent = Source.Items(i)->Parent();
        if (!parent) continue;
        // Example: if source item 2 has item 0 as its parent, copy 2 is linked to copy 0 through
        // the new id of copy 0.
        const int32_t pi = Source.IndexOf(parent);
        if (pi >= 0) Items(i)->SetParentId(Items(pi)->Id());
      }
    }
  } catch (...) {
    // The update opened above must be closed on failure too, or the collection would stay in its
    // updating state.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int32_t TKDStyleTemplateCollection::IndexOfId(TKDStyleTemplateId Id) const {
  // Lookups tend to fall next to the previous one (templates are linked to their neighbours as
  // they are made or read): the search goes outward from there and still meets every template.
  // Ids are unique, so the order of the search does not change the answer.
  const int32_t n = Count();
  // The remembered position may lie past the end after deletions, so it is clamped; an empty
  // collection gives 0, and the loop does not run.
  const int32_t h = std::clamp(lastFound_, 0, std::max(0, n - 1));
  // With 5 templates and a start at 3, the order is 3, 2, 4, 1, 0. Id() creates missing ids on the
  // way and is always positive, so a search for 0 or less finds nothing.
  for (int32_t d = 0; h + d < n || h - d > 0; ++d) {
    if (h + d < n && Items(h + d)->Id() == Id) return lastFound_ = h + d;
    if (h - d - 1 >= 0 && Items(h - d - 1)->Id() == Id) return lastFound_ = h - d - 1;
  }
  return -1;
}

TKDStyleTemplate* TKDStyleTemplateCollection::FindById(TKDStyleTemplateId Id) const {
  const int32_t i = IndexOfId(Id);
  return i < 0 ? nullptr : Items(i);
}

// Rebuilds all links from the stored parent ids. Clearing needs its own pass: if item 0 is a child
// of item 1, clearing item 1 after linking item 0 would lose that child again.
void TKDStyleTemplateCollection::UpdateParents() {
  for (int32_t i = 0; i < Count(); ++i) {
    Items(i)->parent_ = nullptr;
    Items(i)->children_.clear();
  }
  for (int32_t i = 0; i < Count(); ++i) {
    TKDStyleTemplate* t = Items(i);
    if (t->parentId_ <= 0) continue;
    if (TKDStyleTemplate* p = FindById(t->parentId_)) {
      t->parent_ = p;
      p->AddChild(t);
    }
  }
}

}  // namespace kd
