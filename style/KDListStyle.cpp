// List styles: levels with their lazily created marker font and picture, the hexadecimal form
// of marker text, list ids, equality and likeness.
#include "style/KDListStyle.h"

#include <algorithm>
#include <limits>
#include <random>
#include <sstream>

#include "style/KDStyleInternal.h"

namespace kd {

namespace {

// Copies, compares and scores list styles built from levels. A level creates its marker font and
// picture only when they are read or set, so the comparisons treat a missing object like a plain
// font or an empty picture. A list style's IsSameStyle and Likeness pair levels by index and call
// IsEqual and Likeness on each pair. The list id is also made on demand: reading it can change a
// const list style, and copying leaves it out. Image lists are referenced without ownership and
// are detached with RemoveImageList.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool PictureEmpty(const TPicture* p) { return !p || !p->Graphic() || p->Graphic()->Empty(); }

std::string SavedGraphic(const TGraphic& g) {
  std::ostringstream out;
  g.SaveToStream(out);
  return out.str();
}

}  // namespace

int32_t RandomStyleId(int32_t low, int32_t high) {
  static std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<int32_t> dist(low, high);
  return dist(gen);
}

// ---------------------------------------------------------------------------
// TKDMarkerFont

TKDMarkerFont::TKDMarkerFont() {
  SetName(DefName);
  SetSize(DefSize);
}

bool TKDMarkerFont::IsPlain() const {
  return Size() == DefSize && Color() == clWindowText && Charset() == DEFAULT_CHARSET &&
         Style().Empty() && SameFontName(Name(), DefName);
}

// ---------------------------------------------------------------------------
// TKDListLevel

TKDListLevel::TKDListLevel(TCollection* collection) : TCollectionItem(collection) {}

TKDListLevel::~TKDListLevel() = default;

// Reads the source's picture_ and font_ directly, not through Picture() and Font(), so that
// copying creates no object in the source; a null there removes this level's own one.
void TKDListLevel::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TKDListLevel*>(&source)) {
    if (s == this) return;
    ListType = s->ListType;
    StartFrom = s->StartFrom;
    ImageList = s->ImageList;
    ImageIndex = s->ImageIndex;
    FormatString = s->FormatString;
    LeftIndent = s->LeftIndent;
    FirstIndent = s->FirstIndent;
    MarkerIndent = s->MarkerIndent;
    MarkerAlignment = s->MarkerAlignment;
    SetPicture(s->picture_.get());
    SetFont(s->font_.get());
    Options = s->Options;
    return;
  }
  TCollectionItem::Assign(source);
}

std::string TKDListLevel::DisplayName() const {
  // Indexed by ListType, so the words must stay in the order of TKDListType; a new kind needs its
  // word at the same position.
  static const char* const words[] = {"bullet",   "pic",      "image-list",
                                      "1,2,3",    "a,b,c",    "A,B,C",
                                      "i,ii,iii", "I,II,III", "image-list counter"};
  return std::string(words[ListType]) + " " + std::to_string(LeftIndent) + "/" +
         std::to_string(MarkerIndent) + "/" + std::to_string(FirstIndent);
}

// Reading has a lasting effect: HasPicture() is true afterwards, even if no graphic is ever put
// in. Code that only wants to know whether there is a picture should ask HasPicture().
TPicture* TKDListLevel::Picture() {
  if (!picture_) picture_ = std::make_unique<TPicture>();
  return picture_.get();
}

void TKDListLevel::SetPicture(const TPicture* Value) {
  if (Value == picture_.get()) return;
  if (!Value || !Value->Graphic()) {
    picture_.reset();
    return;
  }
  if (!picture_) picture_ = std::make_unique<TPicture>();
  picture_->Assign(*Value);
  if (picture_->Graphic()) picture_->Graphic()->SetTransparent(true);
}

TKDMarkerFont* TKDListLevel::Font() {
  if (!font_) font_ = std::make_unique<TKDMarkerFont>();
  return font_.get();
}

void TKDListLevel::SetFont(const TFont* Value) {
  if (Value == font_.get()) return;
  if (!Value) {
    font_.reset();
    return;
  }
  if (!font_) font_ = std::make_unique<TKDMarkerFont>();
  font_->Assign(*Value);
}

std::string TKDListLevel::FormatStringCode() const {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(FormatString.size() * 2);
  // The unsigned type matters: a byte from 0x80 up must not turn negative before it is shifted and
  // used as an index. Byte 0xB7 gives 183 >> 4 = 11, 'B', and 183 & 15 = 7, '7'.
  for (unsigned char c : FormatString) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// "4142" becomes "AB", "41G042" becomes "A" because G ends the decoding, and "414" becomes empty.
// The old FormatString is replaced in each of these cases.
void TKDListLevel::SetFormatStringCode(const std::string& Code) {
  std::string s;
  if (Code.size() % 2 == 0) {
    for (size_t i = 0; i + 1 < Code.size(); i += 2) {
      int hi = HexDigit(Code[i]), lo = HexDigit(Code[i + 1]);
      if (hi < 0 || lo < 0) break;
      s += static_cast<char>(hi * 16 + lo);
    }
  }
  FormatString = s;
}

bool TKDListLevel::FontsMatch(const TKDListLevel& o) const {
  const bool plainA = !font_ || font_->IsPlain();
  const bool plainB = !o.font_ || o.font_->IsPlain();
  if (plainA && plainB) return true;
  // At least one font is not plain here, and a missing one counts as plain, so a missing font on
  // either side means a difference.
  if (!font_ || !o.font_) return false;
  return font_->Height() == o.font_->Height() && font_->Style() == o.font_->Style() &&
         font_->Color() == o.font_->Color() && font_->Charset() == o.font_->Charset() &&
         SameFontName(font_->Name(), o.font_->Name());
}

bool TKDListLevel::PicturesMatch(const TKDListLevel& o) const {
  const bool emptyA = PictureEmpty(picture_.get());
  const bool emptyB = PictureEmpty(o.picture_.get());
  if (emptyA || emptyB) return emptyA == emptyB;
  const TGraphic& a = *picture_->Graphic();
  const TGraphic& b = *o.picture_->Graphic();
  // The cheap tests come first, since the last one saves both graphics in full to memory.
  // ClassName is wrapped in a string so that the text is compared, not the pointers.
  if (std::string(a.ClassName()) != b.ClassName() || a.Width() != b.Width() ||
      a.Height() != b.Height())
    return false;
  return SavedGraphic(a) == SavedGraphic(b);
}

bool TKDListLevel::IsEqual(const TKDListLevel& o) const {
  if (ListType != o.ListType) return false;
  // The start number counts only for numbered kinds: two bullet levels that differ just in
  // StartFrom are equal.
  if (IsNumberedListType(ListType) && StartFrom != o.StartFrom) return false;
  return ImageList == o.ImageList && ImageIndex == o.ImageIndex && FormatString == o.FormatString &&
         LeftIndent == o.LeftIndent && FirstIndent == o.FirstIndent &&
         MarkerIndent == o.MarkerIndent && MarkerAlignment == o.MarkerAlignment && FontsMatch(o) &&
         Options == o.Options && PicturesMatch(o);
}

// The kind outweighs everything else: all the other points together make 1200, against 5000 for an
// equal ListType, so a full match gives 6200. Unlike in IsEqual, StartFrom counts for unnumbered
// kinds too.
int32_t TKDListLevel::Likeness(const TKDListLevel& o) const {
  int32_t r = 0;
  if (ListType == o.ListType) r += 5000;
  if (StartFrom == o.StartFrom) r += 100;
  if (ImageList == o.ImageList) r += 100;
  if (ImageIndex == o.ImageIndex) r += 100;
  if (FormatString == o.FormatString) r += 100;
  if (LeftIndent == o.LeftIndent) r += 100;
  if (FirstIndent == o.FirstIndent) r += 200;
  if (MarkerIndent == o.MarkerIndent) r += 100;
  if (MarkerAlignment == o.MarkerAlignment) r += 100;
  if (Options == o.Options) r += 100;
  if (FontsMatch(o)) r += 100;
  if (PicturesMatch(o)) r += 100;
  return r;
}

// ---------------------------------------------------------------------------
// TKDListLevelCollection

TKDListLevelCollection::TKDListLevelCollection(TKDListInfo* owner)
    : TCollection(owner, [](TCollection* c) { return new TKDListLevel(c); }), owner_(owner) {}

TKDListLevel* TKDListLevelCollection::Add() {
  return static_cast<TKDListLevel*>(TCollection::Add());
}

TKDListLevel* TKDListLevelCollection::Items(int32_t Index) const {
  return static_cast<TKDListLevel*>(TCollection::Items(Index));
}

void TKDListLevelCollection::Assign(const TPersistent& source) {
  if (&source == this) return;
  TCollection::Assign(source);
}

// ---------------------------------------------------------------------------
// TKDListInfo

TKDListInfo::TKDListInfo(TCollection* collection)
    : TCustomKDInfo(collection), Levels(std::make_unique<TKDListLevelCollection>(this)) {
  StyleName = DefStyleName;
}

TKDListInfo::~TKDListInfo() = default;

void TKDListInfo::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TKDListInfo*>(&source)) {
    Levels->Assign(*s->Levels);
    OneLevelPreview = s->OneLevelPreview;
    TCustomKDInfo::Assign(source);
    return;
  }
  TPersistent::Assign(source);
}

// The range drawn from includes 0, which stands for "no id yet", so a zero is drawn again. Setting
// the id to 0 makes the next read generate a new one.
int32_t TKDListInfo::ListId() const {
  while (listId_ == 0) listId_ = RandomStyleId(0, 0x7FFFFFFE);
  return listId_;
}

bool TKDListInfo::IsSameStyle(const TCustomKDInfo& Value, bool /*IgnoreReferences*/,
                              bool IgnoreId) const {
  const auto* v = dynamic_cast<const TKDListInfo*>(&Value);
  if (!v) return false;
  if (OneLevelPreview != v->OneLevelPreview || Levels->Count() != v->Levels->Count()) return false;
  // With IgnoreId the ids are not even read, so none is generated. Otherwise two styles without
  // ids each get a random one here and will hardly ever be equal.
  if (!IgnoreId && ListId() != v->ListId()) return false;
  for (int32_t i = 0; i < Levels->Count(); ++i)
    if (!Levels->Items(i)->IsEqual(*v->Levels->Items(i))) return false;
  return true;
}

bool TKDListInfo::IsSameStyleMapped(TCustomKDInfo& Value, const TKDIntegerList&) const {
  return IsSameStyle(Value, true, false);
}

// Reads both ids, and so generates those still 0. Levels without a partner cost 100 each: for 2
// levels against 3, with two identical pairs, equal OneLevelPreview and different ids, the result
// is 100 + 2 * 6200 - 100 = 12400.
int32_t TKDListInfo::Likeness(const TCustomKDInfo& Value) const {
  const auto* v = dynamic_cast<const TKDListInfo*>(&Value);
  if (!v) return 0;
  int64_t r = 0;
  if (ListId() == v->ListId()) r += 50;
  if (OneLevelPreview == v->OneLevelPreview) r += 100;
  const int32_t n = std::min(Levels->Count(), v->Levels->Count());
  const int32_t m = std::max(Levels->Count(), v->Levels->Count());
  for (int32_t i = 0; i < n; ++i) r += Levels->Items(i)->Likeness(*v->Levels->Items(i));
  r -= 100LL * (m - n);
  return Clamp32(r);
}

// ---------------------------------------------------------------------------
// TKDListInfos

TKDListInfos::TKDListInfos(TKDStyle* owner, ItemFactory factory)
    : TCustomKDInfos(owner, std::move(factory)) {}

TKDListInfo* TKDListInfos::Add() { return AddItemOf<TKDListInfo>(*this); }

TKDListInfo* TKDListInfos::Items(int32_t Index) const {
  return static_cast<TKDListInfo*>(TCollection::Items(Index));
}

// Levels keep a bare pointer, so this has to run when the component goes away; otherwise they
// would point to freed memory. Image lists are matched by address.
void TKDListInfos::RemoveImageList(const TComponent* ImageList) {
  if (!ImageList) return;
  for (int32_t i = 0; i < Count(); ++i) {
    TKDListInfo* li = Items(i);
    for (int32_t j = 0; j < li->Levels->Count(); ++j)
      if (li->Levels->Items(j)->ImageList == ImageList) li->Levels->Items(j)->ImageList = nullptr;
  }
}

}  // namespace kd
