// Whole KDF documents: the writer, and the reader that builds the items apart from the document
// and hands them over at the end.
#include "format/KDFDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "format/KDFTokens.h"
#include "platform/KDStream.h"
#include "style/KDStyle.h"
#include "style/KDStyleStream.h"

namespace kd {

// Turns a document into a line-based KDF text and back, including its items, checkpoints and, if
// the options ask, its style sheet. Saving first cuts the chosen range into parts, because the
// first line announces their number, and then writes one record for each part. Loading runs in two
// phases: Read parses and checks the whole stream into the reader's own list, and Commit then
// moves the styles, checkpoints and items into the document. A failure in the first phase is
// thrown with its line number and leaves the document's content untouched. Tags may be pointers to
// allocated texts, so each step that passes one on also settles who frees it.
EKDFDocumentError::EKDFDocumentError(int32_t ALine, const std::string& AReason)
    : EKeldocError("line " + std::to_string(ALine) + ": " + AReason),
      Line(ALine),
      Reason(AReason) {}

// ---------------------------------------------------------------------------
// Text escapes.

std::string EscapeKDFText(std::string_view Text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(Text.size());
  for (char c : Text) {
    // The cast matters for bytes from 128 up: where char is signed they would be negative, pass
    // the test for control characters and index kDigits below zero. As unsigned values they fall
    // through to the last branch, so UTF-8 text is copied unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\') {
      s += "\\\\";
    } else if (c == '\r') {
      s += "\\r";
    } else if (c == '\n') {
      s += "\\n";
    } else if (b < 32 || b == 127) {
      // Always two digits, since the reader takes exactly two. Byte 27 gives 27 >> 4 = 1 and 27 &
      // 15 = 11, so it is written as \x1B.
      s += "\\x";
      s += kDigits[b >> 4];
      s += kDigits[b & 15];
    } else {
      s += c;
    }
  }
  return s;
}

// The inverse of EscapeKDFText. It builds the result in a local string and assigns Text only on
// success, so the caller's string keeps its value when the line holds a bad escape.
bool UnescapeKDFText(std::string_view Line, std::string& Text) {
  std::string s;
  s.reserve(Line.size());
  for (size_t i = 0; i < Line.size(); ++i) {
    if (Line[i] != '\\') {
      s += Line[i];
      continue;
    }
    // A backslash at the very end of the line has nothing to escape and makes the line invalid.
    if (++i >= Line.size()) return false;
    switch (Line[i]) {
      case '\\':
        s += '\\';
        break;
      case 'r':
        s += '\r';
        break;
      case 'n':
        s += '\n';
        break;
      case 'x': {
        std::string byte;
        // Here i stands on the x, and both digits must lie inside the line. For \x41 the size is 4
        // and i is 1, so i + 2 = 3 passes; for \x4 the size is 3 and the line is refused.
        if (i + 2 >= Line.size()) return false;
        if (!StreamOfHex(Line.substr(i + 1, 2), byte)) return false;
        s += byte;
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  Text = std::move(s);
  return true;
}

// ---------------------------------------------------------------------------
// Progress.

namespace {

constexpr const char* kMagic = "KDF";
constexpr int32_t kVersion = 1;
constexpr int kProgressStep = 5;  // percent between two running reports

// Reports a long operation through the document: the start, a running report whenever the
// percentage has grown by kProgressStep since the last one, and the end.
class TProgress {
 public:
  TProgress(TCustomKDData& Data, TKDLongOperation Operation, int64_t Total)
      : data_(Data), operation_(Operation), total_(Total) {
    data_.DoProgress(operation_, kdpsStarting, 0);
  }
  void Step(int64_t Done) {
    // An empty document has a total of 0, which must not reach the division below.
    if (total_ <= 0) return;
    // Running reports stop at 99, so that 100 comes only from End. With a total of 3 the steps
    // give 33, 66 and 99. The product is computed in 64 bits and cannot overflow for 32-bit item
    // counts.
    const int percent = static_cast<int>(std::min<int64_t>(99, Done * 100 / total_));
    if (percent >= last_ + kProgressStep) {
      last_ = percent;
      data_.DoProgress(operation_, kdpsRunning, static_cast<uint8_t>(percent));
    }
  }
  void End() { data_.DoProgress(operation_, kdpsEnding, 100); }

 private:
  TCustomKDData& data_;
  TKDLongOperation operation_;
  int64_t total_;
  int last_ = 0;
};

bool TagsAreTexts(const TCustomKDData& Data) {
  return Data.GetOptions().Contains(kdoTagsArePChars);
}

// Goes directly before the record of the item it marks, because the reader attaches a checkpoint
// to the next record. The field order (event flag, tag, quoted name) is the one ReadCheckpoint
// parses.
void WriteCheckpoint(std::ostream& Stream, TCustomKDData& Data, const TKDCPInfo& CP) {
  WriteLine(Stream, std::string("checkpoint ") + (CP.RaiseEvent ? "1 " : "0 ") +
                        KDFTagField(&Data, CP.Tag) + " " + KDFQuotedText(CP.Name));
}

void WriteTextRecord(std::ostream& Stream, TCustomKDData& Data, const TCustomKDItemInfo& Item,
                     std::string_view Text, bool JoinsPrevious) {
  // Works on copies, so saving leaves the item's own flags and paragraph number as they are. A
  // joined item is written with paragraph -1 and without the two flags that would start a new line
  // or page, as they contradict joining.
  TKDItemFlags flags = Item.ItemFlags;
  int32_t paraNo = Item.ParaNo;
  if (JoinsPrevious) {
    paraNo = -1;
    flags.Include(kdifJoinsPrevious);
    flags.Exclude(kdifStartsNewPage);
    flags.Exclude(kdifNewLine);
  } else {
    flags.Exclude(kdifJoinsPrevious);
  }
  std::string header = KDFHeaderLine(Item.StyleNo, 1, KDFParaField(&Data, paraNo), flags,
                                     kdfstNoData, KDFTagField(&Data, Item.Tag), "");
  header.pop_back();  // a text record has no kind-specific tail (and so no space before one)
  WriteLine(Stream, header);
  // Escaping turns line breaks inside the text into \r and \n, which keeps the text on the single
  // line that the header announces.
  WriteLine(Stream, EscapeKDFText(Text));
}

// The record of a non-text item. A kind whose class writes no record of its own (the item
// classes of this system write pictures and horizontal lines) gets the generic one: the header
// with the kind's tail, then its property lines; it carries no name.
void WriteItemRecord(std::ostream& Stream, TCustomKDData& Data, TCustomKDItemInfo& Item,
                     int32_t ItemNo, bool JoinsPrevious) {
  // The class writes into a buffer first, because an empty buffer is the only sign that it has no
  // record of its own and needs the generic one.
  std::ostringstream record;
  Item.WriteKDFRecord(record, &Data, ItemNo, Item.ParaNo, Item.TextOrName, -1, JoinsPrevious);
  if (!record.str().empty()) {
    WriteRaw(Stream, record.str());
    return;
  }
  TKDItemFlags flags = Item.ItemFlags;
  int32_t paraNo = Item.ParaNo;
  if (JoinsPrevious) {
    paraNo = -1;
    flags.Include(kdifJoinsPrevious);
    flags.Exclude(kdifStartsNewPage);
    flags.Exclude(kdifNewLine);
  }
  std::string tail;
  Item.KDFHeaderTail(&Data, tail);
  // The announced property line count must equal the number of lines WriteKDFPropertyLines writes
  // below. The reader consumes lines by this count, so a difference would make it take a property
  // for a header, or a header for a property.
  WriteLine(Stream,
            KDFHeaderLine(Item.StyleNo, Item.KDFPropertyLineCount(), KDFParaField(&Data, paraNo),
                          flags, kdfstHex, KDFTagField(&Data, Item.Tag), tail));
  Item.WriteKDFPropertyLines(Stream);
}

void WriteStyles(std::ostream& Stream, TCustomKDData& Data) {
  const TKDFOptions options = Data.GetKDFOptions();
  const bool text = options.Contains(kdfoSaveTextStyles),
             para = options.Contains(kdfoSaveParaStyles);
  TKDStyle* style = Data.GetStyle();
  // The whole sheet is written if either option is set; the words text and para on the header line
  // tell the reader which parts to take over.
  if (!style || (!text && !para)) return;
  RegisterStyleStreamClasses();
  std::vector<std::string> lines;
  std::istringstream in(WriteComponent(*style));
  // The sheet is split into lines before anything is written, since the block's header has to
  // state how many follow.
  for (std::string line; ReadKDFLine(in, line);) lines.push_back(line);
  WriteLine(Stream, "styles " + IntToKDF(static_cast<int32_t>(lines.size())) +
                        (text ? " text" : "") + (para ? " para" : ""));
  for (const std::string& line : lines) WriteLine(Stream, line);
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing.

void SaveKDF(TCustomKDData& Data, std::ostream& Stream, bool SelectionOnly) {
  int32_t startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
  if (SelectionOnly) {
    Data.GetSelectionBounds(startNo, startOffs, endNo, endOffs);
  } else if (Data.CountItems() > 0) {
    startNo = 0;
    startOffs = Data.FirstPositionOf(0);
    endNo = Data.CountItems() - 1;
    endOffs = Data.LastPositionOf(endNo);
  }
  // An empty document or a missing selection becomes the range 0 to -1. The loop below then does
  // not run, and the result is a valid document with 0 items.
  if (startNo < 0 || endNo < startNo) startNo = 0, endNo = -1;

  // The items the range holds: a text item cut at the ends, a non-text item when the range
  // covers it (position 0 is before it, 1 after it).
  struct TPart {
    int32_t ItemNo;
    std::string Text;
  };
  std::vector<TPart> parts;
  for (int32_t i = startNo; i <= endNo; ++i) {
    const TCustomKDItemInfo* item = Data.ItemAt(i);
    const int32_t from = i == startNo ? startOffs : Data.FirstPositionOf(i);
    const int32_t to = i == endNo ? endOffs : Data.LastPositionOf(i);
    if (item->StyleNo >= 0) {
      const std::string& text = item->TextOrName;
      // Text positions count from 1 and the end position is exclusive. For "Hello" with from 2 and
      // to 4, a is 2 and b is 4, so substr(1, 2) yields "el". Clamping b to at least a keeps the
      // length from going negative.
      const int32_t a = std::clamp(from, 1, static_cast<int32_t>(text.size()) + 1);
      const int32_t b = std::clamp(to, a, static_cast<int32_t>(text.size()) + 1);
      // Drops an end item of which the range touches only the edge: a selection from position 6 of
      // "Hello" into the next item gives a = b = 6. A text that is itself empty stays, as does a
      // range within one item.
      if (a == b && (i == startNo || i == endNo) && startNo != endNo && !text.empty()) continue;
      parts.push_back({i, text.substr(a - 1, b - a)});
    } else if (from == 0 && to == 1) {
      parts.push_back({i, {}});
    }
  }

  TProgress progress(Data, kdloSaving, static_cast<int64_t>(parts.size()));
  WriteLine(Stream, std::string(kMagic) + " " + IntToKDF(kVersion) + " " +
                        IntToKDF(static_cast<int32_t>(parts.size())));
  WriteStyles(Stream, Data);
  for (size_t k = 0; k < parts.size(); ++k) {
    const int32_t i = parts[k].ItemNo;
    TCustomKDItemInfo* item = Data.ItemAt(i);
    if (item->AttachedCheckpoint) WriteCheckpoint(Stream, Data, *item->AttachedCheckpoint);
    // The first record has no predecessor in the saved document, so it is written as not joined
    // even if its item continues a line in the source.
    const bool joins = k > 0 && item->JoinsPrevious();
    if (item->StyleNo >= 0)
      WriteTextRecord(Stream, Data, *item, parts[k].Text, joins);
    else
      WriteItemRecord(Stream, Data, *item, i, joins);
    // Checked after every record, so that a failing stream ends the save early instead of running
    // through the remaining items.
    if (!Stream) throw EStreamError("Stream write error");
    progress.Step(static_cast<int64_t>(k) + 1);
  }
  // This checkpoint stands after the last item and marks none, so it is not part of the announced
  // count. A selection leaves it out.
  if (!SelectionOnly && Data.PendingCheckpoint)
    WriteCheckpoint(Stream, Data, *Data.PendingCheckpoint);
  Stream.flush();
  if (!Stream) throw EStreamError("Stream write error");
  progress.End();
}

void SaveKDFFile(TCustomKDData& Data, const std::string& Path, bool SelectionOnly) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  if (!out) throw EStreamError("Cannot create file \"" + Path + "\"");
  SaveKDF(Data, out, SelectionOnly);
  // Closing writes out what is still buffered, so the stream has to be tested once more
  // afterwards.
  out.close();
  if (!out) throw EStreamError("Cannot write file \"" + Path + "\"");
}

// ---------------------------------------------------------------------------
// Reading.

struct TKDFDocumentReader::TPendingItem {
  // A parsed record waiting for Commit. The reader also uses this type for a checkpoint whose item
  // has not come yet; Item is null then.
  std::string Name;
  std::unique_ptr<TCustomKDItemInfo> Item;
  // The checkpoint that marks the item.
  bool HasCheckpoint = false;
  std::string CPName;
  bool CPRaiseEvent = false;
  // Owned by this entry while tags are texts; set to 0 once the document has taken it over.
  TKDTag CPTag = 0;
};

TKDFDocumentReader::TKDFDocumentReader(TCustomKDData& Data)
    : data_(Data), tagsAreTexts_(TagsAreTexts(Data)) {}

int32_t TKDFDocumentReader::ItemCount() const { return static_cast<int32_t>(items_.size()); }

// After a successful Commit both lists are empty and nothing is freed here. This does its work
// when Read has thrown, or when Commit was not reached.
TKDFDocumentReader::~TKDFDocumentReader() {
  // Tag texts of what was not handed over.
  for (TPendingItem& p : items_) {
    if (p.Item) FreeTagText(p.Item->Tag);
    FreeTagText(p.CPTag);
  }
  if (pendingCheckpoint_) FreeTagText(pendingCheckpoint_->CPTag);
}

void TKDFDocumentReader::FreeTagText(intptr_t Tag) const {
  // Without the option a tag is a plain number and must not be freed as a pointer. The kd:: prefix
  // selects the free function; without it the call would find this method again and recurse.
  if (tagsAreTexts_ && Tag) kd::FreeTagText(Tag);
}

void TKDFDocumentReader::Fail(int32_t Line, const std::string& Reason) const {
  throw EKDFDocumentError(Line, Reason);
}

namespace {

// The header fields of a record, named for messages.
constexpr const char* kFieldNames[] = {"StyleNo", "LineCount", "ParaNo",
                                       "Flags",   "SaveType",  "Tag"};

// Why a header line that ParseKDFHeader refused does not read.
std::string HeaderProblem(const std::string& Line, const TKDStyle* Names) {
  // Walks the line a second time, only to name the first field that does not read. It runs after
  // ParseKDFHeader has refused the line, so its speed does not matter for valid documents.
  const char* p = Line.c_str();
  for (int field = 0; field < 6; ++field) {
    const std::string what = "field " + std::to_string(field + 1) + " (" + kFieldNames[field] + ")";
    if (AtKDFLineEnd(p)) return what + " is missing";
    if (*p == '"' && (field == 2 || field == 5)) {
      std::string text;
      if (!ReadKDFQuotedText(p, text)) return what + ": the quoted text is not closed";
      if (field == 2) {
        bool known = false;
        if (Names)
          for (int32_t i = 0; i < Names->ParaStyles->Count(); ++i)
            known = known || Names->ParaStyles->Items(i)->StyleName == text;
        if (!known) return what + ": no paragraph style is named \"" + text + "\"";
      }
      continue;
    }
    int32_t value = 0;
    const char* start = p;
    if (!ReadKDFNumber(p, value)) {
      // Separates two causes of failure: digits up to the next space or line end, as in
      // 3000000000, mean a value too large for 32 bits, while 12a is no number at all.
      const char* q = start + (*start == '-');
      while (*q >= '0' && *q <= '9') ++q;
      if (q > start + (*start == '-') && (*q == ' ' || AtKDFLineEnd(q)))
        return what + " is a number that does not fit in 32 bits";
      return what + " is not a number";
    }
    if (field == 1 && value < 0) return what + " is negative";
    if (field == 4 && (value < kdfstHex || value > kdfstRaw))
      return what + " is " + IntToKDF(value) + "; 0, 1 or 2 expected";
  }
  return "the header line does not read";
}

// Whether line LineNo of a record of Item is a property line.
bool IsPropertyLine(const TCustomKDItemInfo& Item, const TKDFRecordHeader& Header, int32_t LineNo) {
  // Property lines of other item kinds fill the whole record. A graphic item also has lines that
  // are not properties: with data and a LineCount of 5, only numbers 2 and 3 are checked.
  if (!dynamic_cast<const TKDGraphicItemInfo*>(&Item)) return true;
  if (Header.SaveType == kdfstNoData) return LineNo >= 1;
  return LineNo >= 2 && LineNo < Header.LineCount - 1;
}

// Refuses a property line whose measure lies outside what a document can show.
std::string MeasureProblem(const std::string& Line) {
  const size_t eq = Line.find('=');
  if (eq == std::string::npos) return {};
  const std::string key = Line.substr(0, eq), value = Line.substr(eq + 1);
  const bool signedMeasure = key == "vshift";
  if (!signedMeasure && key != "width" && key != "height" && key != "spacing" &&
      key != "minheightonpage")
    return {};
  // Only numbers are checked: a value that is no number reads as 0.
  size_t digits = value.size() > 0 && value[0] == '-' ? 1 : 0;
  // An empty value or a lone minus sign has no digits and is left to the item's own parsing.
  if (digits == value.size()) return {};
  for (size_t i = digits; i < value.size(); ++i)
    if (value[i] < '0' || value[i] > '9') return {};
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // valid measure look out of range.
  errno = 0;
  const long long v = std::strtoll(value.c_str(), nullptr, 10);
  // Only vshift may be negative: vshift=-5 passes, width=-5 is refused.
  const long long low = signedMeasure ? -KDFMaxMeasure : 0;
  if (errno == ERANGE || v < low || v > KDFMaxMeasure)
    return key + " " + value + " is out of range (" + std::to_string(low) + " to " +
           std::to_string(KDFMaxMeasure) + ")";
  return {};
}

// Refuses a style sheet whose measures lie outside what a document can show.
std::string StyleMeasureProblem(const TKDStyle& Style) {
  auto out = [](int32_t v, int32_t low, int32_t high) { return v < low || v > high; };
  for (int32_t i = 0; i < Style.TextStyles->Count(); ++i) {
    const TFontInfo* f = Style.TextStyles->Items(i);
    if (out(f->Size, 1, TCustomKDFontInfo::MaxSize))
      return "text style " + std::to_string(i) + " has size " + std::to_string(f->Size) +
             " (1 to " + std::to_string(TCustomKDFontInfo::MaxSize) + " points)";
  }
  for (int32_t i = 0; i < Style.ParaStyles->Count(); ++i) {
    const TParaInfo* p = Style.ParaStyles->Items(i);
    const struct {
      const char* Name;
      int32_t Value;
    } measures[] = {{"FirstIndent", p->FirstIndent}, {"LeftIndent", p->LeftIndent},
                    {"RightIndent", p->RightIndent}, {"SpaceBefore", p->SpaceBefore},
                    {"SpaceAfter", p->SpaceAfter},   {"LineSpacing", p->LineSpacing}};
    for (const auto& m : measures)
      if (out(m.Value, -KDFMaxMeasure, KDFMaxMeasure))
        return "paragraph style " + std::to_string(i) + " has " + m.Name + " " +
               std::to_string(m.Value) + " (" + std::to_string(-KDFMaxMeasure) + " to " +
               std::to_string(KDFMaxMeasure) + ")";
  }
  return {};
}

}  // namespace

void TKDFDocumentReader::Read(std::istream& Stream, bool Append) {
  append_ = Append;
  std::string line;
  if (!ReadKDFLine(Stream, line)) Fail(1, "the document is empty (\"KDF 1 ITEMCOUNT\" expected)");
  line_ = 1;
  int32_t version = 0, count = 0;
  {
    const char* p = line.c_str();
    // Comparing the first four characters also works for shorter lines, which simply compare as
    // different.
    if (line.compare(0, 4, "KDF ") != 0)
      Fail(1, "not a KDF document (the first line is not \"KDF 1 ITEMCOUNT\")");
    p += 4;
    if (!ReadKDFNumber(p, version) || !ReadKDFNumber(p, count) || count < 0 || !AtKDFLineEnd(p))
      Fail(1, "the header line is not \"KDF 1 ITEMCOUNT\"");
    if (version != kVersion)
      Fail(1, "KDF version " + IntToKDF(version) + " is not known (this reader reads 1)");
  }

  TProgress progress(data_, kdloLoading, count);
  while (ReadKDFLine(Stream, line)) {
    ++line_;
    // A bare "styles" is sent to ReadStyles too, so that it gets the message about the block's
    // form rather than one about a record header.
    if (line.compare(0, 7, "styles ") == 0 || line == "styles") {
      if (styles_) Fail(line_, "a document holds one style block");
      // Records may name paragraph styles from this block, and those names are resolved while each
      // record is parsed, so the block has to be known before them.
      if (!items_.empty() || pendingCheckpoint_)
        Fail(line_, "the style block comes before the first record");
      ReadStyles(Stream, line);
    } else if (line.compare(0, 11, "checkpoint ") == 0) {
      ReadCheckpoint(line);
    } else {
      ReadRecord(Stream, line);
      progress.Step(static_cast<int64_t>(items_.size()));
    }
  }
  if (Stream.bad()) Fail(line_, "the stream cannot be read");
  // Finds documents that were cut off between two records, where every line read so far is valid.
  if (static_cast<int32_t>(items_.size()) != count)
    Fail(line_, "the header announces " + IntToKDF(count) + " items, but the document has " +
                    IntToKDF(static_cast<int32_t>(items_.size())));
  progress.End();
}

void TKDFDocumentReader::ReadStyles(std::istream& Stream, const std::string& Line) {
  const int32_t at = line_;
  const char* p = Line.c_str() + 6;
  if (*p == ' ') ++p;
  int32_t count = 0;
  if (!ReadKDFNumber(p, count) || count < 0)
    Fail(at, "\"styles LINECOUNT [text] [para]\" expected");
  for (;;) {
    // The word must end at a space or the line end, so "textual" is refused. Both words are
    // optional and may come in either order.
    if (std::strncmp(p, "text", 4) == 0 && (p[4] == ' ' || AtKDFLineEnd(p + 4))) {
      textStyles_ = true;
      p += p[4] == ' ' ? 5 : 4;
    } else if (std::strncmp(p, "para", 4) == 0 && (p[4] == ' ' || AtKDFLineEnd(p + 4))) {
      paraStyles_ = true;
      p += p[4] == ' ' ? 5 : 4;
    } else {
      break;
    }
  }
  if (!AtKDFLineEnd(p)) Fail(at, "\"styles LINECOUNT [text] [para]\" expected");

  std::string text, line;
  for (int32_t k = 0; k < count; ++k) {
    if (!ReadKDFLine(Stream, line))
      Fail(at, "the style block announces " + IntToKDF(count) +
                   " lines, but the document ends after " + IntToKDF(k));
    ++line_;
    text += line;
    text += '\n';
  }
  try {
    RegisterStyleStreamClasses();
    styles_ = ReadComponentAs<TKDStyle>(text);
  } catch (const EKDReadError& e) {
    Fail(at + e.Line, "style sheet: " + e.Problem + (e.Path.empty() ? "" : " (" + e.Path + ")"));
  } catch (const std::exception& e) {
    Fail(at, std::string("style sheet: ") + e.what());
  }
  if (const std::string problem = StyleMeasureProblem(*styles_); !problem.empty())
    Fail(at, "style sheet: " + problem);
}

void TKDFDocumentReader::ReadCheckpoint(const std::string& Line) {
  if (pendingCheckpoint_) Fail(line_, "two checkpoints mark the same item");
  const char* p = Line.c_str() + 11;
  int32_t raise = 0;
  if (!ReadKDFNumber(p, raise) || (raise != 0 && raise != 1))
    Fail(line_, "checkpoint: the event flag (0 or 1) expected");
  TKDTag tag = 0;
  std::string text;
  if (*p == '"') {
    if (!ReadKDFQuotedText(p, text)) Fail(line_, "checkpoint: the quoted tag is not closed");
    if (tagsAreTexts_ && !text.empty()) tag = MakeTagText(text);
  } else {
    int32_t number = 0;
    if (!ReadKDFNumber(p, number)) Fail(line_, "checkpoint: the tag is not a number");
    // When tags are texts, a number becomes its decimal text, 5 giving "5", and 0 means no tag.
    tag = tagsAreTexts_ ? (number ? MakeTagText(IntToKDF(number)) : 0) : number;
  }
  auto cp = std::make_unique<TPendingItem>();
  cp->HasCheckpoint = true;
  cp->CPRaiseEvent = raise != 0;
  cp->CPTag = tag;
  // Stored before the name is parsed, so that the destructor frees the tag text if the name turns
  // out to be bad.
  pendingCheckpoint_ = std::move(cp);
  if (*p != '"' || !ReadKDFQuotedText(p, pendingCheckpoint_->CPName) || !AtKDFLineEnd(p))
    Fail(line_, "checkpoint: the name in double quotes expected");
}

std::unique_ptr<TCustomKDItemInfo> TKDFDocumentReader::ReadTextRecord(
    std::istream& Stream, const TKDFRecordHeader& Header, const char* Tail) {
  auto item = DefaultTextItemClass->CreateForDocument(&data_);
  item->StyleNo = Header.StyleNo;
  item->ParaNo = Header.ParaNo;
  item->ItemFlags = Header.Flags;
  item->Tag = Header.Tag;
  // Until the record is complete, its item is not in the reader's list and the destructor would
  // miss its tag text. The guard frees that text when a check below throws. It is declared after
  // the item, so it is destroyed first and can still read the tag.
  struct TGuard {
    const TKDFDocumentReader& Reader;
    TCustomKDItemInfo* Item;
    ~TGuard() {
      if (Item) Reader.FreeTagText(Item->Tag);
    }
  } guard{*this, item.get()};
  if (!AtKDFLineEnd(Tail)) Fail(line_, "a text record has six header fields");
  if (Header.LineCount != 1) Fail(line_, "a text record has one line after its header");
  std::string line, text;
  if (!ReadKDFLine(Stream, line))
    Fail(line_, "the record announces 1 line after its header, but the document ends");
  ++line_;
  if (!UnescapeKDFText(line, text))
    Fail(line_, "the text has a backslash that starts no escape (\\\\, \\r, \\n or \\xHH)");
  item->TextOrName = std::move(text);
  // Disarms the guard: from here on the tag belongs to the returned item.
  guard.Item = nullptr;
  return item;
}

void TKDFDocumentReader::ReadRecord(std::istream& Stream, const std::string& Line) {
  // Kept because line_ moves on while the body is read, whereas problems are reported relative to
  // the header line.
  const int32_t at = line_;
  const char* p = Line.c_str();
  TKDFRecordHeader header;
  // The sheet the document's items will use: its own block's paragraph styles replace Data's.
  const TKDStyle* names = !append_ && styles_ && paraStyles_ ? styles_.get() : data_.GetStyle();
  if (!ParseKDFHeader(p, &data_, header, names)) Fail(at, HeaderProblem(Line, names));

  TPendingItem pending;
  if (header.StyleNo >= 0) {
    pending.Item = ReadTextRecord(Stream, header, p);
    pending.Name = pending.Item->TextOrName;
  } else {
    TKDFRecordProblem problem;
    const TKDFLineCheck check = [&header](const TCustomKDItemInfo& item, int32_t lineNo,
                                          const std::string& line) {
      return IsPropertyLine(item, header, lineNo) ? MeasureProblem(line) : std::string();
    };
    pending.Item =
        ReadKDFRecordBody(Stream, &data_, header, p, pending.Name, false, &problem, check);
    if (!pending.Item) Fail(at + problem.Line, problem.Reason);
    line_ += header.LineCount;
  }
  if (pendingCheckpoint_) {
    pending.HasCheckpoint = true;
    pending.CPName = std::move(pendingCheckpoint_->CPName);
    pending.CPRaiseEvent = pendingCheckpoint_->CPRaiseEvent;
    // The tag moves to the item's entry; dropping the waiting checkpoint below does not free it,
    // so it keeps a single owner.
    pending.CPTag = pendingCheckpoint_->CPTag;
    pendingCheckpoint_.reset();
  }
  items_.push_back(std::move(pending));
}

void TKDFDocumentReader::Commit(bool Append) {
  // Styles go in before the items that refer to them. When appending, a style block has been read
  // and checked but the document keeps its own sheet.
  if (!Append && styles_) {
    if (TKDStyle* style = data_.GetStyle()) {
      if (textStyles_) style->TextStyles->Assign(*styles_->TextStyles);
      if (paraStyles_) {
        style->ParaStyles->Assign(*styles_->ParaStyles);
        style->ListStyles->Assign(*styles_->ListStyles);
      }
    }
  }
  for (TPendingItem& p : items_) {
    if (p.HasCheckpoint) {
      // Must come before AppendItem, as the document gives its pending checkpoint to the next item
      // added. Clearing CPTag afterwards keeps the destructor from freeing a text the document now
      // owns.
      data_.SetPendingCheckpoint(p.CPName, p.CPRaiseEvent, p.CPTag);
      p.CPTag = 0;
    }
    std::unique_ptr<TCustomKDItemInfo> item = std::move(p.Item);
    if (item->JoinsPrevious()) item->ParaNo = -1;
    data_.AppendItem(std::move(p.Name), std::move(item));
  }
  items_.clear();
  if (pendingCheckpoint_) {
    data_.SetPendingCheckpoint(pendingCheckpoint_->CPName, pendingCheckpoint_->CPRaiseEvent,
                               pendingCheckpoint_->CPTag);
    pendingCheckpoint_.reset();
  }
}

void LoadKDF(TCustomKDData& Data, std::istream& Stream, bool Append) {
  TKDFDocumentReader reader(Data);
  reader.Read(Stream, Append);
  // Comes after Read, so a document that does not parse leaves the old content in place.
  if (!Append) Data.Clear();
  reader.Commit(Append);
}

void LoadKDFFile(TCustomKDData& Data, const std::string& Path, bool Append) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw EKDFDocumentError(0, "cannot open \"" + Path + "\"");
  LoadKDF(Data, in, Append);
}

bool LooksLikeKDF(std::string_view Bytes) {
  // Looks only at the start: "KDF 1 0" passes, and so does "KDF 2 0", for which Read then reports
  // the unknown version.
  return Bytes.size() > 5 && Bytes.substr(0, 4) == "KDF " && Bytes[4] >= '0' && Bytes[4] <= '9';
}

}  // namespace kd
