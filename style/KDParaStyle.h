// Paragraph styles and the value classes they are built from: rectangles of offsets and flags,
// borders, backgrounds and tab stops.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "render/KDFuncs.h"
#include "style/KDStyleTypes.h"

namespace kd {

class TCustomKDParaInfo;

// Four integer sides, all 0 by default.
class TKDRect : public TPersistent {
 public:
  const char* ClassName() const override { return "TKDRect"; }
  void Assign(const TPersistent& source) override;
  void SetAll(int32_t Value) { Left = Right = Top = Bottom = Value; }
  bool IsEqual(const TKDRect& o) const {
    return Left == o.Left && Right == o.Right && Top == o.Top && Bottom == o.Bottom;
  }
  int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// Four Boolean sides, all True by default (the border's visible sides).
class TKDBooleanRect : public TPersistent {
 public:
  explicit TKDBooleanRect(bool Default = true)
      : Left(Default), Right(Default), Top(Default), Bottom(Default) {}
  const char* ClassName() const override { return "TKDBooleanRect"; }
  void Assign(const TPersistent& source) override;
  void SetAll(bool Value) { Left = Right = Top = Bottom = Value; }
  bool IsEqual(const TKDBooleanRect& o) const {
    return Left == o.Left && Right == o.Right && Top == o.Top && Bottom == o.Bottom;
  }
  bool Left, Right, Top, Bottom;
};

enum TKDBorderStyle { kdbNone, kdbSingle, kdbDouble, kdbTriple, kdbThickInside, kdbThickOutside };

class TKDBorder : public TPersistent {
 public:
  static constexpr int32_t DefWidth = 1;
  static constexpr int32_t DefInternalWidth = 1;
  static constexpr TColor DefColor = clWindowText;

  const char* ClassName() const override { return "TKDBorder"; }
  void Assign(const TPersistent& source) override;
  bool IsEqual(const TKDBorder& o) const;
  // Draws the border around a paragraph rectangle; nothing for kdbNone.
  void DrawBorder(const TRect& Rect, TCanvas& Canvas) const;
  // Whether a side is drawn (a style other than kdbNone and the side's flag set); side is one
  // of 0 left, 1 top, 2 right, 3 bottom.
  bool SideVisible(int side) const;

  int32_t Width = DefWidth;
  int32_t InternalWidth = DefInternalWidth;
  TColor Color = DefColor;
  TKDBorderStyle Style = kdbNone;
  TKDBooleanRect VisibleBorders{true};
  TKDRect BorderOffsets;
};

class TKDBackgroundRect : public TPersistent {
 public:
  const char* ClassName() const override { return "TKDBackgroundRect"; }
  void Assign(const TPersistent& source) override;
  bool IsEqual(const TKDBackgroundRect& o) const {
    return Color == o.Color && BorderOffsets.IsEqual(o.BorderOffsets);
  }
  // Widens Rect by BorderOffsets (left and top outward, right and bottom outward).
  void ExpandRect(TRect& Rect) const;
  // Fills Rect including its right and bottom edges; nothing for clNone, kdcmTwoTone or
  // kdcmBlackText.
  void FillBackground(const TRect& Rect, TCanvas& Canvas, TKDColorMode ColorMode) const;

  TColor Color = clNone;
  TKDRect BorderOffsets;
};

enum TKDTabAlign { kdtaLeft, kdtaRight, kdtaCenter };

class TKDTabInfos;

// A tab stop. Setting Position inside a collection keeps the collection sorted.
class TKDTabInfo : public TCollectionItem {
 public:
  explicit TKDTabInfo(TCollection* collection);
  const char* ClassName() const override { return "TKDTabInfo"; }
  void Assign(const TPersistent& source) override;
  // "left at 48", "right at 100 (......)".
  std::string DisplayName() const override;
  bool IsEqual(const TKDTabInfo& o) const {
    return position_ == o.position_ && Align == o.Align && Leader == o.Leader;
  }

  int32_t Position() const { return position_; }
  void SetPosition(int32_t Value);
  TKDTabAlign Align = kdtaLeft;
  std::string Leader;  // stored only when not empty

 private:
  int32_t position_ = 0;
};

// Tab stops of a paragraph style, always sorted by ascending Position.
class TKDTabInfos : public TCollection {
 public:
  explicit TKDTabInfos(TPersistent* owner);
  const char* ClassName() const override { return "TKDTabInfos"; }
  TKDTabInfo* Add();
  // Adds a stop and returns it (sorted into place).
  TKDTabInfo* Add(int32_t Position, TKDTabAlign Align = kdtaLeft, const std::string& Leader = "");
  TKDTabInfo* Items(int32_t Index) const;
  TKDTabInfo* operator[](int32_t Index) const { return Items(Index); }
  bool IsEqual(const TKDTabInfos& o) const;
  // Sorts by Position (positions only; equal positions keep no defined order).
  void SortTabs();
};

enum TKDAlignment { kdaLeft, kdaRight, kdaCenter, kdaJustify };
enum TKDLineSpacingType {
  kdlsPercent,
  kdlsSpaceBetween,
  kdlsLineHeightAtLeast,
  kdlsLineHeightExact
};
enum TKDParaOption {
  kdpaoNoWrap,
  kdpaoReadOnly,
  kdpaoStyleProtect,
  kdpaoDoNotWantReturns,
  kdpaoKeepLinesTogether,
  kdpaoKeepWithNext,
  kdpaoWidowOrphanControl
};
using TKDParaOptions = TSet<TKDParaOption, uint8_t>;

// Every property of a paragraph style (bit n = member n in the full five-byte set).
enum TKDParaInfoProperty {
  kdpiFirstIndent,
  kdpiLeftIndent,
  kdpiRightIndent,
  kdpiSpaceBefore,
  kdpiSpaceAfter,
  kdpiAlignment,
  kdpiNextParaNo,
  kdpiDefStyleNo,
  kdpiLineSpacing,
  kdpiLineSpacingType,
  kdpiBackground_Color,
  kdpiBackground_BO_Left,
  kdpiBackground_BO_Top,
  kdpiBackground_BO_Right,
  kdpiBackground_BO_Bottom,
  kdpiBorder_Color,
  kdpiBorder_Style,
  kdpiBorder_Width,
  kdpiBorder_InternalWidth,
  kdpiBorder_BO_Left,
  kdpiBorder_BO_Top,
  kdpiBorder_BO_Right,
  kdpiBorder_BO_Bottom,
  kdpiBorder_Vis_Left,
  kdpiBorder_Vis_Top,
  kdpiBorder_Vis_Right,
  kdpiBorder_Vis_Bottom,
  kdpiNoWrap,
  kdpiReadOnly,
  kdpiStyleProtect,
  kdpiDoNotWantReturns,
  kdpiKeepLinesTogether,
  kdpiKeepWithNext,
  kdpiTabs,
  kdpiBiDiMode,
  kdpiCustom
};
// The full set (36 members).
using TKDParaInfoProperties = TSet<TKDParaInfoProperty, uint64_t>;
constexpr TKDParaInfoProperties KDAllParaInfoProperties =
    TKDParaInfoProperties::FromValue((uint64_t{1} << 36) - 1);

// Members 0 to 26, stored in 32 bits with member n in bit n.
using TKDParaInfoProperties1 = TSet<TKDParaInfoProperty, uint32_t>;
constexpr TKDParaInfoProperties1 KDAllParaInfoProperties1 =
    TKDParaInfoProperties1::FromValue((uint32_t{1} << 27) - 1);

// Members 27 to 34 (kdpiNoWrap .. kdpiBiDiMode), stored in 16 bits with member n in bit n - 24.
class TKDParaInfoProperties2 {
 public:
  using StorageType = uint16_t;
  static constexpr int First = kdpiNoWrap, Last = kdpiBiDiMode, BitBase = 24;
  constexpr TKDParaInfoProperties2() = default;
  constexpr TKDParaInfoProperties2(std::initializer_list<TKDParaInfoProperty> members) {
    for (TKDParaInfoProperty m : members) Include(m);
  }
  static constexpr TKDParaInfoProperties2 FromValue(uint16_t v) {
    TKDParaInfoProperties2 s;
    s.bits_ = static_cast<uint16_t>(v & 0x07F8);
    return s;
  }
  constexpr uint16_t Value() const { return bits_; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool Contains(TKDParaInfoProperty m) const { return InRange(m) && (bits_ & Bit(m)); }
  constexpr TKDParaInfoProperties2& Include(TKDParaInfoProperty m) {
    if (InRange(m)) bits_ = static_cast<uint16_t>(bits_ | Bit(m));
    return *this;
  }
  constexpr TKDParaInfoProperties2& Exclude(TKDParaInfoProperty m) {
    if (InRange(m)) bits_ = static_cast<uint16_t>(bits_ & ~Bit(m));
    return *this;
  }
  constexpr bool operator==(const TKDParaInfoProperties2&) const = default;

 private:
  static constexpr bool InRange(TKDParaInfoProperty m) { return m >= First && m <= Last; }
  static constexpr uint16_t Bit(TKDParaInfoProperty m) {
    return static_cast<uint16_t>(1u << (static_cast<int>(m) - BitBase));
  }
  uint16_t bits_ = 0;
};
constexpr TKDParaInfoProperties2 KDAllParaInfoProperties2 =
    TKDParaInfoProperties2::FromValue(0x07F8);

// Joining and splitting the full set and its two published parts.
TKDParaInfoProperties JoinParaProperties(TKDParaInfoProperties1 p1, TKDParaInfoProperties2 p2);
TKDParaInfoProperties1 ParaProperties1Of(TKDParaInfoProperties p);
TKDParaInfoProperties2 ParaProperties2Of(TKDParaInfoProperties p);

// All paragraph style fields.
class TCustomKDParaInfo : public TCustomKDInfo {
 public:
  static constexpr const char* DefStyleName = "Paragraph Style";
  static constexpr int32_t DefLineSpacing = 100;

  explicit TCustomKDParaInfo(TCollection* collection);
  ~TCustomKDParaInfo() override;
  const char* ClassName() const override { return "TCustomKDParaInfo"; }
  void Assign(const TPersistent& source) override;
  void AssignSelected(const TCustomKDParaInfo& Source, TKDParaInfoProperties Properties);
  bool HasExtraLineSpacing() const;

  bool IsSameStyle(const TCustomKDInfo& Value, bool IgnoreReferences, bool IgnoreId) const override;
  virtual bool IsSameStyleExcept(const TCustomKDParaInfo& Value,
                                 TKDParaInfoProperties IgnoreList) const;
  int32_t Likeness(const TCustomKDInfo& Value) const override;

  // Published fields (screen pixels).
  int32_t FirstIndent = 0;
  int32_t LeftIndent = 0;
  int32_t RightIndent = 0;
  int32_t SpaceBefore = 0;
  int32_t SpaceAfter = 0;
  TKDAlignment Alignment = kdaLeft;
  TKDBorder Border;              // owned; assign with Border.Assign
  TKDBackgroundRect Background;  // owned; assign with Background.Assign
  int32_t LineSpacing = DefLineSpacing;
  TKDLineSpacingType LineSpacingType = kdlsPercent;
  TKDParaOptions Options;
  TKDBiDiMode BiDiMode = kdbdUnspecified;
  // Owned tab stops; assign with Tabs->Assign.
  const std::unique_ptr<TKDTabInfos> Tabs;
};

// The items of ParaStyles.
class TParaInfo : public TCustomKDParaInfo {
 public:
  static constexpr int32_t DefNextParaNo = -1;
  static constexpr int32_t DefDefStyleNo = -1;

  explicit TParaInfo(TCollection* collection);
  const char* ClassName() const override { return "TParaInfo"; }
  void Assign(const TPersistent& source) override;
  bool IsSameStyleMapped(TCustomKDInfo& Value, const TKDIntegerList& Mapping) const override;

  int32_t NextParaNo = DefNextParaNo;
  int32_t DefStyleNo = DefDefStyleNo;
  TKDParaInfoProperties1 ModifiedProperties1;
  TKDParaInfoProperties2 ModifiedProperties2;
};

// ParaStyles: the paragraph styles of a sheet, with a fallback for bad indices.
class TParaInfos : public TCustomKDInfos {
 public:
  TParaInfos(TKDStyle* owner, ItemFactory factory);
  ~TParaInfos() override;
  const char* ClassName() const override { return "TParaInfos"; }
  TParaInfo* Add();
  // The style at Index; the fallback style (framed in red) for an index outside 0..Count-1.
  TParaInfo* Items(int32_t Index) const;
  TParaInfo* operator[](int32_t Index) const { return Items(Index); }
  TParaInfo* FallbackStyle() const;

 private:
  mutable std::unique_ptr<TParaInfo> fallback_;
};

}  // namespace kd
