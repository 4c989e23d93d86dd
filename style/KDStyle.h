// The style sheet component: text, paragraph and list styles, style templates, the colours and
// cursors the viewer uses, and the drawing entry points that formatting and painting call.
// Each entry point first offers its work to an event handler, then does the default drawing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "render/KDFuncs.h"
#include "style/KDListStyle.h"
#include "style/KDParaStyle.h"
#include "style/KDStyleTemplates.h"
#include "style/KDStyleTypes.h"
#include "style/KDTextStyle.h"

namespace kd {

// Cursor ids the sheet registers at construction.
constexpr TCursor crJump = 101;
constexpr TCursor crFlipArrow = 106;

// Events. Sender is always the sheet; DoDefault enters True and a handler that clears it
// suppresses the default drawing.
using TKDApplyStyleEvent =
    std::function<void(TKDStyle* Sender, TCanvas* Canvas, int32_t StyleNo, bool& DoDefault)>;
using TKDApplyStyleColorEvent =
    std::function<void(TKDStyle* Sender, TCanvas* Canvas, int32_t StyleNo,
                       TKDTextDrawStates DrawState, bool& DoDefault)>;
using TKDDrawStyleTextEvent = std::function<void(
    TKDStyle* Sender, const TKDRawByteString& s, TCanvas* Canvas, int32_t StyleNo,
    int32_t SpaceBefore, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
    TKDTextDrawStates DrawState, bool& DoDefault)>;
using TKDStyleHoverSensitiveEvent =
    std::function<void(TKDStyle* Sender, int32_t StyleNo, bool& Sensitive)>;
using TKDDrawTextBackEvent = std::function<void(
    TKDStyle* Sender, TCanvas* Canvas, int32_t StyleNo, int32_t Left, int32_t Top, int32_t Width,
    int32_t Height, TKDTextDrawStates DrawState, bool& DoDefault)>;
using TKDDrawCheckpointEvent =
    std::function<void(TKDStyle* Sender, TCanvas* Canvas, int32_t X, int32_t Y, int32_t ItemNo,
                       int32_t XShift, bool RaiseEvent, TControl* Control, bool& DoDefault)>;
using TKDDrawPageBreakEvent =
    std::function<void(TKDStyle* Sender, TCanvas* Canvas, int32_t Y, int32_t XShift,
                       TKDPageBreakType PageBreakType, TControl* Control, bool& DoDefault)>;
using TKDDrawParaRectEvent = std::function<void(TKDStyle* Sender, TCanvas* Canvas, int32_t ParaNo,
                                                const TRect& ARect, bool& DoDefault)>;

// A run of an item's text for DrawStyleText: the text and where it comes from, the place it is
// drawn at, its draw states and how to draw it. Fields in the order of the entry point's
// argument list, without the two arguments nothing read.
struct TKDStyleTextRun {
  const TKDRawByteString& Text;
  int32_t ItemNo = -1;
  int32_t OffsetInItem = 0;  // 0-based byte offset of Text in the item's text
  int32_t StyleNo = 0;
  TCustomKDData* Data = nullptr;  // the document holding the item (for the event's context)
  int32_t SpaceBefore = 0;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // canvas pixels
  TKDTextDrawStates DrawState{};
  bool UseExtendedOutput = false;  // draw at the advances measured on RefCanvas
  bool FitToWidth = false;         // spread the run over Width
  TKDBiDiMode DefBiDiMode = kdbdUnspecified;
  TCanvas* RefCanvas = nullptr;  // the canvas formatting measured on (nullptr: Canvas)
};

// What FindNextTab finds.
struct TKDTabStop {
  int32_t TabPos = 0;
  std::string Leader;
  TKDTabAlign Align = kdtaLeft;
};

class TKDStyle : public TComponent {
 public:
  explicit TKDStyle(TComponent* Owner);
  ~TKDStyle() override;
  const char* ClassName() const override { return "TKDStyle"; }
  void Assign(const TPersistent& source) override;

  // Item factories of the collections; a derived sheet may use derived style classes.
  virtual TCollection::ItemFactory TextStyleClass() const;
  virtual TCollection::ItemFactory ParaStyleClass() const;
  virtual TCollection::ItemFactory ListStyleClass() const;

  void CreateDefaultTextStyles();
  void CreateDefaultParaStyles();

  // --- published properties, in declaration order (defaults as initialisers)
  const std::unique_ptr<TFontInfos> TextStyles;  // assign: TextStyles->Assign(other)
  const std::unique_ptr<TParaInfos> ParaStyles;
  const std::unique_ptr<TKDListInfos> ListStyles;
  int32_t SpacesInTab = 0;  // 0 .. MaxSpacesInTab (readers refuse more)
  static constexpr int32_t MaxSpacesInTab = 1000;
  int32_t DefTabWidth = 48;
  TCursor JumpCursor = crJump;
  TCursor LineSelectCursor = crFlipArrow;
  bool FullRedraw = false;
  bool UseSound = true;
  TColor Color = clWindow;
  TColor HoverColor = clNone;
  TColor CurrentItemColor = clNone;
  TColor SelColor = clHighlight;
  TColor SelTextColor = clHighlightText;
  TColor InactiveSelColor = clHighlight;
  TColor InactiveSelTextColor = clHighlightText;
  TColor CheckpointColor = clGreen;
  TColor CheckpointEvColor = clLime;
  TColor PageBreakColor = clBtnShadow;
  TColor SoftPageBreakColor = clBtnFace;
  TColor LiveSpellingColor = clRed;
  TKDSelectionMode SelectionMode = kdsmWord;
  TKDSelectionStyle SelectionStyle = kdssItems;
  TColor FieldHighlightColor = clBtnFace;
  TKDFieldHighlightType FieldHighlightType = kdfhCurrent;
  TKDSeqType FootnoteNumbering = kdseqDecimal;
  TKDSeqType EndnoteNumbering = kdseqLowerRoman;
  bool FootnotePageReset = true;
  TKDCodePage DefCodePage = 0;
  // The built-in invalid picture until another is set. Stored only when one was set.
  TPicture* InvalidPicture();
  // Null frees the stored picture; the same object is ignored; another picture is copied.
  void SetInvalidPicture(const TPicture* Value);
  bool HasInvalidPicture() const { return invalidPicture_ != nullptr; }
  TKDApplyStyleEvent OnApplyStyle;
  TKDApplyStyleColorEvent OnApplyStyleColor;
  TKDDrawStyleTextEvent OnDrawStyleText;
  TKDStyleHoverSensitiveEvent OnStyleHoverSensitive;
  TKDDrawTextBackEvent OnDrawTextBack;
  TKDDrawCheckpointEvent OnDrawCheckpoint;
  TKDDrawPageBreakEvent OnDrawPageBreak;
  TKDDrawParaRectEvent OnDrawParaBack;
  const std::unique_ptr<TKDStyleTemplateCollection> StyleTemplates;

  // --- drawing context, filled just before the drawing events are raised
  int32_t DrawingItemNo = -1;
  int32_t DrawingOffset = 0;
  TCustomKDData* DrawingData = nullptr;

  // --- entry points
  void ApplyStyle(TCanvas& Canvas, int32_t StyleNo, TKDBiDiMode DefBiDiMode,
                  const int32_t* SubSuperScriptHeight = nullptr, bool IgnoreSubSuperScript = false);
  void ApplyStyleColor(TCanvas& Canvas, int32_t StyleNo, TKDTextDrawStates DrawState,
                       bool Printing = false, TKDColorMode ColorMode = kdcmAsIs);
  // Offers the run to OnDrawStyleText (with DrawingItemNo, DrawingOffset and DrawingData set),
  // then draws it with its text style unless the handler cleared DoDefault.
  void DrawStyleText(TCanvas& Canvas, const TKDStyleTextRun& Run);
  bool IsHoverSensitive(int32_t StyleNo);
  TColor HoverColorOf(int32_t StyleNo) const;
  // clNone becomes the sheet's HoverColor.
  TColor EffectiveHoverColor(TColor Value) const { return Value == clNone ? HoverColor : Value; }
  void DrawTextBack(TCanvas& Canvas, int32_t ItemNo, int32_t StyleNo, TCustomKDData* Data,
                    int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                    TKDTextDrawStates DrawState);
  void DrawCheckpoint(TCanvas& Canvas, int32_t X, int32_t Y, int32_t LineLeft, int32_t LineWidth,
                      TCustomKDData* Data, int32_t ItemNo, int32_t XShift, bool RaiseEvent,
                      TControl* Control);
  void DrawPageBreak(TCanvas& Canvas, int32_t Y, int32_t XShift, TKDPageBreakType PageBreakType,
                     TControl* Control, TCustomKDData* Data, int32_t ItemNo);
  void DrawParaBack(TCanvas& Canvas, int32_t ParaNo, const TRect& Rect, bool IgnoredFlag,
                    TKDColorMode ColorMode = kdcmAsIs);
  // The tab stop a tab character at device x X jumps to.
  void FindNextTab(int32_t ParaNo, int32_t X, const TKDResolution& Resolution, int32_t& TabPos,
                   std::string& Leader, TKDTabAlign& Align, TKDBiDiMode BiDiMode,
                   int32_t LeftIndent, int32_t RightIndent);
  TKDTabStop FindNextTab(int32_t ParaNo, int32_t X, const TKDResolution& Resolution,
                         TKDBiDiMode BiDiMode, int32_t LeftIndent, int32_t RightIndent);

  // Resolves template parents after the form has been read.
  void Loaded() override;
  // Public so the owning form (and tests) can tell the sheet that a component goes away.
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  std::unique_ptr<TPicture> invalidPicture_;
};

// Registers the jump (101) and flip-arrow (106) cursors in the process-wide cursor table.
void RegisterStyleCursors();

}  // namespace kd
