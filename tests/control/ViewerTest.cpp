// The viewer and its document data on a fake window host with the fixed-metrics canvas: stored
// defaults, formatting and repainting, painting and events through the data, hints, resizing
// (also during a format pass and to bad sizes), clearing, the popup menu and its lifetime.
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

TEST(ViewerDefaults, StoredValuesAndDelimiters) {
  TKeldoc v(nullptr);
  EXPECT_EQ(v.Options.Value(), 326949u);
  EXPECT_EQ(v.ControlFlags.Value(), 3331u);
  EXPECT_EQ(v.KDFOptions.Value(), 49219u);
  EXPECT_EQ(v.RTFOptions.Value(), 14u);
  EXPECT_EQ(v.BorderStyle(), bsSingle);
  EXPECT_EQ(v.Color, clNone);
  EXPECT_EQ(v.EffectiveColor(), clWindow);  // no style sheet
  EXPECT_EQ((TSize{v.Width(), v.Height()}), (TSize{100, 40}));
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

TEST_F(ViewerFixture, ClearingTellsTheItemActionHandlerOfEachItem) {
  viewer.ClearDocument();
  viewer.AppendTextRun("one", 0, 0);
  viewer.AppendTextRun("two", 0, -1);
  std::vector<std::string> destroyed;
  viewer.OnItemAction = [&destroyed](TCustomKeldoc*, TKDItemAction action, TCustomKDItemInfo* item,
                                     std::string& text, TCustomKDData*) {
    if (action != kdiaDestroying) return;
    EXPECT_EQ(text, item->TextOrName);
    destroyed.push_back(text);
  };
  viewer.ClearDocument();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Data().CountItems(), 0);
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
