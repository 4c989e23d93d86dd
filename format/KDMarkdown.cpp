// Markdown import: md4c's block, span and text callbacks turned into items. Text arrives in
// pieces; pieces of one style are collected and become one text item when the style changes,
// a line or paragraph ends, or a non-text item comes.
#include "format/KDMarkdown.h"

#include <md4c.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "style/KDStyle.h"

namespace kd {

// ---------------------------------------------------------------------------
// Text helpers.

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

void AppendUtf8(std::string& s, uint32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    s += kReplacement;
  } else if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of the well-formed UTF-8 character at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  uint32_t min = 0;
  if ((c & 0xE0) == 0xC0)
    n = 2, min = 0x80;
  else if ((c & 0xF0) == 0xE0)
    n = 3, min = 0x800;
  else if ((c & 0xF8) == 0xF0)
    n = 4, min = 0x10000;
  else
    return 0;
  if (i + n > s.size()) return 0;
  uint32_t v = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  return n;
}

// The named character references a document is likely to use; others stay as written.
const std::unordered_map<std::string_view, uint32_t>& NamedEntities() {
  static const std::unordered_map<std::string_view, uint32_t> map = {
      {"amp", '&'},      {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
      {"apos", '\''},    {"nbsp", 0xA0},     {"copy", 0xA9},     {"reg", 0xAE},
      {"trade", 0x2122}, {"hellip", 0x2026}, {"mdash", 0x2014},  {"ndash", 0x2013},
      {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
      {"bull", 0x2022},  {"middot", 0xB7},   {"deg", 0xB0},      {"times", 0xD7},
      {"divide", 0xF7},  {"euro", 0x20AC},   {"pound", 0xA3},    {"yen", 0xA5},
      {"cent", 0xA2},    {"sect", 0xA7},     {"para", 0xB6},     {"laquo", 0xAB},
      {"raquo", 0xBB},   {"shy", 0xAD},      {"larr", 0x2190},   {"rarr", 0x2192},
      {"uarr", 0x2191},  {"darr", 0x2193},   {"hearts", 0x2665}, {"check", 0x2713}};
  return map;
}

// A character reference ("&amp;", "&#123;", "&#x1F600;") as UTF-8.
std::string DecodeEntity(std::string_view e) {
  if (e.size() >= 3 && e.front() == '&' && e.back() == ';') {
    std::string_view body = e.substr(1, e.size() - 2);
    if (!body.empty() && body[0] == '#') {
      const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
      uint32_t v = 0;
      bool ok = body.size() > (hex ? 2u : 1u);
      for (size_t i = hex ? 2 : 1; ok && i < body.size(); ++i) {
        const char c = body[i];
        int d = c >= '0' && c <= '9' ? c - '0' : -1;
        if (hex && d < 0 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && d < 0 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) ok = false;
        v = std::min<uint32_t>(v * (hex ? 16 : 10) + static_cast<uint32_t>(std::max(d, 0)),
                               0x110000);
      }
      if (ok) {
        std::string s;
        AppendUtf8(s, v);
        return s;
      }
    } else if (auto it = NamedEntities().find(body); it != NamedEntities().end()) {
      std::string s;
      AppendUtf8(s, it->second);
      return s;
    }
  }
  return std::string(e);
}

// The text of an attribute (a link address, an image source) with its references decoded.
std::string AttributeText(const MD_ATTRIBUTE& a) {
  // Most addresses are one piece of plain text.
  if (a.size > 0 && a.substr_offsets && a.substr_offsets[0] == 0 && a.substr_offsets[1] == a.size &&
      a.substr_types[0] == MD_TEXT_NORMAL)
    return std::string(a.text, a.size);
  std::string s;
  for (int k = 0; a.substr_offsets && a.substr_offsets[k] < a.size; ++k) {
    const MD_OFFSET from = a.substr_offsets[k], to = a.substr_offsets[k + 1];
    const std::string_view piece(a.text + from, to - from);
    if (a.substr_types[k] == MD_TEXT_ENTITY)
      s += DecodeEntity(piece);
    else if (a.substr_types[k] == MD_TEXT_NULLCHAR)
      s += kReplacement;
    else
      s += piece;
  }
  return s;
}

}  // namespace

bool IsValidUtf8(std::string_view Text) {
  for (size_t i = 0; i < Text.size();) {
    // Runs of ASCII eight bytes at a time.
    while (i + 8 <= Text.size()) {
      uint64_t word;
      std::memcpy(&word, Text.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= Text.size()) break;
    const size_t n = Utf8Length(Text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ValidUtf8(std::string_view Text) {
  std::string s;
  s.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const size_t n = Utf8Length(Text, i);
    if (n == 0) {
      s += kReplacement;
      ++i;
    } else {
      s.append(Text.data() + i, n);
      i += n;
    }
  }
  return s;
}

std::string MarkdownSlug(std::string_view HeadingText) {
  std::string s;
  for (char c : HeadingText) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '_')
      s += c;
    else if (c >= 'A' && c <= 'Z')
      s += static_cast<char>(c - 'A' + 'a');
    else if (c == ' ')
      s += '-';
  }
  return s;
}

// ---------------------------------------------------------------------------
// The default style sheet.

void MakeMarkdownStyle(TKDStyle& Style) {
  static constexpr int32_t kHeadingSizes[7] = {10, 20, 16, 14, 12, 11, 10};
  Style.TextStyles->Clear();
  for (int32_t kind = 0; kind < 8; ++kind) {
    for (int32_t flags = 0; flags < 8; ++flags) {
      TFontInfo* f = static_cast<TFontInfo*>(Style.TextStyles->Add());
      std::string name = kind == kdmdBody   ? "Body"
                         : kind == kdmdCode ? "Code"
                                            : "Heading " + std::to_string(kind);
      if (flags & kdmdStrong) name += " strong";
      if (flags & kdmdEmphasis) name += " emphasis";
      if (flags & kdmdLink) name += " link";
      f->StyleName = name;
      f->Size = kind == kdmdCode ? 10 : kHeadingSizes[kind];
      if (kind == kdmdCode) f->FontName = "Courier New";
      if (kind >= 1 && kind <= 6) f->Style.Include(fsBold);
      if (flags & kdmdStrong) f->Style.Include(fsBold);
      if (flags & kdmdEmphasis) f->Style.Include(fsItalic);
      if (kind >= 1 && kind <= 6) f->Color = RGB(0x20, 0x20, 0x40);
      if (flags & kdmdLink) {
        f->Jump = true;
        f->Color = RGB(0x1A, 0x4F, 0xB0);
        f->HoverColor = RGB(0xC0, 0x30, 0x10);
        f->HoverEffects.Include(kdheUnderline);
      }
    }
  }
  Style.ParaStyles->Clear();
  auto para = [&](const std::string& name) {
    TParaInfo* p = static_cast<TParaInfo*>(Style.ParaStyles->Add());
    p->StyleName = name;
    return p;
  };
  for (int32_t level = 0; level <= KDMDMaxLevel; ++level) {
    TParaInfo* p = para("Body " + std::to_string(level));
    p->LeftIndent = level * KDMDIndentStep;
    p->SpaceAfter = 6;
  }
  for (int32_t level = 0; level <= KDMDMaxLevel; ++level) {
    TParaInfo* p = para("Code block " + std::to_string(level));
    p->LeftIndent = level * KDMDIndentStep + 6;
    p->RightIndent = 6;
    p->SpaceBefore = 2;
    p->SpaceAfter = 8;
    p->Options.Include(kdpaoNoWrap);
    p->Background.Color = RGB(0xF2, 0xF2, 0xF2);
    p->Background.BorderOffsets.SetAll(4);
  }
  for (int32_t level = 0; level <= KDMDMaxLevel; ++level) {
    TParaInfo* p = para("List item " + std::to_string(level));
    p->LeftIndent = level * KDMDIndentStep;
    p->FirstIndent = -KDMDIndentStep + 6;
    p->SpaceAfter = 3;
  }
  for (int32_t level = 1; level <= 6; ++level) {
    TParaInfo* p = para("Heading " + std::to_string(level));
    p->SpaceBefore = level <= 2 ? 12 : 8;
    p->SpaceAfter = 4;
  }
}

// ---------------------------------------------------------------------------
// The importer.

namespace {

class TImporter {
 public:
  TImporter(TCustomKDData& Data, std::string_view Text, const TKDMarkdownOptions& Options)
      : data_(Data), text_(Text), options_(Options) {
    tagsAreTexts_ = Data.GetOptions().Contains(kdoTagsArePChars);
    if (!tagsAreTexts_ && Data.CountItems() == 0 && !Data.PendingCheckpoint) {
      Data.SetOptions(Data.GetOptions() + TKDOptions{kdoTagsArePChars});
      tagsAreTexts_ = Data.GetOptions().Contains(kdoTagsArePChars);
    }
    // Slugs already used by the document's checkpoints get a number when they come again.
    for (const TKDCPInfo* cp = Data.FirstCheckpoint; cp; cp = cp->Next) ++slugs_[cp->Name];
  }

  void Run() {
    data_.DoProgress(kdloLoading, kdpsStarting, 0);
    // Markdown of the usual mix gives an item for every 15 bytes or so: the list is made
    // room for that many at once instead of growing by doubling. A document of fewer, longer
    // items gives back what it did not use.
    TKDItemList& list = data_.ItemList;
    const size_t before = static_cast<size_t>(list.Count());
    list.Reserve(before + text_.size() / 14);
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_COMMONMARK;
    parser.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) {
      return static_cast<TImporter*>(u)->EnterBlock(t, d);
    };
    parser.leave_block = [](MD_BLOCKTYPE t, void* d, void* u) {
      return static_cast<TImporter*>(u)->LeaveBlock(t, d);
    };
    parser.enter_span = [](MD_SPANTYPE t, void* d, void* u) {
      return static_cast<TImporter*>(u)->EnterSpan(t, d);
    };
    parser.leave_span = [](MD_SPANTYPE t, void* d, void* u) {
      return static_cast<TImporter*>(u)->LeaveSpan(t, d);
    };
    parser.text = [](MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n, void* u) {
      return static_cast<TImporter*>(u)->Text(t, s, n);
    };
    md_parse(text_.data(), static_cast<MD_SIZE>(text_.size()), &parser, this);
    Flush();
    if (list.Capacity() > 2 * static_cast<size_t>(list.Count()) + 64) list.ShrinkToFit();
    data_.DoProgress(kdloLoading, kdpsEnding, 100);
  }

 private:
  struct TList {
    bool Ordered = false;
    unsigned Next = 1;
    char Delimiter = '.';
  };

  int32_t Level() const {
    return std::min<int32_t>(KDMDMaxLevel, quoteDepth_ + static_cast<int32_t>(lists_.size()));
  }
  int32_t Style() const {
    int32_t flags = 0;
    if (strong_ > 0) flags |= kdmdStrong;
    if (emphasis_ > 0) flags |= kdmdEmphasis;
    if (!links_.empty()) flags |= kdmdLink;
    const int32_t kind = code_ > 0 || inCodeBlock_ || html_ ? kdmdCode : heading_;
    return KDMDTextStyle(kind, flags);
  }
  const std::string* Link() const { return links_.empty() ? nullptr : &links_.back(); }
  bool SameAddress(const std::string* a, const std::string* b) const {
    return a == b || (a && b && *a == *b);
  }

  // Starts a new paragraph of style Para: the next item added begins it.
  void StartParagraph(int32_t Para) {
    Flush();
    paraNo_ = Para;
    atParaStart_ = true;
    newLine_ = false;
  }

  // Adds Item with the paragraph and line state: the first item of a paragraph starts it, a
  // new line starts a line in it, everything else joins the previous item.
  void Add(std::string&& Text, std::unique_ptr<TCustomKDItemInfo> Item) {
    if (atParaStart_) {
      Item->ParaNo = paraNo_;
    } else if (newLine_) {
      Item->ParaNo = paraNo_;
      Item->SetNewLine(true);
    } else {
      Item->ParaNo = -1;
    }
    atParaStart_ = newLine_ = false;
    data_.AppendItem(std::move(Text), std::move(Item));
    if (headingCheckpoint_) headingCheckpoint_ = nullptr;  // attached now
  }

  void AddText(std::string&& Text, int32_t StyleNo, const std::string* Link) {
    auto item = DefaultTextItemClass->CreateForDocument(&data_);
    item->StyleNo = StyleNo;
    if (Link && tagsAreTexts_ && !Link->empty()) item->Tag = MakeTagText(*Link);
    Add(std::move(Text), std::move(item));
  }

  // Collected text becomes an item.
  void Flush() {
    if (pending_.empty()) return;
    // A copy of its own size: pending_ keeps its buffer for the next text.
    AddText(std::string(pending_), pendingStyle_, pendingLink_);
    pending_.clear();
  }

  // Text in the current style; a change of style or link ends the collected text first.
  void Put(std::string_view s) {
    if (s.empty()) return;
    if (marker_) EmitMarker();
    const int32_t style = Style();
    const std::string* link = Link();
    if (!pending_.empty() && (style != pendingStyle_ || !SameAddress(link, pendingLink_))) Flush();
    if (pending_.empty()) {
      pendingStyle_ = style;
      pendingLink_ = link;
    }
    // A tab outside code is a space; code keeps its columns (tab stops every 4), counted only
    // there.
    if (!inCodeBlock_ && s.find('\t') == std::string_view::npos) {
      pending_ += s;
      return;
    }
    for (char c : s) {
      if (c == '\t') {
        if (inCodeBlock_) do
            pending_ += ' ';
          while (++column_ % 4 != 0);
        else
          pending_ += ' ';
      } else {
        pending_ += c;
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column_;
      }
    }
  }

  void LineBreak() {
    if (marker_) EmitMarker();
    // A line with no text still gets an item of its own.
    if (pending_.empty() && (atParaStart_ || newLine_))
      AddText("", KDMDTextStyle(inCodeBlock_ ? kdmdCode : heading_, 0), nullptr);
    Flush();
    newLine_ = true;
    column_ = 0;
  }

  // The list item marker, as the first text of the item's first paragraph.
  void EmitMarker() {
    std::string marker = std::move(*marker_);
    marker_.reset();
    if (!atParaStart_) StartParagraph(KDMDListItemPara(Level()));
    AddText(std::move(marker), KDMDTextStyle(kdmdBody, 0), nullptr);
  }

  // Reports the position of At when it has passed the next step of 5 %; text pieces come every
  // few bytes, so the step's offset is worked out once per step, not for every piece.
  void Progress(const MD_CHAR* At) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(At),
                    from = reinterpret_cast<uintptr_t>(text_.data());
    if (text_.empty() || at < from || at - from < nextReport_ || at - from > text_.size()) return;
    const int percent = static_cast<int>(static_cast<int64_t>(at - from) * 100 /
                                         static_cast<int64_t>(text_.size()));
    if (percent >= lastPercent_ + 5 && percent < 100) {
      lastPercent_ = percent;
      data_.DoProgress(kdloLoading, kdpsRunning, static_cast<uint8_t>(percent));
    }
    // The first offset whose percentage is lastPercent_ + 5 or more.
    const uint64_t step = static_cast<uint64_t>(lastPercent_ + 5) * text_.size();
    nextReport_ = static_cast<size_t>((step + 99) / 100);
  }

  int EnterBlock(MD_BLOCKTYPE Type, void* Detail) {
    switch (Type) {
      case MD_BLOCK_DOC:
        break;
      case MD_BLOCK_QUOTE:
        Flush();
        ++quoteDepth_;
        break;
      case MD_BLOCK_UL:
      case MD_BLOCK_OL: {
        if (marker_) EmitMarker();  // a list that starts an item right away
        Flush();
        TList list;
        if (Type == MD_BLOCK_OL) {
          const auto* d = static_cast<const MD_BLOCK_OL_DETAIL*>(Detail);
          list.Ordered = true;
          list.Next = d->start;
          list.Delimiter = d->mark_delimiter;
        }
        lists_.push_back(list);
        break;
      }
      case MD_BLOCK_LI: {
        if (marker_) EmitMarker();
        static const char* const kBullets[] = {"\xE2\x80\xA2", "\xE2\x97\xA6", "\xE2\x96\xAA"};
        TList& list = lists_.back();
        std::string marker = list.Ordered ? std::to_string(list.Next++) + list.Delimiter
                                          : kBullets[(lists_.size() - 1) % 3];
        marker += ' ';
        StartParagraph(KDMDListItemPara(Level()));
        marker_ = std::move(marker);
        break;
      }
      case MD_BLOCK_HR: {
        if (marker_) EmitMarker();
        Flush();
        auto line = std::make_unique<TKDBreakItemInfo>(&data_);
        line->ParaNo = 0;
        data_.AppendItem("", std::move(line));
        atParaStart_ = true;
        paraNo_ = KDMDBodyPara(Level());
        break;
      }
      case MD_BLOCK_H: {
        heading_ = static_cast<int32_t>(static_cast<const MD_BLOCK_H_DETAIL*>(Detail)->level);
        StartParagraph(KDMDHeadingPara(heading_));
        headingText_.clear();
        if (!data_.PendingCheckpoint) {
          data_.SetPendingCheckpoint("", false, 0);
          headingCheckpoint_ = data_.PendingCheckpoint;
        }
        collectingHeading_ = true;
        break;
      }
      case MD_BLOCK_CODE:
      case MD_BLOCK_HTML:
        if (marker_) EmitMarker();
        StartParagraph(KDMDCodePara(Level()));
        inCodeBlock_ = true;
        column_ = 0;
        break;
      case MD_BLOCK_P:
        if (marker_) {
          // The item's first paragraph already waits for the marker.
        } else {
          StartParagraph(KDMDBodyPara(Level()));
        }
        column_ = 0;
        break;
      default:  // tables are not enabled
        break;
    }
    return 0;
  }

  int LeaveBlock(MD_BLOCKTYPE Type, void* /*Detail*/) {
    switch (Type) {
      case MD_BLOCK_QUOTE:
        Flush();
        --quoteDepth_;
        break;
      case MD_BLOCK_UL:
      case MD_BLOCK_OL:
        Flush();
        lists_.pop_back();
        break;
      case MD_BLOCK_LI:
        if (marker_) EmitMarker();  // an empty item still shows its marker
        Flush();
        break;
      case MD_BLOCK_H: {
        if (atParaStart_ && pending_.empty()) AddText("", KDMDTextStyle(heading_, 0), nullptr);
        Flush();
        std::string slug = MarkdownSlug(headingText_);
        const int n = slugs_[slug]++;
        if (n > 0) slug += "-" + std::to_string(n);
        // The checkpoint made on entering is attached to the heading's first item by now.
        if (TKDCPInfo* cp = data_.LastCheckpoint; cp && cp->Name.empty() && !cp->RaiseEvent)
          cp->Name = slug;
        heading_ = 0;
        collectingHeading_ = false;
        break;
      }
      case MD_BLOCK_CODE:
      case MD_BLOCK_HTML:
        // The block's text ends with a line feed, which started an empty last line.
        if (newLine_) newLine_ = false;
        if (atParaStart_) AddText("", KDMDTextStyle(kdmdCode, 0), nullptr);
        Flush();
        inCodeBlock_ = false;
        break;
      case MD_BLOCK_P:
        if (marker_) EmitMarker();
        Flush();
        break;
      default:
        break;
    }
    return 0;
  }

  int EnterSpan(MD_SPANTYPE Type, void* Detail) {
    switch (Type) {
      case MD_SPAN_EM:
        ++emphasis_;
        break;
      case MD_SPAN_STRONG:
        ++strong_;
        break;
      case MD_SPAN_CODE:
        ++code_;
        break;
      case MD_SPAN_A:
        links_.push_back(AttributeText(static_cast<const MD_SPAN_A_DETAIL*>(Detail)->href));
        break;
      case MD_SPAN_IMG:
        if (image_++ == 0) {
          imageSource_ = AttributeText(static_cast<const MD_SPAN_IMG_DETAIL*>(Detail)->src);
          alt_.clear();
        }
        break;
      default:
        break;
    }
    return 0;
  }

  int LeaveSpan(MD_SPANTYPE Type, void* /*Detail*/) {
    switch (Type) {
      case MD_SPAN_EM:
        --emphasis_;
        break;
      case MD_SPAN_STRONG:
        --strong_;
        break;
      case MD_SPAN_CODE:
        --code_;
        break;
      case MD_SPAN_A:
        // Collected text keeps the address of the link that ends; it is moved, not copied.
        if (!pending_.empty() && pendingLink_ == &links_.back()) {
          endedLink_ = std::move(links_.back());
          pendingLink_ = &endedLink_;
        }
        links_.pop_back();
        break;
      case MD_SPAN_IMG:
        if (--image_ == 0) AddImage();
        break;
      default:
        break;
    }
    return 0;
  }

  int Text(MD_TEXTTYPE Type, const MD_CHAR* s, MD_SIZE n) {
    Progress(s);
    std::string decoded;
    std::string_view piece(s, n);
    switch (Type) {
      case MD_TEXT_NULLCHAR:
        piece = kReplacement;
        break;
      case MD_TEXT_ENTITY:
        decoded = DecodeEntity(piece);
        piece = decoded;
        break;
      case MD_TEXT_BR:
        if (image_ > 0) {
          alt_ += ' ';
        } else {
          LineBreak();
          if (collectingHeading_) headingText_ += ' ';
        }
        return 0;
      case MD_TEXT_SOFTBR:
        piece = " ";
        break;
      case MD_TEXT_HTML:
        if (!inCodeBlock_) {  // an inline tag: shown as written, in the code style
          ++html_;
          Put(piece);
          --html_;
          return 0;
        }
        break;
      default:
        break;
    }
    if (image_ > 0) {
      alt_ += piece;
      return 0;
    }
    if (collectingHeading_) headingText_ += piece;
    if (inCodeBlock_) {
      // Verbatim text: every line feed starts a new line of the paragraph.
      for (size_t from = 0; from <= piece.size();) {
        const size_t lf = piece.find('\n', from);
        const std::string_view line =
            piece.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
        Put(line);
        if (lf == std::string_view::npos) break;
        LineBreak();
        from = lf + 1;
      }
      return 0;
    }
    Put(piece);
    return 0;
  }

  // The picture at a relative address, read from its file once per import; none when it cannot
  // be read. The items get copies, which share its pixels and its rendering for drawing (made
  // here, once), so a picture shown many times is held once.
  const TGraphic* Picture(const std::string& Src) {
    const bool local = !Src.empty() && Src[0] != '/' && Src.find(':') == std::string::npos &&
                       Src.find('?') == std::string::npos;
    if (!local) return nullptr;
    const std::filesystem::path path = options_.BaseFolder.empty()
                                           ? std::filesystem::path(Src)
                                           : std::filesystem::path(options_.BaseFolder) / Src;
    auto [it, added] = pictures_.try_emplace(path.lexically_normal().string());
    if (!added) return it->second.get();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && static_cast<int64_t>(size) <= options_.MaxImageBytes) {
      try {
        TPicture picture;
        picture.LoadFromFile(path.string());
        if (picture.Graphic()) it->second = picture.Graphic()->Clone();
        if (it->second) it->second->AsBitmap32();
      } catch (const std::exception&) {
        it->second.reset();
      }
    }
    return it->second.get();
  }

  // The picture item of an image, with the invalid picture when its file cannot be read.
  void AddImage() {
    if (marker_) EmitMarker();
    Flush();
    std::unique_ptr<TGraphic> graphic;
    const std::string& src = imageSource_;
    if (const TGraphic* picture = Picture(src)) graphic = picture->Clone();
    if (!graphic) {
      TKDStyle* style = data_.GetStyle();
      std::unique_ptr<TKDStyle> fallback;
      if (!style) {
        fallback = std::make_unique<TKDStyle>(nullptr);
        style = fallback.get();
      }
      if (const TGraphic* bad = style->InvalidPicture()->Graphic()) graphic = bad->Clone();
    }
    auto item = std::make_unique<TKDGraphicItemInfo>(&data_, std::move(graphic),
                                                     static_cast<uint8_t>(kdvaOnBaseline));
    item->AltText = alt_;
    item->SourceFileName = src;
    Add(std::string(alt_), std::move(item));
  }

  TCustomKDData& data_;
  std::string_view text_;
  const TKDMarkdownOptions& options_;
  bool tagsAreTexts_ = false;

  // Block state.
  int32_t paraNo_ = 0;
  bool atParaStart_ = true, newLine_ = false;
  int32_t quoteDepth_ = 0;
  std::vector<TList> lists_;
  std::optional<std::string> marker_;  // the marker the list item's first text gets
  int32_t heading_ = 0;
  bool inCodeBlock_ = false;
  int column_ = 0;

  // Span state.
  int32_t strong_ = 0, emphasis_ = 0, code_ = 0, html_ = 0, image_ = 0;
  std::deque<std::string> links_;  // a deque: pendingLink_ may point into it while it grows
  std::string imageSource_, alt_;

  // Collected text.
  std::string pending_;
  int32_t pendingStyle_ = 0;
  // The address of the collected text: an entry of links_, or endedLink_ once its link ended.
  const std::string* pendingLink_ = nullptr;
  std::string endedLink_;

  // Headings and their anchors.
  bool collectingHeading_ = false;
  std::string headingText_;
  TKDCPInfo* headingCheckpoint_ = nullptr;
  std::unordered_map<std::string, int> slugs_;
  std::unordered_map<std::string, std::unique_ptr<TGraphic>> pictures_;  // by resolved path

  int lastPercent_ = 0;
  size_t nextReport_ = 0;  // the offset Progress looks at next
};

}  // namespace

void ImportMarkdown(TCustomKDData& Data, std::string_view Text, const TKDMarkdownOptions& Options) {
  // Text that is UTF-8 already (the usual case) is parsed where it is, without a copy.
  std::string repaired;
  if (!IsValidUtf8(Text)) Text = repaired = ValidUtf8(Text);
  TImporter importer(Data, Text, Options);
  importer.Run();
}

}  // namespace kd
