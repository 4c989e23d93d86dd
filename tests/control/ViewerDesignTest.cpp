// The viewer at design time: defaults from the per-user settings store, and the texts painted
// while designing or without a style sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "style/KDStyle.h"
#include "tests/control/ViewerFixture.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

// A settings store holding named integer and Boolean values under one key.
class TMapStore : public TKDSettingsStore {
 public:
  // Values are copied into the store, while opened is a borrowed counter that must outlive it;
  // null means no counting.
  explicit TMapStore(const std::map<std::string, int32_t>& values, bool keyExists = true,
                     int* opened = nullptr)
      : values_(values), keyExists_(keyExists), opened_(opened) {}
  // Counts the attempt before answering, so opening a key that does not exist is counted too.
  bool OpenKeyReadOnly(const std::string& key) override {
    if (opened_ != nullptr) ++*opened_;
    key_ = key;
    return keyExists_;
  }
  // A missing name returns false and leaves value as the caller set it, so a caller can tell "not
  // stored" from a stored 0.
  bool ReadInteger(const std::string& name, int32_t& value) override {
    auto it = values_.find(name);
    if (it == values_.end()) return false;
    value = it->second;
    return true;
  }
  // Reads the same map as ReadInteger; a stored number other than 0 gives true, so 5 reads as true
  // here.
  bool ReadBool(const std::string& name, bool& value) override {
    auto it = values_.find(name);
    if (it == values_.end()) return false;
    value = it->second != 0;
    return true;
  }
  void CloseKey() override {}
  std::string key_;

 private:
  std::map<std::string, int32_t> values_;
  bool keyExists_;
  int* opened_;
};

// The factory outlives a test and its lambda refers to the test's locals. Resetting it in a
// destructor also covers a failed ASSERT, which returns early.
struct TStoreGuard {
  ~TStoreGuard() { SetSettingsStoreFactory(nullptr); }
};

TEST(ViewerDesignTime, DefaultsFromTheSettingsStore) {
  TStoreGuard guard;
  const TKDFOptions defaults = KDDefaultKDFOptions;
  const TKDFOptions styles{kdfoSaveTextStyles, kdfoSaveParaStyles};
  struct TCase {
    const char* name;
    std::map<std::string, int32_t> values;
    bool keyExists;
    TKDFReaderStyleMode mode;
    TKDFOptions kdf;
    bool tags;
  };
  // Styles picks both the reading mode and the two style options: 0 removes them, 1 or a missing
  // value adds them, and 7 leaves mode and options at their defaults. In that row Tags 5 must
  // leave the tags option off, although ReadBool would give true for it.
  const TCase rows[] = {
      {"no key", {}, false, kdf_sInsertMerge, defaults, false},
      {"Styles missing: merge", {}, true, kdf_sInsertMerge, defaults + styles, false},
      {"Styles 0: map", {{"Styles", 0}}, true, kdf_sInsertMap, defaults - styles, false},
      {"Styles 1", {{"Styles", 1}, {"Tags", 1}}, true, kdf_sInsertMerge, defaults + styles, true},
      {"Styles 7 changes nothing",
       {{"Styles", 7}, {"Tags", 5}},
       true,
       kdf_sInsertMerge,
       defaults,
       false},
      // kdf01..kdf04 set Back, Layout, clear Binary, PicturesBody; kdf05 missing stops there.
      {"kdf05 missing",
       {{"Styles", 7}, {"kdf01", 1}, {"kdf02", 1}, {"kdf03", 0}, {"kdf04", 0}, {"kdf06", 1}},
       true,
       kdf_sInsertMerge,
       TKDFOptions{kdfoSaveBack, kdfoSaveLayout, kdfoSaveControlsBody, kdfoSaveDocProperties,
                   kdfoLoadDocProperties},
       false},
  };
  for (const TCase& c : rows) {
    SetSettingsStoreFactory([&c]() -> std::unique_ptr<TKDSettingsStore> {
      return std::make_unique<TMapStore>(c.values, c.keyExists);
    });
    TKeldoc v(nullptr);
    // Designing has to be set before the name, because the first naming is what reads the store.
    v.SetDesigning(true);
    v.SetName("Keldoc1");
    EXPECT_EQ(v.KDFTextStylesReadMode, c.mode) << c.name;
    EXPECT_EQ(v.KDFParaStylesReadMode, c.mode) << c.name;
    EXPECT_EQ(v.KDFOptions, c.kdf) << c.name << ": " << v.KDFOptions.Value();
    EXPECT_EQ(v.Options.Contains(kdoTagsArePChars), c.tags) << c.name;
    // Holds for the row without a key as well: the data is marked as named whether or not settings
    // were found.
    EXPECT_TRUE(v.KDData().DocState.Contains(dsNamed)) << c.name;
  }
}

TEST(ViewerDesignTime, ReadOnceAndOnlyForANewDesignedViewer) {
  TStoreGuard guard;
  // Each call of the factory makes a new store, so the count is kept outside them and adds up over
  // all viewers of the test.
  int opened = 0;
  SetSettingsStoreFactory([&opened]() -> std::unique_ptr<TKDSettingsStore> {
    return std::make_unique<TMapStore>(std::map<std::string, int32_t>{{"Styles", 0}}, true,
                                       &opened);
  });
  {
    TKeldoc v(nullptr);
    v.SetDesigning(true);
    v.SetName("Keldoc1");
    EXPECT_EQ(opened, 1);
    // Styles 0 reaches the RTF reader's properties too, not just the two KDF modes.
    EXPECT_EQ(v.RTFReadProperties()->TextStyleMode, kdrsUseClosest);
    v.SetName("Keldoc2");  // renamed: not again
    v.SetName("");
    v.SetName("Keldoc3");  // the data was marked as named
    EXPECT_EQ(opened, 1);
  }
  {
    TKeldoc v(nullptr);  // at run time
    v.SetName("Keldoc1");
    TKeldoc loading(nullptr);  // read from a form description
    loading.SetDesigning(true);
    loading.SetLoading(true);
    loading.SetName("Keldoc2");
    EXPECT_EQ(opened, 1);
    // The store holds Styles 0, which would have given kdf_sInsertMap, so merge shows that nothing
    // was read.
    EXPECT_EQ(loading.KDFTextStylesReadMode, kdf_sInsertMerge);
  }
}

TEST_F(ViewerFixture, WithoutAStyleSheetTheTextSaysSo) {
  Lines(3);
  viewer.SetStyle(nullptr);
  viewer.FormatDocument();
  EXPECT_EQ(Data().DrawItems.Count(), 0);

  TFixedCanvas canvas;
  viewer.PaintWindow(canvas, Rect(0, 0, 300, 200));
  const std::vector<std::string> text = canvas.LogOf("TextOut");
  // Must stop the test on failure, since both entries are indexed below.
  ASSERT_EQ(text.size(), 2u) << canvas.LogText();
  EXPECT_NE(text[0].find("\"Style is not defined\""), std::string::npos) << text[0];
  EXPECT_NE(text[1].find("\"Create a TKDStyle object and assign it to Keldoc1.Style\""),
            std::string::npos)
      << text[1];
  EXPECT_NE(text[0].find("MS Sans Serif"), std::string::npos) << text[0];
  EXPECT_EQ(canvas.LogOf("FillRect").size(), 1u);

  // While designing: the name, the class, the version and the address.
  viewer.SetDesigning(true);
  // The log accumulates over paintings; without clearing, the search below would also see the
  // first painting's text.
  canvas.ClearLog();
  viewer.PaintWindow(canvas, Rect(0, 0, 300, 200));
  const std::string design = canvas.LogText();
  EXPECT_NE(design.find("Keldoc1:TKeldoc " + std::string(KDVersionText)), std::string::npos)
      << design;
}

TEST_F(ViewerFixture, TheDesignTextWrapsInsideTheClientArea) {
  viewer.SetStyle(nullptr);
  host->Resize({120, 200});
  viewer.SetCtl3D(false);  // frames the client area in the window-text colour
  TFixedCanvas canvas;
  viewer.PaintWindow(canvas, Rect(0, 0, 120, 200));
  // "MS Sans Serif" of 8 points is 11 pixels high on the fixed canvas: 5 pixels a character.
  for (const std::string& line : canvas.LogOf("TextOut")) {
    // The painted text stands between the first and last quote of the log entry. At 5 pixels a
    // character, 24 characters make 120 and fit, 25 make 125 and fail.
    const size_t a = line.find('"'), b = line.rfind('"');
    EXPECT_LE(static_cast<int32_t>(b - a - 1) * 5, 120) << line;
  }
  // "Style is not defined" has 20 characters and fits one line; the 55 of the "Create a TKDStyle
  // object" sentence need at least three lines of 24, which makes four.
  EXPECT_GE(canvas.LogOf("TextOut").size(), 4u);
  EXPECT_EQ(canvas.LogOf("FrameRect").size(), 1u) << canvas.LogText();
}

}  // namespace
}  // namespace kd
