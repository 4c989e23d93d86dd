// TQtCanvas text: measuring runs from cached integer advances, drawing glyphs at exactly those
// positions; runs that need shaping measured and drawn from one shaping (QtShaper); metrics,
// reading order and character placement by ICU's bidirectional algorithm.
#include <QGlyphRun>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

#include "platform/qt/QtCanvasImpl.h"
#include "platform/qt/QtRunSegments.h"

namespace kd {

namespace {

qt::TQtFont& CurrentFont(TQtCanvas::TImpl& d, const TFont& font) {
  if (!d.font || d.fontRevision != font.Revision()) {
    d.font = &qt::RealiseFont(font);
    d.fontRevision = font.Revision();
  }
  return *d.font;
}

bool IsRtl(char32_t c) {
  if (c < 0x0590) return false;  // no right-to-left character comes before Hebrew
  switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
      return true;
    default:
      return false;
  }
}

// Direction class of a character: 0 left-to-right, 1 right-to-left, 2 neutral.
uint8_t DirectionClass(char32_t c) {
  switch (QChar::direction(c)) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirAN:
      return 0;
    case QChar::DirR:
    case QChar::DirAL:
      return 1;
    default:
      return 2;
  }
}

// Where a run of the given width lands: placed by the text alignment from logical (x, y), the
// clip applied and the background filled as the options ask. Painter is null when there are no
// pixels; Left and Baseline are device coordinates.
// The run's position and width are 64-bit: a run placed anywhere in 32 bits, with the origin
// added, may be wider than 32 bits reach; glyph positions are doubles and rectangles
// DeviceRect's.
struct TRunPlace {
  QPainter* Painter = nullptr;
  int64_t Left = 0, Baseline = 0;
};

// Where the left edge of a run total wide lies from the x the text alignment refers to.
int64_t AlignShift(uint32_t textAlign, int64_t total) {
  if ((textAlign & TA_CENTER) == TA_CENTER) return -(total / 2);
  if ((textAlign & TA_CENTER) == TA_RIGHT) return -total;
  return 0;
}

TRunPlace PlaceRun(TQtCanvas::TImpl& d, uint32_t textAlign, const TBrush& brush, qt::TQtFont& font,
                   int32_t x, int32_t y, int64_t total, const TRect* clip, uint32_t options) {
  const int64_t left = x + AlignShift(textAlign, total);
  int64_t top = y;
  if ((textAlign & TA_BASELINE) == TA_BASELINE)
    top -= font.Ascent();
  else if ((textAlign & TA_BASELINE) == 8)  // bottom
    top -= font.CellHeight();

  TRunPlace place;
  place.Painter = d.Begin();
  QPainter* p = place.Painter;
  if (!p) return place;
  const int64_t dx = left + d.origin.X, dy = top + d.origin.Y;
  place.Left = dx;
  place.Baseline = dy + font.Ascent();
  if (clip && (options & ETO_CLIPPED)) {
    p->setClipRegion(d.ClipRegion().intersected(d.Device(*clip)));
    d.clipDirty = true;
  }
  if (clip && (options & ETO_OPAQUE)) {
    if (brush.Color != clNone) p->fillRect(d.Device(*clip), ToQColor(brush.Color));
  } else if (brush.Style != bsClear && brush.Color != clNone) {
    p->fillRect(DeviceRect(dx, dy, dx + total, dy + font.CellHeight()), ToQColor(brush.Color));
  }
  return place;
}

// The underline and strike-out of a run drawn at device (left, baseline).
void DrawLines(QPainter& p, const qt::TQtFont& font, int64_t left, int64_t baseline, int64_t total,
               const QColor& color) {
  const auto band = [&](int32_t top, int32_t size) {
    return DeviceRect(left, baseline + top, left + total, baseline + top + size);
  };
  if (font.Underline) p.fillRect(band(font.UnderlineTop, font.UnderlineSize), color);
  if (font.StrikeOut) p.fillRect(band(font.StrikeTop, font.StrikeSize), color);
}

bool IsAscii(const std::string& s, int32_t n) {
  // Eight bytes at a time: long runs are scanned on every paint.
  const char* p = s.data();
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (static_cast<uint8_t>(p[i]) >= 0x80) return false;
  return true;
}

// Bytes of the whole characters among the decoded ones (a cut character at the end is left out).
int32_t WholeBytes(const std::vector<qt::TCharSpan>& chars) {
  return chars.empty() ? 0 : chars.back().Offset + chars.back().Length;
}

int32_t Round64(int64_t v) { return static_cast<int32_t>((v + 32) >> 6); }

// The character drawn for code at a right-to-left level: its mirror image where it has one (a
// bracket), else itself. Advances are those of code: a mirrored pair is as wide.
char32_t Mirrored(char32_t code) { return QChar::mirroredChar(code); }

constexpr size_t kShapedRunsKept = 4;

// The shaping of s exactly among the runs shaped last (the cache keeps the most recent first),
// moved to the front; nullptr when none is.
const qt::TShapedRun* ShapedBefore(TQtCanvas::TImpl& d, const qt::TQtFont& font, std::string_view s,
                                   bool rtl, int32_t extra) {
  auto& runs = d.shaped;
  for (size_t k = 0; k < runs.size(); ++k) {
    const qt::TShapedRun& r = *runs[k];
    if (r.Font == &font && r.Rtl == rtl && r.CharExtra == extra && r.Text == s) {
      std::rotate(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(k),
                  runs.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return runs.front().get();
    }
  }
  return nullptr;
}

// The shaping of s exactly, from the runs shaped last or shaped now.
const qt::TShapedRun& Shaped(TQtCanvas::TImpl& d, qt::TQtFont& font, std::string_view s, bool rtl,
                             int32_t extra) {
  if (const qt::TShapedRun* r = ShapedBefore(d, font, s, rtl, extra)) return *r;
  auto& runs = d.shaped;
  if (runs.size() < kShapedRunsKept) runs.push_back(std::make_unique<qt::TShapedRun>());
  std::rotate(runs.begin(), runs.end() - 1, runs.end());
  qt::ShapeRun(font, s, rtl, extra, *runs.front());
  return *runs.front();
}

// Width of shaped s: read from a run shaped before whose start it is, when shaping it alone
// gives the same glyphs (formatting measures prefixes of one run), else shaped by itself.
int32_t ShapedWidth(TQtCanvas::TImpl& d, qt::TQtFont& font, std::string_view s, bool rtl,
                    int32_t extra) {
  for (const auto& r : d.shaped) {
    if (r->Font != &font || r->Rtl != rtl || r->CharExtra != extra || r->Text.size() < s.size() ||
        r->Text.compare(0, s.size(), s) != 0)
      continue;
    const int32_t w = r->PrefixWidth(static_cast<int32_t>(s.size()));
    if (w >= 0) return w;
  }
  return Shaped(d, font, s, rtl, extra).Width();
}

// The device pixels a run may change: the clip, and the run's own clip when it asks for it.
QRect InkBox(TQtCanvas::TImpl& d, const TRect* clip, uint32_t options) {
  d.Target();
  QRect box = d.ClipRegion().boundingRect().intersected(d.Bounds());
  if (clip && (options & ETO_CLIPPED)) box = box.intersected(d.Device(*clip));
  return box;
}

// Ink reaches past a glyph's box by much less than a few line heights (italic overhangs,
// bearings): glyphs whose box lies further from the ink box leave its pixels alone.
int64_t InkMargin(const qt::TQtFont& font) { return 4 * int64_t{font.CellHeight()} + 16; }

// The pen positions, from a run's left edge at x, whose glyphs can put ink in the clip: the ink
// box widened by the ink margin on each side (empty when nothing can show). Clears the canvas's
// list of kept characters' left edges for the run to fill.
struct TClipWindow {
  int64_t From = 0;
  int64_t To = 0;
};

TClipWindow ClipWindow(TQtCanvas::TImpl& d, const qt::TQtFont& font, int32_t x, const TRect* clip,
                       uint32_t options) {
  d.runLeft.clear();
  const QRect box = InkBox(d, clip, options);
  if (box.isEmpty()) return {};
  const int64_t margin = InkMargin(font);
  const int64_t dx = static_cast<int64_t>(x) + d.origin.X;
  return {box.left() - dx - margin, box.right() + 1 - dx + margin};
}

// A run of ASCII characters placed from its left edge, each at the sum of the advances before
// it: only the characters whose box comes within a margin of the clip become glyphs, and the
// advances are summed no further than the margin past the clip's right edge. Glyphs further
// out put no pixel inside the clip, and the background and lines of the whole run cover the
// clip as those of the part summed do (advances are never negative here), so the pixels are
// those of the whole run at the cost of what shows.
// Adds a character at its pen position to the glyph run being gathered; one the font has no
// glyph for is drawn at once through Qt's text path, which finds it in another font.
void AddGlyph(QPainter& p, qt::TQtFont& font, char32_t code, QPointF at, QList<quint32>& glyphs,
              QList<QPointF>& positions) {
  if (uint32_t g = font.Glyph(code)) {
    glyphs.push_back(g);
    positions.push_back(at);
    return;
  }
  QString one;
  qt::AppendUtf16(one, code);
  p.setFont(font.Font());
  p.drawText(at, one);
}

// Draws the gathered glyph run in one call.
void DrawGlyphs(QPainter& p, const qt::TQtFont& font, const QList<quint32>& glyphs,
                const QList<QPointF>& positions) {
  if (glyphs.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(font.Raw());
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  p.drawGlyphRun(QPointF(0, 0), run);
}

// Places a clipped run of width total and draws the characters kept near the clip, each at its
// pen left[i] from the run's left edge, with the run's underline and strike-out.
void DrawKeptChars(TQtCanvas::TImpl& d, qt::TQtFont& font, uint32_t textAlign, const TBrush& brush,
                   TColor textColor, int32_t x, int32_t y, int64_t total, bool hasText,
                   const std::vector<char32_t>& kept, const std::vector<int64_t>& left,
                   const TRect* clip, uint32_t options) {
  const TRunPlace place = PlaceRun(d, textAlign, brush, font, x, y, total, clip, options);
  QPainter* p = place.Painter;
  if (!p) return;
  if (textColor != clNone && hasText) {
    const QColor color = ToQColor(textColor);
    p->setPen(color);
    QList<quint32>& glyphs = d.runGlyphs;
    QList<QPointF>& positions = d.runPositions;
    glyphs.clear();
    positions.clear();
    for (size_t i = 0; i < kept.size(); ++i)
      AddGlyph(
          *p, font, kept[i],
          QPointF(static_cast<double>(place.Left + left[i]), static_cast<double>(place.Baseline)),
          glyphs, positions);
    DrawGlyphs(*p, font, glyphs, positions);
    DrawLines(*p, font, place.Left, place.Baseline, total, color);
  }
  d.Done();
}

void DrawAsciiRunClipped(TQtCanvas::TImpl& d, qt::TQtFont& font, uint32_t textAlign,
                         const TBrush& brush, TColor textColor, int32_t charExtra, int32_t x,
                         int32_t y, const std::string& s, const TRect* clip, uint32_t options) {
  const auto [from, to] = ClipWindow(d, font, x, clip, options);
  std::vector<int64_t>& left = d.runLeft;  // of the characters kept
  std::vector<char32_t> kept;
  int64_t advances[128];
  for (int c = 0; c < 128; ++c)
    advances[c] = int64_t{font.Advance(static_cast<char32_t>(c))} + charExtra;
  // The characters before the margin only move the pen: summed in blocks of eight, stepping
  // back to single characters for the block that reaches it.
  int64_t pen = 0;
  size_t i = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  for (; i + 8 <= s.size(); i += 8) {
    int64_t block = 0;
    for (size_t k = 0; k < 8; ++k) block += advances[bytes[i + k]];
    if (pen + block > from) break;
    pen += block;
  }
  for (; i < s.size() && pen < to; ++i) {
    const unsigned char c = bytes[i];
    const int64_t advance = advances[c];
    if (pen + advance > from && c >= 0x20 && c != 0x7F) {
      left.push_back(pen);
      kept.push_back(c);
    }
    pen += advance;
  }
  DrawKeptChars(d, font, textAlign, brush, textColor, x, y, pen, !s.empty(), kept, left, clip,
                options);
}

// The shaping of a long run kept for painting: its glyphs, and the pen position of every
// kGlyphMark-th glyph in 64 bits (a glyph's X, in 1/64 pixel, wraps in 32 bits past 2^25
// pixels; glyphs that follow one another are close, so the difference from the mark before is
// exact).
struct TPaintShaping {
  std::vector<qt::TShapedGlyph> Glyphs;
  std::vector<int64_t> MarkX;
  int32_t Width = 0;
  bool Rtl = false;
  bool Ordered = true;  // pen positions never go back, so glyphs can be found by position
};

constexpr size_t kGlyphMark = 256;

// A stretch of characters of one bidirectional level in a plain run: its first byte and byte
// count, whether the level is odd (its characters lie right to left), the pen before its first
// byte in logical order and its left edge in the run's visual order. Its width is the distance
// to the next stretch's left edge (or the run's end).
struct TVisualRun {
  int32_t Byte = 0;
  uint32_t Bytes : 31 = 0;
  uint32_t Odd : 1 = 0;
  int64_t Pen = 0;
  int64_t Left = 0;
};

// A long run, indexed for painting: whether it needs shaping; for a run that does not, every
// kMarkChars characters where the character starts, the pen before it and the lowest and
// highest pen among the mark's characters (advances may be negative), whether a character
// asks for the bidirectional layout and its width; for a shaped one its shaping once drawn. Each
// paint has a canvas of its own, so the indexes are kept per thread across canvases; a run is known
// again by its text, font and spacing, compared whole (much cheaper than decoding and measuring it
// again).
struct TRunIndex {
  std::string Text;
  const qt::TQtFont* Font = nullptr;
  int32_t CharExtra = 0;
  int32_t Whole = 0;  // bytes of the whole characters (a cut one at the end is left out)
  bool NeedsShaping = false;
  bool AnyRtl = false, AnyNegative = false;
  int64_t Total = 0;
  std::vector<int32_t> MarkByte;
  std::vector<int64_t> MarkPen, MarkLo, MarkHi;
  std::unique_ptr<TPaintShaping> Shaping;
  // A shaped run of one level is drawn from segments near the clip (its whole shaping is kept
  // only for runs of mixed levels or negative spacing), a plain one of one level from its
  // marks. Level[rtl]: UniformLevel of the run in that reading order, -2 until asked.
  int32_t Level[2] = {-2, -2};
  std::unique_ptr<qt::TRunSegments> Segments;
  bool SegmentsRtl = false;
  bool Unsegmented = false;  // the shaping gave no safe place to cut
  // A plain run of mixed levels: its level runs in visual order for the reading order
  // VisualRtl (-1: none made), made on first need.
  std::vector<TVisualRun> Visual;
  int32_t VisualRtl = -1;
};

constexpr size_t kIndexedRunBytes = 16384, kRunIndexesKept = 2;
constexpr int32_t kMarkChars = 256, kDecodeBytes = 65536;

TRunIndex& IndexOf(qt::TQtFont& font, int32_t extra, const std::string& s,
                   std::vector<qt::TCharSpan>& chars) {
  thread_local std::vector<std::unique_ptr<TRunIndex>> kept;
  for (size_t k = 0; k < kept.size(); ++k) {
    const TRunIndex& r = *kept[k];
    if (r.Font == &font && r.CharExtra == extra && r.Text == s) {
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(k),
                  kept.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return *kept.front();
    }
  }
  if (kept.size() < kRunIndexesKept) kept.push_back(std::make_unique<TRunIndex>());
  std::rotate(kept.begin(), kept.end() - 1, kept.end());
  TRunIndex& r = *kept.front();
  r.Shaping.reset();
  r.Segments.reset();
  r.Level[0] = r.Level[1] = -2;
  r.Unsegmented = false;
  r.Visual.clear();
  r.Visual.shrink_to_fit();
  r.VisualRtl = -1;
  r.Text = s;
  r.Font = &font;
  r.CharExtra = extra;
  r.NeedsShaping = false;
  r.AnyRtl = r.AnyNegative = false;
  r.MarkByte.clear();
  r.MarkPen.clear();
  r.MarkLo.clear();
  r.MarkHi.clear();
  // Decoded a slice at a time (a cut character ends the slice and starts the next one), so
  // the characters are those of decoding the whole run.
  const auto size = static_cast<int32_t>(s.size());
  int64_t pen = 0, count = 0;
  int32_t at = 0;
  while (at < size) {
    const int32_t end = size - at > kDecodeBytes ? at + kDecodeBytes : size;
    qt::DecodeUtf8Range(s.data(), at, end, chars);
    if (chars.empty()) break;  // a character cut off by the end of the run
    at = WholeBytes(chars);
    if (qt::NeedsShaping(font, chars)) {
      // Only the end of the whole characters is left to find: the last bytes tell it.
      r.NeedsShaping = true;
      at = qt::WholeBytes(s);
      break;
    }
    for (const qt::TCharSpan& c : chars) {
      const int64_t advance = int64_t{font.Advance(c.Code)} + extra;
      r.AnyRtl = r.AnyRtl || IsRtl(c.Code);
      r.AnyNegative = r.AnyNegative || advance < 0;
      if (count++ % kMarkChars == 0) {
        r.MarkByte.push_back(c.Offset);
        r.MarkPen.push_back(pen);
        r.MarkLo.push_back(pen);
        r.MarkHi.push_back(pen);
      }
      pen += advance;
      r.MarkLo.back() = std::min(r.MarkLo.back(), pen);
      r.MarkHi.back() = std::max(r.MarkHi.back(), pen);
    }
  }
  r.Whole = at;
  r.Total = pen;
  if (r.NeedsShaping) {
    r.MarkByte.clear();
    r.MarkPen.clear();
    r.MarkLo.clear();
    r.MarkHi.clear();
  }
  return r;
}

// The shaping of a long run for painting, made on first need: only its glyphs are kept.
const TPaintShaping& PaintShapingOf(TRunIndex& index, qt::TQtFont& font, bool rtl) {
  if (index.Shaping && index.Shaping->Rtl == rtl) return *index.Shaping;
  index.Shaping = std::make_unique<TPaintShaping>();
  TPaintShaping& out = *index.Shaping;
  {
    qt::TShapedRun run;
    qt::ShapeRun(font, std::string_view(index.Text).substr(0, static_cast<size_t>(index.Whole)),
                 rtl, index.CharExtra, run);
    out.Glyphs = run.TakeGlyphs();
    out.Width = run.Width();
  }
  out.Rtl = rtl;
  int64_t x = 0;
  for (size_t g = 0; g < out.Glyphs.size(); ++g) {
    if (g > 0) {
      const auto step = static_cast<int32_t>(static_cast<uint32_t>(out.Glyphs[g].X) -
                                             static_cast<uint32_t>(out.Glyphs[g - 1].X));
      if (step < 0) out.Ordered = false;
      x += step;
    }
    if (g % kGlyphMark == 0) out.MarkX.push_back(x);
  }
  return out;
}

// A long shaped run drawn from its kept shaping: only the glyphs within a margin of the clip
// when their pen positions are ordered (glyphs further out put no pixel inside it), all of
// them otherwise.
void DrawLongShapedRun(TQtCanvas::TImpl& d, qt::TQtFont& font, uint32_t textAlign,
                       const TBrush& brush, TColor textColor, const TPaintShaping& run, int32_t x,
                       int32_t y, const TRect* clip, uint32_t options) {
  const TRunPlace place = PlaceRun(d, textAlign, brush, font, x, y, run.Width, clip, options);
  QPainter* p = place.Painter;
  if (!p) return;
  if (textColor != clNone && !run.Glyphs.empty()) {
    const QColor color = ToQColor(textColor);
    p->setPen(color);
    const QRect box = InkBox(d, clip, options);
    const int64_t margin = 2 * InkMargin(font);
    const int64_t from = (int64_t{box.left()} - place.Left - margin) * 64;
    const int64_t to = (int64_t{box.right()} + 1 - place.Left + margin) * 64;
    size_t g = 0;
    int64_t gx = 0;
    if (run.Ordered && !box.isEmpty()) {
      const auto past = std::upper_bound(run.MarkX.begin(), run.MarkX.end(), from);
      const size_t mark =
          past == run.MarkX.begin() ? 0 : static_cast<size_t>(past - run.MarkX.begin()) - 1;
      g = mark * kGlyphMark;
      gx = run.MarkX[mark];
    }
    const size_t count = run.Glyphs.size();
    const auto next = [&run, &g, &gx] {
      ++g;
      if (g < run.Glyphs.size())
        gx += static_cast<int32_t>(static_cast<uint32_t>(run.Glyphs[g].X) -
                                   static_cast<uint32_t>(run.Glyphs[g - 1].X));
    };
    const bool all = !run.Ordered;
    if (!all) {
      if (box.isEmpty()) g = count;
      while (g < count && gx < from) next();
    } else {
      gx = run.Glyphs[0].X;
    }
    // One glyph run per stretch of glyphs of one face.
    QList<quint32>& glyphs = d.runGlyphs;
    QList<QPointF>& positions = d.runPositions;
    while (g < count && (all || gx < to)) {
      const qt::TShapingFace* face = run.Glyphs[g].Face;
      glyphs.clear();
      positions.clear();
      for (; g < count && (all || gx < to) && run.Glyphs[g].Face == face; next()) {
        const qt::TShapedGlyph& glyph = run.Glyphs[g];
        glyphs.push_back(glyph.Glyph);
        positions.push_back(QPointF(
            place.Left + static_cast<double>(all ? int64_t{glyph.X} : gx) / 64.0 + glyph.Dx / 64.0,
            place.Baseline - glyph.Dy / 64.0));
      }
      QGlyphRun glyphRun;
      glyphRun.setRawFont(qt::RawFontOf(*face));
      glyphRun.setGlyphIndexes(glyphs);
      glyphRun.setPositions(positions);
      p->drawGlyphRun(QPointF(0, 0), glyphRun);
    }
    DrawLines(*p, font, place.Left, place.Baseline, run.Width, color);
  }
  d.Done();
}

// The segments of a long shaped run in the reading order, made on first need; nullptr when the
// run is not of one level, its spacing is negative (pens may go back) or it cannot be cut.
qt::TRunSegments* SegmentsOf(TRunIndex& index, qt::TQtFont& font, bool rtl) {
  if (index.CharExtra < 0 || index.Unsegmented) return nullptr;
  const std::string_view text =
      std::string_view(index.Text).substr(0, static_cast<size_t>(index.Whole));
  int32_t& level = index.Level[rtl ? 1 : 0];
  if (level == -2) level = qt::UniformLevel(text, rtl);
  if (level < 0) return nullptr;
  if (!index.Segments || index.SegmentsRtl != rtl) {
    index.Segments = std::make_unique<qt::TRunSegments>();
    index.Segments->Reset(font, text, index.CharExtra, level);
    index.SegmentsRtl = rtl;
  }
  return index.Segments.get();
}

// A long shaped run of one level drawn from the segments near the clip, each from its own
// shaping at the pen the segments before it in visual order give; the glyphs are those of the
// whole run's shaping, since every cut is one the shaper marks safe. Segments are laid out
// only as far as the clip (the whole run when the alignment needs its width). False when a
// cut could not be found: nothing is drawn.
bool DrawSegmentedRun(TQtCanvas::TImpl& d, qt::TQtFont& font, uint32_t textAlign,
                      const TBrush& brush, TColor textColor, qt::TRunSegments& segs, int32_t x,
                      int32_t y, const TRect* clip, uint32_t options) {
  const bool aligned = (textAlign & TA_CENTER) != 0;  // centred or right-aligned
  const TClipWindow window = ClipWindow(d, font, x, clip, options);
  const int64_t margin = InkMargin(font);
  if (!segs.Reach(aligned ? INT64_MAX : (window.To + margin) * 64)) return false;
  const int64_t total = (segs.Right() + 32) >> 6;
  const int64_t shift = AlignShift(textAlign, total);  // of the run's left edge from x
  const TRunPlace place = PlaceRun(d, textAlign, brush, font, x, y, total, clip, options);
  QPainter* p = place.Painter;
  if (!p) return true;
  const std::vector<qt::TRunSegments::TSegment>& list = segs.Segments();
  if (textColor != clNone && !list.empty()) {
    const QColor color = ToQColor(textColor);
    p->setPen(color);
    const bool none = window.From == window.To;
    const int64_t from = (window.From - shift - margin) * 64;
    const int64_t to = (window.To - shift + margin) * 64;
    QList<quint32>& glyphs = d.runGlyphs;
    QList<QPointF>& positions = d.runPositions;
    for (size_t k = none ? list.size() : segs.SegmentAt(from); k < list.size() && list[k].Left < to;
         ++k) {
      const int64_t segLeft = list[k].Left;
      const std::vector<qt::TShapedGlyph>& shaped = segs.Shaping(k).Glyphs();
      // One glyph run per stretch of glyphs of one face.
      for (size_t g = 0; g < shaped.size();) {
        const qt::TShapingFace* face = shaped[g].Face;
        glyphs.clear();
        positions.clear();
        for (; g < shaped.size() && shaped[g].Face == face; ++g) {
          const qt::TShapedGlyph& glyph = shaped[g];
          const int64_t gx = segLeft + glyph.X;
          if (gx < from || gx > to) continue;
          glyphs.push_back(glyph.Glyph);
          positions.push_back(QPointF(place.Left + static_cast<double>(gx) / 64.0 + glyph.Dx / 64.0,
                                      place.Baseline - glyph.Dy / 64.0));
        }
        if (glyphs.isEmpty()) continue;
        QGlyphRun glyphRun;
        glyphRun.setRawFont(qt::RawFontOf(*face));
        glyphRun.setGlyphIndexes(glyphs);
        glyphRun.setPositions(positions);
        p->drawGlyphRun(QPointF(0, 0), glyphRun);
      }
    }
    DrawLines(*p, font, place.Left, place.Baseline, total, color);
  }
  d.Done();
  return true;
}

// The level every character of a plain indexed run takes in the reading order: 0 (the
// characters in logical order), 1 (in reverse), or -1 when they differ.
int32_t PlainLevel(TRunIndex& index, bool rtl) {
  if (!rtl && !index.AnyRtl) return 0;
  int32_t& level = index.Level[rtl ? 1 : 0];
  if (level == -2)
    level = qt::UniformLevel(
        std::string_view(index.Text).substr(0, static_cast<size_t>(index.Whole)), rtl);
  return level;
}

// The level runs of a plain indexed run in the reading order, in visual order: the levels come
// from ICU's algorithm over the whole run, made once per reading order (the text's UTF-16 and
// levels only while they are made); nullptr when ICU fails.
const std::vector<TVisualRun>* VisualRunsOf(TRunIndex& index, qt::TQtFont& font, bool rtl,
                                            std::vector<qt::TCharSpan>& chars) {
  if (index.VisualRtl == (rtl ? 1 : 0)) return &index.Visual;
  index.Visual.clear();
  index.VisualRtl = -1;
  const char* text = index.Text.data();
  const int32_t whole = index.Whole;
  // Decoded a slice at a time, as IndexOf decodes the run.
  const auto eachSlice = [&](auto&& take) {
    for (int32_t at = 0; at < whole;) {
      qt::DecodeUtf8Range(text, at, std::min(whole, at + kDecodeBytes), chars);
      if (chars.empty()) break;
      take();
      at = WholeBytes(chars);
    }
  };
  std::vector<uint8_t> levels;
  {
    std::u16string u16;
    eachSlice([&] {
      for (const qt::TCharSpan& c : chars) {
        if (c.Code >= 0x10000) {
          u16 += static_cast<char16_t>(0xD800 + ((c.Code - 0x10000) >> 10));
          u16 += static_cast<char16_t>(0xDC00 + ((c.Code - 0x10000) & 0x3FF));
        } else {
          u16 += static_cast<char16_t>(c.Code);
        }
      }
    });
    if (!qt::BidiLevels(u16, rtl, levels)) return nullptr;
  }
  // The level runs in logical order, counted first so that the list is made at its size, then
  // reordered in place as their characters are; their widths wait in Left until then.
  size_t count = levels.empty() ? 0 : 1;
  for (size_t u = 1; u < levels.size(); ++u) count += levels[u] != levels[u - 1];
  std::vector<TVisualRun>& runs = index.Visual;
  runs.reserve(count);
  std::vector<uint8_t> runLevels;
  runLevels.reserve(count);
  size_t unit = 0;
  int64_t pen = 0;
  eachSlice([&] {
    for (const qt::TCharSpan& c : chars) {
      const uint8_t level = levels[unit];
      unit += c.Code >= 0x10000 ? 2 : 1;
      if (runLevels.empty() || runLevels.back() != level) {
        TVisualRun r;
        r.Byte = c.Offset;
        r.Odd = level & 1;
        r.Pen = pen;
        runs.push_back(r);
        runLevels.push_back(level);
      }
      pen += int64_t{font.Advance(c.Code)} + index.CharExtra;
    }
  });
  levels = {};
  for (size_t k = 0; k < runs.size(); ++k) {
    const bool last = k + 1 == runs.size();
    runs[k].Bytes = static_cast<uint32_t>((last ? whole : runs[k + 1].Byte) - runs[k].Byte);
    runs[k].Left = (last ? index.Total : runs[k + 1].Pen) - runs[k].Pen;
  }
  // Slot j takes the run order[j]: each cycle of the permutation moved along once (-1: done).
  std::vector<int32_t> order;
  qt::VisualOrder(runLevels, order);
  for (size_t j = 0; j < order.size(); ++j) {
    if (order[j] < 0) continue;
    const TVisualRun first = runs[j];
    size_t k = j;
    while (static_cast<size_t>(order[k]) != j) {
      const auto from = static_cast<size_t>(order[k]);
      runs[k] = runs[from];
      order[k] = -1;
      k = from;
    }
    runs[k] = first;
    order[k] = -1;
  }
  int64_t left = 0;
  for (TVisualRun& r : runs) {
    const int64_t width = r.Left;
    r.Left = left;
    left += width;
  }
  index.VisualRtl = rtl ? 1 : 0;
  return &index.Visual;
}

// A plain indexed run of mixed levels whose advances are never negative, drawn as the whole run
// is from its characters near the clip: the level runs are found by bisection on their left
// edges, and in each the characters from the mark (or the level run's start) before the part the
// clip reaches, in logical order, each at its visual pen (from the level run's right edge at an
// odd level).
void DrawMixedRunClipped(TQtCanvas::TImpl& d, qt::TQtFont& font, uint32_t textAlign,
                         const TBrush& brush, TColor textColor, const TRunIndex& index,
                         const std::vector<TVisualRun>& runs, int32_t x, int32_t y,
                         const TRect* clip, uint32_t options) {
  const int64_t total = index.Total;
  const int64_t shift = AlignShift(textAlign, total);  // of the run's left edge from x
  const TClipWindow window = ClipWindow(d, font, x, clip, options);
  std::vector<int64_t>& left = d.runLeft;  // of the characters kept
  std::vector<char32_t> kept;
  if (window.From != window.To && !runs.empty()) {
    const int64_t from = window.From - shift, to = window.To - shift;
    const auto past =
        std::upper_bound(runs.begin(), runs.end(), from,
                         [](int64_t pen, const TVisualRun& r) { return pen < r.Left; });
    std::vector<qt::TCharSpan>& chars = d.runChars;
    for (size_t k = past == runs.begin() ? 0 : static_cast<size_t>(past - runs.begin()) - 1;
         k < runs.size() && runs[k].Left < to; ++k) {
      const TVisualRun& r = runs[k];
      const int64_t width = (k + 1 < runs.size() ? runs[k + 1].Left : total) - r.Left;
      const int32_t end = r.Byte + static_cast<int32_t>(r.Bytes);
      // The window in logical pens; a character at pen p with advance a lies at r.Left + p -
      // r.Pen, or at an odd level at edge - p - a.
      const int64_t edge = r.Left + r.Pen + width;
      const int64_t lf = r.Odd ? edge - to : from - r.Left + r.Pen;
      const int64_t lt = r.Odd ? edge - from : to - r.Left + r.Pen;
      int32_t at = r.Byte;
      int64_t pen = r.Pen;
      const auto mark = std::upper_bound(index.MarkPen.begin(), index.MarkPen.end(), lf);
      if (mark != index.MarkPen.begin()) {
        const auto m = static_cast<size_t>(mark - index.MarkPen.begin()) - 1;
        if (index.MarkByte[m] > at) {
          at = index.MarkByte[m];
          pen = index.MarkPen[m];
        }
      }
      while (at < end && pen < lt) {
        qt::DecodeUtf8Range(index.Text.data(), at, std::min(end, at + kMarkChars * 4), chars);
        if (chars.empty()) break;
        for (const qt::TCharSpan& c : chars) {
          if (pen >= lt) break;
          const int64_t advance = int64_t{font.Advance(c.Code)} + index.CharExtra;
          if (c.Code >= 0x20 && c.Code != 0x7F && pen + advance > lf) {
            left.push_back(r.Odd ? edge - pen - advance : r.Left + pen - r.Pen);
            kept.push_back(r.Odd ? Mirrored(c.Code) : c.Code);
          }
          pen += advance;
        }
        at = WholeBytes(chars);
      }
    }
  }
  DrawKeptChars(d, font, textAlign, brush, textColor, x, y, total, !index.Text.empty(), kept, left,
                clip, options);
}

// A plain indexed run of one level drawn as the whole run is, from its characters near the
// clip: each sits at the advances before it in visual order (those after it in the logical
// order at level 1), so the marks whose pens come near the clip are decoded and no others. The
// marks are found by bisection while pens only grow, else by their lowest and highest pen.
void DrawPlainRunClipped(TQtCanvas::TImpl& d, qt::TQtFont& font, uint32_t textAlign,
                         const TBrush& brush, TColor textColor, const TRunIndex& index,
                         int32_t level, int32_t x, int32_t y, const TRect* clip, uint32_t options) {
  const int64_t total = index.Total;
  const int64_t shift = AlignShift(textAlign, total);  // of the run's left edge from x
  const TClipWindow window = ClipWindow(d, font, x, clip, options);
  std::vector<int64_t>& left = d.runLeft;  // of the characters kept
  std::vector<char32_t> kept;
  const size_t count = index.MarkPen.size();
  if (window.From != window.To && count > 0) {
    // The window in logical pens from the run's start.
    const int64_t from = window.From - shift, to = window.To - shift;
    const int64_t lf = level ? total - to : from, lt = level ? total - from : to;
    size_t k = 0;
    if (!index.AnyNegative) {
      const auto past = std::upper_bound(index.MarkPen.begin(), index.MarkPen.end(), lf);
      k = past == index.MarkPen.begin() ? 0 : static_cast<size_t>(past - index.MarkPen.begin()) - 1;
    }
    std::vector<qt::TCharSpan>& chars = d.runChars;
    for (; k < count; ++k) {
      if (!index.AnyNegative && index.MarkPen[k] >= lt) break;
      if (index.MarkHi[k] <= lf || index.MarkLo[k] >= lt) continue;
      const int32_t end = k + 1 < count ? index.MarkByte[k + 1] : index.Whole;
      qt::DecodeUtf8Range(index.Text.data(), index.MarkByte[k], end, chars);
      int64_t pen = index.MarkPen[k];
      for (const qt::TCharSpan& c : chars) {
        const int64_t advance = int64_t{font.Advance(c.Code)} + index.CharExtra;
        if (c.Code >= 0x20 && c.Code != 0x7F && std::max(pen, pen + advance) > lf &&
            std::min(pen, pen + advance) < lt) {
          left.push_back(level ? total - pen - advance : pen);
          kept.push_back(level ? Mirrored(c.Code) : c.Code);
        }
        pen += advance;
      }
    }
  }
  DrawKeptChars(d, font, textAlign, brush, textColor, x, y, total, !index.Text.empty(), kept, left,
                clip, options);
}

// The shaping of the first n bytes of s, or nullptr when they take the per-character path
// (plain ASCII, or characters the font draws one by one); whole is set to the bytes of the whole
// characters the shaping covers.
const qt::TShapedRun* ShapedIfNeeded(TQtCanvas::TImpl& d, const TFont& f, const std::string& s,
                                     int32_t n, bool rtl, int32_t extra, int32_t& whole) {
  if (IsAscii(s, n)) return nullptr;
  qt::TQtFont& font = CurrentFont(d, f);
  const std::string_view v(s.data(), static_cast<size_t>(n));
  whole = qt::WholeBytes(v);
  const std::string_view text = v.substr(0, static_cast<size_t>(whole));
  // A run found shaped needed the shaper when it was shaped.
  if (const qt::TShapedRun* r = ShapedBefore(d, font, text, rtl, extra)) return r;
  if (!qt::NeedsShaping(font, text)) return nullptr;
  return &Shaped(d, font, text, rtl, extra);
}

}  // namespace

bool TQtCanvas::ShapesText(const std::string& s, int32_t n) {
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(s.size()));
  if (IsAscii(s, n)) return false;
  qt::TQtFont& font = CurrentFont(*d_, font_);
  return qt::NeedsShaping(font, std::string_view(s.data(), static_cast<size_t>(n)));
}

bool TQtCanvas::ShapedExtents(const std::string& s, int32_t n, std::vector<int32_t>& extents) {
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(s.size()));
  int32_t whole = 0;
  const qt::TShapedRun* shaped =
      ShapedIfNeeded(*d_, font_, s, n, textAlign_ & TA_RTLREADING, charExtra_, whole);
  if (!shaped) return false;
  const qt::TShapedRun& run = *shaped;
  extents.resize(static_cast<size_t>(n));
  int32_t* out = extents.data();
  const int64_t* prefix = run.Prefix.data();
  for (int32_t b = 1; b <= whole; ++b) {
    const int64_t w = prefix[b];
    out[b - 1] = w >= 0 ? Round64(w) : -1;
  }
  for (int32_t b = whole; b < n; ++b) out[b] = -1;
  return true;
}

bool TQtCanvas::ShapedClusterBoundaries(const std::string& s, int32_t n,
                                        std::vector<uint8_t>& boundary) {
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(s.size()));
  int32_t whole = 0;
  const qt::TShapedRun* shaped =
      ShapedIfNeeded(*d_, font_, s, n, textAlign_ & TA_RTLREADING, charExtra_, whole);
  if (!shaped) return false;
  const qt::TShapedRun& run = *shaped;
  boundary.assign(static_cast<size_t>(n) + 1, 0);
  for (int32_t b = 0; b <= whole; ++b)
    boundary[static_cast<size_t>(b)] = run.Sum[static_cast<size_t>(b)] >= 0;
  boundary[static_cast<size_t>(n)] = 1;
  return true;
}

TSize TQtCanvas::TextExtent(const std::string& s, int32_t n) {
  qt::TQtFont& font = CurrentFont(*d_, font_);
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(s.size()));
  // Summed in 64 bits: a long run with a wide character spacing passes 32 bits.
  int64_t w = 0;
  if (IsAscii(s, n)) {
    for (int32_t i = 0; i < n; ++i)
      w += int64_t{font.Advance(static_cast<uint8_t>(s[static_cast<size_t>(i)]))} + charExtra_;
  } else {
    qt::DecodeUtf8(s, n, d_->runChars);
    if (qt::NeedsShaping(font, d_->runChars))
      return {
          ShapedWidth(*d_, font,
                      std::string_view(s).substr(0, static_cast<size_t>(WholeBytes(d_->runChars))),
                      textAlign_ & TA_RTLREADING, charExtra_),
          font.CellHeight()};
    for (const qt::TCharSpan& c : d_->runChars) w += int64_t{font.Advance(c.Code)} + charExtra_;
  }
  return {Sat32(w), font.CellHeight()};
}

TSize TQtCanvas::TextExtentFit(const std::string& s, int32_t n, int32_t maxWidth, int32_t* fit,
                               std::vector<int32_t>* extents) {
  qt::TQtFont& font = CurrentFont(*d_, font_);
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(s.size()));
  if (extents) extents->assign(static_cast<size_t>(n), 0);
  int32_t fitted = 0, whole = 0;
  int64_t w = 0;  // 64 bits as in TextExtent
  bool fits = true;
  qt::DecodeUtf8(s, n, d_->runChars);
  if (qt::NeedsShaping(font, d_->runChars)) {
    // Extents at the shaping's cluster starts; a byte inside a cluster gives the extent before
    // the cluster.
    whole = WholeBytes(d_->runChars);
    const qt::TShapedRun& run =
        Shaped(*d_, font, std::string_view(s).substr(0, static_cast<size_t>(whole)),
               textAlign_ & TA_RTLREADING, charExtra_);
    int32_t before = 0;
    for (int32_t b = 1; b <= whole; ++b) {
      const int64_t sum = run.Sum[static_cast<size_t>(b)];
      if (sum >= 0) {
        before = Round64(sum);
        if (fits && before <= maxWidth)
          fitted = b;
        else
          fits = false;
      }
      if (extents) (*extents)[static_cast<size_t>(b - 1)] = before;
    }
    const int32_t width = run.Width();
    if (extents)
      for (int32_t k = whole; k < n; ++k) (*extents)[static_cast<size_t>(k)] = width;
    if (fit) *fit = fitted;
    return {width, font.CellHeight()};
  }
  for (const qt::TCharSpan& c : d_->runChars) {
    whole = c.Offset + c.Length;
    if (extents)
      for (int32_t k = c.Offset; k < c.Offset + c.Length - 1; ++k)
        (*extents)[static_cast<size_t>(k)] = Sat32(w);
    w += int64_t{font.Advance(c.Code)} + charExtra_;
    if (extents) (*extents)[static_cast<size_t>(c.Offset + c.Length - 1)] = Sat32(w);
    if (fits && w <= maxWidth)
      fitted = c.Offset + c.Length;
    else
      fits = false;
  }
  if (extents)  // bytes of a character cut off at the end measure as nothing
    for (int32_t k = whole; k < n; ++k) (*extents)[static_cast<size_t>(k)] = Sat32(w);
  if (fit) *fit = fitted;
  return {Sat32(w), font.CellHeight()};
}

bool TQtCanvas::GetTextMetrics(TTextMetric& tm) {
  tm = CurrentFont(*d_, font_).Metrics();
  return true;
}

bool TQtCanvas::GetOutlineTextMetrics(TOutlineTextMetric& otm) {
  return CurrentFont(*d_, font_).OutlineMetrics(otm);
}

void TQtCanvas::TextOut(int32_t x, int32_t y, const std::string& s) {
  DrawRun(x, y, s, {}, false, nullptr, 0);
}

void TQtCanvas::TextOutAdvances(int32_t x, int32_t y, uint32_t options, const TRect* clip,
                                const std::string& s, const std::vector<int32_t>& advances) {
  DrawRun(x, y, s, advances, true, clip, options);
}

// Draws s with its top-left (or per TextAlign) at logical (x, y). Each character sits at the
// sum of the advances before it in visual order: its own measured advance (plus the character
// spacing), or the advances given for its bytes.
void TQtCanvas::DrawRun(int32_t x, int32_t y, const std::string& s,
                        const std::vector<int32_t>& advances, bool useAdvances, const TRect* clip,
                        uint32_t options) {
  qt::TQtFont& font = CurrentFont(*d_, font_);
  const bool ascii = IsAscii(s, static_cast<int32_t>(s.size()));
  if (ascii && !useAdvances && charExtra_ >= 0 && (textAlign_ & TA_CENTER) == 0 &&
      !(textAlign_ & TA_RTLREADING)) {
    DrawAsciiRunClipped(*d_, font, textAlign_, brush_, font_.Color(), charExtra_, x, y, s, clip,
                        options);
    return;
  }
  std::vector<qt::TCharSpan>& chars = d_->runChars;
  // A long run the ASCII path does not take: a plain one of one level from its index, a shaped
  // one from its segments or the shaping kept for it.
  if (!useAdvances && s.size() >= kIndexedRunBytes) {
    TRunIndex& index = IndexOf(font, charExtra_, s, chars);
    const bool rtl = textAlign_ & TA_RTLREADING;
    if (!index.NeedsShaping) {
      const int32_t level = PlainLevel(index, rtl);
      if (level >= 0) {
        DrawPlainRunClipped(*d_, font, textAlign_, brush_, font_.Color(), index, level, x, y, clip,
                            options);
        return;
      }
      // Of mixed levels: from its level runs while pens never go back (else decoded whole).
      const std::vector<TVisualRun>* runs =
          index.AnyNegative ? nullptr : VisualRunsOf(index, font, rtl, chars);
      if (runs) {
        DrawMixedRunClipped(*d_, font, textAlign_, brush_, font_.Color(), index, *runs, x, y, clip,
                            options);
        return;
      }
    } else {
      if (qt::TRunSegments* segs = SegmentsOf(index, font, rtl)) {
        if (DrawSegmentedRun(*d_, font, textAlign_, brush_, font_.Color(), *segs, x, y, clip,
                             options))
          return;
        index.Unsegmented = true;
        index.Segments.reset();
      }
      const TPaintShaping& run = PaintShapingOf(index, font, rtl);
      DrawLongShapedRun(*d_, font, textAlign_, brush_, font_.Color(), run, x, y, clip, options);
      return;
    }
  }
  qt::DecodeUtf8(s, static_cast<int32_t>(s.size()), chars);
  // Shaped text keeps the shaper's positions (advances given per character cannot place joined
  // letters or marks).
  if (!ascii && qt::NeedsShaping(font, chars)) {
    DrawShapedRun(x, y, s.substr(0, static_cast<size_t>(WholeBytes(chars))), clip, options);
    return;
  }
  std::vector<int32_t>& adv = d_->runAdvances;
  adv.resize(chars.size());
  bool rtlChars = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    const qt::TCharSpan& c = chars[i];
    if (useAdvances && static_cast<size_t>(c.Offset + c.Length) <= advances.size()) {
      int64_t a = 0;
      for (int32_t k = c.Offset; k < c.Offset + c.Length; ++k)
        a += advances[static_cast<size_t>(k)];
      adv[i] = Sat32(a);
    } else {
      adv[i] = SatAdd(font.Advance(c.Code), charExtra_);
    }
    rtlChars = rtlChars || IsRtl(c.Code);
  }
  // Left edge of each character: the advances before it in visual order, which is the logical
  // order unless right-to-left reading or characters ask for the bidirectional algorithm. Text
  // whose characters all take level 1 lies in reverse order; other text takes the order of
  // its levels (ICU's algorithm).
  std::vector<int64_t>& left = d_->runLeft;
  left.resize(chars.size());
  std::vector<uint8_t>& odd = d_->runOdd;  // per character at a right-to-left level; empty: none is
  odd.clear();
  int64_t total = 0;
  const bool rtl = textAlign_ & TA_RTLREADING;
  if (!rtl && !rtlChars) {
    for (size_t i = 0; i < chars.size(); ++i) {
      left[i] = total;
      total += adv[i];
    }
  } else if (qt::UniformLevel(std::string_view(s).substr(0, static_cast<size_t>(WholeBytes(chars))),
                              rtl) == 1) {
    odd.assign(chars.size(), 1);
    for (size_t i = chars.size(); i-- > 0;) {
      left[i] = total;
      total += adv[i];
    }
  } else {
    std::vector<int32_t>& order = d_->runOrder;
    if (qt::CharLevels(chars, rtl, odd)) {
      qt::VisualOrder(odd, order);
      for (uint8_t& level : odd) level &= 1;
    } else {  // ICU failed: logical order
      order.resize(chars.size());
      std::iota(order.begin(), order.end(), 0);
    }
    for (int32_t i : order) {
      left[static_cast<size_t>(i)] = total;
      total += adv[static_cast<size_t>(i)];
    }
  }

  const TRunPlace place = PlaceRun(*d_, textAlign_, brush_, font, x, y, total, clip, options);
  QPainter* p = place.Painter;
  if (!p) return;
  const int64_t dx = place.Left, baseline = place.Baseline;

  if (font_.Color() != clNone && !chars.empty()) {
    const QColor color = ToQColor(font_.Color());
    p->setPen(color);
    QList<quint32>& glyphs = d_->runGlyphs;
    QList<QPointF>& positions = d_->runPositions;
    glyphs.clear();
    positions.clear();
    // Only the glyphs near the pixels the run may change (a long run mostly lies outside).
    const QRect box = InkBox(*d_, clip, options);
    const int64_t margin = InkMargin(font);
    const int64_t from = box.isEmpty() ? 0 : box.left() - dx - margin;
    const int64_t to = box.isEmpty() ? 0 : box.right() + 1 - dx + margin;
    for (size_t i = 0; i < chars.size(); ++i) {
      const char32_t code = chars[i].Code;
      if (code < 0x20 || code == 0x7F) continue;
      const int64_t a = left[i], b = left[i] + adv[i];  // advances may be negative
      if (std::max(a, b) <= from || std::min(a, b) >= to) continue;
      AddGlyph(*p, font, i < odd.size() && odd[i] ? Mirrored(code) : code,
               QPointF(static_cast<double>(dx + a), static_cast<double>(baseline)), glyphs,
               positions);
    }
    DrawGlyphs(*p, font, glyphs, positions);
    DrawLines(*p, font, dx, baseline, total, color);
  }
  d_->Done();
}

void TQtCanvas::DrawShapedRun(int32_t x, int32_t y, const std::string& s, const TRect* clip,
                              uint32_t options) {
  qt::TQtFont& font = CurrentFont(*d_, font_);
  const qt::TShapedRun& run = Shaped(*d_, font, s, textAlign_ & TA_RTLREADING, charExtra_);
  const int32_t total = run.Width();
  const TRunPlace place = PlaceRun(*d_, textAlign_, brush_, font, x, y, total, clip, options);
  QPainter* p = place.Painter;
  if (!p) return;
  const double dx = static_cast<double>(place.Left);
  const double baseline = static_cast<double>(place.Baseline);
  const std::vector<qt::TShapedGlyph>& shaped = run.Glyphs();
  if (font_.Color() != clNone && !shaped.empty()) {
    const QColor color = ToQColor(font_.Color());
    p->setPen(color);
    // One glyph run per stretch of glyphs of one face. Glyphs far from the pixels the run may
    // change are left out: they put no pixel there, and Qt's fixed-point glyph positions
    // cannot reach as far as a run placed anywhere in 32 bits.
    const QRect box = InkBox(*d_, clip, options);
    const double margin = static_cast<double>(InkMargin(font));
    const double inkLeft = box.left() - margin, inkRight = box.right() + 1 + margin;
    QList<quint32>& glyphs = d_->runGlyphs;
    QList<QPointF>& positions = d_->runPositions;
    size_t from = 0;
    while (from < shaped.size()) {
      const qt::TShapingFace* face = shaped[from].Face;
      glyphs.clear();
      positions.clear();
      size_t to = from;
      for (; to < shaped.size() && shaped[to].Face == face; ++to) {
        const qt::TShapedGlyph& g = shaped[to];
        const double x = dx + (g.X + g.Dx) / 64.0;
        if (box.isEmpty() || x < inkLeft || x > inkRight) continue;
        glyphs.push_back(g.Glyph);
        positions.push_back(QPointF(x, baseline - g.Dy / 64.0));
      }
      QGlyphRun glyphRun;
      glyphRun.setRawFont(qt::RawFontOf(*face));
      glyphRun.setGlyphIndexes(glyphs);
      glyphRun.setPositions(positions);
      if (!glyphs.isEmpty()) p->drawGlyphRun(QPointF(0, 0), glyphRun);
      from = to;
    }
    DrawLines(*p, font, place.Left, place.Baseline, total, color);
  }
  d_->Done();
}

// Placement as measuring and drawing lay the text out: the visual order of ICU's bidirectional
// algorithm, per-slot advances (each character's advance plus the spacing, or for text that
// needs shaping the width of the shaping's cluster at its first character and nothing at the
// others), direction classes, glyphs of the primary face (mirrored at a right-to-left level).
bool TQtCanvas::GetCharacterPlacement(const std::string& s, int32_t /*maxExtent*/,
                                      uint32_t /*flags*/, TCharacterPlacement& result) {
  qt::TQtFont& font = CurrentFont(*d_, font_);
  const std::vector<qt::TCharSpan> chars = qt::DecodeUtf8(s, static_cast<int32_t>(s.size()));
  result = TCharacterPlacement{};
  if (chars.empty()) return false;
  const bool rtl = textAlign_ & TA_RTLREADING;
  std::vector<uint8_t> levels;
  if (!qt::CharLevels(chars, rtl, levels)) return false;
  std::vector<int32_t> order;
  qt::VisualOrder(levels, order);
  std::vector<int32_t> dx(chars.size());
  int32_t glyphCount = static_cast<int32_t>(chars.size());
  const auto whole = static_cast<size_t>(WholeBytes(chars));
  if (!IsAscii(s, static_cast<int32_t>(whole)) && qt::NeedsShaping(font, chars)) {
    const qt::TShapedRun& run =
        Shaped(*d_, font, std::string_view(s).substr(0, whole), rtl, charExtra_);
    // Rounded edges, so that the advances add up to the run's width.
    int32_t next = run.Width();
    for (size_t i = chars.size(); i-- > 0;) {
      const int64_t sum = run.Sum[static_cast<size_t>(chars[i].Offset)];
      if (sum < 0) continue;
      dx[i] = next - Round64(sum);
      next = Round64(sum);
    }
    glyphCount = static_cast<int32_t>(run.Glyphs().size());
  } else {
    for (size_t i = 0; i < chars.size(); ++i)
      dx[i] = SatAdd(font.Advance(chars[i].Code), charExtra_);
  }
  int64_t extent = 0;
  for (int32_t i : order) {
    const auto k = static_cast<size_t>(i);
    result.Order.push_back(i);
    result.Dx.push_back(dx[k]);
    extent += dx[k];
    result.Glyphs.push_back(font.Glyph(levels[k] & 1 ? Mirrored(chars[k].Code) : chars[k].Code));
  }
  for (const qt::TCharSpan& c : chars) result.Classes.push_back(DirectionClass(c.Code));
  result.GlyphCount = glyphCount;
  result.Extent = {Sat32(extent), font.CellHeight()};
  return true;
}

}  // namespace kd
