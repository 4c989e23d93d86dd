// Likeness scoring, typeface name comparison, the style base class and collection base.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "style/KDStyle.h"
#include "style/KDStyleTypes.h"

namespace kd {

namespace {

// Converts without undefined behaviour: NaN gives 0 and out-of-range values stick at the nearer
// limit. The tests must stay ahead of the cast, which drops fractions, so RoundEven rounds before
// calling here.
int32_t ClampToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Nearest integer with halves to even (the default floating-point rounding mode).
int32_t RoundEven(double v) { return ClampToInt32(std::nearbyint(v)); }

// The limit is strict: (64, 64, 64) has no bright channel, (65, 0, 0) has one.
bool HasBrightChannel(TColor rgb) {
  return GetRValue(rgb) > 64 || GetGValue(rgb) > 64 || GetBValue(rgb) > 64;
}

}  // namespace

// For a nonzero A the gap is measured against |A|, so swapping the arguments can change the score.
// With W = 100, A = 10 and B = 8 give 80, A = 8 and B = 10 give 75, and A = 10 and B = 30 give
// -100.
int32_t ValueLikeness(int32_t A, int32_t B, int32_t W) {
  if (A == 0) {
    // (1 - |B|) * W, in 64 bits so that no input overflows before the clamp.
    int64_t absB = std::llabs(static_cast<int64_t>(B));
    return ClampToInt32(static_cast<double>((1 - absB) * static_cast<int64_t>(W)));
  }
  double a = std::fabs(static_cast<double>(A));
  double d = std::fabs(static_cast<double>(A) - static_cast<double>(B));
  return RoundEven((1.0 - d / a) * static_cast<double>(W));
}

int32_t ColorLikeness(TColor C1, TColor C2, int32_t W, int32_t Bonus) {
  bool none1 = C1 == clNone, none2 = C2 == clNone;
  // A missing colour against a real one scores a flat 0, before ColorToRGB could turn clNone into
  // channels.
  if (none1 != none2) return 0;
  if (none1) return ClampToInt32(3.0 * W + static_cast<double>(Bonus));
  TColor a = ColorToRGB(C1), b = ColorToRGB(C2);
  int64_t score = 0;
  const int ca[3] = {GetRValue(a), GetGValue(a), GetBValue(a)};
  const int cb[3] = {GetRValue(b), GetGValue(b), GetBValue(b)};
  // Each channel is divided on its own and truncated: a gap of 51 with W = 100 costs 20.
  for (int i = 0; i < 3; ++i) score -= static_cast<int64_t>(std::abs(ca[i] - cb[i])) * W / 255;
  if (HasBrightChannel(a) == HasBrightChannel(b)) score += Bonus;
  return ClampToInt32(static_cast<double>(score));
}

bool SameFontName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The equal sizes keep b[i] in range. The casts matter because tolower is undefined for negative
  // char values.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// TCustomKDInfo

TCustomKDInfo::TCustomKDInfo(TCollection* collection) : TCollectionItem(collection) {}

void TCustomKDInfo::Assign(const TPersistent& source) {
  if (const auto* src = dynamic_cast<const TCustomKDInfo*>(&source)) {
    BaseStyleNo = src->BaseStyleNo;
    StyleName = src->StyleName;
    Standard = src->Standard;
    StyleTemplateId = src->StyleTemplateId;
    return;
  }
  TCollectionItem::Assign(source);
}

// The base class compares nothing, so it reports no match even against itself.
bool TCustomKDInfo::IsSameStyle(const TCustomKDInfo&, bool, bool) const { return false; }

bool TCustomKDInfo::IsSameStyleMapped(TCustomKDInfo&, const TKDIntegerList&) const { return false; }

int32_t TCustomKDInfo::Likeness(const TCustomKDInfo&) const { return 0; }

// ---------------------------------------------------------------------------
// TCustomKDInfos

TCustomKDInfos::TCustomKDInfos(TKDStyle* owner, ItemFactory factory)
    : TCollection(owner, std::move(factory)), style_(owner) {}

// Position i in the list is style number i, so unnamed styles keep their place as empty strings.
void TCustomKDInfos::AssignToStrings(std::vector<std::string>& list) const {
  list.clear();
  for (int32_t i = 0; i < Count(); ++i)
    list.push_back(static_cast<const TCustomKDInfo*>(TCollection::Items(i))->StyleName);
}

}  // namespace kd
