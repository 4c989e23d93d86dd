// Between objects and the tree of a description: taking the stored properties of a component
// and the components it owns, and reading a tree into components (created by class name or
// found by name), with csLoading set while reading and Loaded called afterwards.
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "platform/KDStreamTree.h"

namespace kd::stream {

namespace {

// ---------------------------------------------------------------------------
// Objects to tree

class Writer {
 public:
  // With full false, only stored properties are taken. With full true, the stored tests are
  // skipped and absent objects, pictures and references are recorded too, so that the tree
  // describes the complete state.
  explicit Writer(bool full) : full_(full) {}

  // Takes one component without its children; the callers decide how the children are nested.
  Object Component(TComponent& c) {
    Object o;
    o.Name = c.Name();
    o.Class = c.ClassName();
    if (!StreamRegistry().Find(o.Class))
      throw EStreamError("Cannot write " + PathOf(c) + ": the class " + o.Class +
                         " is not registered for streaming");
    Props(c, {}, o.Props, PathOf(c));
    return o;
  }

 private:
  static std::string PathOf(TComponent& c) {
    return c.Name().empty() ? std::string(c.ClassName()) : c.Name();
  }
  [[noreturn]] static void Fail(const std::string& path, const std::string& problem) {
    throw EStreamError("Cannot write " + path + ": " + problem);
  }

  // Nested objects become flat properties with a longer path: prefix {Border} and name Width give
  // the path {Border, Width}, which is the dotted name Border.Width.
  void Emit(std::vector<Property>& out, const std::vector<std::string>& prefix,
            const std::string& name, Value v) {
    Property p;
    p.Path = prefix;
    p.Path.push_back(name);
    p.V = std::move(v);
    out.push_back(std::move(p));
  }

  // Adds the properties of obj to out and recurses into nested objects with the same out and an
  // extended prefix. path serves only the error messages.
  void Props(TPersistent& obj, const std::vector<std::string>& prefix, std::vector<Property>& out,
             const std::string& path) {
    // The run-time class decides the property list, so a nested object of a derived class also has
    // its additional properties taken.
    const std::string cls = obj.ClassName();
    if (!StreamRegistry().Find(cls))
      Fail(path, "the class " + cls + " is not registered for streaming");
    for (const TKDPropInfo* p : StreamRegistry().Properties(cls)) {
      // Write-only properties, such as the font's Size, have nothing to take.
      if (!p->Readable()) continue;
      const std::string here = path + "." + p->Name;
      std::vector<std::string> sub = prefix;
      sub.push_back(p->Name);
      Value v;
      switch (p->Kind) {
        case pkObject: {
          // Existence must be tested before GetObject, which would create the optional object and
          // so change the component being written.
          if (p->HasObject && !p->HasObject(obj)) {
            if (full_) Emit(out, prefix, p->Name, Value{});
            continue;
          }
          // Only an explicit Stored can leave the object out as a whole. Otherwise its own
          // properties decide, and an object with nothing but defaults adds nothing.
          if (!full_ && p->Stored && !p->Stored(obj)) continue;
          Props(*p->GetObject(obj), sub, out, here);
          continue;
        }
        case pkCollection: {
          auto* coll = dynamic_cast<TCollection*>(p->GetObject(obj));
          if (!coll) Fail(here, "the property is not a collection");
          // The collection's own properties, when its class publishes any.
          if (StreamRegistry().Find(coll->ClassName())) Props(*coll, sub, out, here);
          // Tested after the collection's own properties were taken, so a Stored that returns
          // false drops only the list of items.
          if (!full_ && !p->IsStored(obj)) continue;
          v.K = Value::Items;
          for (int32_t i = 0; i < coll->Count(); ++i) {
            Item item;
            // Each item has its own property list, so the prefix starts empty again; only the
            // error path continues, as in KDStyle1.TextStyles[2].
            Props(*coll->Items(i), {}, item.Props, here + "[" + std::to_string(i) + "]");
            v.List.push_back(std::move(item));
          }
          break;
        }
        case pkPicture: {
          const TPicture* pic = p->GetPicture(obj);
          if (!pic || !pic->Graphic()) {
            if (full_) Emit(out, prefix, p->Name, Value{});
            continue;
          }
          if (!full_ && !p->IsStored(obj)) continue;
          std::ostringstream data;
          // The graphic writes its complete data into a memory stream. The class name kept beside
          // it tells ReadPicture which graphic to create for loading the data.
          pic->Graphic()->SaveToStream(data);
          v.K = Value::Graphic;
          v.Text = pic->Graphic()->ClassName();
          v.Data = data.str();
          break;
        }
        case pkComponent: {
          TComponent* c = p->GetComponent(obj);
          if (!c) {
            if (full_) Emit(out, prefix, p->Name, Value{});
            continue;
          }
          if (!full_ && !p->IsStored(obj)) continue;
          // A reference is stored as the name alone, so a component without one could not be found
          // again.
          if (c->Name().empty()) Fail(here, "it refers to a component without a name");
          v.K = Value::Ident;
          v.Text = c->Name();
          break;
        }
        default:
          if (!full_ && !p->IsStored(obj)) continue;
          v = Scalar(*p, obj, here);
          break;
      }
      // Reached by the kinds that have one value of their own. Nested objects and absent values
      // have already continued with the next property.
      Emit(out, prefix, p->Name, std::move(v));
    }
  }

  static Value Scalar(const TKDPropInfo& p, TPersistent& obj, const std::string& path) {
    Value v;
    if (p.Kind == pkString) {
      v.K = Value::String;
      v.Text = p.GetString(obj);
      return v;
    }
    const int64_t n = p.GetInt(obj);
    switch (p.Kind) {
      case pkBoolean:
        v.K = Value::Ident;
        v.Text = n ? "True" : "False";
        return v;
      case pkEnum:
        // The first identifier with the value is used. A value without one is an error, since
        // ApplyValue accepts only identifiers for enumerations.
        for (const TKDIdent& id : *p.Idents) {
          if (id.Value == n) {
            v.K = Value::Ident;
            v.Text = id.Name;
            return v;
          }
        }
        Fail(path, "the value " + std::to_string(n) + " has no identifier");
      case pkSet: {
        // Named bits are removed from rest as they are found. With names for bits 0 and 1, the
        // value 3 gives two members; the value 11 leaves 8 in rest and is written as the number
        // 11.
        uint64_t rest = static_cast<uint64_t>(n);
        v.K = Value::Set;
        for (const TKDIdent& id : *p.Idents) {
          const uint64_t bit = uint64_t{1} << id.Value;
          if (rest & bit) {
            v.Members.push_back(id.Name);
            rest &= ~bit;
          }
        }
        if (rest != 0) {  // bits without names: the number keeps them all
          // Drops the members collected so far, because the number already includes their bits.
          v = Value{};
          v.K = Value::Integer;
          v.Int = n;
        }
        return v;
      }
      case pkColor: {
        std::string name;
        // A colour without an identifier is kept as a number marked for hexadecimal output.
        if (ColorToIdent(static_cast<TColor>(n), name)) {
          v.K = Value::Ident;
          v.Text = name;
        } else {
          v.K = Value::Integer;
          v.Int = n;
          v.Hex = true;
        }
        return v;
      }
      default:
        v.K = Value::Integer;
        v.Int = n;
        return v;
    }
  }

  bool full_;
};

// ---------------------------------------------------------------------------
// Tree to objects

// A block of the description and the component it was read into.
struct Entry {
  // Points into the tree given to Read, so that tree must outlive the entry and its child lists
  // must not change.
  const Object* Node;
  TComponent* C;
  std::string Path;
};

// Meant for one Read per instance: loading_ and components_ are filled as reading goes on and are
// not cleared afterwards.
class Reader {
 public:
  // rootName: the name the description gives its root (a reference by it is the root), when
  // that is not the root's own name.
  explicit Reader(TComponent& root, std::string rootName = {})
      : root_(root), rootName_(std::move(rootName)) {}

  // Reads tree into the root: first every component is found or created (so references can
  // name any of them), then the properties are read, then each component's Loaded runs.
  void Read(const Object& tree) {
    try {
      root_.SetLoading(true);
      loading_.push_back(&root_);
      const std::string rootPath = PathOf(tree);
      // This pass must finish before any property is read: a reference may name a component whose
      // block comes later.
      for (const Object& child : tree.Children) Prepare(child, root_, rootPath);
      Props(root_, tree.Props, rootPath);
      for (const auto& [node, c, path] : components_) Props(*c, node->Props, path);
    } catch (...) {
      // Loaded is not called after an error; only the loading state is taken back. Components
      // created so far remain with the root that owns them.
      for (TComponent* c : loading_) c->SetLoading(false);
      throw;
    }
    // Runs in the order of preparation: the root first, then each container before the components
    // nested in it.
    for (size_t i = 0; i < loading_.size(); ++i) {
      try {
        loading_[i]->Loaded();
      } catch (...) {
        // The components before i have finished their Loaded. The one that threw and those still
        // waiting must not be left in the loading state.
        for (size_t k = i; k < loading_.size(); ++k) loading_[k]->SetLoading(false);
        throw;
      }
    }
  }

  // The component each block of the description was read into, in the order of the blocks.
  const std::vector<Entry>& Components() const { return components_; }

 private:
  static std::string PathOf(const Object& o) { return o.Name.empty() ? o.Class : o.Name; }

  [[noreturn]] static void Fail(const std::string& problem, const std::string& path, Place at) {
    throw EKDReadError(problem, path, at.Line, at.Column);
  }

  // Finds or creates the component of one block, then does the same for the blocks inside it.
  // Properties are left for later.
  void Prepare(const Object& node, TComponent& container, const std::string& containerPath) {
    const std::string path = containerPath + "." + PathOf(node);
    // A named block reuses a component that the root already owns, for example one made by the
    // root's constructor. An unnamed block always creates a new one.
    TComponent* c = node.Name.empty() ? nullptr : root_.FindComponent(node.Name);
    if (c) {
      // Newly created components are owned by the root, so a second block with the same name finds
      // the first one's component here and is refused.
      for (TComponent* seen : loading_)
        if (seen == c)
          Fail("a component of this name is already in the description", path, node.At);
      if (!SameName(c->ClassName(), node.Class))
        Fail("the component " + node.Name + " is a " + c->ClassName() + ", not a " + node.Class,
             path, node.At);
    } else {
      const TKDStreamClass* cls = StreamRegistry().Find(node.Class);
      if (!cls) Fail("the class " + node.Class + " is not registered", path, node.At);
      if (!cls->Create)
        Fail("the class " + node.Class + " cannot be created by name", path, node.At);
      // The root is the owner however deep the block is nested, which lets FindComponent on the
      // root find every component by name.
      c = cls->Create(&root_);
      c->SetName(node.Name);
      // The container's class chain supplies the function, not the child's. The name is set
      // beforehand because InsertChild expects a named child. A reused component does not pass
      // through here and keeps the container it has.
      if (const auto* insert = StreamRegistry().InsertChild(container.ClassName()))
        (*insert)(container, *c);
    }
    c->SetLoading(true);
    loading_.push_back(c);
    components_.push_back({&node, c, path});
    for (const Object& child : node.Children) Prepare(child, *c, path);
  }

  void Props(TPersistent& obj, const std::vector<Property>& props, const std::string& path) {
    for (const Property& p : props) Apply(obj, p, path);
  }

  // Runs f, turning any error of a setter into a reading error at the property.
  template <class F>
  static auto Guard(const std::string& path, Place at, F f) {
    try {
      // Returns whatever f returns, so getters and setters can both be wrapped.
      return f();
    } catch (const EKDReadError&) {
      // An error that already has a place passes unchanged, because its path and position are more
      // exact than those known here.
      throw;
    } catch (const std::exception& e) {
      Fail(e.what(), path, at);
    }
  }

  // Walks the dotted name one part at a time. For Border.Width, the first step fetches the Border
  // object from obj and the second sets Width on it.
  void Apply(TPersistent& obj, const Property& p, const std::string& ownerPath) {
    TPersistent* cur = &obj;
    std::string path = ownerPath;
    for (size_t i = 0; i < p.Path.size(); ++i) {
      const std::string& name = p.Path[i];
      path += "." + name;
      const std::string cls = cur->ClassName();
      // A collection may have an unregistered class; it then has no properties of its own, and the
      // lookup below reports the name as unknown.
      if (!StreamRegistry().Find(cls) && !dynamic_cast<TCollection*>(cur))
        Fail("the class " + cls + " is not registered for streaming", path, p.At);
      const TKDPropInfo* info = StreamRegistry().FindProperty(cls, name);
      if (!info) Fail("unknown property (" + cls + " has no property " + name + ")", path, p.At);
      if (i + 1 == p.Path.size()) {
        ApplyValue(*cur, *info, p.V, path);
        return;
      }
      if (info->Kind != pkObject && info->Kind != pkCollection)
        Fail(name + " is not an object and has no properties of its own", path, p.At);
      if (!info->GetObject) Fail("the property cannot be read here", path, p.At);
      TPersistent* owner = cur;
      // For an optional object the getter creates it when absent, so giving any of its properties
      // is enough to bring it into being.
      cur = Guard(path, p.At, [&] { return info->GetObject(*owner); });
    }
  }

  [[noreturn]] static void Expect(const std::string& what, const std::string& path, Place at) {
    Fail(what + " is expected", path, at);
  }

  void ApplyValue(TPersistent& obj, const TKDPropInfo& info, const Value& v,
                  const std::string& path) {
    const Place at = v.At;
    // Shared by all kinds held as integers: refuses a property without a setter and reports what
    // the setter throws at the place of the value.
    auto setInt = [&](int64_t n) {
      if (!info.SetInt) Fail("the property is read-only", path, at);
      Guard(path, at, [&] { info.SetInt(obj, n); });
    };
    switch (info.Kind) {
      case pkInteger:
        if (v.K != Value::Integer) Expect("an integer", path, at);
        // Checked before the setter runs, because setters cast to narrower types: the font's
        // Charset accepts 0..255, so 256 is refused here rather than cut down.
        if (v.Int < info.Min || v.Int > info.Max)
          Fail("the value " + std::to_string(v.Int) + " is outside " + std::to_string(info.Min) +
                   ".." + std::to_string(info.Max),
               path, at);
        setInt(v.Int);
        return;
      case pkBoolean:
        if (v.K == Value::Ident && SameName(v.Text, "True")) return setInt(1);
        if (v.K == Value::Ident && SameName(v.Text, "False")) return setInt(0);
        Expect("True or False", path, at);
      case pkString:
        if (v.K != Value::String) Expect("a string in double quotes", path, at);
        if (!info.SetString) Fail("the property is read-only", path, at);
        Guard(path, at, [&] { info.SetString(obj, v.Text); });
        return;
      case pkEnum:
        if (v.K != Value::Ident) Expect("an identifier", path, at);
        for (const TKDIdent& id : *info.Idents)
          if (SameName(id.Name, v.Text)) return setInt(id.Value);
        Fail(v.Text + " is not a value of this property (" + Choices(info) + ")", path, at);
      case pkSet: {
        // A number is accepted as well, since sets containing bits without names are written that
        // way. For the font's Style the limit is 255.
        if (v.K == Value::Integer) {
          if (v.Int < 0 || v.Int > info.Max)
            Fail("the value " + std::to_string(v.Int) + " does not fit the set", path, at);
          return setInt(v.Int);
        }
        if (v.K != Value::Set) Expect("a set [member, ...]", path, at);
        uint64_t bits = 0;
        // Members with bit numbers 0 and 2 give 1 | 4 = 5. A repeated member sets the same bit
        // again and changes nothing, and [] gives 0.
        for (size_t i = 0; i < v.Members.size(); ++i) {
          const TKDIdent* found = nullptr;
          for (const TKDIdent& id : *info.Idents)
            if (SameName(id.Name, v.Members[i])) found = &id;
          // MemberPlaces runs parallel to Members, so the error points at the wrong member rather
          // than at the start of the set.
          if (!found)
            Fail(v.Members[i] + " is not a member of this set (" + Choices(info) + ")", path,
                 v.MemberPlaces[i]);
          bits |= uint64_t{1} << found->Value;
        }
        return setInt(static_cast<int64_t>(bits));
      }
      case pkColor: {
        if (v.K == Value::Ident) {
          TColor c = 0;
          if (!IdentToColor(v.Text, c)) Fail(v.Text + " is not a colour name", path, at);
          return setInt(c);
        }
        if (v.K != Value::Integer) Expect("a colour name or number", path, at);
        if (v.Int < INT32_MIN || v.Int > int64_t{UINT32_MAX})
          Fail("the colour " + std::to_string(v.Int) + " does not fit 32 bits", path, at);
        // Both signed and unsigned spellings of 32 bits are allowed: -1 and 0xFFFFFFFF pass
        // through uint32_t to the same 4294967295 and so give the same colour.
        return setInt(static_cast<TColor>(static_cast<uint32_t>(v.Int)));
      }
      case pkObject:
        // nil is accepted only for an optional object, which can be removed. An object that always
        // exists is set through its parts.
        if (v.K == Value::Nil && info.ClearObject) {
          Guard(path, at, [&] { info.ClearObject(obj); });
          return;
        }
        Fail("the properties of " + info.Name + " are given one by one, as " + info.Name +
                 ".Name = value",
             path, at);
      case pkCollection:
        if (v.K != Value::Items) Expect("a collection < item ... end >", path, at);
        return ReadCollection(obj, info, v, path);
      case pkPicture:
        if (!info.SetPicture) Fail("the property is read-only", path, at);
        if (v.K == Value::Nil) {
          Guard(path, at, [&] { info.SetPicture(obj, nullptr); });
          return;
        }
        if (v.K != Value::Graphic) Expect("a picture (TClassName { data }) or nil", path, at);
        return ReadPicture(obj, info, v, path);
      case pkComponent: {
        if (!info.SetComponent) Fail("the property is read-only", path, at);
        TComponent* c = nullptr;
        if (v.K == Value::Ident) {
          // The root is compared separately and comes before the components it owns. If the
          // description calls its root KDStyle1 but the component is named Main, a reference by
          // either name gives the root.
          const bool isRoot =
              SameName(v.Text, root_.Name()) || (!rootName_.empty() && SameName(v.Text, rootName_));
          c = isRoot ? &root_ : root_.FindComponent(v.Text);
          if (!c) Fail("there is no component named " + v.Text, path, at);
        } else if (v.K != Value::Nil) {
          Expect("a component name or nil", path, at);
        }
        Guard(path, at, [&] { info.SetComponent(obj, c); });
        return;
      }
    }
  }

  static std::string Choices(const TKDPropInfo& info) {
    std::string s = "one of ";
    for (size_t i = 0; i < info.Idents->size(); ++i) s += (i ? ", " : "") + (*info.Idents)[i].Name;
    return s;
  }

  // Replaces the contents instead of merging: the items present before are cleared and one is
  // added for each item in the description, in order.
  void ReadCollection(TPersistent& obj, const TKDPropInfo& info, const Value& v,
                      const std::string& path) {
    auto* coll = dynamic_cast<TCollection*>(Guard(path, v.At, [&] { return info.GetObject(obj); }));
    if (!coll) Fail("the property is not a collection", path, v.At);
    // Both the normal and the failing path call EndUpdate exactly once, so the collection does not
    // stay in its updating state after an error.
    coll->BeginUpdate();
    try {
      coll->Clear();
      for (size_t i = 0; i < v.List.size(); ++i) {
        const std::string itemPath = path + "[" + std::to_string(i) + "]";
        TCollectionItem* item = Guard(itemPath, v.List[i].At, [&] { return coll->Add(); });
        Props(*item, v.List[i].Props, itemPath);
      }
    } catch (...) {
      coll->EndUpdate();
      throw;
    }
    coll->EndUpdate();
  }

  static void ReadPicture(TPersistent& obj, const TKDPropInfo& info, const Value& v,
                          const std::string& path) {
    // Must come before CreateGraphic, so that the standard graphic classes can be found by name.
    RegisterStandardGraphics();
    std::unique_ptr<TGraphic> g = CreateGraphic(v.Text);
    if (!g) Fail(v.Text + " is not a graphic class", path, v.At);
    try {
      // No data is what an empty graphic (one never loaded) writes: it reads back empty.
      std::istringstream in(v.Data);
      if (!v.Data.empty()) g->LoadFromStream(in);
    } catch (const std::exception& e) {
      Fail(std::string("the picture data is not valid (") + e.what() + ")", path, v.At);
    }
    TPicture pic;
    pic.TakeGraphic(std::move(g));
    // pic lives only until this function returns; the setter has to copy it and not keep the
    // pointer.
    Guard(path, v.At, [&] { info.SetPicture(obj, &pic); });
  }

  TComponent& root_;
  const std::string rootName_;
  std::vector<TComponent*> loading_;
  std::vector<Entry> components_;
};

}  // namespace

// Puts every component the root owns directly under it, in order of ownership. Containers are not
// reflected here; NestedSnapshot keeps them.
Object Snapshot(TComponent& root, bool full) {
  Writer w(full);
  Object o = w.Component(root);
  for (int32_t i = 0; i < root.ComponentCount(); ++i)
    o.Children.push_back(w.Component(*root.Components(i)));
  return o;
}

namespace {

// The full snapshot of root, read from tree, with the components nested as tree nests them, so
// that reading it again inserts each into the same container. Components root made itself
// (not in the description) follow at the top level.
Object NestedSnapshot(TComponent& root, const Object& tree, const std::vector<Entry>& read) {
  Writer w(true);
  std::map<const Object*, TComponent*> readInto;
  // Maps each block to its component by the block's address, so tree must be the same object that
  // was passed to Read.
  for (const Entry& e : read) readInto[e.Node] = e.C;
  // A std::function rather than a plain lambda, because copy calls itself for the nested blocks.
  const std::function<Object(const Object&, TComponent&)> copy = [&](const Object& node,
                                                                     TComponent& c) {
    Object o = w.Component(c);
    for (const Object& child : node.Children) o.Children.push_back(copy(child, *readInto[&child]));
    return o;
  };
  Object o = copy(tree, root);
  for (int32_t i = 0; i < root.ComponentCount(); ++i) {
    TComponent* c = root.Components(i);
    const bool described =
        std::any_of(read.begin(), read.end(), [c](const Entry& e) { return e.C == c; });
    if (!described) o.Children.push_back(w.Component(*c));
  }
  return o;
}

}  // namespace

std::unique_ptr<TComponent> Create(const Object& tree) {
  const std::string path = tree.Name.empty() ? tree.Class : tree.Name;
  const TKDStreamClass* cls = StreamRegistry().Find(tree.Class);
  if (!cls)
    throw EKDReadError("the class " + tree.Class + " is not registered", path, tree.At.Line,
                       tree.At.Column);
  if (!cls->Create)
    throw EKDReadError("the class " + tree.Class + " cannot be created by name", path, tree.At.Line,
                       tree.At.Column);
  // Created without an owner and held by the unique_ptr, so an error while reading destroys the
  // root.
  std::unique_ptr<TComponent> root(cls->Create(nullptr));
  // Named before reading, because references to the root are compared with its name.
  root->SetName(tree.Name);
  Reader(*root).Read(tree);
  return root;
}

void Fill(const Object& tree, TComponent& root) {
  const std::string path = tree.Name.empty() ? tree.Class : tree.Name;
  if (!SameName(tree.Class, root.ClassName()))
    throw EKDReadError(
        "the description is of class " + tree.Class + ", the component is a " + root.ClassName(),
        path, tree.At.Line, tree.At.Column);
  const TKDStreamClass* cls = StreamRegistry().Find(root.ClassName());
  // Create is required even though root exists, because the description is first read into a fresh
  // component.
  if (!cls || !cls->Create)
    throw EKDReadError(std::string("the class ") + root.ClassName() + " cannot be created by name",
                       path, tree.At.Line, tree.At.Column);
  // Read into a fresh object; only a description that reads without error reaches the root.
  Object copy;
  {
    std::unique_ptr<TComponent> fresh(cls->Create(nullptr));
    // The fresh component takes the root's own name, so references to it are recorded under the
    // name that the second reading will find. The description's name for the root goes to the
    // Reader separately.
    fresh->SetName(root.Name());
    Reader reader(*fresh, tree.Name);
    reader.Read(tree);
    // Taken while fresh still exists. The copy refers to components by name, not by pointer, so it
    // stays usable after fresh is destroyed at the end of the block.
    copy = NestedSnapshot(*fresh, tree, reader.Components());
  }
  // The copy is complete, so a property missing from the description arrives with the value it has
  // in the fresh component and overwrites the root's earlier value.
  Reader(root).Read(copy);
}

}  // namespace kd::stream
