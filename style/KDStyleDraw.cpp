// The sheet's drawing entry points (each offers its work to an event handler first) and the
// tab-stop search.
#include <algorithm>

#include "document/CKDData.h"
#include "render/KDFuncs.h"
#include "style/KDStyle.h"

namespace kd {

// The handler runs first and may replace the font setup entirely; StyleNo is looked up in
// TextStyles only when doDefault is still true afterwards.
void TKDStyle::ApplyStyle(TCanvas& Canvas, int32_t StyleNo, TKDBiDiMode DefBiDiMode,
                          const int32_t* SubSuperScriptHeight, bool IgnoreSubSuperScript) {
  bool doDefault = true;
  if (OnApplyStyle) OnApplyStyle(this, &Canvas, StyleNo, doDefault);
  if (doDefault)
    TextStyles->Items(StyleNo)->ApplyFont(Canvas, DefBiDiMode, SubSuperScriptHeight,
                                          IgnoreSubSuperScript);
}

void TKDStyle::ApplyStyleColor(TCanvas& Canvas, int32_t StyleNo, TKDTextDrawStates DrawState,
                               bool Printing, TKDColorMode ColorMode) {
  bool doDefault = true;
  // The handler is not told about Printing or ColorMode; only the default path passes them on to
  // ApplyColors.
  if (OnApplyStyleColor) OnApplyStyleColor(this, &Canvas, StyleNo, DrawState, doDefault);
  if (doDefault)
    TextStyles->Items(StyleNo)->ApplyColors(Canvas, this, DrawState, Printing, ColorMode);
}

void TKDStyle::DrawStyleText(TCanvas& Canvas, const TKDStyleTextRun& Run) {
  bool doDefault = true;
  if (OnDrawStyleText) {
    // The context is filled only when a handler is assigned and is not reset afterwards, so
    // outside the event these fields hold whatever the last event left. Handlers read the item and
    // document from here because the event's arguments do not carry them.
    DrawingItemNo = Run.ItemNo;
    DrawingOffset = Run.OffsetInItem;
    DrawingData = Run.Data;
    OnDrawStyleText(this, Run.Text, &Canvas, Run.StyleNo, Run.SpaceBefore, Run.Left, Run.Top,
                    Run.Width, Run.Height, Run.DrawState, doDefault);
  }
  if (doDefault)
    TextStyles->Items(Run.StyleNo)
        ->DrawRunText(Run.Text, Canvas, Run.SpaceBefore, Run.Left, Run.Top, Run.Width, Run.Height,
                      Run.DrawState, Run.UseExtendedOutput, Run.FitToWidth, Run.DefBiDiMode,
                      Run.RefCanvas);
}

void TKDStyle::DrawTextBack(TCanvas& Canvas, int32_t ItemNo, int32_t StyleNo, TCustomKDData* Data,
                            int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                            TKDTextDrawStates DrawState) {
  // There is no default drawing here, so without a handler nothing happens, and what a handler
  // leaves in doDefault is not looked at. DrawingOffset is not updated for this event either.
  if (!OnDrawTextBack) return;
  DrawingItemNo = ItemNo;
  DrawingData = Data;
  bool doDefault = true;
  OnDrawTextBack(this, &Canvas, StyleNo, Left, Top, Width, Height, DrawState, doDefault);
}

void TKDStyle::DrawCheckpoint(TCanvas& Canvas, int32_t X, int32_t Y, int32_t LineLeft,
                              int32_t LineWidth, TCustomKDData* Data, int32_t ItemNo,
                              int32_t XShift, bool RaiseEvent, TControl* Control) {
  bool doDefault = true;
  if (OnDrawCheckpoint) {
    DrawingData = Data;
    DrawingItemNo = ItemNo;
    OnDrawCheckpoint(this, &Canvas, X, Y, ItemNo, XShift, RaiseEvent, Control, doDefault);
  }
  if (doDefault) {
    Canvas.Pen().Width = 1;
    Canvas.Pen().Color = RaiseEvent ? CheckpointEvColor : CheckpointColor;
    Canvas.Brush().Style = bsClear;
    // An ItemNo of -1 gets the dotted line without the small circle, which reaches 2 pixels either
    // side of (X, Y).
    if (ItemNo != -1) {
      Canvas.Pen().Style = psSolid;
      Canvas.Ellipse(SatSub(X, 2), SatSub(Y, 2), SatAdd(X, 2), SatAdd(Y, 2));
    }
    Canvas.Pen().Style = psDot;
    Canvas.MoveTo(SatSub(LineLeft, XShift), Y);
    // The sum is taken in 64 bits and then limited, so large measures cannot wrap. With LineLeft =
    // 10, LineWidth = 200 and XShift = 30 the line runs from -20 to 180.
    Canvas.LineTo(Sat32(int64_t{LineLeft} + LineWidth - XShift), Y);
  }
  // Runs whether or not the default drawing did, so callers get a solid pen and a clear brush even
  // after a handler changed them. Pen colour and width are not restored.
  Canvas.Pen().Style = psSolid;
  Canvas.Brush().Style = bsClear;
}

void TKDStyle::DrawPageBreak(TCanvas& Canvas, int32_t Y, int32_t XShift,
                             TKDPageBreakType PageBreakType, TControl* Control, TCustomKDData* Data,
                             int32_t ItemNo) {
  bool doDefault = true;
  if (OnDrawPageBreak) {
    DrawingData = Data;
    DrawingItemNo = ItemNo;
    OnDrawPageBreak(this, &Canvas, Y, XShift, PageBreakType, Control, doDefault);
  }
  if (doDefault) {
    Canvas.Pen().Color = PageBreakType == kdpbPageBreak ? PageBreakColor : SoftPageBreakColor;
    Canvas.Pen().Width = 1;
    Canvas.Pen().Style = psSolid;
    const int32_t W = Data ? Data->GetAreaWidth() : 0;
    // Leaves 8 pixels at the right for the corner mark. With W = 600 and XShift = 20 the line runs
    // from -20 to 572, and the triangle reaches 580 at Y + 8.
    const int32_t E = W - XShift - 8;
    Canvas.Brush().Color = clWindow;
    Canvas.Brush().Style = bsSolid;
    Canvas.MoveTo(-XShift, Y);
    Canvas.LineTo(E, Y);
    Canvas.Polygon({{E, Y}, {E + 8, Y + 8}, {E, Y + 8}});
  }
  Canvas.Pen().Style = psSolid;
  Canvas.Brush().Style = bsClear;
}

void TKDStyle::DrawParaBack(TCanvas& Canvas, int32_t ParaNo, const TRect& Rect,
                            bool /*IgnoredFlag*/, TKDColorMode ColorMode) {
  bool doDefault = true;
  // No drawing context is set for this event; the handler has ParaNo and Rect to go by.
  if (OnDrawParaBack) OnDrawParaBack(this, &Canvas, ParaNo, Rect, doDefault);
  if (doDefault) ParaStyles->Items(ParaNo)->Background.FillBackground(Rect, Canvas, ColorMode);
}

void TKDStyle::FindNextTab(int32_t ParaNo, int32_t X, const TKDResolution& Resolution,
                           int32_t& TabPos, std::string& Leader, TKDTabAlign& Align,
                           TKDBiDiMode BiDiMode, int32_t LeftIndent, int32_t RightIndent) {
  const TParaInfo* para = ParaStyles->Items(ParaNo);
  if (BiDiMode == kdbdUnspecified) BiDiMode = para->BiDiMode;
  const bool rtl = BiDiMode == kdbdRightToLeft;
  const int32_t left = Resolution.LeftOffset;
  X -= left;
  int32_t I = LeftIndent;
  if (rtl) {
    // Right-to-left text measures from the right indent, and the same shift is taken off TabPos at
    // the end. With indents 10 (left) and 30 (right), X = 15 becomes 35; a tab at 60 is found and
    // returned as 40.
    X += RightIndent - LeftIndent;
    I = RightIndent;
  }
  // The outputs are the caller's variables, so old values must go: an indent or default stop sets
  // neither of them.
  Leader.clear();
  Align = kdtaLeft;
  bool found = false;
  const TKDTabInfos& tabs = *para->Tabs;
  for (int32_t i = 0; i < tabs.Count() && !found; ++i) {
    const TKDTabInfo& t = *tabs.Items(i);
    const int32_t P = ScaleX(t.Position(), Resolution);
    if (I > X && P > I) {
      TabPos = left + I;  // the indent comes first
      found = true;
    } else if (P > X) {
      TabPos = left + P;
      Leader = t.Leader;
      Align = t.Align;
      found = true;
    }
  }
  if (!found) {
    if (I > X &&
        (tabs.Count() == 0 || I > ScaleX(tabs.Items(tabs.Count() - 1)->Position(), Resolution))) {
      TabPos = left + I;
    } else {
      // Default stops; a device coarser than the screen could scale one pixel to none.
      const int32_t D = std::max(1, ScaleX(std::max(1, DefTabWidth), Resolution));
      // Gives the first multiple of D beyond X: with D = 48, X = 50 leads to 96, and so does X =
      // 48, so a tab character there still advances.
      TabPos = left + ((X + D) / D) * D;
    }
  }
  if (rtl) TabPos -= RightIndent - LeftIndent;
}

TKDTabStop TKDStyle::FindNextTab(int32_t ParaNo, int32_t X, const TKDResolution& Resolution,
                                 TKDBiDiMode BiDiMode, int32_t LeftIndent, int32_t RightIndent) {
  TKDTabStop r;
  FindNextTab(ParaNo, X, Resolution, r.TabPos, r.Leader, r.Align, BiDiMode, LeftIndent,
              RightIndent);
  return r;
}

}  // namespace kd
