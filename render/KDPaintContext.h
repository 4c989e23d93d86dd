// Private to render/: the state of one PaintDrawItems call and the steps that share it.
#pragma once

#include <cstdint>
#include <string>

#include "layout/CKDFData.h"
#include "style/KDStyle.h"

namespace kd {

// Everything one painting pass reads and changes, so that its steps need no long argument
// lists. Document coordinates (x, y) are drawn at canvas point (CX(x), CY(y)), that is
// (x - TX, y - TY).
struct TKDPaintContext {
  TKDPaintContext(TCustomKDFormattedData& data, TCanvas& canvas, TKDStyle& style)
      : Data(data), Canvas(canvas), Style(style) {}

  TCustomKDFormattedData& Data;
  TCanvas& Canvas;
  TKDStyle& Style;
  // The canvas the run widths refer to: the paint canvas on the screen, the formatting canvas
  // for a print preview.
  TCanvas* RefCanvas = nullptr;

  TRect ClientRect;   // the rectangle painted, client coordinates
  TRect VisibleRect;  // the same in document coordinates
  int32_t TX = 0, TY = 0;
  int32_t XOffset = 0, YOffset = 0;
  bool Printing = false, Preview = false;
  // Resolution is the canvas's at the view scale (the viewer's zoom); Scale is its device pixels
  // per screen pixel (1 on a screen at a device pixel ratio of 1 and a zoom of 100).
  double Scale = 1.0;
  TKDResolution Resolution;

  // The ordered selection: start drawing item and offset, end drawing item and offset.
  int32_t S = -1, SO = 0, E = -1, EO = 0;
  bool HasSelection = false;   // both ends valid and different
  bool LineSelection = false;  // HasSelection and the sheet's SelectionStyle is kdssLines
  // The current line's selection band (document y), valid while LineSelection holds.
  int32_t BandTop = 0, BandBottom = 0;

  TKDTextDrawStates TextBaseStates;
  TKDPaintStates ItemBaseStates;
  TKDOptions Options;
  bool ShowSpecial = false;     // special characters are shown
  bool ParagraphMarks = false;  // ... and paragraph marks are among them
  // A jump is hovered in this data (dsJumpHovered and HoveredJump not -1).
  bool JumpHovered = false;
  // The text style whose font is on the canvas; -1 when none is known to be. CurBiDi is the
  // paragraph reading order it was applied with (the canvas's reading order depends on it).
  int32_t CurStyle = -1;
  TKDBiDiMode CurBiDi = kdbdUnspecified;

  // The canvas coordinates of document ones. Drawing items, margins and scroll offsets may lie
  // anywhere in 32 bits: the difference saturates.
  int32_t CX(int32_t x) const { return SatSub(x, TX); }
  int32_t CY(int32_t y) const { return SatSub(y, TY); }

  bool IsHoveredJump(const TCustomKDItemInfo& item) const {
    return JumpHovered && item.JumpIndex == Data.HoveredJump;
  }
};

// Painting of text drawing items (render/KDPaintText.cpp).
void PaintTextDrawItem(TKDPaintContext& pc, int32_t d);
// The pilcrow or forced-line arrow after drawing item d, when it ends a paragraph or a line
// that a forced line break ends.
void DrawParagraphMark(TKDPaintContext& pc, int32_t d);

// The pilcrow (U+00B6) and the return arrow of the "Symbol" font (its character 0xBF, U+21B5),
// as UTF-8.
inline constexpr const char* KDPilcrow = "\xC2\xB6";
inline constexpr const char* KDReturnArrow = "\xE2\x86\xB5";

}  // namespace kd
