// Form descriptions: a readable text form of components with their published properties, and
// the registry that says which properties each class publishes.
//
// A description holds one root component and the components it owns:
//
//   object KDStyle1: TKDStyle
//     SpacesInTab = 4
//     Color = clWhite
//     TextStyles = <
//       item
//         StyleName = "Heading"
//         Style = [fsBold]
//         Border.Width = 2          // nested persistent objects: dotted names
//       end>
//     InvalidPicture = TBitmap {
//       424D3E00...                 // class name + the graphic's file data in hexadecimal
//     }
//     object Child1: TSomeClass
//     end
//   end
//
// platform/README.md describes the format in full. A property equal to its default is not
// written. Reading creates components through the class factories registered here, sets
// csLoading on each while its properties are read and calls Loaded on every component read once
// the whole description is in. Errors are EKDReadError, naming the property and its place.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/KDGraphics.h"
#include "platform/KDPersist.h"
#include "platform/KDTypes.h"

namespace kd {

// A reading error with its place: what is wrong, the property or object concerned (a path such
// as "KDStyle1.TextStyles[2].Size") and the 1-based line and column in the description.
class EKDReadError : public EReadError {
 public:
  EKDReadError(const std::string& problem, const std::string& path, int32_t line, int32_t column);
  std::string Problem;
  std::string Path;
  int32_t Line;
  int32_t Column;
};

enum TKDPropKind {
  pkInteger,     // decimal or 0x hexadecimal
  pkBoolean,     // True / False
  pkString,      // "text" with escapes
  pkEnum,        // an identifier of Idents
  pkSet,         // [member, member] of Idents (Value = bit number)
  pkColor,       // a colour identifier (clRed) or a number
  pkObject,      // a nested persistent object: its properties as Name.Sub = value
  pkCollection,  // < item ... end item ... end >; the collection's own properties as Name.Sub
  pkPicture,     // TClassName { hex data }, or nil for none
  pkComponent    // the name of another component of the same description, or nil
};

struct TKDIdent {
  std::string Name;
  int64_t Value;  // the enumeration value, or the bit number of a set member
};
using TKDIdents = std::vector<TKDIdent>;
#define KD_IDENT(x) \
  ::kd::TKDIdent { #x, static_cast < int64_t>(x) }

// One published property. The functions take the object the property belongs to. A property
// without a getter is write-only: accepted when reading (legacy names, blocked properties),
// never written.
struct TKDPropInfo {
  std::string Name;
  TKDPropKind Kind = pkInteger;
  // Integer, Boolean (0/1), enumeration, set (the bits) and colour values.
  std::function<int64_t(TPersistent&)> GetInt;
  std::function<void(TPersistent&, int64_t)> SetInt;
  std::function<std::string(TPersistent&)> GetString;
  std::function<void(TPersistent&, const std::string&)> SetString;
  // Objects and collections. An optional object (HasObject set) exists only when created:
  // GetObject creates it, ClearObject removes it ("nil" when reading).
  std::function<TPersistent*(TPersistent&)> GetObject;
  std::function<bool(TPersistent&)> HasObject;
  std::function<void(TPersistent&)> ClearObject;
  // Pictures: nullptr for none; the setter copies the picture (nullptr clears).
  std::function<const TPicture*(TPersistent&)> GetPicture;
  std::function<void(TPersistent&, const TPicture*)> SetPicture;
  std::function<TComponent*(TPersistent&)> GetComponent;
  std::function<void(TPersistent&, TComponent*)> SetComponent;

  // Writing: Stored decides when set; otherwise a value equal to the default is not written;
  // a property with neither is always written. A collection without Stored is always written;
  // a picture, a component reference or an optional object only when there is one.
  std::function<bool(TPersistent&)> Stored;
  std::optional<int64_t> DefaultInt;
  std::optional<std::string> DefaultString;
  // Accepted range of integers (and of sets given as a number).
  int64_t Min = INT32_MIN;
  int64_t Max = INT32_MAX;
  // Identifiers of enumerations and set members.
  std::shared_ptr<const TKDIdents> Idents;

  bool Readable() const;
  bool IsStored(TPersistent& obj) const;
};

// A class as the stream sees it: its name, its parent class (whose properties it inherits),
// its own properties in stream order and, for components, how to create one.
struct TKDStreamClass {
  std::string Name;
  std::string Parent;
  // Creates a bare component (nothing read yet) owned by owner. Empty for classes that cannot
  // be created by name. Must not itself read a description.
  std::function<TComponent*(TComponent* owner)> Create;
  // Called when a component's block holds another object: the child has been created (owned by
  // the root) and named, its properties are not read yet. Controls use it to set the parent.
  std::function<void(TComponent& container, TComponent& child)> InsertChild;
  // A property of an ancestor's name replaces the ancestor's one in its place.
  std::vector<TKDPropInfo> Properties;
};

class TKDStreamRegistry {
 public:
  TKDStreamRegistry();
  // Registers a class (replacing an earlier registration of that name) and returns it for
  // adding properties. Names are compared without regard to case.
  TKDStreamClass& Register(const std::string& name, const std::string& parent);
  const TKDStreamClass* Find(const std::string& name) const;
  // Every property of the class, ancestors' first, overrides in place.
  std::vector<const TKDPropInfo*> Properties(const std::string& className) const;
  const TKDPropInfo* FindProperty(const std::string& className, const std::string& name) const;
  // The first InsertChild along the class chain, or nullptr.
  const std::function<void(TComponent&, TComponent&)>* InsertChild(
      const std::string& className) const;

 private:
  std::vector<std::unique_ptr<TKDStreamClass>> classes_;
};

// The process-wide registry; TPersistent, TComponent (Tag), TCollection, TCollectionItem and
// TFont are registered from the start.
TKDStreamRegistry& StreamRegistry();

// Writes root (its name, class and stored properties) and every component it owns.
std::string WriteComponent(TComponent& root);
// Reads a description, creating the root and its children (owned by the root) by class name.
std::unique_ptr<TComponent> ReadComponent(const std::string& text);
// Reads a description into an existing root of the description's class: the root keeps its
// name; children are found by name among the components it owns, or created. Everything is
// read into fresh objects first; only when that succeeds are their properties copied into root
// and its children, so an error leaves them as they were. The copy takes every property, so
// properties the description leaves out get their defaults.
void ReadComponentInto(const std::string& text, TComponent& root);

template <class T>
std::unique_ptr<T> ReadComponentAs(const std::string& text) {
  std::unique_ptr<TComponent> c = ReadComponent(text);
  if (!dynamic_cast<T*>(c.get()))
    throw EReadError("The description holds a " + std::string(c->ClassName()));
  return std::unique_ptr<T>(static_cast<T*>(c.release()));
}

// Registers the properties of a class T with typed accessors. Members are given as member
// pointers; properties with side effects as getter and setter functions taking T&
// (pass nullptr as the getter for a write-only property).
template <class T>
class TKDClassBuilder {
 public:
  TKDClassBuilder(const std::string& name, const std::string& parent)
      : TKDClassBuilder(StreamRegistry(), name, parent) {}
  TKDClassBuilder(TKDStreamRegistry& registry, const std::string& name, const std::string& parent)
      : cls_(registry.Register(name, parent)) {}

  // A component class created by name through T(owner).
  TKDClassBuilder& Creatable() {
    cls_.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    return *this;
  }

  TKDClassBuilder& Int(const std::string& name, int32_t T::*m, std::optional<int64_t> def = 0) {
    return IntP(
        name, [m](T& o) { return o.*m; }, [m](T& o, int64_t v) { o.*m = static_cast<int32_t>(v); },
        def);
  }
  // An integer that reading accepts only in min .. max.
  TKDClassBuilder& IntIn(const std::string& name, int32_t T::*m, std::optional<int64_t> def,
                         int64_t min, int64_t max) {
    return IntP(
        name, [m](T& o) { return o.*m; }, [m](T& o, int64_t v) { o.*m = static_cast<int32_t>(v); },
        def, min, max);
  }
  template <class G, class S>
  TKDClassBuilder& IntP(const std::string& name, G get, S set, std::optional<int64_t> def,
                        int64_t min = INT32_MIN, int64_t max = INT32_MAX) {
    TKDPropInfo& p = Scalar(name, pkInteger, get, set);
    p.DefaultInt = def;
    p.Min = min;
    p.Max = max;
    return *this;
  }
  TKDClassBuilder& Bool(const std::string& name, bool T::*m, std::optional<bool> def) {
    return BoolP(
        name, [m](T& o) { return o.*m; }, [m](T& o, bool v) { o.*m = v; }, def);
  }
  template <class G, class S>
  TKDClassBuilder& BoolP(const std::string& name, G get, S set, std::optional<bool> def) {
    TKDPropInfo& p = Scalar(name, pkBoolean, get, set);
    if (def) p.DefaultInt = *def ? 1 : 0;
    p.Min = 0;
    p.Max = 1;
    return *this;
  }
  TKDClassBuilder& Color(const std::string& name, TColor T::*m, std::optional<TColor> def) {
    TKDPropInfo& p = Scalar(
        name, pkColor, [m](T& o) { return o.*m; },
        [m](T& o, int64_t v) { o.*m = static_cast<TColor>(v); });
    if (def) p.DefaultInt = *def;
    return *this;
  }
  template <class G, class S>
  TKDClassBuilder& ColorP(const std::string& name, G get, S set, std::optional<TColor> def) {
    TKDPropInfo& p = Scalar(name, pkColor, get, set);
    if (def) p.DefaultInt = *def;
    return *this;
  }
  TKDClassBuilder& Str(const std::string& name, std::string T::*m,
                       std::optional<std::string> def = std::string()) {
    return StrP(
        name, [m](T& o) { return o.*m; }, [m](T& o, const std::string& v) { o.*m = v; }, def);
  }
  template <class G, class S>
  TKDClassBuilder& StrP(const std::string& name, G get, S set, std::optional<std::string> def) {
    TKDPropInfo& p = Add(name, pkString);
    if constexpr (!std::is_null_pointer_v<G>)
      p.GetString = [get](TPersistent& o) { return std::string(get(Cast(o))); };
    p.SetString = [set](TPersistent& o, const std::string& v) { set(Cast(o), v); };
    p.DefaultString = std::move(def);
    return *this;
  }
  template <class E>
  TKDClassBuilder& Enum(const std::string& name, E T::*m, E def,
                        std::shared_ptr<const TKDIdents> idents) {
    TKDPropInfo& p = Scalar(
        name, pkEnum, [m](T& o) { return static_cast<int64_t>(o.*m); },
        [m](T& o, int64_t v) { o.*m = static_cast<E>(v); });
    p.DefaultInt = static_cast<int64_t>(def);
    p.Idents = std::move(idents);
    return *this;
  }
  template <class G, class S>
  TKDClassBuilder& EnumP(const std::string& name, G get, S set, std::optional<int64_t> def,
                         std::shared_ptr<const TKDIdents> idents) {
    TKDPropInfo& p = Scalar(name, pkEnum, get, set);
    p.DefaultInt = def;
    p.Idents = std::move(idents);
    return *this;
  }
  // A set type with Value() and FromValue() (TSet and the like).
  template <class S>
  TKDClassBuilder& Set(const std::string& name, S T::*m, S def,
                       std::shared_ptr<const TKDIdents> idents) {
    return SetP(
        name, [m](T& o) { return static_cast<int64_t>((o.*m).Value()); },
        [m](T& o, int64_t v) { o.*m = S::FromValue(static_cast<typename S::StorageType>(v)); },
        static_cast<int64_t>(def.Value()), std::move(idents),
        sizeof(typename S::StorageType) >= 8
            ? INT64_MAX
            : static_cast<int64_t>(static_cast<typename S::StorageType>(~0ull)));
  }
  template <class G, class S>
  TKDClassBuilder& SetP(const std::string& name, G get, S set, std::optional<int64_t> def,
                        std::shared_ptr<const TKDIdents> idents, int64_t maxBits) {
    TKDPropInfo& p = Scalar(name, pkSet, get, set);
    p.DefaultInt = def;
    p.Idents = std::move(idents);
    p.Min = 0;
    p.Max = maxBits;
    return *this;
  }
  // A nested object that always exists: get returns it.
  template <class G>
  TKDClassBuilder& Object(const std::string& name, G get) {
    TKDPropInfo& p = Add(name, pkObject);
    p.GetObject = [get](TPersistent& o) -> TPersistent* { return &get(Cast(o)); };
    return *this;
  }
  // A nested object created on first use: has tells whether it exists, get creates it.
  template <class H, class G, class C>
  TKDClassBuilder& OptionalObject(const std::string& name, H has, G get, C clear) {
    TKDPropInfo& p = Add(name, pkObject);
    p.HasObject = [has](TPersistent& o) { return has(Cast(o)); };
    p.GetObject = [get](TPersistent& o) -> TPersistent* { return &get(Cast(o)); };
    p.ClearObject = [clear](TPersistent& o) { clear(Cast(o)); };
    return *this;
  }
  template <class G>
  TKDClassBuilder& Collection(const std::string& name, G get) {
    TKDPropInfo& p = Add(name, pkCollection);
    p.GetObject = [get](TPersistent& o) -> TPersistent* { return &get(Cast(o)); };
    return *this;
  }
  template <class G, class S>
  TKDClassBuilder& Picture(const std::string& name, G get, S set) {
    TKDPropInfo& p = Add(name, pkPicture);
    p.GetPicture = [get](TPersistent& o) -> const TPicture* { return get(Cast(o)); };
    p.SetPicture = [set](TPersistent& o, const TPicture* v) { set(Cast(o), v); };
    return *this;
  }
  template <class C>
  TKDClassBuilder& Component(const std::string& name, C* T::*m) {
    TKDPropInfo& p = Add(name, pkComponent);
    p.GetComponent = [m](TPersistent& o) -> TComponent* { return Cast(o).*m; };
    p.SetComponent = [m](TPersistent& o, TComponent* v) {
      C* c = dynamic_cast<C*>(v);
      if (v && !c) throw EInvalidCast("The component " + v->Name() + " cannot be used here");
      Cast(o).*m = c;
    };
    return *this;
  }
  // A component reference read and written through functions (a property with side effects):
  // get(T&) returns C*, set(T&, C*) takes it.
  template <class C, class G, class S>
  TKDClassBuilder& ComponentP(const std::string& name, G get, S set) {
    TKDPropInfo& p = Add(name, pkComponent);
    p.GetComponent = [get](TPersistent& o) -> TComponent* { return get(Cast(o)); };
    p.SetComponent = [set](TPersistent& o, TComponent* v) {
      C* c = dynamic_cast<C*>(v);
      if (v && !c) throw EInvalidCast("The component " + v->Name() + " cannot be used here");
      set(Cast(o), c);
    };
    return *this;
  }
  // Replaces the default test of the last property added.
  template <class F>
  TKDClassBuilder& StoredIf(F stored) {
    cls_.Properties.back().Stored = [stored](TPersistent& o) { return stored(Cast(o)); };
    return *this;
  }
  TKDClassBuilder& InsertChild(std::function<void(TComponent&, TComponent&)> f) {
    cls_.InsertChild = std::move(f);
    return *this;
  }

  static T& Cast(TPersistent& o) {
    T* t = dynamic_cast<T*>(&o);
    if (!t) throw EInvalidCast("A " + std::string(o.ClassName()) + " is not a stream object here");
    return *t;
  }

 private:
  TKDPropInfo& Add(const std::string& name, TKDPropKind kind) {
    cls_.Properties.push_back(TKDPropInfo{});
    TKDPropInfo& p = cls_.Properties.back();
    p.Name = name;
    p.Kind = kind;
    return p;
  }
  template <class G, class S>
  TKDPropInfo& Scalar(const std::string& name, TKDPropKind kind, G get, S set) {
    TKDPropInfo& p = Add(name, kind);
    if constexpr (!std::is_null_pointer_v<G>)
      p.GetInt = [get](TPersistent& o) { return static_cast<int64_t>(get(Cast(o))); };
    p.SetInt = [set](TPersistent& o, int64_t v) { set(Cast(o), v); };
    return p;
  }
  TKDStreamClass& cls_;
};

}  // namespace kd
