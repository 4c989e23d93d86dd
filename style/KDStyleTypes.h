// Small shared types of the style sheet: the style base class and collection base, the
// reading-order and drawing-state types, and the likeness scoring functions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/KDCursors.h"
#include "platform/KDGraphics.h"
#include "platform/KDLists.h"
#include "platform/KDPersist.h"
#include "platform/KDSet.h"
#include "platform/KDTypes.h"

namespace kd {

class TKDStyle;
class TCustomKDData;
class TControl;

using TKDRawByteString = std::string;  // 8-bit text
using TKDCodePage = uint32_t;
using TKDStyleTemplateId = int32_t;

enum TKDBiDiMode { kdbdUnspecified, kdbdLeftToRight, kdbdRightToLeft };

enum TKDTextDrawState {
  kdtsSelected,
  kdtsHover,
  kdtsItemStart,
  kdtsItemEnd,
  kdtsDrawItemStart,
  kdtsDrawItemEnd,
  kdtsControlFocused,
  kdtsSpecialCharacters
};
using TKDTextDrawStates = TSet<TKDTextDrawState, uint8_t>;

enum TKDSelectionMode { kdsmChar, kdsmWord, kdsmParagraph };
enum TKDSelectionStyle { kdssItems, kdssLines };
enum TKDFieldHighlightType { kdfhNever, kdfhCurrent, kdfhAlways };
enum TKDSeqType {
  kdseqDecimal,
  kdseqLowerAlpha,
  kdseqUpperAlpha,
  kdseqLowerRoman,
  kdseqUpperRoman
};
enum TKDPageBreakType { kdpbSoftPageBreak, kdpbPageBreak };

// Likeness scores used when styles are merged. ValueLikeness takes A as the reference (it is not
// symmetric). Results are clamped to the 32-bit range instead of overflowing.
int32_t ValueLikeness(int32_t A, int32_t B, int32_t W);
int32_t ColorLikeness(TColor C1, TColor C2, int32_t W, int32_t Bonus);

// Case-insensitive comparison of typeface names.
bool SameFontName(const std::string& a, const std::string& b);

// Base of text, paragraph and list styles.
class TCustomKDInfo : public TCollectionItem {
 public:
  static constexpr int32_t DefBaseStyleNo = -1;
  static constexpr bool DefStandard = true;
  static constexpr TKDStyleTemplateId DefStyleTemplateId = -1;

  explicit TCustomKDInfo(TCollection* collection);
  const char* ClassName() const override { return "TCustomKDInfo"; }
  void Assign(const TPersistent& source) override;
  std::string DisplayName() const override { return StyleName; }

  // Published fields.
  int32_t BaseStyleNo = DefBaseStyleNo;
  std::string StyleName;
  bool Standard = DefStandard;
  TKDStyleTemplateId StyleTemplateId = DefStyleTemplateId;

  // Exact equality. The base answers false.
  virtual bool IsSameStyle(const TCustomKDInfo& Value, bool IgnoreReferences, bool IgnoreId) const;
  // Equality while renumbering references through Mapping (old number -> number in this sheet).
  // May reset a reference of Value that lies outside the mapping.
  virtual bool IsSameStyleMapped(TCustomKDInfo& Value, const TKDIntegerList& Mapping) const;
  // Similarity score, higher for more similar styles. The base answers 0.
  virtual int32_t Likeness(const TCustomKDInfo& Value) const;

  // Whether the four base properties (BaseStyleNo, StyleName, Standard, StyleTemplateId) are
  // published. The style parts of templates block them: their writers raise EKeldocError
  // "This property is not valid here".
  virtual bool PublishesBaseProperties() const { return true; }
  // Writers of the base properties as the streaming layer calls them.
  virtual void SetBaseStyleNo(int32_t v) { BaseStyleNo = v; }
  virtual void SetStyleName(const std::string& v) { StyleName = v; }
  virtual void SetStandard(bool v) { Standard = v; }
  virtual void SetStyleTemplateId(TKDStyleTemplateId v) { StyleTemplateId = v; }
};

// A style collection that knows its style sheet (also its persistence owner; may be null).
class TCustomKDInfos : public TCollection {
 public:
  TCustomKDInfos(TKDStyle* owner, ItemFactory factory);
  const char* ClassName() const override { return "TCustomKDInfos"; }
  TKDStyle* Style() const { return style_; }
  // Fills the list with every style's StyleName in order.
  void AssignToStrings(std::vector<std::string>& list) const;

 protected:
  TKDStyle* style_;
};

}  // namespace kd
