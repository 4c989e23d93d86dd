// Form descriptions: the text format, defaults that are not written, round trips of every kind
// of property, errors with the property and place they name, loading state and Loaded, and
// reading into an existing component without leaving it half replaced.
#include "platform/KDStream.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

// RegisterTestClasses lists these names with KD_IDENT, which lets a description say shSquare
// instead of a number. A value added here needs an entry there too.
enum TShape { shCircle, shSquare, shTriangle };
enum TFlag { flA, flB, flC };
using TFlags = TSet<TFlag, uint8_t>;

class TTestPoint : public TPersistent {
 public:
  const char* ClassName() const override { return "TTestPoint"; }
  int32_t X = 0, Y = 0;
};

class TTestItem : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  const char* ClassName() const override { return "TTestItem"; }
  int32_t Value = 0;
  std::string Label;
};

// Has a property for each kind the tests cover. The initial values here must match the defaults
// given in RegisterTestClasses (Limit 10, Enabled true, Flags [flA], Color clWindow): a property
// is left out of the text when it equals its registered default, so a mismatch would make a fresh
// widget write properties.
class TWidget : public TComponent {
 public:
  // The factory decides the class of each item the collection creates; Item() relies on it being
  // TTestItem.
  explicit TWidget(TComponent* owner)
      : TComponent(owner), Items(this, [](TCollection* c) { return new TTestItem(c); }) {}
  const char* ClassName() const override { return "TWidget"; }

  int32_t Count = 0;
  int32_t Limit = 10;  // the setter refuses negative values
  uint8_t Small = 0;
  bool Enabled = true;
  std::string Caption;
  TShape Shape = shCircle;
  TFlags Flags{flA};
  TColor Color = clWindow;
  TTestPoint Origin;
  std::unique_ptr<TTestPoint> Extra;  // optional: created on first use
  TCollection Items;
  std::unique_ptr<TPicture> Picture;
  // Not owned: it points to a component that has its own owner, and is written as that component's
  // name.
  TWidget* Buddy = nullptr;
  TComponent* Container = nullptr;  // the component whose block held this one

  // What reading saw.
  bool LoadingWhileRead = false;
  int LoadedCalls = 0;
  // Counts the calls so that tests can tell one from none or two. The base call has to stay, since
  // it clears csLoading.
  void Loaded() override {
    ++LoadedCalls;
    TComponent::Loaded();
  }
  TTestItem* Item(int i) const { return static_cast<TTestItem*>(Items.Items(i)); }
};

void RegisterTestClasses() {
  static bool done = false;
  // The fixture calls this before each test; the flag keeps the classes from being registered
  // again in the same process.
  if (done) return;
  done = true;
  RegisterStandardGraphics();
  const auto shapes = std::make_shared<const TKDIdents>(
      TKDIdents{KD_IDENT(shCircle), KD_IDENT(shSquare), KD_IDENT(shTriangle)});
  const auto flags =
      std::make_shared<const TKDIdents>(TKDIdents{KD_IDENT(flA), KD_IDENT(flB), KD_IDENT(flC)});
  // Neither this class nor TTestItem is marked Creatable: the points are a member or made by the
  // Extra accessor, and the items come from the collection's factory.
  TKDClassBuilder<TTestPoint>("TTestPoint", "TPersistent")
      .Int("X", &TTestPoint::X)
      .Int("Y", &TTestPoint::Y);
  TKDClassBuilder<TTestItem>("TTestItem", "TCollectionItem")
      .Int("Value", &TTestItem::Value)
      .Str("Label", &TTestItem::Label);
  // The writer follows the order of registration, so moving a property here changes the texts
  // expected below. StoredIf applies to the property just before it, so an empty Items collection
  // is not written.
  TKDClassBuilder<TWidget>("TWidget", "TComponent")
      .Creatable()
      .InsertChild([](TComponent& container, TComponent& child) {
        // Called with the component whose block encloses the child, which may be a nested one
        // rather than the root. A child of another class is accepted but nothing is recorded for
        // it.
        if (auto* w = dynamic_cast<TWidget*>(&child)) w->Container = &container;
      })
      .IntP(
          "Count", [](TWidget& w) { return w.Count; },
          [](TWidget& w, int64_t v) {
            w.Count = static_cast<int32_t>(v);
            // The loading state is sampled in this setter, so a block that leaves out Count keeps
            // LoadingWhileRead false. Tests that check the flag must give Count in every block.
            w.LoadingWhileRead = w.ComponentState().Contains(csLoading);
          },
          0)
      .IntP(
          "Limit", [](TWidget& w) { return w.Limit; },
          [](TWidget& w, int64_t v) {
            // Thrown before the assignment, so a refused value leaves Limit as it was. The reader
            // reports it as an EKDReadError with the path and place of the value.
            if (v < 0) throw EKeldocError("Limit must not be negative");
            w.Limit = static_cast<int32_t>(v);
          },
          10)
      .IntP(
          "Small", [](TWidget& w) { return w.Small; },
          [](TWidget& w, int64_t v) { w.Small = static_cast<uint8_t>(v); }, 0, 0, 255)
      .Bool("Enabled", &TWidget::Enabled, true)
      .Str("Caption", &TWidget::Caption)
      .Enum("Shape", &TWidget::Shape, shCircle, shapes)
      .Set("Flags", &TWidget::Flags, TFlags{flA}, flags)
      .Color("Color", &TWidget::Color, clWindow)
      .Object("Origin", [](TWidget& w) -> TTestPoint& { return w.Origin; })
      .OptionalObject(
          "Extra", [](TWidget& w) { return w.Extra != nullptr; },
          [](TWidget& w) -> TTestPoint& {
            // Creates the point on first access, as when Extra.Y is read from a text. The test for
            // existence above lets the writer skip a missing object without creating it.
            if (!w.Extra) w.Extra = std::make_unique<TTestPoint>();
            return *w.Extra;
          },
          [](TWidget& w) { w.Extra.reset(); })
      .Collection("Items", [](TWidget& w) -> TCollection& { return w.Items; })
      .StoredIf([](TWidget& w) { return w.Items.Count() > 0; })
      .Picture(
          "Picture", [](TWidget& w) { return w.Picture.get(); },
          [](TWidget& w, const TPicture* p) {
            // Null stands for nil in the text and removes the picture; otherwise one is created if
            // needed before the content is assigned.
            if (!p) return w.Picture.reset();
            if (!w.Picture) w.Picture = std::make_unique<TPicture>();
            w.Picture->Assign(*p);
          })
      .Component("Buddy", &TWidget::Buddy)
      // Legacy name, read only: adds to Count.
      .IntP(
          "OldCount", nullptr, [](TWidget& w, int64_t v) { w.Count += static_cast<int32_t>(v); },
          std::nullopt);
}

class StreamTest : public testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }
  // The caller owns the root, and through it the components described inside. Read errors pass
  // through as EKDReadError.
  static std::unique_ptr<TWidget> Read(const std::string& text) {
    return ReadComponentAs<TWidget>(text);
  }
};

TEST_F(StreamTest, WritesTheStoredPropertiesInBlocks) {
  TWidget w(nullptr);
  w.SetName("W1");
  // Owned by w, which frees it, so the test has no delete for it.
  auto* w2 = new TWidget(&w);
  w2->SetName("W2");
  w.Count = 3;
  w.Caption = "say \"hi\"\n";
  w.Shape = shSquare;
  w.Flags = {flA, flC};
  w.Color = clRed;
  w.Origin.X = 5;
  static_cast<TTestItem*>(w.Items.Add())->Value = 7;
  // This item has default values throughout, yet it must still be written as an empty item block,
  // or the collection would come back with one item instead of two.
  w.Items.Add();
  w.Buddy = w2;
  // This colour has no name to write, so it comes out as eight hexadecimal digits, while clRed is
  // written by name.
  w2->Color = 0x00336699;
  // The default is [flA], not the empty set, so clearing the flags is a difference and is written
  // as [].
  w2->Flags = {};
  // A component's own properties come before its children, so Buddy names W2 ahead of the block
  // that describes it; the reader has to cope with such forward references.
  EXPECT_EQ(WriteComponent(w),
            "object W1: TWidget\n"
            "  Count = 3\n"
            "  Caption = \"say \\\"hi\\\"\\n\"\n"
            "  Shape = shSquare\n"
            "  Flags = [flA, flC]\n"
            "  Color = clRed\n"
            "  Origin.X = 5\n"
            "  Items = <\n"
            "    item\n"
            "      Value = 7\n"
            "    end\n"
            "    item\n"
            "    end>\n"
            "  Buddy = W2\n"
            "  object W2: TWidget\n"
            "    Flags = []\n"
            "    Color = 0x00336699\n"
            "  end\n"
            "end\n");
}

TEST_F(StreamTest, DefaultsAreNotWritten) {
  TWidget w(nullptr);
  w.SetName("W");
  EXPECT_EQ(WriteComponent(w), "object W: TWidget\nend\n");
  // Changed and changed back: still the default. An optional object that exists is written
  // only through its properties that differ.
  w.Limit = 11;
  // What counts is the present value against the default, not whether the property was ever set.
  w.Limit = 10;
  w.Extra = std::make_unique<TTestPoint>();
  w.Picture = std::make_unique<TPicture>();  // a picture without a graphic stores nothing
  EXPECT_EQ(WriteComponent(w), "object W: TWidget\nend\n");
  // Only Y differs, so the text has the dotted name Extra.Y and nothing for X, which is still 0.
  w.Extra->Y = 2;
  EXPECT_EQ(WriteComponent(w), "object W: TWidget\n  Extra.Y = 2\nend\n");
}

TEST_F(StreamTest, EveryKindRoundTrips) {
  TWidget w(nullptr);
  w.SetName("Root");
  auto* child = new TWidget(&w);
  child->SetName("Child");
  // The lowest 32-bit value, built by subtraction because 2147483648 does not fit an int and
  // negating it would give a wider type. Limit takes the other end of the range.
  w.Count = -2147483647 - 1;
  w.Limit = 2147483647;
  w.Small = 255;
  w.Enabled = false;
  // Mixes what the writer treats differently: a complete UTF-8 sequence (C3 A9) is kept, while the
  // lone byte B7, the control byte 01 and the backslash must be escaped.
  w.Caption = "tab\there \xC3\xA9 \xB7 \x01 back\\slash";
  w.Shape = shTriangle;
  w.Flags = {flB, flC};
  w.Color = clWindowText;
  w.Origin.X = -4;
  w.Origin.Y = 9;
  w.Extra = std::make_unique<TTestPoint>();
  w.Extra->X = 1;
  auto* item = static_cast<TTestItem*>(w.Items.Add());
  item->Value = 42;
  item->Label = "first";
  TBitmap bmp(3, 2, pf24bit);
  // Two opposite corners get different colours, so rows or columns that come back flipped would
  // show in the pixel checks below.
  bmp.SetPixelColor(0, 0, clRed);
  bmp.SetPixelColor(2, 1, clBlue);
  w.Picture = std::make_unique<TPicture>();
  w.Picture->SetGraphic(&bmp);
  w.Buddy = child;
  // Together with w.Buddy this makes a cycle, so neither reference can be settled by creating the
  // components in some suitable order.
  child->Buddy = &w;  // a reference to the root itself
  child->Count = 5;

  const std::string text = WriteComponent(w);
  std::unique_ptr<TWidget> r = Read(text);
  // Writing again compares every stored property at once. A value that the writer left out would
  // be missing from both texts, which is why the fields are also checked one by one.
  EXPECT_EQ(WriteComponent(*r), text);
  EXPECT_EQ(r->Name(), "Root");
  EXPECT_EQ(r->Count, w.Count);
  EXPECT_EQ(r->Limit, w.Limit);
  EXPECT_EQ(r->Small, 255);
  EXPECT_FALSE(r->Enabled);
  EXPECT_EQ(r->Caption, w.Caption);
  EXPECT_EQ(r->Shape, shTriangle);
  EXPECT_EQ(r->Flags, (TFlags{flB, flC}));
  EXPECT_EQ(r->Color, clWindowText);
  EXPECT_EQ(r->Origin.Y, 9);
  ASSERT_TRUE(r->Extra);
  EXPECT_EQ(r->Extra->X, 1);
  ASSERT_EQ(r->Items.Count(), 1);
  EXPECT_EQ(r->Item(0)->Label, "first");
  ASSERT_TRUE(r->Picture && r->Picture->Graphic());
  EXPECT_STREQ(r->Picture->Graphic()->ClassName(), "TBitmap");
  const auto& rb = static_cast<const TBitmap&>(*r->Picture->Graphic());
  EXPECT_EQ(rb.Width(), 3);
  EXPECT_EQ(rb.PixelColor(0, 0), clRed);
  EXPECT_EQ(rb.PixelColor(2, 1), clBlue);
  ASSERT_EQ(r->ComponentCount(), 1);
  auto* rc = dynamic_cast<TWidget*>(r->Components(0));
  ASSERT_NE(rc, nullptr);
  // The references must lead to the newly read components, not to the ones they were written from.
  EXPECT_EQ(r->Buddy, rc);
  EXPECT_EQ(rc->Buddy, r.get());
  EXPECT_EQ(rc->Count, 5);
}

// A graphic without data (an encoded image never loaded) is written as an empty block and
// read back as an empty graphic of its class.
TEST_F(StreamTest, EmptyGraphicRoundTrips) {
  TWidget w(nullptr);
  w.Picture = std::make_unique<TPicture>();
  w.Picture->TakeGraphic(std::make_unique<TPngImage>());
  const std::string text = WriteComponent(w);
  std::unique_ptr<TWidget> r = Read(text);
  ASSERT_TRUE(r->Picture && r->Picture->Graphic());
  EXPECT_STREQ(r->Picture->Graphic()->ClassName(), "TPngImage");
  // The class survives although there is no data. This differs from a picture without a graphic,
  // which stores nothing at all.
  EXPECT_TRUE(r->Picture->Graphic()->Empty());
  EXPECT_EQ(WriteComponent(*r), text);
}

TEST_F(StreamTest, StringsKeepEveryByteAndStayReadable) {
  struct Case {
    const char* name;
    // A std::string, because one value contains a zero byte: that literal is given with its length
    // 3, as otherwise it would end after the "a".
    std::string value;
    const char* written;
  };
  const Case cases[] = {
      {"plain", "Heading 1", "\"Heading 1\""},
      {"quotes and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"controls", std::string("\n\r\t\x01\x7F", 5), "\"\\n\\r\\t\\x01\\x7F\""},
      {"utf-8 stays", "caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      {"lone 8-bit byte", "\xB7", "\"\\xB7\""},
      {"cut utf-8 sequence", "\xE2\x82", "\"\\xE2\\x82\""},
      {"nul", std::string("a\0b", 3), "\"a\\x00b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWidget w(nullptr);
    w.Caption = c.value;
    const std::string text = WriteComponent(w);
    // The line break after the expected text makes the match cover the whole value; without it, a
    // longer value with the same beginning would also pass.
    EXPECT_NE(text.find(std::string("Caption = ") + c.written + "\n"), std::string::npos) << text;
    EXPECT_EQ(Read(text)->Caption, c.value);
  }
}

TEST_F(StreamTest, ReadsHandWrittenText) {
  std::unique_ptr<TWidget> w = Read(
      "// a comment line\n"
      "OBJECT w: twidget   // names and keywords ignore case\n"
      "count=0x10 shape = SHSQUARE flags=[ ] color = 0xFF000008\n"
      "Enabled = true  Items = <item Label = \"x\" end item end>\n"
      "OldCount = 2\n"
      "Picture = nil  Extra = nil  Buddy = nil\n"
      "end");
  EXPECT_EQ(w->Count, 18);  // 16, then the legacy property adds 2
  EXPECT_EQ(w->Shape, shSquare);
  EXPECT_TRUE(w->Flags.Empty());
  // The colour was given as a number and must equal the named constant, so both spellings lead to
  // the same value.
  EXPECT_EQ(w->Color, clWindowText);
  // The second entry, "item end", sets nothing but still counts as an item.
  EXPECT_EQ(w->Items.Count(), 2);
  EXPECT_EQ(w->Item(0)->Label, "x");
  // The write-only legacy property is never written.
  EXPECT_EQ(WriteComponent(*w).find("OldCount"), std::string::npos);
}

TEST_F(StreamTest, ErrorsNameThePropertyAndItsPlace) {
  struct Case {
    const char* name;
    const char* text;
    const char* path;
    // Both count from 1, and path is empty when the error comes before the root has a name.
    int line, column;
    const char* problem;  // a part of the problem text
  };
  // An unknown name is reported where the name starts and a bad value where the value starts: in "
  // Count = "3"" the name is at column 3 and the value at column 11. For a truncated text the
  // place is where the text ends, so "  Count =" gives column 10; an open string is the exception
  // and gives its opening quote.
  const Case cases[] = {
      {"unknown property", "object W: TWidget\n  Cont = 3\nend\n", "W.Cont", 2, 3,
       "TWidget has no property Cont"},
      {"integer expected", "object W: TWidget\n  Count = \"3\"\nend\n", "W.Count", 2, 11,
       "an integer is expected"},
      {"out of range", "object W: TWidget\n  Small = 256\nend\n", "W.Small", 2, 11,
       "outside 0..255"},
      {"too large", "object W: TWidget\n  Count = 99999999999999999999\nend\n", "W.Count", 2, 11,
       "too large"},
      {"unknown enum value", "object W: TWidget\n  Shape = shHexagon\nend\n", "W.Shape", 2, 11,
       "shHexagon is not a value of this property (one of shCircle, shSquare, shTriangle)"},
      {"unknown set member", "object W: TWidget\n  Flags = [flA, flZ]\nend\n", "W.Flags", 2, 17,
       "flZ is not a member"},
      {"bad colour", "object W: TWidget\n  Color = clPuce\nend\n", "W.Color", 2, 11,
       "clPuce is not a colour name"},
      {"boolean", "object W: TWidget\n  Enabled = 1\nend\n", "W.Enabled", 2, 13,
       "True or False is expected"},
      {"setter refuses", "object W: TWidget\n  Limit = -1\nend\n", "W.Limit", 2, 11,
       "Limit must not be negative"},
      {"nested unknown", "object W: TWidget\n  Origin.Z = 1\nend\n", "W.Origin.Z", 2, 3,
       "TTestPoint has no property Z"},
      {"not an object", "object W: TWidget\n  Count.X = 1\nend\n", "W.Count", 2, 3,
       "not an object"},
      {"object given a value", "object W: TWidget\n  Origin = 1\nend\n", "W.Origin", 2, 12,
       "given one by one"},
      {"item property",
       "object W: TWidget\n  Items = <\n    item\n      Value = x\n    end>\nend\n",
       "W.Items[0].Value", 4, 15, "an integer is expected"},
      {"unknown reference", "object W: TWidget\n  Buddy = Nobody\nend\n", "W.Buddy", 2, 11,
       "no component named Nobody"},
      {"unknown class", "object W: TWidget\n  object X: TNothing\n  end\nend\n", "W.X", 2, 3,
       "TNothing is not registered"},
      {"unknown graphic class", "object W: TWidget\n  Picture = TPicasso {00}\nend\n", "W.Picture",
       2, 13, "TPicasso is not a graphic class"},
      {"bad picture data", "object W: TWidget\n  Picture = TBitmap {424D00}\nend\n", "W.Picture", 2,
       13, "picture data is not valid"},
      {"bad hex digit", "object W: TWidget\n  Picture = TBitmap { 4G }\nend\n", "W.Picture", 2, 24,
       "'G' is not a hexadecimal digit"},
      {"odd hex digits", "object W: TWidget\n  Picture = TBitmap { 424 }\nend\n", "W.Picture", 2,
       25, "odd number"},
      {"missing equals", "object W: TWidget\n  Count 3\nend\n", "W.Count", 2, 9, "'=' is expected"},
      {"duplicate child",
       "object W: TWidget\n  object A: TWidget\n  end\n  object A: TWidget\n  end\nend\n", "W.A", 4,
       3, "already in the description"},
      {"text after the end", "object W: TWidget\nend\nobject\n", "W", 3, 1, "text follows"},
      // Truncated descriptions.
      {"no end", "object W: TWidget\n  Count = 3\n", "W", 3, 1, "the 'end' of W is missing"},
      {"no value", "object W: TWidget\n  Count =", "W.Count", 2, 10, "the value is missing"},
      {"open item", "object W: TWidget\n  Items = <\n    item\n      Value = 1\n", "W.Items[0]", 5,
       1, "the 'end' of the item is missing"},
      {"open collection", "object W: TWidget\n  Items = <\n    item\n    end\n", "W.Items", 5, 1,
       "'>' that closes the collection is missing"},
      {"open string", "object W: TWidget\n  Caption = \"abc\nend\n", "W.Caption", 2, 13,
       "string is not closed"},
      {"open set", "object W: TWidget\n  Flags = [flA,", "W.Flags", 2, 16, "']' is missing"},
      {"open data", "object W: TWidget\n  Picture = TBitmap {42", "W.Picture", 2, 24,
       "inside the data block"},
      {"open child", "object W: TWidget\n  object A: TWidget\n", "W.A", 3, 1,
       "the 'end' of A is missing"},
      {"empty", "", "", 1, 1, "must start with 'object'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Read(c.text);
      // Not fatal, so a case that reads without an error is recorded and the remaining cases still
      // run.
      ADD_FAILURE() << "no error";
    } catch (const EKDReadError& e) {
      EXPECT_EQ(e.Path, c.path);
      EXPECT_EQ(e.Line, c.line);
      EXPECT_EQ(e.Column, c.column);
      EXPECT_NE(e.Problem.find(c.problem), std::string::npos) << e.Problem;
      const std::string place =
          "line " + std::to_string(c.line) + ", column " + std::to_string(c.column);
      // The fields serve code, but the user sees what(), so the message must itself contain the
      // place and, where there is one, the path.
      EXPECT_NE(std::string(e.what()).find(place), std::string::npos) << e.what();
      if (*c.path) {
        EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
      }
    }
  }
}

TEST_F(StreamTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // The initial text belongs to items alone. objects starts empty, and the first line added by the
  // loop becomes its root.
  std::string objects, items = "object W: TWidget\n";
  for (int i = 0; i < 100000; ++i) {
    objects += "object A: TWidget\n";
    items += "Items = < item ";
  }
  for (const std::string& text : {objects, items}) {
    try {
      Read(text);
      ADD_FAILURE() << "no error";
    } catch (const EKDReadError& e) {
      // Compared in full, because nothing in these texts is closed: a reader without a depth limit
      // that got to the end would also fail, but with a missing 'end'.
      EXPECT_EQ(e.Problem, "the description is nested too deeply");
    }
  }
}

TEST_F(StreamTest, ComponentsAreLoadingWhileReadAndLoadedOnceAfter) {
  // Every block sets Count, since the setter is what records the loading state.
  std::unique_ptr<TWidget> w = Read(
      "object W: TWidget\n"
      "  Count = 1\n"
      "  Buddy = B\n"  // a reference to a component described further down
      "  object A: TWidget\n    Count = 2\n  end\n"
      "  object B: TWidget\n    Count = 3\n  end\n"
      "end\n");
  ASSERT_EQ(w->ComponentCount(), 2);
  auto* a = static_cast<TWidget*>(w->FindComponent("A"));
  auto* b = static_cast<TWidget*>(w->FindComponent("B"));
  // Must be fatal: FindComponent gives null for a name it does not find, the casts keep it null,
  // and the lines below dereference both.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(w->Buddy, b);
  EXPECT_EQ(b->Owner(), w.get());
  // One call each: a component loaded both by itself and again through its owner would show 2.
  for (TWidget* c : {w.get(), a, b}) {
    SCOPED_TRACE(c->Name());
    EXPECT_TRUE(c->LoadingWhileRead);
    EXPECT_EQ(c->LoadedCalls, 1);
    EXPECT_FALSE(c->ComponentState().Contains(csLoading));
  }
}

// A component described inside another one's block is inserted into that one, whether the
// description creates the root or fills an existing one.
TEST_F(StreamTest, NestedComponentsKeepTheirContainer) {
  const std::string text =
      "object W: TWidget\n  object A: TWidget\n    object B: TWidget\n      Count = 2\n"
      "    end\n  end\n  object C: TWidget\n  end\nend\n";
  std::unique_ptr<TWidget> created = Read(text);
  // Named differently from the root in the text, so the components must be placed by their
  // position in the description and not by matching the root's name.
  TWidget filled(nullptr);
  filled.SetName("Target");
  ReadComponentInto(text, filled);
  for (TWidget* root : {created.get(), &filled}) {
    SCOPED_TRACE(root->Name());
    auto* a = dynamic_cast<TWidget*>(root->FindComponent("A"));
    auto* b = dynamic_cast<TWidget*>(root->FindComponent("B"));
    auto* c = dynamic_cast<TWidget*>(root->FindComponent("C"));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Container, root);
    // B is looked up through the root but was inserted into A. C follows A's closing 'end', so its
    // container is the root again.
    EXPECT_EQ(b->Container, a);
    EXPECT_EQ(c->Container, root);
    EXPECT_EQ(b->Count, 2);
  }
}

TEST_F(StreamTest, ReadingIntoAComponentReplacesItOnlyOnSuccess) {
  TWidget target(nullptr);
  target.SetName("Target");
  auto* keep = new TWidget(&target);
  // The name matches "object A" in the texts below, which is how the reader finds this component
  // again instead of creating another.
  keep->SetName("A");
  keep->Count = 9;
  target.Caption = "before";
  target.Count = 1;
  static_cast<TTestItem*>(target.Items.Add())->Value = 5;
  // The text serves as a snapshot: comparing it later covers the properties, the items and the
  // child together.
  const std::string before = WriteComponent(target);

  // An error at the very end: nothing of what came before reaches the target.
  const std::string bad =
      "object W: TWidget\n  Count = 7\n  Items = <>\n  object A: TWidget\n    Count = 8\n"
      "  end\n  Shape = shOval\nend\n";
  EXPECT_THROW(ReadComponentInto(bad, target), EKDReadError);
  EXPECT_EQ(WriteComponent(target), before);
  EXPECT_EQ(target.LoadedCalls, 0);
  EXPECT_FALSE(target.ComponentState().Contains(csLoading));
  // TComponent is a known class but not the target's, so the description is refused even though it
  // sets nothing.
  EXPECT_THROW(ReadComponentInto("object W: TComponent\nend\n", target), EKDReadError);
  EXPECT_EQ(WriteComponent(target), before);

  // Success: what the description leaves out takes its default, as in a new component; the
  // named child is filled in place, a new one is created; the target keeps its name.
  ReadComponentInto(
      "object W: TWidget\n  Count = 7\n  Buddy = C\n  object A: TWidget\n    Shape = shSquare\n"
      "  end\n  object C: TWidget\n    Small = 4\n  end\nend\n",
      target);
  EXPECT_EQ(target.Name(), "Target");
  EXPECT_EQ(target.Count, 7);
  EXPECT_EQ(target.Caption, "");
  EXPECT_EQ(target.Items.Count(), 0);
  // The same object, so pointers that other code holds to the child stay valid across the read.
  EXPECT_EQ(target.FindComponent("A"), keep);
  // It was 9 before; the block for A does not mention Count, so the default replaces it, in the
  // child just as in the root.
  EXPECT_EQ(keep->Count, 0);
  EXPECT_EQ(keep->Shape, shSquare);
  auto* c = dynamic_cast<TWidget*>(target.FindComponent("C"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Small, 4);
  EXPECT_EQ(target.Buddy, c);
  for (TWidget* w : {&target, keep, c}) {
    // The two failed reads must not have added a call, so one successful read gives exactly 1.
    EXPECT_EQ(w->LoadedCalls, 1);
    EXPECT_FALSE(w->ComponentState().Contains(csLoading));
  }

  // The description names its root as it likes: a reference by that name is the target.
  ReadComponentInto(
      "object W: TWidget\n  Buddy = W\n  object A: TWidget\n    Buddy = W\n  end\nend\n", target);
  // The target is still called "Target", so "W" can be resolved only through the name that the
  // description gives its root.
  EXPECT_EQ(target.Buddy, &target);
  EXPECT_EQ(keep->Buddy, &target);
}

TEST_F(StreamTest, WritingAnUnregisteredClassFails) {
  TWidget w(nullptr);
  new TComponent(&w);  // registered (TComponent), written
  // Shows that a plain TComponent child, even without a name, can be written, so the failure below
  // comes from TUnknown alone.
  EXPECT_NO_THROW(WriteComponent(w));
  struct TUnknown : TComponent {
    using TComponent::TComponent;
    const char* ClassName() const override { return "TUnknown"; }
  };
  // The child is owned by w, so writing w reaches it. The whole write fails instead of leaving the
  // child out silently.
  new TUnknown(&w);
  EXPECT_THROW(WriteComponent(w), EStreamError);
}

// A name the reader could not take back (it must be an identifier) is refused when writing,
// instead of giving a description that cannot be read.
TEST_F(StreamTest, NamesThatCouldNotBeReadBackAreRefused) {
  // The names break the identifier rule in turn by a space, a leading digit, a letter outside
  // ASCII, a dot and a hyphen. The dot would also clash with paths such as Origin.X.
  for (const char* name : {"Viewer 1", "1st", "caf\xC3\xA9", "a.b", "a-b"}) {
    SCOPED_TRACE(name);
    TWidget w(nullptr);
    w.SetName("W");
    auto* child = new TWidget(&w);
    child->SetName(name);
    EXPECT_THROW(WriteComponent(w), EStreamError);
    // The child is now the root of the description, so the check must cover the root's name as
    // well as those of nested components.
    EXPECT_THROW(WriteComponent(*child), EStreamError);
  }
  TWidget w(nullptr);
  // A leading underscore is accepted, and so is a digit after the first character.
  w.SetName("_Ok_2");
  EXPECT_EQ(Read(WriteComponent(w))->Name(), "_Ok_2");
  // Reading into a component does not depend on its own name.
  w.SetName("my widget");
  ReadComponentInto("object W: TWidget\n  Count = 4\nend\n", w);
  EXPECT_EQ(w.Count, 4);
}

}  // namespace
}  // namespace kd
