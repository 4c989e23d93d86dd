// How a text style is put onto a canvas and draws a run: the font (through the canvas font's
// properties, or a logical font when characters are scaled), the colours of each drawing state,
// the per-character output that emulates character spacing and fits a run to its box, and the
// underline and overline.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/KDFuncs.h"
#include "style/KDStyle.h"
#include "style/KDTextStyle.h"

namespace kd {

namespace {

// Puts a text style's font, direction and colours onto a canvas and draws runs of text with them.
// ApplyFont comes first, then ApplyColors, because setting the font style again would drop a hover
// underline; DrawRunText comes last, as it reads the font and brush the other two left on the
// canvas. A run goes out as plain text or with explicit advances, worked out from the UTF-8
// character starts and the measured extents. Underlines the font cannot draw itself, and
// overlines, are added afterwards.
TKDBiDiMode EffectiveBiDi(TKDBiDiMode own, TKDBiDiMode def) {
  return own != kdbdUnspecified ? own : def;
}

// Byte offsets where the UTF-8 characters of s start (a stray continuation byte counts as a
// character of its own so that nothing is lost).
std::vector<size_t> CharStarts(const std::string& s) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80 || starts.empty() || i == 0) {
      starts.push_back(i);
      continue;
    }
    // A continuation byte belongs to the previous character when that one announced it.
    size_t lead = starts.back();
    auto l = static_cast<unsigned char>(s[lead]);
    size_t len = l >= 0xF0 ? 4 : l >= 0xE0 ? 3 : l >= 0xC0 ? 2 : 1;
    // For C3 A9 80 the lead at 0 announces two bytes, so A9 belongs to it, but 80 is at distance 2
    // and starts a character of its own.
    if (i - lead >= len) starts.push_back(i);
  }
  return starts;
}

// The advance of every character of s on the canvas (differences of cumulative extents).
std::vector<int32_t> CharAdvances(TCanvas& canvas, const std::string& s,
                                  const std::vector<size_t>& starts) {
  std::vector<int32_t> extents;
  int32_t fit = 0;
  // The limit of INT_MAX keeps the measurement from stopping at a width, so the extents cover the
  // whole run.
  canvas.TextExtentFit(s, static_cast<int32_t>(s.size()), INT_MAX, &fit, &extents);
  std::vector<int32_t> adv(starts.size(), 0);
  int32_t prev = 0;
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t end = k + 1 < starts.size() ? starts[k + 1] : s.size();
    // The extents are indexed by byte, so a character's end is read at its last byte. Cumulative
    // ends of 6, 13 and 20 give advances of 6, 7 and 7; a missing extent gives an advance of 0.
    int32_t e = end - 1 < extents.size() ? extents[end - 1] : prev;
    adv[k] = e - prev;
    prev = e;
  }
  return adv;
}

// Per-byte advances for TextOutAdvances: the lead byte of a character carries its advance.
std::vector<int32_t> ByteAdvances(const std::string& s, const std::vector<size_t>& starts,
                                  const std::vector<int32_t>& charAdv) {
  // Continuation bytes keep 0, so the sum over the bytes equals the sum over the characters.
  std::vector<int32_t> out(s.size(), 0);
  for (size_t k = 0; k < starts.size(); ++k) out[starts[k]] = charAdv[k];
  return out;
}

// Stretches or shrinks advances by D pixels: the whole part evenly, the rest one pixel at a
// time at positions spread over the run.
void SpreadAdvances(std::vector<int32_t>& adv, int32_t D) {
  const auto N = static_cast<int32_t>(adv.size());
  if (N == 0 || D == 0) return;
  // Widened before abs because INT32_MIN has no positive 32-bit counterpart. With N = 3 and D = 7
  // every advance grows by 2 and D becomes 1. Division truncates towards zero, so a negative D
  // keeps its sign for the loop below.
  if (std::abs(static_cast<int64_t>(D)) >= N) {
    for (int32_t& a : adv) a += D / N;
    D %= N;
  }
  int32_t P = 0, R = N;
  while (P < N && D != 0) {
    // Each step is at most R - 1, so P stays below N. With N = 3 and D = 1 the step is 2 / 2 = 1,
    // and the middle character takes the pixel: 10, 10, 10 stretched by 7 ends as 12, 13, 12.
    P += (R - 1) / (std::abs(D) + 1);
    if (D > 0) {
      ++adv[static_cast<size_t>(P)];
      --D;
    } else {
      --adv[static_cast<size_t>(P)];
      ++D;
    }
    R = N - P;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Font

void TCustomKDFontInfo::ApplyFont(TCanvas& Canvas, TKDBiDiMode DefBiDiMode,
                                  const int32_t* SubSuperScriptHeight,
                                  bool IgnoreSubSuperScript) const {
  TFont& f = Canvas.Font();
  const bool subSuper = !IgnoreSubSuperScript && SubSuperScriptType != kdsssNormal;
  if (CharScale == 100) {
    f.SetStyle(Style);
    if (f.Size() != Size) f.SetSize(Size);
    if (!SameFontName(f.Name(), FontName)) f.SetName(FontName);
    if (f.Charset() != Charset) f.SetCharset(Charset);
    // Has to follow the size and name, because the default height is measured from the font now on
    // the canvas. The negative value asks for a character height rather than a cell height.
    if (subSuper)
      f.SetHeight(
          -(SubSuperScriptHeight ? *SubSuperScriptHeight : DefaultSubSuperScriptHeight(Canvas)));
  } else {
    TLogFont lf;
    // The style's underline is left out of the record; DrawRunText draws it by hand for scaled
    // characters.
    FillLogFont(lf, Canvas, true);
    // The record is selected up to three times because each step measures the result of the one
    // before: the full-size font gives the script height, and the font at its final height gives
    // the average width that is scaled.
    f.SetLogFont(lf);
    if (subSuper) {
      lf.lfHeight =
          -(SubSuperScriptHeight ? *SubSuperScriptHeight : DefaultSubSuperScriptHeight(Canvas));
      f.SetLogFont(lf);
    }
    TTextMetric tm;
    int64_t base = Canvas.GetTextMetrics(tm) ? tm.tmAveCharWidth : Canvas.TextWidth("x");
    // A scale set by code beyond the readers' range is cut to it: a font stretched further is
    // one the glyph renderer may not draw.
    const int64_t scale = std::clamp(CharScale, 0, MaxCharScale);
    // An average width of 7 at a scale of 150 gives 1050 / 100 = 10. The product is taken in 64
    // bits and cut to the range of lfWidth.
    lf.lfWidth = static_cast<int32_t>(std::clamp<int64_t>(base * scale / 100, 0, INT32_MAX));
    f.SetLogFont(lf);
  }
  ApplyBiDiMode(Canvas, DefBiDiMode);
}

// Left-to-right replaces the whole alignment, which also removes a right-to-left flag left by an
// earlier run, while right-to-left only adds its flag. When neither the style nor the default
// names a direction, the canvas keeps what it had.
void TCustomKDFontInfo::ApplyBiDiMode(TCanvas& Canvas, TKDBiDiMode DefBiDiMode) const {
  switch (EffectiveBiDi(BiDiMode, DefBiDiMode)) {
    case kdbdLeftToRight:
      Canvas.SetTextAlign(TA_LEFT);
      break;
    case kdbdRightToLeft:
      Canvas.SetTextAlign(Canvas.TextAlign() | TA_RTLREADING);
      break;
    case kdbdUnspecified:
      break;
  }
}

void TCustomKDFontInfo::FillLogFont(TLogFont& lf, TCanvas& Canvas, bool NoUnderline) const {
  lf = TLogFont();
  // Points become pixels, negative for a character height: size 12 at 96 pixels per inch gives
  // -16.
  lf.lfHeight = -MulDiv(Size, Canvas.Font().PixelsPerInch(), 72);
  lf.lfWeight = Style.Contains(fsBold) ? 700 : 400;
  lf.lfItalic = Style.Contains(fsItalic) ? 1 : 0;
  lf.lfStrikeOut = Style.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfUnderline = (!NoUnderline && Style.Contains(fsUnderline)) ? 1 : 0;
  lf.lfCharSet = Charset;
  // At most 31 bytes, never cutting a multi-byte character.
  size_t n = std::min<size_t>(FontName.size(), sizeof(lf.lfFaceName) - 1);
  while (n > 0 && n < FontName.size() && (static_cast<unsigned char>(FontName[n]) & 0xC0) == 0x80)
    --n;
  std::memcpy(lf.lfFaceName, FontName.data(), n);
  lf.lfFaceName[n] = '\0';
}

// Returns a positive height, which ApplyFont negates. The style's full-size font must already be
// on the canvas, since both the outline metrics and the fallback read it. The font's own script
// size is not allowed below a third of its cell height. Without outline metrics two thirds of the
// font height is used, so -16 gives 11.
int32_t TCustomKDFontInfo::DefaultSubSuperScriptHeight(TCanvas& Canvas) const {
  if (std::unique_ptr<TOutlineTextMetric> otm = GetOutlineMetrics(Canvas)) {
    int32_t h = SubSuperScriptType == kdsssSuperScript ? otm->otmptSuperscriptSize.cy
                                                       : otm->otmptSubscriptSize.cy;
    return std::max(h, otm->otmTextMetrics.tmHeight / 3);
  }
  return static_cast<int32_t>(
      std::nearbyint(std::fabs(2.0 * static_cast<double>(Canvas.Font().Height()) / 3.0)));
}

// ---------------------------------------------------------------------------
// Colours

void TCustomKDFontInfo::ApplyColors(TCanvas& Canvas, const TKDStyle* Sheet,
                                    TKDTextDrawStates DrawState, bool Printing,
                                    TKDColorMode ColorMode) const {
  TFont& f = Canvas.Font();
  TBrush& b = Canvas.Brush();
  const bool hover = DrawState.Contains(kdtsHover);
  // The hover underline does not depend on the colour branch chosen below, so a selected run under
  // the pointer gets it too.
  if (hover && HoverEffects.Contains(kdheUnderline)) {
    if (f.HasLogFont()) {
      // A scaled-character font stays scaled: the underline goes into its record, unless the
      // style's own underline is drawn by hand anyway.
      if (!Style.Contains(fsUnderline)) {
        TLogFont lf = f.LogFont();
        lf.lfUnderline = 1;
        f.SetLogFont(lf);
      }
    } else {
      f.SetStyle(f.Style() + TFontStyles{fsUnderline});
    }
  }
  TColor fontColor, brushColor;
  // Selection wins over hover, and hover over printing; ColorMode only matters when printing a run
  // that is in neither state.
  if (DrawState.Contains(kdtsSelected)) {
    const bool focused = DrawState.Contains(kdtsControlFocused);
    brushColor = Sheet ? (focused ? Sheet->SelColor : Sheet->InactiveSelColor) : clHighlight;
    fontColor =
        Sheet ? (focused ? Sheet->SelTextColor : Sheet->InactiveSelTextColor) : clHighlightText;
    // A sheet colour of clNone means that selected text keeps the style's own colour on the
    // selection background.
    if (fontColor == clNone) fontColor = Color;
  } else if (hover) {
    fontColor = Sheet ? Sheet->EffectiveHoverColor(HoverColor) : HoverColor;
    if (fontColor == clNone) fontColor = Color;
    brushColor = HoverBackColor;
  } else if (!Printing) {
    fontColor = Color;
    brushColor = BackColor;
  } else {
    switch (ColorMode) {
      case kdcmFixedSystem:
        fontColor = FixedSystemColor(Color);
        brushColor = FixedSystemColor(BackColor);
        break;
      case kdcmGreyscale:
        fontColor = GreyscaleColor(FixedSystemColor(Color));
        brushColor = GreyscaleColor(FixedSystemColor(BackColor));
        break;
      case kdcmTwoTone:
        // With no background, text prints black unless it is white, which stays white.
        if (BackColor == clNone) {
          brushColor = clNone;
          fontColor = ColorToRGB(FixedSystemColor(Color)) == clWhite ? clWhite : clBlack;
        } else if (Luminance(FixedSystemColor(BackColor)) > Luminance(FixedSystemColor(Color))) {
          brushColor = clWhite;
          fontColor = clBlack;
        } else {
          brushColor = clBlack;
          fontColor = clWhite;
        }
        break;
      case kdcmBlackText:
        fontColor = clBlack;
        brushColor = clNone;
        break;
      case kdcmAsIs:
      default:
        fontColor = Color;
        brushColor = BackColor;
        break;
    }
  }
  f.SetColor(fontColor);
  b.Color = brushColor;
  b.Style = brushColor == clNone ? bsClear : bsSolid;
}

// Call it after ApplyColors, since the fallback is the text colour on the canvas. A selected run
// ignores the style's underline colours, so its line matches the selected text.
TColor TCustomKDFontInfo::UnderlineColorFor(const TCanvas& Canvas,
                                            TKDTextDrawStates DrawState) const {
  if (DrawState.Contains(kdtsSelected)) return Canvas.Font().Color();
  if (DrawState.Contains(kdtsHover) && HoverUnderlineColor != clNone) return HoverUnderlineColor;
  if (UnderlineColor != clNone) return UnderlineColor;
  return Canvas.Font().Color();
}

// ---------------------------------------------------------------------------
// Run output

namespace {

// Output of a run with explicit advances; false when nothing was output (the caller then
// uses the plain output).
bool OutputPerCharacter(const std::string& s, TCanvas& Canvas, int32_t SpaceBefore, int32_t Left,
                        int32_t Top, int32_t Width, bool FitToWidth, int32_t E, TKDBiDiMode bidi,
                        TCanvas* RefCanvas) {
  std::vector<size_t> starts = CharStarts(s);
  // With fewer than two characters there is no gap to adjust, so the caller's plain output serves.
  if (starts.size() < 2) return false;
  std::vector<int32_t> adv;
  if (FitToWidth && RefCanvas) {
    RefCanvas->SetTextAlign(Canvas.TextAlign());
    // Here the spacing is part of what the reference canvas measures, so E is not added to the
    // advances again.
    RefCanvas->SetTextCharacterExtra(E);
    TFont saved;
    saved.Assign(RefCanvas->Font());
    RefCanvas->Font().Assign(Canvas.Font());
    bool placed = false;
    if (bidi != kdbdUnspecified) {
      TCharacterPlacement cp;
      // The placement is used only if it has one slot per character. Otherwise its advances could
      // not be matched to characters, and plain measuring takes over.
      if (RefCanvas->GetCharacterPlacement(s, Width - SpaceBefore, GCP_DIACRITIC | GCP_GLYPHSHAPE,
                                           cp) &&
          cp.Order.size() == starts.size() && cp.Dx.size() == starts.size()) {
        // The canvas takes text, not glyph indices: the placement's advances are given back
        // in logical order.
        adv.assign(starts.size(), 0);
        for (size_t slot = 0; slot < cp.Order.size(); ++slot) {
          auto logical = static_cast<size_t>(cp.Order[slot]);
          // Order 2, 1, 0 with advances 5, 6, 7 gives 7, 6, 5. A negative index turns into a huge
          // value in the cast and is skipped like any other out of range.
          if (logical < adv.size()) adv[logical] = cp.Dx[slot];
        }
        placed = true;
      }
    }
    if (!placed) adv = CharAdvances(*RefCanvas, s, starts);
    RefCanvas->Font().Assign(saved);
  } else {
    adv = CharAdvances(Canvas, s, starts);
    if (!FitToWidth) {
      for (int32_t& a : adv) a += E;
    } else {
      int32_t natural = 0;
      for (int32_t a : adv) natural += a;
      // A width of 100 with 4 pixels of space before and a natural width of 90 leaves 6 pixels to
      // spread.
      int32_t D = (Width - SpaceBefore) - natural;
      if (D == 0) return false;
      SpreadAdvances(adv, D);
    }
  }
  Canvas.TextOutAdvances(Left + SpaceBefore, Top, 0, nullptr, s, ByteAdvances(s, starts, adv));
  return true;
}

}  // namespace

void TCustomKDFontInfo::DrawRunText(const TKDRawByteString& s, TCanvas& Canvas, int32_t SpaceBefore,
                                    int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                                    TKDTextDrawStates DrawState, bool UseExtendedOutput,
                                    bool FitToWidth, TKDBiDiMode DefBiDiMode,
                                    TCanvas* RefCanvas) const {
  TFont& f = Canvas.Font();
  bool byHand = false, removedUnderline = false;
  if (CharScale == 100) {
    // The font draws the underline itself only if it is a plain one in the text's colour.
    // Otherwise it is taken off before the output, or both lines would show. The test reads the
    // canvas font, so it also covers a hover underline.
    if (f.Style().Contains(fsUnderline) &&
        (UnderlineType != kdutNormal || UnderlineColorFor(Canvas, DrawState) != f.Color())) {
      byHand = true;
      removedUnderline = true;
      f.SetStyle(f.Style() - TFontStyles{fsUnderline});
    }
  } else {
    // ApplyFont kept the style's underline out of the scaled font, so it is drawn here whatever
    // its type and colour.
    byHand = Style.Contains(fsUnderline);
  }
  const TKDBiDiMode bidi = EffectiveBiDi(BiDiMode, DefBiDiMode);

  bool output = false;
  // A run with a set direction gets explicit advances only if there is a reference canvas.
  if (UseExtendedOutput && (bidi == kdbdUnspecified || RefCanvas)) {
    if (Canvas.Brush().Style != bsClear && !RefCanvas) {
      Canvas.Pen().Style = psClear;
      // The whole box is filled, not just the area under the characters, and the clear brush keeps
      // the text output from painting a background again.
      Canvas.FillRect(Bounds(Left, Top, Width, Height));
      Canvas.Brush().Style = bsClear;
      Canvas.Pen().Style = psSolid;
    }
    const int32_t E = Canvas.TextCharacterExtra();
    // Cleared while explicit advances are made and drawn, because those carry E themselves. It is
    // restored before the plain output, which relies on the canvas for its spacing.
    Canvas.SetTextCharacterExtra(0);
    if (FitToWidth || E != 0)
      output = OutputPerCharacter(s, Canvas, SpaceBefore, Left, Top, Width, FitToWidth, E, bidi,
                                  RefCanvas);
    Canvas.SetTextCharacterExtra(E);
  }
  if (!output) Canvas.TextOut(Left, Top, s);
  // The brush stays clear on return, so ApplyColors has to run again before another run that needs
  // a background.
  Canvas.Brush().Style = bsClear;

  std::unique_ptr<TOutlineTextMetric> otm;
  bool otmFetched = false;
  auto outline = [&]() -> const TOutlineTextMetric* {
    // The flag is separate from the pointer because a font without outline metrics gives null, and
    // that answer is also remembered for the overline.
    if (!otmFetched) {
      otm = GetOutlineMetrics(Canvas);
      otmFetched = true;
    }
    return otm.get();
  };
  if (byHand) {
    int32_t T, Y;
    if (const TOutlineTextMetric* m = outline()) {
      T = m->otmsUnderscoreSize;
      // The underscore position is negative below the baseline. Top 10, ascent 12, position -2 and
      // thickness 3 give 10 + 12 + 2 + 1 = 25. The sum is made in 64 bits and then saturated.
      Y = Sat32(int64_t{Top} + m->otmTextMetrics.tmAscent - m->otmsUnderscorePosition + T / 2);
    } else {
      T = LineThicknessForFontSize(f.Size());
      Y = Sat32(int64_t{Top} + Height - T / 2);
    }
    DrawUnderline(Canvas, UnderlineType, UnderlineColorFor(Canvas, DrawState), Left,
                  SatAdd(Left, Width), Y, T);
    Canvas.Pen().Style = psSolid;
  }
  if (StyleEx.Contains(kdfsOverline)) {
    const TOutlineTextMetric* m = outline();
    int32_t T = m ? m->otmsUnderscoreSize : LineThicknessForFontSize(f.Size());
    // The overline takes the text colour, not an underline colour, and lies half its thickness
    // above Top.
    DrawStyledHLine(Canvas, f.Color(), kdlkSolid, T, Left, SatAdd(Left, Width), SatSub(Top, T / 2),
                    0);
    Canvas.Pen().Style = psSolid;
  }
  // Gives the caller back the font it passed in; the underline test for the next run reads this
  // style.
  if (removedUnderline) f.SetStyle(f.Style() + TFontStyles{fsUnderline});
}

void DrawUnderline(TCanvas& Canvas, TKDUnderlineType Type, TColor Color, int32_t Left,
                   int32_t Right, int32_t Y, int32_t T) {
  struct Pattern {
    TKDLineKind Kind;
    int32_t Period;
    bool Thick;
  };
  // Indexed by the numeric value of the type, so the rows must stay in the order of
  // TKDUnderlineType, and a new type needs its row at the same position. Dashed and long dashed
  // lines share a kind and differ only in their period, 12 against 24.
  static constexpr Pattern patterns[] = {
      {kdlkSolid, 0, false},        // kdutNormal
      {kdlkSolid, 0, true},         // kdutThick
      {kdlkSolid, 0, false},        // kdutDouble (two lines, below)
      {kdlkShortDashes, 4, false},  // kdutDotted
      {kdlkShortDashes, 4, true},   // kdutThickDotted
      {kdlkDashes, 12, false},      // kdutDashed
      {kdlkDashes, 12, true},       // kdutThickDashed
      {kdlkDashes, 24, false},      // kdutLongDashed
      {kdlkDashes, 24, true},       // kdutThickLongDashed
      {kdlkDashDot, 14, false},     // kdutDashDotted
      {kdlkDashDot, 14, true},      // kdutThickDashDotted
      {kdlkDashDotDot, 16, false},  // kdutDashDotDotted
      {kdlkDashDotDot, 16, true},   // kdutThickDashDotDotted
  };
  const Pattern& p = patterns[Type];
  if (p.Thick) T = SatMul(T, 2);
  if (Type == kdutDouble) {
    // Each line is about half as thick and lies T away from Y: for T = 2, one pixel thick at Y - 2
    // and Y + 2. T = 1 would round to 0, so 1 is the minimum.
    int32_t t2 = std::max(1, static_cast<int32_t>(std::nearbyint(T / 2.0)));
    DrawStyledHLine(Canvas, Color, kdlkSolid, t2, Left, Right, SatSub(Y, T), 0);
    DrawStyledHLine(Canvas, Color, kdlkSolid, t2, Left, Right, SatAdd(Y, T), 0);
    return;
  }
  DrawStyledHLine(Canvas, Color, p.Kind, T, Left, Right, Y, p.Period);
}

}  // namespace kd
