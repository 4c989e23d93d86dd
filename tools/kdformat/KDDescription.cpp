// Reading a kdformat document description: settings lines "Name = Value" and item lines
// "keyword arguments...". See tools/README.md.
#include "tools/kdformat/KDDescription.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "document/KDItemTab.h"
#include "layout/CKDFData.h"
#include "platform/KDStream.h"
#include "style/KDStyle.h"
#include "style/KDStyleStream.h"

namespace kd {

namespace {

// One argument of an item line: a bare word, a quoted text, or key=value (value bare or
// quoted). Column is 1-based.
struct TToken {
  // For a quoted text the text itself is in Key and Value stays empty. Quoted is also set for a
  // quoted value, so HasValue tells the two apart: "abc" gives Key abc, while name="abc" gives Key
  // name and Value abc.
  std::string Key, Value;
  bool HasValue = false, Quoted = false;
  int32_t Column = 0;
};

// Splits one line into tokens and reports errors with its line number. It keeps a reference to the
// line, so the string must outlive the reader, and pos_ only moves forward, so Tokens can be used
// once per reader.
class TLineReader {
 public:
  TLineReader(const std::string& line, int32_t lineNo) : s_(line), lineNo_(lineNo) {}

  [[noreturn]] void Fail(int32_t column, const std::string& message) const {
    throw EDescriptionError(lineNo_, column, message);
  }

  std::vector<TToken> Tokens() {
    std::vector<TToken> out;
    for (;;) {
      while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
      // A # starts a comment only where a token could begin. Inside a bare word or value it is an
      // ordinary character: name=a#b gives the value a#b.
      if (pos_ >= s_.size() || s_[pos_] == '#') break;
      TToken t;
      t.Column = static_cast<int32_t>(pos_) + 1;
      if (s_[pos_] == '"') {
        t.Key = Quoted();
        t.Quoted = true;
      } else {
        while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t' && s_[pos_] != '=' &&
               s_[pos_] != '"')
          t.Key += s_[pos_++];
        // The word loop stops at a quote without consuming it. Failing here keeps ab"c" from being
        // read as two tokens, ab and c.
        if (pos_ < s_.size() && s_[pos_] == '"')
          Fail(static_cast<int32_t>(pos_) + 1, "unexpected '\"' inside a word");
        if (pos_ < s_.size() && s_[pos_] == '=') {
          ++pos_;
          t.HasValue = true;
          if (pos_ < s_.size() && s_[pos_] == '"') {
            t.Value = Quoted();
            t.Quoted = true;
          } else {
            while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t') t.Value += s_[pos_++];
            // Only a bare value is refused when empty; key="" passes with an empty Value, and the
            // parser of that argument decides whether it accepts it.
            if (t.Value.empty()) Fail(static_cast<int32_t>(pos_) + 1, "missing value after '='");
          }
        }
      }
      out.push_back(std::move(t));
    }
    return out;
  }

 private:
  // A text in double quotes with the escapes \" \\ \n \t \xHH.
  std::string Quoted() {
    // The 1-based column of the opening quote, kept so that an unclosed text is reported where it
    // begins and not at the end of the line.
    const int32_t start = static_cast<int32_t>(pos_) + 1;
    ++pos_;
    std::string v;
    for (;;) {
      if (pos_ >= s_.size()) Fail(start, "text not closed by '\"'");
      const char c = s_[pos_++];
      if (c == '"') break;
      if (c != '\\') {
        v += c;
        continue;
      }
      // pos_ is one past the backslash here, which is the backslash's own column when counted from
      // 1. In the cases below the escape letter has been consumed as well, hence pos_ - 1 there.
      if (pos_ >= s_.size()) Fail(static_cast<int32_t>(pos_), "escape at the end of the line");
      const char e = s_[pos_++];
      switch (e) {
        case '"':
        case '\\':
          v += e;
          break;
        case 'n':
          v += '\n';
          break;
        case 't':
          v += '\t';
          break;
        case 'x': {
          // The length test comes first so that both digits exist before they are looked at, and
          // the digit tests mean std::stoi cannot throw. Exactly two digits are taken: \x412 is
          // the byte 41 followed by the character 2.
          if (pos_ + 2 > s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[pos_])) ||
              !std::isxdigit(static_cast<unsigned char>(s_[pos_ + 1])))
            Fail(static_cast<int32_t>(pos_) - 1, "\\x needs two hexadecimal digits");
          v += static_cast<char>(std::stoi(s_.substr(pos_, 2), nullptr, 16));
          pos_ += 2;
          break;
        }
        default:
          Fail(static_cast<int32_t>(pos_) - 1, std::string("unknown escape \\") + e);
      }
    }
    // Refuses anything glued to the closing quote, such as "a""b" or "a"=1, so a token that starts
    // with a quote never has a value. A comment may follow directly.
    if (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t' && s_[pos_] != '#')
      Fail(static_cast<int32_t>(pos_) + 1, "space expected after the text");
    return v;
  }

  const std::string& s_;
  int32_t lineNo_;
  size_t pos_ = 0;
};

int32_t ParseInt(const TLineReader& r, const std::string& text, int32_t column,
                 const std::string& what) {
  // Without this test an empty text, as from width="", would count as 0: strtoll would leave end
  // at the terminator, and the check below would pass.
  if (text.empty()) r.Fail(column, what + ": number expected");
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text has to be a number: for 12px, end stops at the p and the call fails.
  if (*end != '\0') r.Fail(column, what + ": number expected, found \"" + text + "\"");
  // The value is read as long long so that 3000000000, for example, is seen as too large before
  // the cast instead of being changed by it.
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) r.Fail(column, what + ": out of range");
  return static_cast<int32_t>(v);
}

// A measure in pixels: Lo .. KDMaxMeasure (layout keeps every sum of such measures in range).
int32_t ParseMeasure(const TLineReader& r, const std::string& text, int32_t column,
                     const std::string& what, int32_t Lo = 0) {
  const int32_t v = ParseInt(r, text, column, what);
  if (v < Lo || v > KDMaxMeasure)
    r.Fail(column,
           what + ": " + std::to_string(Lo) + " to " + std::to_string(KDMaxMeasure) + " expected");
  return v;
}

bool ParseBool(const TLineReader& r, const std::string& text, int32_t column,
               const std::string& what) {
  // Compared in lower case, so True, TRUE and true are all accepted. No return follows the last
  // Fail because it never returns.
  std::string t;
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true") return true;
  if (t == "false") return false;
  r.Fail(column, what + ": True or False expected, found \"" + text + "\"");
}

// ParseOptions casts the index of a name to TKDOption, so the order here must be that of the enum.
// A name inserted in one place only would shift the meaning of those after it.
const char* const kOptionNames[] = {
    "kdoAllowSelection",        "kdoSingleClick",      "kdoScrollToEnd",
    "kdoClientTextWidth",       "kdoShowCheckpoints",  "kdoShowPageBreaks",
    "kdoShowSpecialCharacters", "kdoTagsArePChars",    "kdoAutoCopyText",
    "kdoAutoCopyUnicodeText",   "kdoAutoCopyKDF",      "kdoAutoCopyImage",
    "kdoAutoCopyRTF",           "kdoFormatInvalidate", "kdoDblClickSelectsWord",
    "kdoRClickDeselects",       "kdoDisallowDrag",     "kdoShowItemHints",
    "kdoFastFormatting"};

// "[a, b]" as in a form description.
TKDOptions ParseOptions(const TLineReader& r, const std::string& text, int32_t column) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']')
    r.Fail(column, "Options: a set in brackets expected, e.g. [kdoClientTextWidth]");
  TKDOptions options;
  // Scans between the brackets. Spaces and commas separate names alike and in any number, so
  // [a,b], [a b] and [a,, b] read the same, and [] names no option.
  size_t pos = 1;
  while (pos < text.size() - 1) {
    while (pos < text.size() - 1 && (text[pos] == ' ' || text[pos] == ',')) ++pos;
    const size_t start = pos;
    while (pos < text.size() - 1 && text[pos] != ' ' && text[pos] != ',') ++pos;
    // Only separators were left before the closing bracket, as in "[a, ]".
    if (pos == start) break;
    const std::string name = text.substr(start, pos - start);
    bool found = false;
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(kOptionNames)); ++k)
      if (name == kOptionNames[k]) {
        options.Include(static_cast<TKDOption>(k));
        found = true;
      }
    // text[0] stands at column, so adding the index gives the place of the name: if "[a, b]"
    // begins at column 11, b has index 4 and is reported at column 15.
    if (!found)
      r.Fail(column + static_cast<int32_t>(start), "Options: unknown option \"" + name + "\"");
  }
  return options;
}

// How a line of a form description changes the nesting of its blocks: +1 for each "object",
// "inherited" and "item", -1 for each "end" (strings, comments and picture data skipped).
int32_t FormNesting(const std::string& line, bool& inPicture) {
  // inPicture belongs to the caller and carries over from line to line, since picture data in
  // braces can span several. Words are taken whole, dots included, and in lower case, so "Append"
  // or "Item.End" counts nothing, while "item" gives 1 and "end>" gives -1.
  int32_t delta = 0;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (inPicture) {
      if (c == '}') inPicture = false;
      ++i;
    } else if (c == '{') {
      inPicture = true;
      ++i;
    } else if (c == '"') {
      // A backslash skips the character after it, so \" does not close the string. With an
      // unclosed string i can go beyond line.size(), which the < tests allow for.
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
      ++i;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      break;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      std::string word;
      while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) ||
                                 line[j] == '_' || line[j] == '.'))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(line[j++])));
      if (word == "object" || word == "inherited" || word == "item") ++delta;
      if (word == "end") --delta;
      i = j;
    } else {
      ++i;
    }
  }
  return delta;
}

// Takes the description line by line: Line handles settings and items and starts the style block,
// whose further lines go to StyleLine. Results go into data_ at once, so after an error the
// settings and items of earlier lines remain there. It holds references to data and style, which
// must outlive it.
class TReader {
 public:
  TReader(const std::string& fileName, TCustomKDFormattedData& data, TKDStyle& style)
      : data_(data), style_(style) {
    // The slash is kept so that Picture can put the folder straight before a file name: "docs/a"
    // gives "docs/". Without a slash the folder is empty and names are used as they are.
    const size_t slash = fileName.find_last_of('/');
    folder_ = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
  }

  // A style sheet in the form-description format: from a line starting with "object" to the
  // "end" that closes it.
  bool InStyleBlock() const { return styleDepth_ > 0; }
  void StyleLine(const std::string& line) {
    // The block is only collected here and is parsed once its nesting is back to 0. Each line gets
    // its line break back, so the line numbers in a read error count the lines of the block.
    styleText_ += line;
    styleText_ += '\n';
    styleDepth_ += FormNesting(line, stylePicture_);
    if (styleDepth_ > 0) return;
    try {
      RegisterStyleStreamClasses();
      ReadComponentInto(styleText_, style_);
    } catch (const EKDReadError& e) {
      // A mistake found at the end of the block's text (past its last line break) is reported
      // at the end of the block's last line.
      const int32_t lines =
          static_cast<int32_t>(std::count(styleText_.begin(), styleText_.end(), '\n'));
      int32_t line = e.Line, column = e.Column;
      if (line > lines) {
        line = lines;
        // The search starts at size - 2 to skip the final line break and find the one before the
        // last line. For "object A\nend\n", 13 characters, the last line starts at 9, so the
        // column is 13 - 1 - 9 + 1 = 4, just after "end".
        const size_t lastStart = styleText_.rfind('\n', styleText_.size() - 2);
        column = static_cast<int32_t>(styleText_.size() - 1 -
                                      (lastStart == std::string::npos ? 0 : lastStart + 1)) +
                 1;
      }
      throw EDescriptionError(
          styleLine_ + line - 1, column,
          "style sheet: " + e.Problem + (e.Path.empty() ? "" : " (" + e.Path + ")"));
    } catch (const std::exception& e) {
      throw EDescriptionError(styleLine_, 1, std::string("style sheet: ") + e.what());
    }
  }
  void EndOfText() const {
    // Called after the last line. An open block has not been parsed yet, so without this check its
    // style sheet would be dropped silently.
    if (styleDepth_ > 0)
      throw EDescriptionError(styleLine_, 1,
                              "the style sheet block is not closed by \"end\" before the end of "
                              "the text");
  }

  void Line(const std::string& line, int32_t lineNo) {
    TLineReader r(line, lineNo);
    // Settings: Name = Value (the rest of the line, without a comment).
    size_t p = 0;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    size_t q = p;
    while (q < line.size() && std::isalpha(static_cast<unsigned char>(line[q]))) ++q;
    size_t e = q;
    while (e < line.size() && (line[e] == ' ' || line[e] == '\t')) ++e;
    // A setting is a word of letters followed, after optional blanks, by an equals sign. In "line
    // thickness=2" the first word is followed by a t, so the line goes on to Tokens; "text=1" is
    // taken as a setting and fails as an unknown one.
    if (q > p && e < line.size() && line[e] == '=') {
      std::string value = line.substr(e + 1);
      // Cuts at the first # wherever it stands, so a setting's value cannot contain one, unlike
      // the quoted text of an item.
      const size_t hash = value.find('#');
      if (hash != std::string::npos) value.resize(hash);
      const size_t b = value.find_first_not_of(" \t");
      // Index 0 of value is column e + 2 of the line. In "LeftMargin = 5", e is 11 and b is 1,
      // which gives column 14.
      const size_t valueColumn = b == std::string::npos ? line.size() + 1 : e + 2 + b;
      value = b == std::string::npos ? "" : value.substr(b, value.find_last_not_of(" \t") - b + 1);
      Setting(r, line.substr(p, q - p), static_cast<int32_t>(p) + 1, value,
              static_cast<int32_t>(valueColumn));
      return;
    }
    std::vector<TToken> tokens = r.Tokens();
    if (tokens.empty()) return;
    const TToken& kw = tokens.front();
    if (kw.Quoted || kw.HasValue) r.Fail(kw.Column, "an item keyword or a setting expected");
    if (kw.Key == "object") {
      if (styleRead_) r.Fail(kw.Column, "a description holds one style sheet");
      // Stays set after the block is closed, which is how a second "object" line is refused.
      // InStyleBlock answers only for a block still open.
      styleRead_ = true;
      styleLine_ = lineNo;
      StyleLine(line);
      return;
    }
    if (kw.Key == "text")
      Text(r, tokens);
    else if (kw.Key == "line")
      Break(r, tokens);
    else if (kw.Key == "picture")
      Picture(r, tokens);
    else if (kw.Key == "tab")
      Tab(r, tokens);
    else
      r.Fail(kw.Column, "unknown keyword \"" + kw.Key + "\"");
  }

 private:
  void Setting(const TLineReader& r, const std::string& name, int32_t column,
               const std::string& value, int32_t valueColumn) {
    TKDViewSettings& v = data_.View;
    // Tested before the name is looked up, so an unknown name without a value is reported as a
    // missing value.
    if (value.empty()) r.Fail(valueColumn, name + ": value expected");
    if (name == "LeftMargin")
      v.LeftMargin = ParseMeasure(r, value, valueColumn, name);
    else if (name == "RightMargin")
      v.RightMargin = ParseMeasure(r, value, valueColumn, name);
    else if (name == "TopMargin")
      v.TopMargin = ParseMeasure(r, value, valueColumn, name);
    else if (name == "BottomMargin")
      v.BottomMargin = ParseMeasure(r, value, valueColumn, name);
    else if (name == "MinTextWidth")
      v.MinTextWidth = ParseMeasure(r, value, valueColumn, name);
    else if (name == "MaxTextWidth")
      v.MaxTextWidth = ParseMeasure(r, value, valueColumn, name);
    else if (name == "MaxLength")
      v.MaxLength = ParseMeasure(r, value, valueColumn, name);
    else if (name == "ClientWidth")
      v.ClientWidth = ParseMeasure(r, value, valueColumn, name);
    else if (name == "ClientHeight")
      v.ClientHeight = ParseMeasure(r, value, valueColumn, name);
    else if (name == "WordWrap")
      v.WordWrap = ParseBool(r, value, valueColumn, name);
    else if (name == "Options")
      data_.SetOptions(ParseOptions(r, value, valueColumn));
    else if (name == "BiDiMode") {
      if (value == "kdbdUnspecified")
        v.BiDiMode = kdbdUnspecified;
      else if (value == "kdbdLeftToRight")
        v.BiDiMode = kdbdLeftToRight;
      else if (value == "kdbdRightToLeft")
        v.BiDiMode = kdbdRightToLeft;
      else
        r.Fail(valueColumn,
               "BiDiMode: kdbdUnspecified, kdbdLeftToRight or kdbdRightToLeft "
               "expected");
    } else {
      r.Fail(column, "unknown setting \"" + name + "\"");
    }
  }

  // The common arguments of items: para=N, joined, newline. Returns the ParaNo to add with.
  struct TCommon {
    // ParaGiven tells an explicit para=0 from the default 0, so CheckCommon can refuse "joined
    // para=0".
    int32_t ParaNo = 0;
    bool Joined = false, NewLine = false, ParaGiven = false;
  };
  bool Common(const TLineReader& r, const TToken& t, TCommon& c) {
    // Each name counts only in its own form: para without a value, or joined with one, returns
    // false and is left to the item's own arguments, where it ends in Unknown.
    if (t.Key == "para" && t.HasValue) {
      c.ParaNo = ParseInt(r, t.Value, t.Column, "para");
      if (c.ParaNo < 0) r.Fail(t.Column, "para: a paragraph style number is 0 or more");
      c.ParaGiven = true;
    } else if (t.Key == "joined" && !t.HasValue) {
      c.Joined = true;
    } else if (t.Key == "newline" && !t.HasValue) {
      c.NewLine = true;
    } else {
      return false;
    }
    return true;
  }
  void CheckCommon(const TLineReader& r, const TToken& kw, const TCommon& c) {
    if (c.Joined && c.NewLine) r.Fail(kw.Column, "an item cannot both join and start a line");
    if (c.Joined && c.ParaGiven)
      r.Fail(kw.Column, "a joined item continues the paragraph of the previous one: no para=");
    // Must stay ahead of the next test, which looks at the last item: for a joined item it makes
    // sure that there is one.
    if ((c.Joined || c.NewLine) && data_.CountItems() == 0)
      r.Fail(kw.Column, "the first item starts the document: it cannot join or start a line");
    if (c.Joined && data_.ItemAt(data_.CountItems() - 1)->QueryFlag(kdbpOccupiesLine))
      r.Fail(kw.Column, "nothing can join a horizontal line");
  }
  [[noreturn]] void Unknown(const TLineReader& r, const TToken& t, const std::string& item) {
    r.Fail(t.Column, "unknown argument \"" + t.Key + (t.HasValue ? "=" : "") + "\" of " + item);
  }
  void AfterAdd(const TCommon& c) {
    // Acts on whichever item is last, so it has to follow the append directly. Picture and Tab
    // have the item in hand and set the flag before adding it.
    if (c.NewLine) data_.ItemAt(data_.CountItems() - 1)->SetNewLine(true);
  }

  void Text(const TLineReader& r, const std::vector<TToken>& tokens) {
    // The second test accepts a plain quoted text only; name="x" is Quoted too, but has a value.
    if (tokens.size() < 2 || !tokens[1].Quoted || tokens[1].HasValue)
      r.Fail(tokens.size() < 2 ? tokens[0].Column : tokens[1].Column,
             "text: the text in double quotes expected");
    TCommon c;
    int32_t styleNo = 0;
    bool wide = false;
    for (size_t k = 2; k < tokens.size(); ++k) {
      const TToken& t = tokens[k];
      if (Common(r, t, c)) continue;
      if (t.Key == "style" && t.HasValue)
        styleNo = ParseInt(r, t.Value, t.Column, "style");
      else if (t.Key == "wide" && !t.HasValue)
        wide = true;
      else
        Unknown(r, t, "text");
    }
    // Has to run before the append, because it takes the last item in data_ as the previous one.
    // All arguments have been parsed by now, so a faulty line adds no item.
    CheckCommon(r, tokens[0], c);
    // A paragraph number of -1 stands for continuing the previous item's paragraph; CheckCommon
    // has already ruled out a para= next to joined.
    data_.AppendTextRun(tokens[1].Key, styleNo, c.Joined ? -1 : c.ParaNo);
    if (wide) data_.ItemAt(data_.CountItems() - 1)->ItemFlags.Include(kdifWideText);
    AfterAdd(c);
  }

  void Break(const TLineReader& r, const std::vector<TToken>& tokens) {
    // Common is not asked here, so para=, joined and newline are unknown arguments for a line.
    int32_t thickness = 1, lineStyle = 0, color = clNone;
    for (size_t k = 1; k < tokens.size(); ++k) {
      const TToken& t = tokens[k];
      // The range test keeps the uint8_t casts in the AppendLine call from changing the number:
      // 256 would otherwise become 0.
      const auto byte = [&](const char* what) {
        const int32_t v = ParseInt(r, t.Value, t.Column, what);
        if (v < 0 || v > 255) r.Fail(t.Column, std::string(what) + ": 0 to 255 expected");
        return v;
      };
      if (t.Key == "thickness" && t.HasValue)
        thickness = byte("thickness");
      else if (t.Key == "linestyle" && t.HasValue)
        lineStyle = byte("linestyle");
      else if (t.Key == "color" && t.HasValue)
        color = ParseInt(r, t.Value, t.Column, "color");
      else
        Unknown(r, t, "line");
    }
    data_.AppendLine(static_cast<uint8_t>(thickness), static_cast<uint8_t>(lineStyle), color);
  }

  static bool VAlignByName(const std::string& name, uint8_t& v) {
    // The position of a name is the number stored as the alignment, so the order matters, and the
    // loop limit 5 has to follow the length of the table. For an unknown name v is left as it was.
    const char* const names[] = {"baseline", "centred", "linetop", "linebottom", "linemiddle"};
    for (uint8_t k = 0; k < 5; ++k)
      if (name == names[k]) {
        v = k;
        return true;
      }
    return false;
  }

  void Picture(const TLineReader& r, const std::vector<TToken>& tokens) {
    if (tokens.size() < 2 || !tokens[1].Quoted || tokens[1].HasValue)
      r.Fail(tokens.size() < 2 ? tokens[0].Column : tokens[1].Column,
             "picture: the image file name in double quotes expected");
    const std::string file = tokens[1].Key;
    // A name starting with a slash is used as it is; others are taken relative to the folder of
    // the description, so "a.png" named in "docs/x" is loaded from "docs/a.png".
    const std::string path = (!file.empty() && file[0] == '/') ? file : folder_ + file;
    TPicture picture;
    try {
      picture.LoadFromFile(path);
    } catch (const std::exception& e) {
      // Gives a load failure the line and column of the file name, so the caller gets an
      // EDescriptionError here as for other mistakes in the line.
      r.Fail(tokens[1].Column, "picture \"" + file + "\" cannot be read: " + e.what());
    }
    // The item gets a clone because picture, a local variable, is destroyed when this method ends.
    auto item = std::make_unique<TKDGraphicItemInfo>(nullptr, picture.Graphic()->Clone(),
                                                     static_cast<uint8_t>(kdvaOnBaseline));
    // Keeps the name as written in the description, without the folder put before it.
    item->SourceFileName = file;
    TCommon c;
    std::string name;
    for (size_t k = 2; k < tokens.size(); ++k) {
      const TToken& t = tokens[k];
      if (Common(r, t, c)) continue;
      if (t.Key == "width" && t.HasValue)
        item->DisplayWidth = ParseMeasure(r, t.Value, t.Column, "width");
      else if (t.Key == "height" && t.HasValue)
        item->DisplayHeight = ParseMeasure(r, t.Value, t.Column, "height");
      else if (t.Key == "spacing" && t.HasValue)
        item->Spacing = ParseMeasure(r, t.Value, t.Column, "spacing");
      else if (t.Key == "vshift" && t.HasValue)
        item->VShift = ParseMeasure(r, t.Value, t.Column, "vshift", -KDMaxMeasure);
      else if (t.Key == "vshiftabs" && !t.HasValue)
        item->VShiftAbs = true;
      else if (t.Key == "name" && t.HasValue)
        name = t.Value;
      else if (t.Key == "valign" && t.HasValue) {
        if (!VAlignByName(t.Value, item->VAlign))
          r.Fail(t.Column, "valign: baseline, centred, linetop, linebottom or linemiddle expected");
      } else {
        Unknown(r, t, "picture");
      }
    }
    // Until AppendItem the item belongs to the unique_ptr, so a failure here or in an argument
    // above frees it and leaves data_ without a half-set picture.
    CheckCommon(r, tokens[0], c);
    item->ParaNo = c.Joined ? -1 : c.ParaNo;
    if (c.NewLine) item->SetNewLine(true);
    data_.AppendItem(name, std::move(item));
  }

  void Tab(const TLineReader& r, const std::vector<TToken>& tokens) {
    TCommon c;
    for (size_t k = 1; k < tokens.size(); ++k)
      if (!Common(r, tokens[k], c)) Unknown(r, tokens[k], "tab");
    CheckCommon(r, tokens[0], c);
    auto item = std::make_unique<TKDTabItemInfo>(nullptr);
    item->ParaNo = c.Joined ? -1 : c.ParaNo;
    if (c.NewLine) item->SetNewLine(true);
    data_.AppendItem("", std::move(item));
  }

  TCustomKDFormattedData& data_;
  TKDStyle& style_;
  std::string folder_;
  std::string styleText_;
  // styleDepth_ counts the blocks still open and is above 0 only inside the style sheet.
  // styleLine_ is the line of its "object", the base for error positions.
  int32_t styleDepth_ = 0, styleLine_ = 0;
  bool stylePicture_ = false, styleRead_ = false;
};

}  // namespace

void ReadDescription(const std::string& FileName, const std::string& Text,
                     TCustomKDFormattedData& Data, TKDStyle& Style) {
  // Data keeps a pointer to Style, so Style must live as long as Data's view settings use it.
  Data.View.Style = &Style;
  TReader reader(FileName, Data, Style);
  int32_t lineNo = 0;
  size_t pos = 0;
  // With <= a text that ends in a line break yields one more empty line, and an empty text yields
  // one. For "a\nb" pos is 0, then 2, then 4, which is past the size 3 and ends the loop.
  while (pos <= Text.size()) {
    size_t end = Text.find('\n', pos);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(pos, end - pos);
    // Drops the carriage return of a CRLF line end, which would otherwise become part of the last
    // word or value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNo;
    if (reader.InStyleBlock())
      reader.StyleLine(line);
    else
      reader.Line(line, lineNo);
    pos = end + 1;
  }
  reader.EndOfText();
}

// Copies margins, text width limits, wrapping, line length and direction. ClientWidth,
// ClientHeight, Style and the options are not passed on here, so a caller that needs them in the
// viewer has to see to them separately.
void ApplyViewSettings(TKeldoc& Viewer, const TKDViewSettings& View) {
  Viewer.LeftMargin = View.LeftMargin;
  Viewer.RightMargin = View.RightMargin;
  Viewer.TopMargin = View.TopMargin;
  Viewer.BottomMargin = View.BottomMargin;
  Viewer.MinTextWidth = View.MinTextWidth;
  Viewer.MaxTextWidth = View.MaxTextWidth;
  Viewer.WordWrap = View.WordWrap;
  Viewer.MaxLength = View.MaxLength;
  Viewer.SetBiDiMode(View.BiDiMode);
}

}  // namespace kd
