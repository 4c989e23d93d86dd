/*
 * Turns raw fuzz bytes into numbers and strings, builds documents and viewers from them, and
 * checks that the resulting layout and viewer state are consistent. The byte readers share one
 * cursor that only moves forward, so the order of the reads decides what each value becomes. A
 * broken check ends the process through FuzzFail, with the drawing item described by Box where one
 * is involved. A description goes through LoadViewerDescription first; CheckViewerState then runs
 * the layout checks before it compares selection and jump indexes with that layout.
 */
#include "fuzz/FuzzSupport.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "document/KDItemTab.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"
#include "tools/kdformat/KDDescription.h"
#include "tools/kdformat/KDPaintView.h"

namespace kd {

// Aborting, rather than throwing, means no handler further up can swallow a broken invariant.
// Destructors do not run, so the message is flushed first.
void FuzzFail(const std::string& What) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", What.c_str());
  std::fflush(stderr);
  std::abort();
}

// Takes just enough bytes, high byte first, to cover the span, and reduces them modulo its size.
// Range(0, 300) has span 301 and reads two bytes; 0x01 0x2E is 302 and gives 1. When the input
// runs out the bytes read so far are used, so an empty reader yields Lo. Hi <= Lo consumes
// nothing.
int32_t TFuzzBytes::Range(int32_t Lo, int32_t Hi) {
  if (Hi <= Lo) return Lo;
  // Widened before subtracting, because the full int32_t range has 2^32 values, which fits neither
  // int32_t nor uint32_t.
  const uint64_t span = uint64_t(int64_t{Hi} - Lo) + 1;
  uint64_t v = 0;
  for (uint64_t have = 1; have < span && !Empty(); have <<= 8) v = (v << 8) | Byte();
  return static_cast<int32_t>(Lo + static_cast<int64_t>(v % span));
}

// Favours plausible sizes: four of the eight selector values fall to the default 0 to 400, and the
// others give values near either integer limit, any 32-bit pattern, or a small negative number.
int32_t TFuzzBytes::Measure() {
  const uint8_t kind = Byte();
  switch (kind & 7) {
    case 0:
      return std::numeric_limits<int32_t>::max() - Range(0, 3);
    case 1:
      return std::numeric_limits<int32_t>::min() + Range(0, 3);
    case 2:
      return static_cast<int32_t>(U32());
    case 3:
      return -Range(0, 300);
    default:
      return Range(0, 400);
  }
}

std::string TFuzzBytes::Text(size_t Max) {
  const size_t wanted = static_cast<size_t>(Range(0, static_cast<int32_t>(Max)));
  // Left() must be read after Range, which itself consumes bytes for the length.
  const size_t n = std::min(wanted, Left());
  std::string s(reinterpret_cast<const char*>(p_), n);
  p_ += n;
  return s;
}

std::string TFuzzBytes::Rest() {
  std::string s(reinterpret_cast<const char*>(p_), Left());
  p_ = end_;
  return s;
}

void InitQtForFuzzing() {
  static bool done = false;
  if (done) return;
  done = true;
  // Installed before Qt starts, so that messages from the start-up are dropped too.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  qt::InitForTests();
}

namespace {

// DrawItemsDump uses this text as well as the failure messages, so a new field here also becomes
// part of every dump.
std::string Box(const TKDDrawLineInfo& d, int32_t i) {
  std::ostringstream s;
  s << "drawing item " << i << " (" << d.Left << ',' << d.Top << ' ' << d.Width << 'x' << d.Height
    << " item " << d.ItemNo << ':' << d.Offset << '+' << d.Length << " above " << d.SpaceAbove
    << ')';
  return s.str();
}

// The right and bottom edges are exclusive, so touching boxes never share a point, and SpaceAbove
// counts as part of the box. Sums are 64-bit so that extreme coordinates cannot wrap.
bool Holds(const TKDDrawLineInfo& d, int64_t x, int64_t y) {
  return x >= d.Left && x < int64_t{d.Left} + d.Width && y >= int64_t{d.Top} - d.SpaceAbove &&
         y < int64_t{d.Top} + d.Height;
}

}  // namespace

// Per-item checks come first, because the later passes build on them: the overlap test relies on
// widths that are not negative.
void CheckFormattedDocument(const TCustomKDFormattedData& Data) {
  const TKDDrawLines& items = Data.DrawItems;
  const int32_t n = items.Count();
  // The margins at the view's scale, as formatting placed them.
  TFixedCanvas probe;
  const TKDResolution R = Data.ViewResolution(probe);
  const int64_t areaWidth = int64_t{ScaleX(Data.GetLeftMargin(), R)} + Data.DocumentWidth +
                            ScaleX(Data.GetRightMargin(), R);
  for (int32_t i = 0; i < n; ++i) {
    const TKDDrawLineInfo& d = *items[i];
    KD_FUZZ_CHECK(d.ItemNo >= 0 && d.ItemNo < Data.CountItems(), Box(d, i) + ": no such item");
    KD_FUZZ_CHECK(d.Width >= 0 && d.Height >= 0 && d.SpaceAbove >= 0,
                  Box(d, i) + ": negative size");
    // A line takes at least one character even when that is wider than the line: a text run
    // that begins a line may reach past the right edge, but it starts inside.
    const bool lineStartText = d.BeginsLine && Data.ItemAt(d.ItemNo)->StyleNo >= 0;
    KD_FUZZ_CHECK(d.Left >= 0 && (int64_t{d.Left} + d.Width <= areaWidth ||
                                  (lineStartText && d.Left < areaWidth)),
                  Box(d, i) + ": outside the document width " + std::to_string(areaWidth));
    KD_FUZZ_CHECK(
        d.Top - int64_t{d.SpaceAbove} >= 0 && int64_t{d.Top} + d.Height <= Data.DocumentHeight,
        Box(d, i) + ": outside the document height " + std::to_string(Data.DocumentHeight));
    const TCustomKDItemInfo& item = *Data.ItemAt(d.ItemNo);
    if (item.StyleNo >= 0) {
      const int64_t len = static_cast<int64_t>(item.TextOrName.size());
      // Offset counts from 1. For a text of 5 bytes, offset 3 with length 3 just fits (2 + 3 = 5),
      // while length 4 is refused.
      KD_FUZZ_CHECK(d.Offset >= 1 && d.Length >= 0 && d.Offset - 1 + int64_t{d.Length} <= len,
                    Box(d, i) + ": run outside its item's text");
      // An item of one space that ends a wrapped line keeps its drawing item without the space.
      KD_FUZZ_CHECK(
          d.Length > 0 || len == 0 || item.TextOrName == " ",
          Box(d, i) + ": empty run of the text \"" + item.TextOrName.substr(0, 40) + "\"");
    }
    if (i > 0) {
      const TKDDrawLineInfo& p = *items[i - 1];
      // Equal item numbers are allowed, since one text item may be split over several drawing
      // items.
      KD_FUZZ_CHECK(d.ItemNo >= p.ItemNo, Box(d, i) + ": before the item of the previous one");
    }
  }
  KD_FUZZ_CHECK(n == 0 || items[0]->BeginsLine, "the first drawing item does not begin a line");

  // Lines: tops do not decrease; the items of one line do not overlap. A line's top is the top of
  // its highest band (an empty box that begins a line sits at the baseline, below the text).
  int32_t lineStart = 0;
  int64_t lastTop = std::numeric_limits<int64_t>::min();
  while (lineStart < n) {
    int32_t lineEnd = lineStart + 1;
    while (lineEnd < n && !items[lineEnd]->BeginsLine) ++lineEnd;
    int64_t top = std::numeric_limits<int64_t>::max();
    for (int32_t i = lineStart; i < lineEnd; ++i)
      top = std::min(top, int64_t{items[i]->Top} - items[i]->SpaceAbove);
    KD_FUZZ_CHECK(top >= lastTop, Box(*items[lineStart], lineStart) + ": line rises");
    lastTop = top;
    std::vector<const TKDDrawLineInfo*> line;
    for (int32_t i = lineStart; i < lineEnd; ++i) line.push_back(items[i]);
    // With items ordered by Left and no negative widths, comparing neighbours is enough to rule
    // out an overlap between any two items of the line. Items that only touch pass.
    std::sort(line.begin(), line.end(),
              [](const auto* a, const auto* b) { return a->Left < b->Left; });
    for (size_t k = 1; k < line.size(); ++k)
      KD_FUZZ_CHECK(
          int64_t{line[k - 1]->Left} + line[k - 1]->Width <= line[k]->Left,
          "drawing items overlap on the line starting at " + Box(*items[lineStart], lineStart));
    lineStart = lineEnd;
  }

  // A point inside the box of exactly one drawing item hit tests to it.
  for (int32_t i = 0; i < n; ++i) {
    const TKDDrawLineInfo& d = *items[i];
    if (d.Width <= 0 || d.Height <= 0) continue;
    const int32_t x = d.Left + d.Width / 2, y = d.Top + d.Height / 2;
    int32_t holders = 0;
    for (int32_t j = 0; j < n; ++j) holders += Holds(*items[j], x, y) ? 1 : 0;
    // The centre of a box with a positive size always lies in that box, so a count of one means
    // item i alone. With more holders the expected answer is ambiguous and the item is skipped.
    // The count makes this pass quadratic in the number of drawing items.
    if (holders != 1) continue;
    const int32_t hit = Data.FindDrawItemAt(x, y);
    KD_FUZZ_CHECK(hit == i, Box(d, i) + ": its centre hit tests to " + std::to_string(hit));
  }
}

// Puts the document's sizes, every drawing item and every jump into one string, so two layouts can
// be compared by comparing text.
std::string DrawItemsDump(const TCustomKDFormattedData& Data) {
  std::ostringstream s;
  s << Data.DocumentWidth << ' ' << Data.TextWidth << ' ' << Data.DocumentHeight << ':';
  for (int32_t i = 0; i < Data.DrawItems.Count(); ++i) s << ' ' << Box(*Data.DrawItems[i], i);
  for (const auto& j : Data.JumpList)
    s << " jump " << j->JumpIndex << '@' << j->Left << ',' << j->Top << ' ' << j->Width << 'x'
      << j->Height;
  return s.str();
}

// Deliberately coarse: closing quotes are tested like opening ones, and two dots in a row refuse
// the text even inside ordinary words such as "wait...".
bool DescriptionStaysInItsFolder(std::string_view Text) {
  // Any quoted text may be a file name; refuse absolute paths and parent folders anywhere.
  for (size_t p = Text.find('"'); p != std::string_view::npos; p = Text.find('"', p + 1))
    if (p + 1 < Text.size() && Text[p + 1] == '/') return false;
  return Text.find("..") == std::string_view::npos;
}

std::string FuzzDescriptionFolder() { return KD_FUZZ_DESCRIPTION_FOLDER; }

}  // namespace kd

namespace kd {

// Each paragraph style gets runs in up to 12 text styles, then a tab, a picture, a forced new line
// and a horizontal line. Only the first run passes p; the following runs, the tab and the picture
// pass -1 to continue that paragraph.
void AppendSampleDocument(TCustomKDData& Data, const TKDStyle& Style) {
  const int32_t texts = std::min(Style.TextStyles->Count(), 12);
  const int32_t paras = std::min(Style.ParaStyles->Count(), 12);
  for (int32_t p = 0; p < paras; ++p) {
    for (int32_t t = 0; t < texts; ++t)
      Data.AppendTextRun("Some words wrap at the line end " + std::to_string(t), t,
                         t == 0 ? p : -1);
    auto tab = std::make_unique<TKDTabItemInfo>(nullptr);
    tab->ParaNo = -1;
    Data.AppendItem("", std::move(tab));
    Data.AppendTextRun("after the tab", texts > 1 ? 1 : 0, -1);
    auto picture = std::make_unique<TKDGraphicItemInfo>(
        nullptr, std::make_unique<TBitmap>(7, 5, pf24bit), uint8_t(p % 5));
    picture->ParaNo = -1;
    Data.AppendItem("picture", std::move(picture));
    Data.AppendTextRun("a forced line", 0, p);
    // Acts on the last item, so it has to follow the append of that text directly.
    Data.ItemAt(Data.CountItems() - 1)->SetNewLine(true);
    Data.AppendLine(uint8_t(1 + p), uint8_t(p), clNone);
  }
}

void PaintWithQt(TCustomKDFormattedData& Data, const TRect& Clip) {
  // Bounds the bitmap: an empty or inverted clip becomes 1 pixel and a width of 1000 becomes 256.
  // The rectangle painted below is rebuilt from these sizes, so it matches the bitmap and keeps
  // the clip's top left corner.
  const int32_t w = std::clamp(Clip.Right - Clip.Left, 1, 256);
  const int32_t h = std::clamp(Clip.Bottom - Clip.Top, 1, 256);
  TBitmap target(w, h, pf32bit);
  TQtCanvas canvas(target);
  Data.PaintDrawItems(canvas, TRect{Clip.Left, Clip.Top, Clip.Left + w, Clip.Top + h}, 0, 0, false,
                      false, false, false);
}

}  // namespace kd

namespace kd {

// Returns false for a refused folder or a description error, leaving Client unchanged; other
// exceptions pass through. Viewer is handed the address of Style, so Style has to outlive its use
// there.
bool LoadViewerDescription(const std::string& Text, TKeldoc& Viewer, TKDStyle& Style,
                           TSize& Client) {
  if (!DescriptionStaysInItsFolder(Text)) return false;
  TKeldocKDData& data = Viewer.KDData();
  try {
    TKDBackgroundSettings background;
    const std::string rest = ExtractBackgroundSettings(Text, background);
    ReadDescription(FuzzDescriptionFolder() + "fuzzed.kdd", rest, data, Style);
  } catch (const EDescriptionError&) {
    return false;
  }
  const TKDViewSettings& v = data.View;
  Viewer.SetStyle(&Style);
  ApplyViewSettings(Viewer, v);
  // The size is only reported to the caller, limited to 0 to 2000: -5 becomes 0 and 5000 becomes
  // 2000.
  Client = TSize{std::clamp(v.ClientWidth, 0, 2000), std::clamp(v.ClientHeight, 0, 2000)};
  return true;
}

void CheckViewerState(TKeldoc& Viewer) {
  TKeldocKDData& data = Viewer.KDData();
  // While formatting is in progress nothing is checked, as the drawing items may not yet describe
  // a whole layout.
  if (data.DocState.Contains(dsFormatting)) return;
  CheckFormattedDocument(data);
  const int32_t n = data.DrawItems.Count();
  // An index of -1 stands for no drawing item and has no offset to check. Otherwise the offset
  // must lie between the first and last offsets of that drawing item, both included.
  const auto checkEnd = [&](int32_t d, int32_t offset, const char* what) {
    KD_FUZZ_CHECK(d >= -1 && d < n, std::string(what) + " on drawing item " + std::to_string(d) +
                                        " of " + std::to_string(n));
    if (d < 0) return;
    KD_FUZZ_CHECK(offset >= data.DrawItemFirstOffset(d) && offset <= data.DrawItemLastOffset(d),
                  std::string(what) + " offset " + std::to_string(offset) +
                      " outside drawing item " + std::to_string(d));
  };
  if (data.AnchorDrawItem >= 0) {
    checkEnd(data.AnchorDrawItem, data.AnchorOffset, "selection anchor");
    checkEnd(data.ActiveDrawItem, data.ActiveOffset, "selection end");
  }
  const int32_t jumps = data.JumpList.Count();
  // The hovered index is compared with this jump list only when the hover belongs to this
  // document; otherwise it refers to another list. With 3 jumps the valid values are -1 to 2.
  if (data.HoveredData == &data)
    KD_FUZZ_CHECK(data.HoveredJump >= -1 && data.HoveredJump < jumps,
                  "the hovered jump " + std::to_string(data.HoveredJump) + " does not exist");
  KD_FUZZ_CHECK(data.PressedJump >= -1 && data.PressedJump < jumps,
                "the pressed jump " + std::to_string(data.PressedJump) + " does not exist");
}

}  // namespace kd
