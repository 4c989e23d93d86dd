// Text styles: every field with its default, copying, equality, likeness and the fallback
// style; and how a text style is put onto a canvas and draws a run (KDTextStyleRender.cpp).
#pragma once

#include <memory>
#include <string>

#include "render/KDFuncs.h"
#include "style/KDStyleTypes.h"

namespace kd {

enum TKDFontStyle { kdfsOverline, kdfsAllCaps };
using TKDFontStyles = TSet<TKDFontStyle, uint8_t>;

enum TKDHoverEffect { kdheUnderline };
using TKDHoverEffects = TSet<TKDHoverEffect, uint8_t>;

enum TKDSubSuperScriptType { kdsssNormal, kdsssSubscript, kdsssSuperScript };

enum TKDUnderlineType {
  kdutNormal,
  kdutThick,
  kdutDouble,
  kdutDotted,
  kdutThickDotted,
  kdutDashed,
  kdutThickDashed,
  kdutLongDashed,
  kdutThickLongDashed,
  kdutDashDotted,
  kdutThickDashDotted,
  kdutDashDotDotted,
  kdutThickDashDotDotted
};

enum TKDProtectOption {
  kdprStyleProtect,
  kdprStyleSplitProtect,
  kdprModifyProtect,
  kdprDeleteProtect,
  kdprConcateProtect,
  kdprKDFInsertProtect,
  kdprDoNotAutoSwitch,
  kdprParaStartProtect,
  kdprSticking,
  kdprSticking2,
  kdprSticking3,
  kdprStickToTop,
  kdprStickToBottom
};
using TKDProtectOptions = TSet<TKDProtectOption, uint16_t>;

enum TKDTextOption { kdteoHTMLCode, kdteoRTFCode };
using TKDTextOptions = TSet<TKDTextOption, uint8_t>;

// Every property of a text style (bit n = member n).
enum TKDFontInfoProperty {
  kdfiFontName,
  kdfiSize,
  kdfiCharset,
  kdfiUnicode,
  kdfiBold,
  kdfiItalic,
  kdfiUnderline,
  kdfiStrikeout,
  kdfiOverline,
  kdfiAllCaps,
  kdfiSubSuperScriptType,
  kdfiVShift,
  kdfiColor,
  kdfiBackColor,
  kdfiJump,
  kdfiHoverBackColor,
  kdfiHoverColor,
  kdfiHoverUnderline,
  kdfiJumpCursor,
  kdfiNextStyleNo,
  kdfiProtection,
  kdfiCharScale,
  kdfiBaseStyleNo,
  kdfiBiDiMode,
  kdfiCharSpacing,
  kdfiHTMLCode,
  kdfiRTFCode,
  kdfiUnderlineType,
  kdfiUnderlineColor,
  kdfiHoverUnderlineColor,
  kdfiCustom
};
using TKDFontInfoProperties = TSet<TKDFontInfoProperty, uint32_t>;
constexpr TKDFontInfoProperties KDAllFontInfoProperties =
    TKDFontInfoProperties::FromValue(0x7FFFFFFF);

// All text style fields.
class TCustomKDFontInfo : public TCustomKDInfo {
 public:
  static constexpr const char* DefStyleName = "Font Style";
  static constexpr const char* DefFontName = "Arial";
  static constexpr int32_t DefSize = 10;
  static constexpr TFontCharset DefCharset = DEFAULT_CHARSET;
  static constexpr TColor DefColor = clWindowText;
  static constexpr TCursor DefJumpCursor = 101;
  static constexpr int32_t DefCharScale = 100;
  // The ranges readers accept: Size in points (1 .. MaxSize), CharScale in percent, CharSpacing
  // in pixels, VShift in percent of the text height.
  static constexpr int32_t MaxSize = 1638;
  static constexpr int32_t MaxCharScale = 1000;
  static constexpr int32_t MaxCharSpacing = 10000;
  static constexpr int32_t MaxVShift = 1000;

  explicit TCustomKDFontInfo(TCollection* collection);
  const char* ClassName() const override { return "TCustomKDFontInfo"; }

  // From another text style: every field of this class and of TCustomKDInfo. From a platform
  // font: name, size, colour, style and character set. Else the platform's assignment error.
  void Assign(const TPersistent& source) override;
  // Copies only the fields of the members in Properties.
  void AssignSelected(const TCustomKDFontInfo& Source, TKDFontInfoProperties Properties);

  bool IsSameStyle(const TCustomKDInfo& Value, bool IgnoreReferences, bool IgnoreId) const override;
  virtual bool IsSameStyleExcept(const TCustomKDFontInfo& Value,
                                 TKDFontInfoProperties IgnoreList) const;
  int32_t Likeness(const TCustomKDInfo& Value) const override;

  // Legacy stream property "SingleSymbols" (read only): True adds kdprStyleProtect and
  // kdprDoNotAutoSwitch to Protection; False changes nothing.
  void ReadSingleSymbols(bool Value);

  // --- rendering
  // Selects the style's font into the canvas and sets the reading order. Must come before
  // ApplyColors and DrawRunText for the same run.
  void ApplyFont(TCanvas& Canvas, TKDBiDiMode DefBiDiMode, const int32_t* SubSuperScriptHeight,
                 bool IgnoreSubSuperScript) const;
  void ApplyBiDiMode(TCanvas& Canvas, TKDBiDiMode DefBiDiMode) const;
  void FillLogFont(TLogFont& lf, TCanvas& Canvas, bool NoUnderline) const;
  int32_t DefaultSubSuperScriptHeight(TCanvas& Canvas) const;
  void ApplyColors(TCanvas& Canvas, const TKDStyle* Sheet, TKDTextDrawStates DrawState,
                   bool Printing, TKDColorMode ColorMode) const;
  void DrawRunText(const TKDRawByteString& s, TCanvas& Canvas, int32_t SpaceBefore, int32_t Left,
                   int32_t Top, int32_t Width, int32_t Height, TKDTextDrawStates DrawState,
                   bool UseExtendedOutput, bool FitToWidth, TKDBiDiMode DefBiDiMode,
                   TCanvas* RefCanvas) const;
  // The colour the underline takes in a drawing state (the canvas font colour when selected).
  TColor UnderlineColorFor(const TCanvas& Canvas, TKDTextDrawStates DrawState) const;

  // Published fields.
  std::string FontName = DefFontName;
  int32_t Size = DefSize;
  TFontCharset Charset = DefCharset;
  TFontStyles Style;
  TKDFontStyles StyleEx;
  int32_t VShift = 0;
  TColor Color = DefColor;
  TColor BackColor = clNone;
  TColor HoverColor = clNone;
  TColor HoverBackColor = clNone;
  TKDHoverEffects HoverEffects;
  bool Jump = false;
  TCursor JumpCursor = DefJumpCursor;
  int32_t CharScale = DefCharScale;
  int32_t CharSpacing = 0;
  TKDBiDiMode BiDiMode = kdbdUnspecified;
  TKDSubSuperScriptType SubSuperScriptType = kdsssNormal;
  TKDProtectOptions Protection;
  TKDTextOptions Options;
  TKDUnderlineType UnderlineType = kdutNormal;
  TColor UnderlineColor = clNone;
  TColor HoverUnderlineColor = clNone;

 protected:
  // A platform font target: name, size, colour, style, character set.
  void AssignTo(TPersistent& dest) const override;
};

// The items of TextStyles.
class TFontInfo : public TCustomKDFontInfo {
 public:
  static constexpr int32_t DefNextStyleNo = -1;

  explicit TFontInfo(TCollection* collection);
  const char* ClassName() const override { return "TFontInfo"; }
  void Assign(const TPersistent& source) override;
  bool IsSameStyleMapped(TCustomKDInfo& Value, const TKDIntegerList& Mapping) const override;

  int32_t NextStyleNo = DefNextStyleNo;
  TKDFontInfoProperties ModifiedProperties;
};

// TextStyles: the text styles of a sheet, with a fallback for bad indices.
class TFontInfos : public TCustomKDInfos {
 public:
  TFontInfos(TKDStyle* owner, ItemFactory factory);
  ~TFontInfos() override;
  const char* ClassName() const override { return "TFontInfos"; }
  TFontInfo* Add();
  // The style at Index; the fallback style (white on red) for an index outside 0..Count-1.
  TFontInfo* Items(int32_t Index) const;
  TFontInfo* operator[](int32_t Index) const { return Items(Index); }
  // Created on first need as a copy of style 0 (when there is one), then white on red.
  TFontInfo* FallbackStyle() const;

 private:
  mutable std::unique_ptr<TFontInfo> fallback_;
};

// Draws an underline of the given kind: a band of thickness T centred on Y from Left to Right.
void DrawUnderline(TCanvas& Canvas, TKDUnderlineType Type, TColor Color, int32_t Left,
                   int32_t Right, int32_t Y, int32_t T);

}  // namespace kd
