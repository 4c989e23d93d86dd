// The viewer and its document data on a fake window host with the fixed-metrics canvas:
// stored defaults, autoscroll, the vertical unit size of tall documents, vertical alignment,
// checkpoint events, the design-time settings, painting without a style sheet, the events the
// data raises through the viewer, and bad input (zero-size clients, resizing while formatting).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

// A box of a settable height on a line of its own.
class TTallBox : public TKDRectItemInfo {
 public:
  explicit TTallBox(int32_t h) : TKDRectItemInfo(nullptr), Height(h) {
    StyleNo = -20;
    Spacing = 0;
  }
  int32_t BoxWidth() const override { return 50; }
  int32_t BoxHeight() const override { return Height; }
  void FitDocumentWidth(int32_t, TKDDrawLineInfo*, bool, bool, int32_t& Shift, int32_t& Descent,
                        const TKDResolution*, TCustomKDData*, TCanvas*, bool) override {
    Shift = 0;
    Descent = 0;
  }
  int32_t Height;
};

// A viewer with the default style sheet in a 300 x 200 client area.
struct ViewerFixture : ::testing::Test {
  TKDSystemSettings savedSettings = SystemSettings();
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;

  void SetUp() override {
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
  }
  void TearDown() override {
    host.reset();
    SystemSettings() = savedSettings;
  }
  // Paragraphs of one line each (13 pixels of text on the fixed canvas).
  void Lines(int32_t n) {
    for (int32_t i = 0; i < n; ++i) viewer.AppendTextRun("line " + std::to_string(i), 0, 0);
  }
  TKeldocKDData& Data() { return viewer.KDData(); }
};

TEST(ViewerDefaults, StoredValuesAndDelimiters) {
  TKeldoc v(nullptr);
  EXPECT_EQ(v.Options.Value(), 326949u);
  EXPECT_EQ(v.ControlFlags.Value(), 3331u);
  EXPECT_EQ(v.KDFOptions.Value(), 49219u);
  EXPECT_EQ(v.RTFOptions.Value(), 14u);
  EXPECT_EQ(v.BorderStyle(), bsSingle);
  EXPECT_EQ(v.Color, clNone);
  EXPECT_EQ(v.EffectiveColor(), clWindow);  // no style sheet
  EXPECT_EQ(TSize(v.Width(), v.Height()), (TSize{100, 40}));
  EXPECT_EQ(v.TabNavigation(), kdtnTab);
  EXPECT_TRUE(v.TabStop);
  // 28 characters; the typographic quotes, the no-break space and the low double quote are
  // multi-byte in UTF-8.
  const std::string& d = v.Delimiters;
  int32_t chars = 0;
  for (unsigned char c : d)
    if ((c & 0xC0) != 0x80) ++chars;
  EXPECT_EQ(chars, 28);
  EXPECT_EQ(d.substr(0, 19), " .;,:(){}\"/\\<>!?[]\xE2");
  EXPECT_NE(d.find("\xC2\xA0"), std::string::npos);      // no-break space
  EXPECT_NE(d.find("\xE2\x80\x9E"), std::string::npos);  // low double quote
  EXPECT_TRUE(v.KDData().IsWordDelimiter("\xE2\x80\x9C"));
  EXPECT_FALSE(v.KDData().IsWordDelimiter('a'));
}

TEST_F(ViewerFixture, ClearingASelectionRepaintsOnlyWhenThereWasOne) {
  Lines(3);
  viewer.FormatDocument();
  host->Log.clear();
  viewer.ClearSelection();
  EXPECT_TRUE(host->LogOf("Invalidate").empty());
  Data().AnchorDrawItem = 0;
  Data().AnchorOffset = 1;
  Data().ActiveDrawItem = 1;
  Data().ActiveOffset = 3;
  viewer.ClearSelection();
  EXPECT_EQ(Data().AnchorDrawItem, -1);
  EXPECT_EQ(host->LogOf("Invalidate").size(), 1u);
}

TEST_F(ViewerFixture, AutoscrollStepsAtTheEdges) {
  struct TCase {
    int32_t v;
    int32_t step;
  };
  // The client is 300 x 200.
  const TCase rows[] = {{-21, -10}, {-20, -1}, {-1, -1},  {0, 0},   {200, 0},
                        {201, 1},   {220, 1},  {221, 10}, {300, 10}};
  for (const TCase& c : rows) {
    Window(viewer).WMMouseMove(TShiftState(), 10, c.v);
    EXPECT_EQ(viewer.AutoScrollDY, c.step) << "Y = " << c.v;
    EXPECT_EQ(viewer.AutoScrollDX, 0) << "Y = " << c.v;
  }
  Window(viewer).WMMouseMove(TShiftState(), 321, 10);
  EXPECT_EQ(viewer.AutoScrollDX, 10);
  EXPECT_EQ(viewer.AutoScrollDY, 0);
  Window(viewer).WMMouseMove(TShiftState(), 300, 10);
  EXPECT_EQ(viewer.AutoScrollDX, 0);
}

TEST_F(ViewerFixture, AutoscrollTimerRunsWhileTheLeftButtonIsHeld) {
  Lines(60);
  viewer.FormatDocument();
  ASSERT_GT(viewer.ContentHeightUnits, 30);

  // A press and release without moving: the timer starts and stops, nothing scrolls.
  Window(viewer).WMMouseDown(mbLeft, TShiftState{ssLeft}, 10, 10);
  EXPECT_TRUE(host->TimerActive(1));
  EXPECT_EQ(host->TimerInterval(1), 100);
  EXPECT_TRUE(host->FireTimer(1));
  EXPECT_EQ(viewer.VertPosition, 0);
  Window(viewer).WMMouseUp(mbLeft, TShiftState(), 10, 10);
  EXPECT_FALSE(host->TimerActive(1));

  // Dragged below the client: one unit per tick close to it, ten further away.
  Window(viewer).WMMouseDown(mbLeft, TShiftState{ssLeft}, 10, 10);
  Window(viewer).WMMouseMove(TShiftState{ssLeft}, 10, 210);
  host->FireTimer(1);
  EXPECT_EQ(viewer.VertPosition, 1);
  Window(viewer).WMMouseMove(TShiftState{ssLeft}, 10, 250);
  host->FireTimer(1);
  EXPECT_EQ(viewer.VertPosition, 11);
  // A second press does not start a second timer; a right release does not stop it.
  Window(viewer).WMMouseDown(mbLeft, TShiftState{ssLeft}, 10, 250);
  EXPECT_EQ(host->LogOf("SetTimer").size(), 2u);
  Window(viewer).WMMouseUp(mbRight, TShiftState(), 10, 250);
  EXPECT_TRUE(host->TimerActive(1));
  // Dropping the formatting stops it.
  viewer.DropFormatting();
  EXPECT_FALSE(host->TimerActive(1));
}

TEST_F(ViewerFixture, UnitSizeFollowsTheDocumentHeight) {
  auto* box = new TTallBox(1000);
  viewer.AppendItem("", std::unique_ptr<TCustomKDItemInfo>(box));
  viewer.FormatDocument();
  const int32_t extra = Data().DocumentHeight - 1000;

  box->Height = 500000 - extra;
  viewer.FormatDocument();
  ASSERT_EQ(Data().DocumentHeight, 500000);
  // 500000 div 32000 = 15, and 500000 div 15 = 33333 is still above 32000.
  EXPECT_EQ(viewer.VertUnitSize, 16);
  EXPECT_EQ(viewer.ContentHeightUnits, 31250);
  EXPECT_LE(viewer.VertRangeMax, TKeldocKDData::MaxVertUnits);
  // The whole document is reachable: the last page ends at its bottom.
  viewer.ScrollVertTo(viewer.ContentHeightUnits);
  EXPECT_EQ(viewer.VertPosition, 31250 - 200 / 16);

  box->Height = 100;
  viewer.FormatDocument();
  EXPECT_EQ(viewer.VertUnitSize, 10);

  // Without the vertical bar the range is not limited, so the unit size stays.
  viewer.SetVScrollVisible(false);
  box->Height = 500000 - extra;
  viewer.FormatDocument();
  EXPECT_EQ(viewer.VertUnitSize, 10);
  EXPECT_EQ(viewer.ContentHeightUnits, 50000);
  // A unit size that would break the limit is refused while the bar is shown.
  viewer.SetVScrollVisible(true);
  viewer.SetVertUnitSize(12);
  EXPECT_EQ(viewer.VertUnitSize, 10);
  viewer.SetVertUnitSize(20);
  EXPECT_EQ(viewer.VertUnitSize, 20);
  viewer.SetVertUnitSize(0);
  EXPECT_EQ(viewer.VertUnitSize, 20);
}

TEST_F(ViewerFixture, VerticalAlignmentOfAShortDocument) {
  // An empty document is as high as its margins: 100 pixels in a client area of 200.
  viewer.TopMargin = 50;
  viewer.BottomMargin = 50;
  struct TCase {
    TTextLayout align;
    int32_t clientHeight;
    int32_t offset;
  };
  const TCase rows[] = {{tlTop, 300, 0},      {tlCenter, 300, 100}, {tlBottom, 300, 200},
                        {tlCenter, 301, 100}, {tlBottom, 60, 0},    {tlCenter, 60, 0}};
  for (const TCase& c : rows) {
    viewer.VAlign = c.align;
    host->Resize({300, c.clientHeight});
    viewer.FormatDocument();
    ASSERT_EQ(Data().DocumentHeight, 100);
    EXPECT_EQ(Data().VerticalAlignmentOffset(), c.offset)
        << "align " << c.align << " client " << c.clientHeight;
    EXPECT_EQ(Data().GetVertOffset(), -c.offset);
    EXPECT_EQ(Data().DataOrigin(), (TPoint{0, c.offset}));
  }
}

TEST_F(ViewerFixture, CheckpointEventsOnScrolling) {
  std::vector<std::string> events;
  viewer.OnCheckpointVisible = [&events](TCustomKeldoc*, TCheckpointData cp) {
    events.push_back(cp != nullptr ? cp->Name : "none");
  };
  // A checkpoint on the first line and one on line 40 (about 520 pixels down).
  Data().SetPendingCheckpoint("top", true, 0);
  Lines(40);
  Data().SetPendingCheckpoint("quiet", false, 0);  // raises no events: never reported
  Lines(1);
  Data().SetPendingCheckpoint("middle", true, 0);
  Lines(40);
  viewer.FormatDocument();

  viewer.CPEventKind = cpeWhenVisible;
  viewer.ScrollVertTo(1);  // "top" is above the view; nothing was reported yet
  EXPECT_TRUE(events.empty());
  viewer.ScrollVertTo(0);
  viewer.ScrollVertTo(2);   // above the view now: "none", once
  viewer.ScrollVertTo(10);  // neither visible: no second "none"
  viewer.ScrollVertTo(20);
  EXPECT_EQ(events, (std::vector<std::string>{"top", "none"}));

  events.clear();
  viewer.ScrollVertTo(0);
  viewer.CPEventKind = cpeAsSectionStart;
  viewer.ScrollVertTo(10);  // inside the section that "top" starts
  viewer.ScrollVertTo(20);  // still: not reported again
  const int32_t middleTop = Data().DrawItems[Data().ItemAt(41)->FirstDrawItemNo]->Top;
  viewer.ScrollVertTo(middleTop / 10 - 5);  // "middle" visible at the bottom
  viewer.ScrollVertTo(middleTop / 10 + 5);  // all above: the last one stays
  EXPECT_EQ(events, (std::vector<std::string>{"top", "middle"}));

  // No event without a handler or with cpeNone.
  events.clear();
  viewer.CPEventKind = cpeNone;
  viewer.ScrollVertTo(0);
  EXPECT_TRUE(events.empty());
}

TEST_F(ViewerFixture, TheCheckpointAtTheEndIsReportedOnceWhileTheEndIsVisible) {
  std::vector<std::string> events;
  viewer.OnCheckpointVisible = [&events](TCustomKeldoc*, TCheckpointData cp) {
    events.push_back(cp != nullptr ? cp->Name : "none");
  };
  // 209 pixels show 20 whole units: at the last two positions the bottom of the view lies
  // below the end of the document.
  host->Resize({300, 209});
  Data().SetPendingCheckpoint("top", true, 0);
  Lines(41);
  Data().SetPendingCheckpoint("end", true, 0);  // pending at the document's end
  viewer.FormatDocument();
  const int32_t last = viewer.ContentHeightUnits - viewer.VertPageUnits;
  const auto endVisible = [&] { return Data().DocumentHeight < Data().GetVertOffset() + 209; };

  for (TCPEventKind kind : {cpeWhenVisible, cpeAsSectionStart}) {
    SCOPED_TRACE(kind == cpeWhenVisible ? "when visible" : "as section start");
    viewer.CPEventKind = kind;
    viewer.ScrollVertTo(0);
    events.clear();
    viewer.ScrollVertTo(last);
    ASSERT_TRUE(endVisible());
    viewer.ScrollVertTo(last - 1);  // the end is still in view: not reported again
    ASSERT_TRUE(endVisible());
    viewer.ScrollVertTo(last);
    EXPECT_EQ(events, (std::vector<std::string>{"end"}));
    // Scrolled up until the end leaves the view, "top" is above it.
    events.clear();
    viewer.ScrollVertTo(last - 3);
    ASSERT_FALSE(endVisible());
    EXPECT_EQ(events, (std::vector<std::string>{kind == cpeWhenVisible ? "none" : "top"}));
  }
}

// A settings store holding named integer and Boolean values under one key.
class TMapStore : public TKDSettingsStore {
 public:
  explicit TMapStore(const std::map<std::string, int32_t>& values, bool keyExists = true,
                     int* opened = nullptr)
      : values_(values), keyExists_(keyExists), opened_(opened) {}
  bool OpenKeyReadOnly(const std::string& key) override {
    if (opened_ != nullptr) ++*opened_;
    key_ = key;
    return keyExists_;
  }
  bool ReadInteger(const std::string& name, int32_t& value) override {
    auto it = values_.find(name);
    if (it == values_.end()) return false;
    value = it->second;
    return true;
  }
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
    std::string key;
    SetSettingsStoreFactory([&c, &key]() -> std::unique_ptr<TKDSettingsStore> {
      return std::make_unique<TMapStore>(c.values, c.keyExists);
    });
    TKeldoc v(nullptr);
    v.SetDesigning(true);
    v.SetName("Keldoc1");
    EXPECT_EQ(v.KDFTextStylesReadMode, c.mode) << c.name;
    EXPECT_EQ(v.KDFParaStylesReadMode, c.mode) << c.name;
    EXPECT_EQ(v.KDFOptions, c.kdf) << c.name << ": " << v.KDFOptions.Value();
    EXPECT_EQ(v.Options.Contains(kdoTagsArePChars), c.tags) << c.name;
    EXPECT_TRUE(v.KDData().DocState.Contains(dsNamed)) << c.name;
  }
}

TEST(ViewerDesignTime, ReadOnceAndOnlyForANewDesignedViewer) {
  TStoreGuard guard;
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
  ASSERT_EQ(text.size(), 2u) << canvas.LogText();
  EXPECT_NE(text[0].find("\"Style is not defined\""), std::string::npos) << text[0];
  EXPECT_NE(text[1].find("\"Create a TKDStyle object and assign it to Keldoc1.Style\""),
            std::string::npos)
      << text[1];
  EXPECT_NE(text[0].find("MS Sans Serif"), std::string::npos) << text[0];
  EXPECT_EQ(canvas.LogOf("FillRect").size(), 1u);

  // While designing: the name, the class, the version and the address.
  viewer.SetDesigning(true);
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
    const size_t a = line.find('"'), b = line.rfind('"');
    EXPECT_LE(static_cast<int32_t>(b - a - 1) * 5, 120) << line;
  }
  EXPECT_GE(canvas.LogOf("TextOut").size(), 4u);
  EXPECT_EQ(canvas.LogOf("FrameRect").size(), 1u) << canvas.LogText();
}

TEST_F(ViewerFixture, FormattingAndRepainting) {
  Lines(3);
  viewer.FormatDocument();
  EXPECT_EQ(Data().DrawItems.Count(), 3);
  EXPECT_EQ(host->LogOf("Invalidate all").size(), 1u);

  // Without kdoFormatInvalidate: formatted, not repainted; a new style sheet keeps the layout.
  host->Log.clear();
  viewer.Options.Exclude(kdoFormatInvalidate);
  viewer.AppendTextRun("more", 0, 0);
  viewer.FormatDocument();
  EXPECT_EQ(Data().DrawItems.Count(), 4);
  TKDStyle other(nullptr);
  viewer.SetStyle(&other);
  EXPECT_EQ(Data().DrawItems.Count(), 4);
  EXPECT_TRUE(host->LogOf("Invalidate").empty());

  // A style sheet that goes away is forgotten.
  {
    TKDStyle temporary(nullptr);
    viewer.SetStyle(&temporary);
  }
  EXPECT_EQ(viewer.Style(), nullptr);

  // Nothing at all is formatted while designing.
  viewer.SetStyle(&style);
  viewer.ClearDocument();
  Lines(2);
  viewer.SetDesigning(true);
  viewer.FormatDocument();
  host->Resize({200, 100});
  EXPECT_EQ(Data().DrawItems.Count(), 0);
}

TEST_F(ViewerFixture, PaintingGoesThroughTheData) {
  Lines(2);
  viewer.FormatDocument();
  int paints = 0;
  viewer.OnPaint = [&paints](TCustomKeldoc*, TCanvas&, bool prepaint) {
    EXPECT_FALSE(prepaint);
    ++paints;
  };
  TBitmap screen(300, 200, pf32bit);
  TFixedCanvas canvas(screen);
  viewer.PaintWindow(canvas, Rect(0, 0, 300, 200));
  EXPECT_EQ(paints, 1);
  // Background and text went into the off-screen bitmap: the window gets one copy of it.
  EXPECT_EQ(canvas.Log.size(), 1u) << canvas.LogText();
  EXPECT_TRUE(Data().LastPaintError().empty());
  // The background is the style sheet's colour.
  EXPECT_EQ(screen.PixelColor(299, 199), ColorToRGB(style.Color));
}

TEST_F(ViewerFixture, EventsRaisedThroughTheData) {
  TKeldocKDData& data = Data();
  // OnWriteHyperlink unassigned: the target comes from OnURLNeeded.
  viewer.OnURLNeeded = [](TCustomKeldoc*, int32_t id, std::string& url) {
    EXPECT_TRUE(url.empty());
    url = "page" + std::to_string(id);
  };
  std::string target = "old", extras = "old";
  data.WriteHyperlink(7, &data, 0, kdsfHTML, target, extras);
  EXPECT_EQ(target, "page7");
  EXPECT_EQ(extras, "");
  viewer.OnWriteHyperlink = [](TCustomKeldoc*, int32_t, TCustomKDData*, int32_t, TKDSaveFormat,
                               std::string& t, std::string&) { t += "own"; };
  data.WriteHyperlink(7, &data, 0, kdsfHTML, target, extras);
  EXPECT_EQ(target, "own");
  // Not top-level: the viewer is not asked.
  viewer.ControlFlags.Exclude(cfTopLevel);
  data.WriteHyperlink(7, &data, 0, kdsfHTML, target, extras);
  EXPECT_EQ(target, "");
  viewer.ControlFlags.Include(cfTopLevel);

  // Reading hyperlinks: the proposed kinds -6 and -3 become -4 and -10.
  std::vector<int32_t> seen;
  viewer.OnReadHyperlink = [&seen](TCustomKeldoc*, const std::string&, const std::string&,
                                   TKDLoadFormat, int32_t& styleNo, int32_t&,
                                   std::string&) { seen.push_back(styleNo); };
  for (int32_t proposed : {-6, -3, -5, 0}) {
    int32_t styleNo = proposed, tag = 0;
    std::string name;
    data.ReadHyperlink("t", "", kdlfHTML, styleNo, tag, name);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{-4, -10, -5, 0}));

  // Item hints: the handler's text, else the item's own.
  EXPECT_EQ(data.GetItemHint(&data, 0, "own"), "own");
  viewer.OnItemHint = [](TCustomKeldoc*, TCustomKDData*, int32_t itemNo, std::string& hint) {
    if (itemNo == 1) hint = "from handler";
  };
  EXPECT_EQ(data.GetItemHint(&data, 1, "own"), "from handler");
  EXPECT_EQ(data.GetItemHint(&data, 2, "own"), "own");
  EXPECT_EQ(data.GetItemHint(&data, -1, "own"), "own");

  // Saving an item: handled only when the handler clears DoDefault.
  std::string out;
  EXPECT_FALSE(data.SaveItemToFile("", &data, 0, kdsfText, false, out));
  viewer.OnSaveItemToFile = [](TCustomKeldoc*, const std::string&, TCustomKDData*, int32_t itemNo,
                               TKDSaveFormat, bool, std::string& s, bool& doDefault) {
    EXPECT_TRUE(doDefault);
    s = "item";
    doDefault = itemNo != 0;
  };
  EXPECT_TRUE(data.SaveItemToFile("", &data, 0, kdsfText, false, out));
  EXPECT_EQ(out, "item");
  EXPECT_FALSE(data.SaveItemToFile("", &data, 1, kdsfText, false, out));

  // OnSelect only while the window exists.
  int selects = 0;
  viewer.OnSelect = [&selects](TObject*) { ++selects; };
  viewer.ClearSelection();
  EXPECT_EQ(selects, 1);
  host->Detach();
  viewer.ClearSelection();
  EXPECT_EQ(selects, 1);
}

TEST_F(ViewerFixture, HintsAreShownOnceAndCancelledByAnEmptyText) {
  host->Cursor = {150, 260};
  Data().SetControlHint("first");
  Data().SetControlHint("first");
  Data().SetControlHint("second");
  Data().SetControlHint("");
  EXPECT_EQ(host->LogOf("ShowHint"),
            (std::vector<std::string>{"ShowHint \"first\" 150,260", "ShowHint \"second\" 150,260",
                                      "ShowHint \"\" 0,0"}));
  EXPECT_EQ(viewer.Hint, "");
}

TEST_F(ViewerFixture, ResizingKeepsTheViewAndSurvivesBadSizes) {
  Lines(100);
  viewer.FormatDocument();
  viewer.ScrollVertTo(30);
  const int32_t top = Data().GetVertOffset();
  const int32_t firstItem = Data().GetFirstVisibleItem();

  // A wider client: the lines stay one per paragraph, the view stays on the same line.
  host->Resize({400, 200});
  EXPECT_EQ(Data().DocumentWidth, 400 - 10);
  EXPECT_EQ(Data().GetFirstVisibleItem(), firstItem);
  EXPECT_EQ(Data().GetVertOffset(), top);

  // Zero and negative sizes neither crash nor loop.
  for (TSize size : {TSize{0, 0}, TSize{0, 200}, TSize{300, 0}, TSize{-5, -5}}) {
    host->Resize(size);
    viewer.FormatDocument();
    viewer.ScrollVertTo(1000);
    uint16_t key = VK_NEXT;
    Window(viewer).WMKeyDown(key, TShiftState());
    TFixedCanvas canvas;
    viewer.PaintWindow(canvas, Rect(0, 0, 10, 10));
    EXPECT_GT(Data().DrawItems.Count(), 0);
  }
}

// A host whose UpdateNow paints at once, as a window system's synchronous repaint does, and
// counts the paints that came while the document was formatting (they show nothing).
class TPaintingHost : public TFakeWindowHost {
 public:
  TPaintingHost(TKeldoc& viewer, TSize size) : TFakeWindowHost(viewer, size), viewer_(viewer) {}
  void UpdateNow() override {
    TFakeWindowHost::UpdateNow();
    if (viewer_.KDData().DocState.Contains(dsFormatting)) ++PaintsWhileFormatting;
    TFixedCanvas canvas;
    viewer_.PaintWindow(canvas, Rect(0, 0, ClientSize().cx, ClientSize().cy));
  }
  int PaintsWhileFormatting = 0;

 private:
  TKeldoc& viewer_;
};

// The window takes an area it asked to be painted for painted. A resize that moves the view
// to keep its first line does not paint in the middle of the pass (the view showed a blank
// frame, and stayed blank); a paint that still comes then (here from a handler of the pass) is
// asked for again when the pass ends.
TEST_F(ViewerFixture, NothingStaysUnpaintedAfterAPaintWhileFormatting) {
  host.reset();
  auto painting = std::make_unique<TPaintingHost>(viewer, TSize{300, 200});
  // 40 characters (240 pixels): one line at 300 pixels, two at 200.
  for (int32_t i = 0; i < 60; ++i)
    viewer.AppendTextRun("paragraph " + std::to_string(100 + i) + " with words to wrap at 200", 0,
                         0);
  viewer.FormatDocument();

  viewer.ScrollVertTo(30);
  const int32_t before = viewer.VertPosition;
  painting->Log.clear();
  painting->Resize({200, 200});
  EXPECT_NE(viewer.VertPosition, before);  // the view moved with its first line
  EXPECT_EQ(painting->PaintsWhileFormatting, 0);
  const auto invalidatedAfterLastPaint = [&painting] {
    const std::vector<std::string>& log = painting->Log;
    const auto lastPaint = std::find(log.rbegin(), log.rend(), "UpdateNow").base();
    return std::find(lastPaint, log.end(), "Invalidate all") != log.end();
  };
  EXPECT_TRUE(invalidatedAfterLastPaint());

  viewer.OnResize = [&painting](TObject*) { painting->UpdateNow(); };
  painting->Log.clear();
  viewer.FormatDocument();
  EXPECT_GT(painting->PaintsWhileFormatting, 0);
  EXPECT_TRUE(invalidatedAfterLastPaint());
  viewer.OnResize = nullptr;
  painting.reset();
}

TEST_F(ViewerFixture, ResizingDuringAFormatPassIsSwallowed) {
  Lines(30);
  // The scroll bar appearing while the range is handed over makes the client narrower, and
  // the window tells the control at once.
  int resizes = 0;
  viewer.OnResize = [this, &resizes](TObject*) {
    if (viewer.ClientWidth() == 300 && ++resizes < 10) host->Resize({283, 200});
  };
  viewer.FormatDocument();
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(Data().DocumentWidth, 283 - 10);
  EXPECT_FALSE(Data().DocState.Contains(dsFormatting));
}

TEST_F(ViewerFixture, WheelStepZeroDoesNotScroll) {
  Lines(60);
  viewer.FormatDocument();
  viewer.WheelStep = 0;
  EXPECT_FALSE(Window(viewer).WMMouseWheel(1, TShiftState(), TPoint{10, 10}));
  EXPECT_EQ(viewer.VertPosition, 0);
  viewer.WheelStep = 2;
  EXPECT_TRUE(Window(viewer).WMMouseWheel(1, TShiftState(), TPoint{10, 10}));
  EXPECT_EQ(viewer.VertPosition, 2);
}

TEST_F(ViewerFixture, ClearingDropsFormattingSelectionAndProperties) {
  Lines(5);
  viewer.FormatDocument();
  viewer.DocProperties().push_back("title=x");
  Data().AnchorDrawItem = 0;
  Data().ActiveDrawItem = 1;
  int selects = 0;
  viewer.OnSelect = [&selects](TObject*) { ++selects; };
  viewer.ClearDocument();
  EXPECT_EQ(Data().CountItems(), 0);
  EXPECT_EQ(Data().DrawItems.Count(), 0);
  EXPECT_EQ(Data().AnchorDrawItem, -1);
  EXPECT_TRUE(viewer.DocProperties().empty());
  EXPECT_EQ(selects, 1);
  EXPECT_FALSE(Data().DocState.Contains(dsClearing));
}

TEST_F(ViewerFixture, ScrollingReplaysThePointerMoveAtTheCursor) {
  Lines(60);
  viewer.FormatDocument();
  std::vector<std::string> moves;
  viewer.OnMouseMove = [&moves](TObject*, TShiftState s, int32_t x, int32_t y) {
    moves.push_back(std::to_string(x) + "," + std::to_string(y) +
                    (s.Contains(ssLeft) ? " left" : "") + (s.Contains(ssShift) ? " shift" : ""));
  };
  // The client area's top-left corner is at (100, 200) on the screen.
  host->Cursor = {130, 250};
  host->SetKeyDown(VK_LBUTTON, true);
  host->SetKeyDown(VK_SHIFT, true);
  viewer.ScrollVertTo(3);
  host->SetKeyDown(VK_LBUTTON, false);
  host->SetKeyDown(VK_SHIFT, false);
  viewer.SetHorzOffset(0);   // no change: no replay
  host->Cursor = {99, 250};  // left of the client area
  viewer.ScrollVertTo(5);
  host->Cursor = {130, 400};  // below it (the client is 200 high)
  viewer.ScrollVertTo(6);
  EXPECT_EQ(moves, (std::vector<std::string>{"30,50 left shift"}));
  // The replayed move also sets the autoscroll steps, like every move.
  host->Cursor = {130, 399};
  viewer.ScrollVertTo(7);
  EXPECT_EQ(viewer.AutoScrollDY, 0);
  EXPECT_EQ(moves.size(), 2u);
}

TEST_F(ViewerFixture, PopupMenuOnRightRelease) {
  std::vector<std::string> shown;
  TPopupMenu::SetPopupHandler([&shown](TPopupMenu& m, TPoint p) {
    shown.push_back(m.Name() + " at " + std::to_string(p.X) + "," + std::to_string(p.Y));
  });
  struct TRestore {
    ~TRestore() { TPopupMenu::SetPopupHandler(nullptr); }
  } restore;
  TWinControl form(nullptr);
  viewer.SetParent(&form);
  TPopupMenu menu(nullptr);
  menu.SetName("FormMenu");

  viewer.ReaderOptions.Exclude(kdroContextMenu);
  Window(viewer).WMMouseUp(mbRight, TShiftState(), 10, 20);  // no menu anywhere: nothing
  form.PopupMenu = &menu;                                    // the nearest parent's menu
  Window(viewer).WMMouseUp(mbRight, TShiftState(), 10, 20);
  Window(viewer).WMMouseUp(mbLeft, TShiftState(), 10, 20);  // only the right button
  EXPECT_EQ(shown, (std::vector<std::string>{"FormMenu at 110,220"}));
  EXPECT_EQ(menu.PopupComponent, &viewer);

  // A handled context popup, a menu without automatic popup, no style sheet, designing: none.
  viewer.OnContextPopup = [](TObject*, TPoint p, bool& handled) { handled = p.X == 10; };
  Window(viewer).WMMouseUp(mbRight, TShiftState(), 10, 20);
  viewer.OnContextPopup = nullptr;
  menu.AutoPopup = false;
  Window(viewer).WMMouseUp(mbRight, TShiftState(), 10, 20);
  menu.AutoPopup = true;
  viewer.SetStyle(nullptr);
  Window(viewer).WMMouseUp(mbRight, TShiftState(), 10, 20);
  viewer.SetStyle(&style);
  viewer.SetDesigning(true);
  Window(viewer).WMMouseUp(mbRight, TShiftState(), 10, 20);
  viewer.SetDesigning(false);
  EXPECT_EQ(shown.size(), 1u);
  // The platform's request from the pointer shows nothing more (the release did).
  Window(viewer).WMContextMenu({10, 20});
  EXPECT_EQ(shown.size(), 1u);
  viewer.SetParent(nullptr);
}

TEST(ViewerLifetime, DestroyedWithARunningTimerInItsWindow) {
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style(nullptr);
  auto viewer = std::make_unique<TKeldoc>(nullptr);
  viewer->SetStyle(&style);
  TFakeWindowHost host(*viewer, TSize{300, 200});
  viewer->AppendTextRun("text", 0, 0);
  viewer->FormatDocument();
  Window(*viewer).WMMouseDown(mbLeft, TShiftState{ssLeft}, 5, 5);
  ASSERT_TRUE(host.TimerActive(1));
  viewer.reset();
  EXPECT_FALSE(host.TimerActive(1));
}

}  // namespace
}  // namespace kd
