// The class registry of form descriptions, the platform classes registered from the start, and
// the reading and writing entry points.
#include "platform/KDStream.h"

#include <strings.h>

#include "platform/KDStreamTree.h"

namespace kd {

namespace {

std::string ReadErrorMessage(const std::string& problem, const std::string& path, int32_t line,
                             int32_t column) {
  std::string what = path.empty() ? "Error reading the description" : "Error reading " + path;
  return what + " at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
         problem;
}

void RegisterFont(TKDStreamRegistry& reg) {
  // The identifier tables are static and shared, because each property keeps a shared pointer to
  // its table.
  static const auto pitches = std::make_shared<const TKDIdents>(
      TKDIdents{KD_IDENT(fpDefault), KD_IDENT(fpVariable), KD_IDENT(fpFixed)});
  static const auto styles = std::make_shared<const TKDIdents>(TKDIdents{
      KD_IDENT(fsBold), KD_IDENT(fsItalic), KD_IDENT(fsUnderline), KD_IDENT(fsStrikeOut)});
  // Defaults are taken from a default-constructed font, so the values left out when writing are
  // the ones a new font already has.
  const TFont plain;
  TKDClassBuilder<TFont>(reg, "TFont", "TPersistent")
      .IntP(
          "Charset", [](TFont& f) { return f.Charset(); },
          [](TFont& f, int64_t v) { f.SetCharset(static_cast<TFontCharset>(v)); }, plain.Charset(),
          0, 255)
      .ColorP(
          "Color", [](TFont& f) { return f.Color(); },
          [](TFont& f, int64_t v) { f.SetColor(static_cast<TColor>(v)); }, plain.Color())
      .IntP(
          "Height", [](TFont& f) { return f.Height(); },
          [](TFont& f, int64_t v) { f.SetHeight(static_cast<int32_t>(v)); }, plain.Height())
      .StrP(
          "Name", [](TFont& f) { return f.Name(); },
          [](TFont& f, const std::string& v) { f.SetName(v); }, plain.Name())
      .EnumP(
          "Pitch", [](TFont& f) { return f.Pitch(); },
          [](TFont& f, int64_t v) { f.SetPitch(static_cast<TFontPitch>(v)); }, plain.Pitch(),
          pitches)
      .SetP(
          "Style", [](TFont& f) { return f.Style().Value(); },
          [](TFont& f, int64_t v) { f.SetStyle(TFontStyles::FromValue(static_cast<uint8_t>(v))); },
          0, styles, 255)
      // Accepted when reading (a friendlier way to give the height); Height is what is written.
      .IntP(
          "Size", nullptr, [](TFont& f, int64_t v) { f.SetSize(static_cast<int32_t>(v)); },
          std::nullopt, 1, 32767);
}

}  // namespace

EKDReadError::EKDReadError(const std::string& problem, const std::string& path, int32_t line,
                           int32_t column)
    : EReadError(ReadErrorMessage(problem, path, line, column)),
      Problem(problem),
      Path(path),
      Line(line),
      Column(column) {}

// The kinds falling to default (integer, Boolean, enumeration, set and colour) all go through
// GetInt.
bool TKDPropInfo::Readable() const {
  switch (Kind) {
    case pkString:
      return static_cast<bool>(GetString);
    case pkObject:
    case pkCollection:
      return static_cast<bool>(GetObject);
    case pkPicture:
      return static_cast<bool>(GetPicture);
    case pkComponent:
      return static_cast<bool>(GetComponent);
    default:
      return static_cast<bool>(GetInt);
  }
}

// Readability is tested first because the tests below call the getters, and calling an empty
// std::function throws. A Stored function then overrides the default: with DefaultInt 0 and no
// Stored, the value 0 is left out and 4 is written.
bool TKDPropInfo::IsStored(TPersistent& obj) const {
  if (!Readable()) return false;
  if (Stored) return Stored(obj);
  switch (Kind) {
    case pkString:
      return !DefaultString || GetString(obj) != *DefaultString;
    // HasObject is asked rather than GetObject, because the getter of an optional object would
    // create it.
    case pkObject:
      return !HasObject || HasObject(obj);
    case pkCollection:
      return true;
    case pkPicture: {
      const TPicture* p = GetPicture(obj);
      return p && p->Graphic();
    }
    case pkComponent:
      return GetComponent(obj) != nullptr;
    default:
      return !DefaultInt || GetInt(obj) != *DefaultInt;
  }
}

// The builders get this registry explicitly. Going through StreamRegistry() here would re-enter
// the initialisation of the static object that is still being constructed.
TKDStreamRegistry::TKDStreamRegistry() {
  Register("TPersistent", "");
  Register("TCollection", "TPersistent");
  Register("TCollectionItem", "TPersistent");
  TKDClassBuilder<TComponent>(*this, "TComponent", "TPersistent").Int("Tag", &TComponent::Tag);
  RegisterFont(*this);
}

// An earlier registration is emptied and reused in place, so pointers to the class stay valid
// while its old properties and functions are gone. The parent is kept only as a name and looked up
// when needed, so it may be registered later.
TKDStreamClass& TKDStreamRegistry::Register(const std::string& name, const std::string& parent) {
  for (auto& c : classes_) {
    if (strcasecmp(c->Name.c_str(), name.c_str()) == 0) {
      *c = TKDStreamClass{};
      c->Name = name;
      c->Parent = parent;
      return *c;
    }
  }
  // Each class is allocated on its own, so references returned earlier survive growth of the
  // vector.
  classes_.push_back(std::make_unique<TKDStreamClass>());
  classes_.back()->Name = name;
  classes_.back()->Parent = parent;
  return *classes_.back();
}

const TKDStreamClass* TKDStreamRegistry::Find(const std::string& name) const {
  for (const auto& c : classes_)
    if (strcasecmp(c->Name.c_str(), name.c_str()) == 0) return c.get();
  return nullptr;
}

std::vector<const TKDPropInfo*> TKDStreamRegistry::Properties(const std::string& className) const {
  // The chain from the class up to its root (guarding against a loop of parent names).
  std::vector<const TKDStreamClass*> chain;
  for (const TKDStreamClass* c = Find(className); c && chain.size() < 64; c = Find(c->Parent)) {
    chain.push_back(c);
    if (c->Parent.empty()) break;
  }
  std::vector<const TKDPropInfo*> props;
  // The chain was collected from the class upwards; walking it backwards puts the root's
  // properties first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const TKDPropInfo& p : (*it)->Properties) {
      bool replaced = false;
      for (const TKDPropInfo*& q : props) {
        if (strcasecmp(q->Name.c_str(), p.Name.c_str()) == 0) {
          // An override takes the ancestor's position: A, B in the parent and b, C in the child
          // give A, b, C. The pointers lead into the registered classes, so adding properties to a
          // class or registering it again can invalidate them.
          q = &p;
          replaced = true;
          break;
        }
      }
      if (!replaced) props.push_back(&p);
    }
  }
  return props;
}

// Searches the merged list, so an overriding property is found instead of the ancestor's.
const TKDPropInfo* TKDStreamRegistry::FindProperty(const std::string& className,
                                                   const std::string& name) const {
  for (const TKDPropInfo* p : Properties(className))
    if (strcasecmp(p->Name.c_str(), name.c_str()) == 0) return p;
  return nullptr;
}

const std::function<void(TComponent&, TComponent&)>* TKDStreamRegistry::InsertChild(
    const std::string& className) const {
  int guard = 0;
  for (const TKDStreamClass* c = Find(className); c && guard < 64; c = Find(c->Parent), ++guard) {
    // The search starts at the class itself, so the nearest InsertChild wins over those of its
    // ancestors.
    if (c->InsertChild) return &c->InsertChild;
    if (c->Parent.empty()) break;
  }
  return nullptr;
}

TKDStreamRegistry& StreamRegistry() {
  // Constructed on first use, so registrations made during static initialisation elsewhere find it
  // ready.
  static TKDStreamRegistry registry;
  return registry;
}

// A name that is not an identifier would be written but could not be read back.
std::string WriteComponent(TComponent& root) {
  const stream::Object tree = stream::Snapshot(root, false);
  // Empty names pass. Checking the root and one level of children is enough, because Snapshot
  // lists the owned components directly under the root.
  const auto check = [](const stream::Object& o) {
    if (!o.Name.empty() && !stream::IsIdentifier(o.Name))
      throw EStreamError("Cannot write " + o.Name +
                         ": a component name must be an identifier to be read back");
  };
  check(tree);
  for (const stream::Object& child : tree.Children) check(child);
  return stream::Print(tree);
}

// The parsed tree is a temporary that lives until Create returns, which covers the pointers to its
// nodes kept during reading.
std::unique_ptr<TComponent> ReadComponent(const std::string& text) {
  return stream::Create(stream::Parse(text));
}

void ReadComponentInto(const std::string& text, TComponent& root) {
  stream::Fill(stream::Parse(text), root);
}

}  // namespace kd
