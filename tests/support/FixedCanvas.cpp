// The fixed-metrics recording canvas (contract in FixedCanvas.h).
#include "tests/support/FixedCanvas.h"

#include "tests/support/FixedCanvasImpl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kd {

using namespace fixedcanvas;

// What SaveState keeps and RestoreState brings back. Font, pen and brush are not part of it, so a
// caller who changes those has to set them back itself.
struct TFixedCanvas::State {
  bool clipped;
  std::vector<TRect> region;
  TPoint origin;
  int32_t extra;
  uint32_t align;
};

TFixedCanvas::TFixedCanvas(TSize deviceSize) : deviceSize_(deviceSize) {}

// The bitmap is not owned and must outlive the canvas. Without one, drawing calls are just logged
// and Pixel returns clNone.
TFixedCanvas::TFixedCanvas(TBitmap& target) : target_(&target) {}

TFixedCanvas::~TFixedCanvas() = default;

std::unique_ptr<TCanvas> TFixedCanvas::CreateMeasuringCanvas() const {
  if (!MeasuringCanvases) return nullptr;
  // The copy has no bitmap, even when this canvas draws on one. It also has its own Log, in which
  // the two Set calls below leave the first lines.
  auto c = std::make_unique<TFixedCanvas>(deviceSize_);
  c->PpiX = PpiX;
  c->PpiY = PpiY;
  c->Font().Assign(Font());
  c->SetTextCharacterExtra(TextCharacterExtra());
  c->SetTextAlign(TextAlign());
  return c;
}

// ---------------------------------------------------------------------------
// Metrics

int32_t TFixedCanvas::PixelHeight(const TFont& f) {
  // A log font's height takes precedence over Height, and the sign is dropped, so -13 and 13 both
  // give 13. The value is widened before abs because the lowest 32-bit number has no positive
  // counterpart in 32 bits; Sat32 then caps it.
  const int64_t h = std::abs(int64_t{f.HasLogFont() ? f.LogFont().lfHeight : f.Height()});
  return h == 0 ? 13 : Sat32(h);
}

// ---------------------------------------------------------------------------
// Recording helpers

std::string TFixedCanvas::LogText() const {
  std::string out;
  for (size_t i = 0; i < Log.size(); ++i) {
    if (i) out += '\n';
    out += Log[i];
  }
  return out;
}

std::vector<std::string> TFixedCanvas::LogOf(const std::string& op) const {
  std::vector<std::string> out;
  // The operation must be the whole first word of the line, so "TextOut" does not also find the
  // "TextOutAdvances" lines.
  for (const std::string& line : Log)
    if (line.compare(0, op.size(), op) == 0 && (line.size() == op.size() || line[op.size()] == ' '))
      out.push_back(line);
  return out;
}

std::string TFixedCanvas::ColorText(TColor c) {
  std::string name;
  // Names are used for system colours, clNone and clDefault. A plain colour is written as red,
  // green and blue in hex even if it has a name, so clRed becomes #FF0000.
  if ((IsSystemColor(c) || c == clNone || c == clDefault) && ColorToIdent(c, name)) return name;
  if (IsSystemColor(c)) {
    char buf[16];
    snprintf(buf, sizeof buf, "sys%u", static_cast<unsigned>(c) & 0xFFu);
    return buf;
  }
  char buf[16];
  snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

std::string TFixedCanvas::FontText() const {
  std::string s = font_.Name() + "/" + Num(font_.Height());
  TFontStyles st = font_.Style();
  std::string flags;
  if (st.Contains(fsBold)) flags += 'B';
  if (st.Contains(fsItalic)) flags += 'I';
  if (st.Contains(fsUnderline)) flags += 'U';
  if (st.Contains(fsStrikeOut)) flags += 'S';
  // An Arial font of height -13 that is bold and underlined becomes "Arial/-13/BU"; without styles
  // the last part is left out.
  if (!flags.empty()) s += "/" + flags;
  return s;
}

std::string TFixedCanvas::PenText() const {
  std::string s = ColorText(pen_.Color) + "/" + Num(pen_.Width) + "/" + PenStyleName(pen_.Style);
  if (pen_.Mode == pmXor) s += "/xor";
  if (pen_.Mode == pmNot) s += "/not";
  return s;
}

std::string TFixedCanvas::BrushText() const {
  return ColorText(brush_.Color) + "/" + BrushStyleName(brush_.Style);
}

// ---------------------------------------------------------------------------
// Device, clipping, state

TRect TFixedCanvas::DeviceBounds() const {
  if (target_) return TRect{0, 0, target_->Width(), target_->Height()};
  return TRect{0, 0, deviceSize_.cx, deviceSize_.cy};
}

const std::vector<TRect>& TFixedCanvas::Region() const {
  // While nothing is clipped, the list is rebuilt from the device bounds on each call. Once
  // clipped_ is set, it holds separate rectangles in device coordinates, and an empty list means
  // that nothing can be drawn. The result refers to region_ itself, so the clipping methods build
  // a new list before they assign it.
  if (!clipped_) region_ = {DeviceBounds()};
  return region_;
}

void TFixedCanvas::IntersectClipRect(const TRect& r) {
  Log.push_back("IntersectClipRect " + RectText(r));
  TRect d = r;
  d.Offset(origin_.X, origin_.Y);
  std::vector<TRect> next;
  for (const TRect& part : Region()) {
    TRect x = Intersect(part, d);
    if (!x.IsEmpty()) next.push_back(x);
  }
  region_ = next;
  // Needed even when no part is left: with the flag off, Region() would take the empty list for an
  // unclipped canvas and open the whole device again.
  clipped_ = true;
}

// Cuts r out of each clip part. From a part 0,0,10,10 the rectangle 2,3,5,6 leaves 0,0,10,3 above,
// 0,6,10,10 below, 0,3,2,6 on the left and 5,3,10,6 on the right. The side pieces span just the
// rows of the cut, so the pieces do not overlap.
void TFixedCanvas::ExcludeClipRect(const TRect& r) {
  Log.push_back("ExcludeClipRect " + RectText(r));
  TRect d = r;
  d.Offset(origin_.X, origin_.Y);
  std::vector<TRect> next;
  for (const TRect& p : Region()) {
    TRect x = Intersect(p, d);
    if (x.IsEmpty()) {
      next.push_back(p);
      continue;
    }
    // Up to four pieces of p around x.
    if (x.Top > p.Top) next.push_back({p.Left, p.Top, p.Right, x.Top});
    if (x.Bottom < p.Bottom) next.push_back({p.Left, x.Bottom, p.Right, p.Bottom});
    if (x.Left > p.Left) next.push_back({p.Left, x.Top, x.Left, x.Bottom});
    if (x.Right < p.Right) next.push_back({x.Right, x.Top, p.Right, x.Bottom});
  }
  region_ = next;
  clipped_ = true;
}

TRect TFixedCanvas::ClipBox() {
  TRect box;
  for (const TRect& p : Region()) box = UnionRect(box, p);
  // Returned before the shift, so an empty clip gives a zero rectangle whatever the origin is.
  if (box.IsEmpty()) return TRect{};
  box.Offset(-origin_.X, -origin_.Y);
  return box;
}

int32_t TFixedCanvas::SaveState() {
  // The region is copied just when clipped, since Region() rebuilds it otherwise. The id is the
  // new depth of the stack, which makes 1 the first valid id.
  states_.push_back(
      State{clipped_, clipped_ ? region_ : std::vector<TRect>{}, origin_, charExtra_, textAlign_});
  int32_t id = static_cast<int32_t>(states_.size());
  Log.push_back("SaveState " + Num(id));
  return id;
}

void TFixedCanvas::RestoreState(int32_t id) {
  Log.push_back("RestoreState " + Num(id));
  if (states_.empty()) return;
  // A negative id stands for the latest save. An id of 0 or above the depth is logged and
  // otherwise ignored.
  if (id < 0) id = static_cast<int32_t>(states_.size());
  if (id == 0 || id > static_cast<int32_t>(states_.size())) return;
  State s = std::move(states_[static_cast<size_t>(id - 1)]);
  // Drops the restored entry and the ones saved after it: restoring 1 out of 3 empties the stack.
  // The entry is moved out first because the resize destroys it.
  states_.resize(static_cast<size_t>(id - 1));
  clipped_ = s.clipped;
  region_ = s.region;
  origin_ = s.origin;
  charExtra_ = s.extra;
  textAlign_ = s.align;
}

void TFixedCanvas::SetOrigin(TPoint p) {
  Log.push_back("SetOrigin " + Pt(p.X, p.Y));
  // Replaces the origin and does not add to it. The clip region is kept in device coordinates, so
  // it stays where it is.
  origin_ = p;
}

// ---------------------------------------------------------------------------
// Pixels

void TFixedCanvas::FillDevice(const TRect& dr, TColor c) {
  if (!target_ || c == clNone || dr.IsEmpty()) return;
  c = ColorToRGB(c);
  for (const TRect& p : Region()) {
    // Cut by the clip part and by the bitmap, so no pixel outside either is written; an empty
    // result makes the loops run zero times.
    TRect x = Intersect(Intersect(p, dr), DeviceBounds());
    for (int32_t yy = x.Top; yy < x.Bottom; ++yy)
      for (int32_t xx = x.Left; xx < x.Right; ++xx) target_->SetPixelColor(xx, yy, c);
  }
}

void TFixedCanvas::PlotDevice(int32_t x, int32_t y, TColor c) {
  FillDevice(TRect{x, y, SatAdd(x, 1), SatAdd(y, 1)}, c);
}

TColor TFixedCanvas::Pixel(int32_t x, int32_t y) {
  if (!target_) return clNone;
  // Reads the bitmap directly, so the clip region plays no part, and the read is not logged.
  return target_->PixelColor(SatAdd(x, origin_.X), SatAdd(y, origin_.Y));
}

void TFixedCanvas::SetPixel(int32_t x, int32_t y, TColor c) {
  Log.push_back("SetPixel " + Pt(x, y) + " " + ColorText(c));
  PlotDevice(SatAdd(x, origin_.X), SatAdd(y, origin_.Y), c);
}

bool TFixedCanvas::PenDraws() const { return pen_.Style != psClear && pen_.Color != clNone; }

bool TFixedCanvas::BrushFills() const { return brush_.Style != bsClear && brush_.Color != clNone; }

// ---------------------------------------------------------------------------
// Text

void TFixedCanvas::SetTextCharacterExtra(int32_t extra) {
  Log.push_back("SetTextCharacterExtra " + Num(extra));
  TCanvas::SetTextCharacterExtra(extra);
}

void TFixedCanvas::SetTextAlign(uint32_t align) {
  Log.push_back("SetTextAlign " + std::to_string(align));
  TCanvas::SetTextAlign(align);
}

TSize TFixedCanvas::TextExtent(const std::string& s, int32_t n) {
  int32_t chars = 0;
  ForEachChar(s, n, [&](int32_t, int32_t) { ++chars; });
  // Width counts characters, not bytes: a two-byte character is one Advance() wide. The height
  // comes from the font alone, so empty text measures 0 wide but full height.
  TSize e{SatMul(chars, Advance()), PixelHeight(font_)};
  if (LogMeasurements)
    Log.push_back("TextExtent " + Quoted(s) + " n=" + Num(n) + " -> " + Pt(e.cx, e.cy));
  return e;
}

// Measures n bytes and finds how many of them fit as whole characters. With an advance of 7, a
// one-byte and then a two-byte character give the extents 7, 7, 14; a maxWidth of 10 gives a fit
// of 1 byte, while the returned width is still 14. The first byte of the longer character repeats
// the extent before it, so a position inside a character adds no width.
TSize TFixedCanvas::TextExtentFit(const std::string& s, int32_t n, int32_t maxWidth, int32_t* fit,
                                  std::vector<int32_t>* extents) {
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(s.size()));
  if (extents) extents->assign(static_cast<size_t>(n), 0);
  int32_t width = 0, fitBytes = 0, done = 0;
  bool fitting = true;
  ForEachChar(s, n, [&](int32_t i, int32_t len) {
    if (extents)
      for (int32_t k = 0; k < len - 1; ++k) (*extents)[static_cast<size_t>(i + k)] = width;
    width = SatAdd(width, Advance());
    if (extents) (*extents)[static_cast<size_t>(i + len - 1)] = width;
    if (fitting && width <= maxWidth)
      fitBytes = i + len;
    else
      fitting = false;
    done = i + len;
  });
  // Bytes of a cut character at the end measure as the extent before it.
  if (extents)
    for (int32_t k = done; k < n; ++k) (*extents)[static_cast<size_t>(k)] = width;
  if (fit) *fit = fitBytes;
  TSize e{width, PixelHeight(font_)};
  if (LogMeasurements)
    Log.push_back("TextExtentFit " + Quoted(s) + " n=" + Num(n) + " max=" + Num(maxWidth) +
                  " -> fit=" + Num(fitBytes) + " " + Pt(e.cx, e.cy));
  return e;
}

bool TFixedCanvas::GetTextMetrics(TTextMetric& tm) {
  tm = TTextMetric{};
  int32_t h = PixelHeight(font_);
  tm.tmHeight = h;
  tm.tmAscent = Ascent(font_);
  tm.tmDescent = Descent(font_);
  tm.tmAveCharWidth = CharWidth(font_);
  tm.tmMaxCharWidth = CharWidth(font_);
  tm.tmWeight = font_.Style().Contains(fsBold) ? 700 : 400;
  tm.tmItalic = font_.Style().Contains(fsItalic) ? 1 : 0;
  tm.tmUnderlined = font_.Style().Contains(fsUnderline) ? 1 : 0;
  tm.tmStruckOut = font_.Style().Contains(fsStrikeOut) ? 1 : 0;
  tm.tmCharSet = font_.Charset();
  tm.tmDigitizedAspectX = PpiX;
  tm.tmDigitizedAspectY = PpiY;
  if (LogMeasurements) Log.push_back("GetTextMetrics font=" + FontText());
  return true;
}

bool TFixedCanvas::GetOutlineTextMetrics(TOutlineTextMetric& otm) {
  if (LogMeasurements)
    Log.push_back(std::string("GetOutlineTextMetrics font=") + FontText() +
                  (HasOutlineMetrics ? "" : " -> none"));
  if (!HasOutlineMetrics) return false;
  otm = TOutlineTextMetric{};
  // With LogMeasurements on, this adds its own line after the one above.
  GetTextMetrics(otm.otmTextMetrics);
  int32_t h = PixelHeight(font_);
  otm.otmAscent = Ascent(font_);
  otm.otmDescent = -Descent(font_);
  otm.otmLineGap = 0;
  otm.otmEMSquare = static_cast<uint32_t>(h);
  // Integer shares of the height. A height of 30 gives an underscore 2 thick at -3, a strikeout at
  // 9, script sizes of 20 and offsets of 6 and 12. At small heights the division reaches 0, and
  // the maximum keeps the underscore one pixel thick and one pixel below the baseline.
  otm.otmsUnderscoreSize = std::max(1, h / 12);
  otm.otmsUnderscorePosition = -std::max(1, h / 10);
  otm.otmsStrikeoutSize = otm.otmsUnderscoreSize;
  otm.otmsStrikeoutPosition = h * 3 / 10;
  otm.otmptSubscriptSize = {h * 2 / 3, h * 2 / 3};
  otm.otmptSubscriptOffset = {0, h / 5};
  otm.otmptSuperscriptSize = {h * 2 / 3, h * 2 / 3};
  otm.otmptSuperscriptOffset = {0, h * 2 / 5};
  return true;
}

int32_t TFixedCanvas::TextTop(int32_t y) const {
  // TA_BASELINE includes the bottom bit, so all of its bits are compared, and before the bottom
  // test; otherwise baseline text would be placed as bottom text. TextLeft does the same with
  // TA_CENTER, which includes the TA_RIGHT bit.
  if ((textAlign_ & TA_BASELINE) == TA_BASELINE) return SatSub(y, Ascent(font_));
  if (textAlign_ & 8u) return SatSub(y, PixelHeight(font_));  // bottom
  return y;
}

int32_t TFixedCanvas::TextLeft(int32_t x, int32_t width) const {
  if ((textAlign_ & TA_CENTER) == TA_CENTER) return SatSub(x, width / 2);
  if (textAlign_ & TA_RIGHT) return SatSub(x, width);
  return x;
}

// Paints each character except a space as a solid block, from a fifth of the font height below the
// top down to the baseline. A block is one pixel narrower than the character, with a minimum of 1,
// which leaves a gap between neighbours. A character cut off at the end of the string is not
// painted.
void TFixedCanvas::PaintGlyphs(int32_t x, int32_t top, const std::string& s,
                               const int32_t* advances) {
  if (!target_ || font_.Color() == clNone) return;
  // Device positions in 64 bits: text may be placed and advance anywhere in 32 bits.
  const int64_t w = std::max(1, CharWidth(font_) - 1);
  const int64_t y0 = int64_t{top} + origin_.Y + PixelHeight(font_) / 5;
  const int64_t y1 = int64_t{top} + origin_.Y + Ascent(font_);
  int64_t pos = int64_t{x} + origin_.X;
  int32_t n = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n;) {
    int32_t len = Utf8Length(static_cast<unsigned char>(s[static_cast<size_t>(i)]));
    if (i + len > n) break;
    if (s[static_cast<size_t>(i)] != ' ')
      FillDevice(TRect{Sat32(pos), Sat32(y0), Sat32(pos + w), Sat32(y1)}, font_.Color());
    // Given advances are per byte, so those of all bytes of a character add up. Without them, the
    // full step is added once, at the last byte.
    for (int32_t k = 0; k < len; ++k)
      pos += advances ? advances[i + k] : (k == len - 1 ? Advance() : 0);
    i += len;
  }
}

void TFixedCanvas::TextOut(int32_t x, int32_t y, const std::string& s) {
  std::string line = "TextOut " + Pt(x, y) + " " + Quoted(s) + " font=" + FontText() +
                     " color=" + ColorText(font_.Color());
  if (charExtra_) line += " extra=" + Num(charExtra_);
  if (textAlign_) line += " align=" + std::to_string(textAlign_);
  if (brush_.Style != bsClear) line += " brush=" + BrushText();
  Log.push_back(line);
  int32_t width = 0;
  ForEachChar(s, static_cast<int32_t>(s.size()),
              [&](int32_t, int32_t) { width = SatAdd(width, Advance()); });
  int32_t left = TextLeft(x, width), top = TextTop(y);
  // The background goes first so that the glyphs end up on top of it.
  if (BrushFills())
    FillDevice(TRect{left, top, SatAdd(left, width), SatAdd(top, PixelHeight(font_))} + origin_,
               brush_.Color);
  PaintGlyphs(left, top, s, nullptr);
  penPos_ = {SatAdd(x, width), y};
}

void TFixedCanvas::TextOutAdvances(int32_t x, int32_t y, uint32_t options, const TRect* clip,
                                   const std::string& s, const std::vector<int32_t>& advances) {
  std::string line = "TextOutAdvances " + Pt(x, y) + " " + Quoted(s) + " [";
  for (size_t i = 0; i < advances.size(); ++i) line += (i ? "," : "") + Num(advances[i]);
  line += "] font=" + FontText() + " color=" + ColorText(font_.Color());
  if (charExtra_) line += " extra=" + Num(charExtra_);
  if (textAlign_) line += " align=" + std::to_string(textAlign_);
  if (options & ETO_OPAQUE) line += " opaque";
  if (options & ETO_CLIPPED) line += " clipped";
  if (clip) line += " clip=" + RectText(*clip);
  if ((options & ETO_OPAQUE) && clip) line += " brush=" + BrushText();
  Log.push_back(line);

  // Brings the list to one entry per byte, because PaintGlyphs indexes it by byte: {7, 7} for a
  // three-byte string becomes {7, 7, 0}, and surplus entries are dropped.
  std::vector<int32_t> adv(s.size(), 0);
  for (size_t i = 0; i < adv.size() && i < advances.size(); ++i) adv[i] = advances[i];
  int32_t width = 0;
  for (int32_t a : adv) width = SatAdd(width, a);
  int32_t left = TextLeft(x, width), top = TextTop(y);
  // The opaque option fills the clip rectangle, not the width of the text, and asks for the brush
  // colour but not its style.
  if ((options & ETO_OPAQUE) && clip && brush_.Color != clNone)
    FillDevice(*clip + origin_, brush_.Color);
  bool clipNow = (options & ETO_CLIPPED) && clip;
  // The clip applies to this call alone, so the old state is kept and put back after painting. The
  // region is cut here directly, because IntersectClipRect would add a line to the log.
  bool savedClipped = clipped_;
  std::vector<TRect> savedRegion = region_;
  if (clipNow) {
    TRect d = *clip + origin_;
    std::vector<TRect> next;
    for (const TRect& p : Region()) {
      TRect xr = Intersect(p, d);
      if (!xr.IsEmpty()) next.push_back(xr);
    }
    region_ = next;
    clipped_ = true;
  }
  PaintGlyphs(left, top, s, adv.data());
  if (clipNow) {
    clipped_ = savedClipped;
    region_ = savedRegion;
  }
}

}  // namespace kd
