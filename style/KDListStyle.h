// List styles: levels with marker kind, numbering, marker text, font or picture and indents.
// This system formats no list items; list styles are created, streamed, copied and compared.
#pragma once

#include <memory>
#include <string>

#include "style/KDStyleTypes.h"

namespace kd {

class TKDListInfo;

enum TKDListType {
  kdlstBullet,
  kdlstPicture,
  kdlstImageList,
  kdlstDecimal,
  kdlstLowerAlpha,
  kdlstUpperAlpha,
  kdlstLowerRoman,
  kdlstUpperRoman,
  kdlstImageListCounter
};
// The six kinds from kdlstDecimal on are numbered.
constexpr bool IsNumberedListType(TKDListType t) { return t >= kdlstDecimal; }

enum TKDMarkerAlignment { kdmaLeft, kdmaRight, kdmaCenter };
enum TKDListLevelOption { kdloContinuous, kdloLevelReset, kdloLegalStyleNumbering };
using TKDListLevelOptions = TSet<TKDListLevelOption, uint8_t>;
using TKDMarkerFormatString = std::string;  // 8-bit

// The marker font of a list level: "Arial", 8 points.
class TKDMarkerFont : public TFont {
 public:
  static constexpr const char* DefName = "Arial";
  static constexpr int32_t DefSize = 8;
  TKDMarkerFont();
  const char* ClassName() const override { return "TKDMarkerFont"; }
  // Size 8, colour clWindowText, character set 1, no style, name "Arial" (any case).
  bool IsPlain() const;
  // Streaming: Name is stored only when it is not exactly "Arial", Height only when the size
  // is not 8.
  bool StoresName() const { return Name() != DefName; }
  bool StoresHeight() const { return Size() != DefSize; }
};

class TKDListLevel : public TCollectionItem {
 public:
  static constexpr const char* DefFormatString = "\xB7";
  static constexpr int32_t DefStartFrom = 1;
  static constexpr int32_t DefFirstIndent = 10;
  static constexpr TKDListLevelOptions DefOptions{kdloContinuous, kdloLevelReset};

  explicit TKDListLevel(TCollection* collection);
  ~TKDListLevel() override;
  const char* ClassName() const override { return "TKDListLevel"; }
  void Assign(const TPersistent& source) override;
  // "bullet 24/0/10": the kind's word, LeftIndent, MarkerIndent, FirstIndent.
  std::string DisplayName() const override;

  bool IsEqual(const TKDListLevel& o) const;
  int32_t Likeness(const TKDListLevel& o) const;
  bool FontsMatch(const TKDListLevel& o) const;
  bool PicturesMatch(const TKDListLevel& o) const;

  // Published fields, in stream order.
  TKDListType ListType = kdlstBullet;
  int32_t StartFrom = DefStartFrom;
  // The image list component of the form (not owned; cleared when it is removed).
  TComponent* ImageList = nullptr;
  int32_t ImageIndex = 0;
  TKDMarkerFormatString FormatString = DefFormatString;  // streamed as "FormatStringCode"
  int32_t LeftIndent = 0;
  int32_t FirstIndent = DefFirstIndent;
  int32_t MarkerIndent = 0;
  TKDMarkerAlignment MarkerAlignment = kdmaLeft;
  TKDListLevelOptions Options = DefOptions;

  // Picture: created on first read; stored only when it exists.
  TPicture* Picture();
  bool HasPicture() const { return picture_ != nullptr; }
  // The same object: nothing. Null or a picture without a graphic: frees the level's picture.
  // Otherwise copies it into the level's own picture and makes the graphic transparent.
  void SetPicture(const TPicture* Value);
  // Font: created on first read; stored only when it exists.
  TKDMarkerFont* Font();
  bool HasFont() const { return font_ != nullptr; }
  void SetFont(const TFont* Value);

  // "FormatStringCode": hexadecimal text of FormatString, two upper-case digits per byte;
  // written only when FormatString is not the default.
  std::string FormatStringCode() const;
  bool StoresFormatStringCode() const { return FormatString != DefFormatString; }
  // Decodes: odd length gives an empty string; stops at the first pair that is not two
  // hexadecimal digits, keeping what was decoded.
  void SetFormatStringCode(const std::string& Code);
  // "FormatStringCodeW" is accepted on reading and discarded.
  void SetFormatStringCodeW(const std::string&) {}

 private:
  std::unique_ptr<TPicture> picture_;
  std::unique_ptr<TKDMarkerFont> font_;
};

class TKDListLevelCollection : public TCollection {
 public:
  explicit TKDListLevelCollection(TKDListInfo* owner);
  const char* ClassName() const override { return "TKDListLevelCollection"; }
  TKDListLevel* Add();
  TKDListLevel* Items(int32_t Index) const;
  TKDListLevel* operator[](int32_t Index) const { return Items(Index); }
  TKDListInfo* ListStyle() const { return owner_; }
  // Copies the levels; nothing when source is this collection.
  void Assign(const TPersistent& source) override;

 private:
  TKDListInfo* owner_;
};

class TKDListInfo : public TCustomKDInfo {
 public:
  static constexpr const char* DefStyleName = "List Style";

  explicit TKDListInfo(TCollection* collection);
  ~TKDListInfo() override;
  const char* ClassName() const override { return "TKDListInfo"; }
  // Copies the levels and OneLevelPreview, then the base fields; not the ListId.
  void Assign(const TPersistent& source) override;

  bool IsSameStyle(const TCustomKDInfo& Value, bool IgnoreReferences, bool IgnoreId) const override;
  bool IsSameStyleMapped(TCustomKDInfo& Value, const TKDIntegerList& Mapping) const override;
  int32_t Likeness(const TCustomKDInfo& Value) const override;

  const std::unique_ptr<TKDListLevelCollection> Levels;
  bool OneLevelPreview = false;

  // Identity of the list, streamed as "LstID": generated (1 .. 0x7FFFFFFE) on first read while 0.
  int32_t ListId() const;
  void SetListId(int32_t Value) { listId_ = Value; }

 private:
  mutable int32_t listId_ = 0;
};

class TKDListInfos : public TCustomKDInfos {
 public:
  TKDListInfos(TKDStyle* owner, ItemFactory factory);
  const char* ClassName() const override { return "TKDListInfos"; }
  TKDListInfo* Add();
  // Raises the platform's list index error outside 0..Count-1.
  TKDListInfo* Items(int32_t Index) const;
  TKDListInfo* operator[](int32_t Index) const { return Items(Index); }
  // Every level of every list style that uses ImageList loses it.
  void RemoveImageList(const TComponent* ImageList);
};

}  // namespace kd
