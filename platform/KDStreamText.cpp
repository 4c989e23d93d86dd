// The text of a description: reading it into the tree (with the place of every part, so errors
// can name it) and printing a tree as text.
#include <strings.h>

#include <cstdio>

#include "platform/KDStreamTree.h"

namespace kd::stream {

namespace {

// An error found while reading the text; the parser adds the path it was reading.
struct SyntaxError {
  std::string Problem;
  Place At;
};

// Returns 0 to 15, or -1 for any other character, so callers test the sign to tell a digit from
// the end of a number or from an error.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The ranges are spelled out so that the result does not depend on the locale, and a byte above
// 0x7F, negative where char is signed, is simply refused.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Length of the valid UTF-8 sequence of two to four bytes at s[i], or 0.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t n = 0;
  // The second byte's range narrows for four lead bytes: E0 and F0 exclude overlong forms, ED
  // excludes surrogates, and F4 excludes code points above U+10FFFF. C0, C1 and F5 upwards are
  // refused as lead bytes.
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Must come before the continuation bytes are read, since a sequence cut off by the end of the
  // string would otherwise be read past it.
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

struct Token {
  enum Kind { End, Ident, Number, String, Symbol };
  Kind K = End;
  std::string Text;  // identifier or string contents; the symbol character
  int64_t Int = 0;
  Place At;
};

// Splits the text into tokens on demand with one token of lookahead. Once Peek has scanned, pos_
// already stands behind the peeked token, so reading raw characters is only correct when nothing
// is peeked.
class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  // The reference points at next_, which the next scan overwrites; callers must finish with it
  // before they read on. Next returns a copy instead. At the end of the text each scan yields End
  // again.
  const Token& Peek() {
    if (!peeked_) {
      next_ = Scan();
      peeked_ = true;
    }
    return next_;
  }
  Token Next() {
    Peek();
    peeked_ = false;
    return next_;
  }
  // Reads the hexadecimal digits of a { } block whose '{' has been read, and the '}'.
  std::string ReadHexBlock() {
    std::string bytes;
    // Holds the first digit of a pair until the second arrives, or -1 between bytes. White space
    // may separate the two digits, because skipping it leaves this value alone.
    int high = -1;
    Place highAt;
    for (;;) {
      if (pos_ >= s_.size())
        throw SyntaxError{"the description ends inside the data block ('}' is missing)", Here()};
      const char c = s_[pos_];
      if (c == '}') {
        if (high >= 0)
          throw SyntaxError{"the data has an odd number of hexadecimal digits", highAt};
        Advance();
        return bytes;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Advance();
        continue;
      }
      const int v = HexValue(c);
      if (v < 0)
        throw SyntaxError{"'" + std::string(1, c) + "' is not a hexadecimal digit", Here()};
      if (high < 0) {
        high = v;
        highAt = Here();
      } else {
        // For the digits 4 and A this appends 4 * 16 + 10 = 74, the byte 0x4A.
        bytes += static_cast<char>(high * 16 + v);
        high = -1;
      }
      Advance();
    }
  }
  Place Here() const { return {line_, column_}; }

 private:
  // Each step over a character goes through here, so that line and column stay in step with pos_.
  // Columns count bytes: a two-byte UTF-8 character moves the column by two. The caller must have
  // checked that pos_ is inside the text.
  void Advance() {
    if (s_[pos_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    ++pos_;
  }
  void SkipSpaceAndComments() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Advance();
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') Advance();
      } else {
        break;
      }
    }
  }
  Token Scan() {
    SkipSpaceAndComments();
    Token t;
    // Taken after the skipping, so the place is that of the token itself and not of the blanks or
    // comment before it.
    t.At = Here();
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    if (IsIdentStart(c)) {
      t.K = Token::Ident;
      while (pos_ < s_.size() && IsIdentChar(s_[pos_])) {
        t.Text += s_[pos_];
        Advance();
      }
      return t;
    }
    // A minus sign belongs to the number only when a digit follows directly; on its own it ends up
    // as an unexpected character.
    if ((c >= '0' && c <= '9') ||
        (c == '-' && pos_ + 1 < s_.size() && s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9'))
      return ScanNumber(t);
    if (c == '"') return ScanString(t);
    static const std::string symbols = "=:.,[]<>{}";
    if (symbols.find(c) != std::string::npos) {
      t.K = Token::Symbol;
      t.Text = std::string(1, c);
      Advance();
      return t;
    }
    throw SyntaxError{"unexpected character '" + std::string(1, c) + "'", t.At};
  }
  Token ScanNumber(Token& t) {
    t.K = Token::Number;
    bool negative = false;
    if (s_[pos_] == '-') {
      negative = true;
      Advance();
    }
    uint64_t v = 0;
    // The magnitude is gathered unsigned, and a negative number may go one further than a positive
    // one: 2^63 against 2^63 - 1. The limit holds for hexadecimal too, so 0xFFFFFFFFFFFFFFFF is
    // too large.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    bool hex = false;
    if (s_[pos_] == '0' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
      hex = true;
      Advance();
      Advance();
      if (pos_ >= s_.size() || HexValue(s_[pos_]) < 0)
        throw SyntaxError{"hexadecimal digits are expected after 0x", Here()};
    }
    const unsigned base = hex ? 16 : 10;
    while (pos_ < s_.size()) {
      const int d =
          hex ? HexValue(s_[pos_]) : (s_[pos_] >= '0' && s_[pos_] <= '9' ? s_[pos_] - '0' : -1);
      if (d < 0) break;
      // Tests before multiplying, so v never wraps. With v = 922337203685477580 and the positive
      // limit, the digit 7 gives a quotient equal to v and passes, while 8 gives one less and is
      // refused.
      if (v > (limit - static_cast<uint64_t>(d)) / base)
        throw SyntaxError{"the number is too large", t.At};
      v = v * base + static_cast<uint64_t>(d);
      Advance();
    }
    // Without this, 12ab would be read as the number 12 followed by an identifier ab.
    if (pos_ < s_.size() && IsIdentChar(s_[pos_]))
      throw SyntaxError{"'" + std::string(1, s_[pos_]) + "' cannot follow a number", Here()};
    // Negates in unsigned arithmetic, because the magnitude 2^63 has no positive int64_t to
    // negate; it becomes the smallest int64_t.
    t.Int = negative ? static_cast<int64_t>(~v + 1) : static_cast<int64_t>(v);
    return t;
  }
  Token ScanString(Token& t) {
    t.K = Token::String;
    Advance();  // the opening quote
    for (;;) {
      // A string may not span lines, so a forgotten quote is reported where the string began
      // instead of swallowing the following lines. QuoteString writes line breaks as \n or \r to
      // match.
      if (pos_ >= s_.size() || s_[pos_] == '\n')
        throw SyntaxError{"the string is not closed (a '\"' is missing before the end of the line)",
                          t.At};
      const char c = s_[pos_];
      if (c == '"') {
        Advance();
        return t;
      }
      if (c != '\\') {
        t.Text += c;
        Advance();
        continue;
      }
      const Place escapeAt = Here();
      Advance();
      // A backslash as the last character yields NUL here, which the default case reports as an
      // unknown escape.
      const char e = pos_ < s_.size() ? s_[pos_] : '\0';
      switch (e) {
        case '\\':
        case '"':
          t.Text += e;
          break;
        case 'n':
          t.Text += '\n';
          break;
        case 'r':
          t.Text += '\r';
          break;
        case 't':
          t.Text += '\t';
          break;
        case 'x': {
          // pos_ is on the x, so the digits are one and two further on. The two Advance calls
          // below plus the shared one after the switch step over all three characters. Exactly two
          // digits are taken: \x41B is the byte 0x41 followed by the letter B.
          const int hi = pos_ + 1 < s_.size() ? HexValue(s_[pos_ + 1]) : -1;
          const int lo = pos_ + 2 < s_.size() ? HexValue(s_[pos_ + 2]) : -1;
          if (hi < 0 || lo < 0) throw SyntaxError{"\\x needs two hexadecimal digits", escapeAt};
          t.Text += static_cast<char>(hi * 16 + lo);
          Advance();
          Advance();
          break;
        }
        default:
          throw SyntaxError{"unknown escape '\\" + std::string(1, e) + "' in a string", escapeAt};
      }
      Advance();
    }
  }

  // Only a reference, so the text must outlive the lexer. Parse meets this by using its Parser up
  // within the call.
  const std::string& s_;
  size_t pos_ = 0;
  int32_t line_ = 1, column_ = 1;
  Token next_;
  bool peeked_ = false;
};

// Recursive descent over the lexer's tokens. Each level sets path_ before it reads, and nothing
// restores it when an error is thrown, so ParseRoot finds in it the part that was being read.
class Parser {
 public:
  explicit Parser(const std::string& text) : lex_(text) {}

  Object ParseRoot() {
    try {
      const Token& t = lex_.Peek();
      if (!IsWord(t, "object")) Fail("the description must start with 'object'", t.At);
      Object root = ParseObject("");
      const Token& rest = lex_.Peek();
      // Only blanks and comments may follow the root's 'end'; a second root object is refused.
      if (rest.K != Token::End) Fail("text follows the end of the root object", rest.At);
      return root;
    } catch (const SyntaxError& e) {
      throw EKDReadError(e.Problem, path_, e.At.Line, e.At.Column);
    }
  }

 private:
  // Being noreturn, this lets ParseValue end without a return and lets its End case stand without
  // a break.
  [[noreturn]] void Fail(const std::string& problem, Place at) { throw SyntaxError{problem, at}; }
  // Keywords match in any letter case, so END closes an object as well as end does.
  static bool IsWord(const Token& t, const char* word) {
    return t.K == Token::Ident && strcasecmp(t.Text.c_str(), word) == 0;
  }
  static bool IsSymbol(const Token& t, char c) { return t.K == Token::Symbol && t.Text[0] == c; }
  [[noreturn]] void Truncated(const std::string& missing, Place at) {
    Fail("the description ends too early (" + missing + " is missing)", at);
  }
  std::string ExpectIdent(const std::string& what) {
    Token t = lex_.Next();
    if (t.K == Token::End) Truncated(what, t.At);
    if (t.K != Token::Ident) Fail(what + " is expected", t.At);
    return t.Text;
  }
  void ExpectSymbol(char c, const std::string& context) {
    Token t = lex_.Next();
    const std::string what = "'" + std::string(1, c) + "'";
    if (t.K == Token::End) Truncated(what, t.At);
    if (!IsSymbol(t, c)) Fail(what + " is expected " + context, t.At);
  }

  // Objects and collections nest; a limit keeps hostile input from exhausting the stack.
  static constexpr int kMaxDepth = 100;
  // Counts one level for each open object or collection, both against the same limit: 100 may be
  // open at once and the next one fails. The destructor gives the level back when the object or
  // collection is done.
  struct DepthGuard {
    DepthGuard(Parser& p, Place at) : p_(p) {
      if (++p_.depth_ > kMaxDepth) p_.Fail("the description is nested too deeply", at);
    }
    ~DepthGuard() { --p_.depth_; }
    Parser& p_;
  };

  // The caller has peeked the 'object' word, which is consumed here unchecked. An error in the
  // header is reported under the parent's path, since this object's own name is not known yet.
  Object ParseObject(const std::string& parentPath) {
    Object obj;
    obj.At = lex_.Next().At;  // 'object'
    DepthGuard guard(*this, obj.At);
    path_ = parentPath.empty() ? "object" : parentPath;
    const std::string first = ExpectIdent("the component's name or class");
    // The first identifier is a name only if a colon follows: "object Ok: TButton" has both, while
    // "object TButton" has a class and an empty name.
    if (IsSymbol(lex_.Peek(), ':')) {
      lex_.Next();
      obj.Name = first;
      obj.Class = ExpectIdent("the component's class");
    } else {
      obj.Class = first;
    }
    const std::string self = obj.Name.empty() ? obj.Class : obj.Name;
    const std::string myPath = parentPath.empty() ? self : parentPath + "." + self;
    for (;;) {
      // Set again on each round, because reading a child or a property leaves path_ pointing
      // deeper.
      path_ = myPath;
      const Token& t = lex_.Peek();
      if (t.K == Token::End) Truncated("the 'end' of " + self, t.At);
      // 'end' and 'object' are tested before the general identifier case, so at the start of an
      // entry they are not taken as property names.
      if (IsWord(t, "end")) {
        lex_.Next();
        return obj;
      }
      if (IsWord(t, "object")) {
        obj.Children.push_back(ParseObject(myPath));
        continue;
      }
      if (t.K != Token::Ident) Fail("a property name, 'object' or 'end' is expected", t.At);
      obj.Props.push_back(ParseProperty(myPath));
    }
  }

  // The caller has checked that the next token is an identifier. A dotted name is split into
  // parts, so Font.Size = 8 gives the path Font, Size, and path_ grows with it so that an error
  // names the exact sub-property.
  Property ParseProperty(const std::string& ownerPath) {
    Property p;
    Token t = lex_.Next();
    p.At = t.At;
    p.Path.push_back(t.Text);
    path_ = ownerPath + "." + t.Text;
    while (IsSymbol(lex_.Peek(), '.')) {
      lex_.Next();
      p.Path.push_back(ExpectIdent("a property name after '.'"));
      path_ += "." + p.Path.back();
    }
    ExpectSymbol('=', "after the property name");
    p.V = ParseValue();
    return p;
  }

  Value ParseValue() {
    Token t = lex_.Next();
    Value v;
    v.At = t.At;
    switch (t.K) {
      case Token::End:
        Truncated("the value", t.At);
      case Token::Number:
        v.K = Value::Integer;
        v.Int = t.Int;
        return v;
      case Token::String:
        v.K = Value::String;
        v.Text = std::move(t.Text);
        return v;
      case Token::Ident:
        if (IsWord(t, "nil")) {
          v.K = Value::Nil;
          return v;
        }
        v.Text = std::move(t.Text);
        // An identifier is a graphic only if '{' follows. Next consumes the brace and leaves
        // nothing peeked, so ReadHexBlock starts right behind it; another Peek here would scan the
        // first digits as a token and lose them.
        if (IsSymbol(lex_.Peek(), '{')) {
          lex_.Next();
          v.K = Value::Graphic;
          v.Data = lex_.ReadHexBlock();
          return v;
        }
        v.K = Value::Ident;
        return v;
      case Token::Symbol:
        break;
    }
    if (IsSymbol(t, '[')) return ParseSet(v);
    if (IsSymbol(t, '<')) return ParseItems(v);
    if (IsSymbol(t, '{')) Fail("a picture needs its graphic class before '{'", t.At);
    Fail("a value is expected after '='", t.At);
  }

  // Members and MemberPlaces grow together, so the same index gives a member and its place.
  // Duplicates are kept, [] is an empty set, and a comma before ']' fails because a member must
  // follow it.
  Value ParseSet(Value& v) {
    v.K = Value::Set;
    if (IsSymbol(lex_.Peek(), ']')) {
      lex_.Next();
      return v;
    }
    for (;;) {
      Token m = lex_.Next();
      if (m.K == Token::End) Truncated("']'", m.At);
      if (m.K != Token::Ident) Fail("a set member is expected", m.At);
      v.Members.push_back(m.Text);
      v.MemberPlaces.push_back(m.At);
      Token sep = lex_.Next();
      if (IsSymbol(sep, ']')) return v;
      if (sep.K == Token::End) Truncated("']'", sep.At);
      if (!IsSymbol(sep, ',')) Fail("',' or ']' is expected in a set", sep.At);
    }
  }

  Value ParseItems(Value& v) {
    DepthGuard guard(*this, v.At);
    v.K = Value::Items;
    // Kept because ParseProperty overwrites path_ while the items are read.
    const std::string collectionPath = path_;
    for (;;) {
      path_ = collectionPath;
      Token t = lex_.Next();
      if (t.K == Token::End) Truncated("the '>' that closes the collection", t.At);
      if (IsSymbol(t, '>')) return v;
      if (!IsWord(t, "item")) Fail("'item' or '>' is expected in a collection", t.At);
      Item item;
      item.At = t.At;
      // The size before the item is added is its zero-based index, so the first item of
      // Form.Columns is Form.Columns[0].
      const std::string itemPath = collectionPath + "[" + std::to_string(v.List.size()) + "]";
      for (;;) {
        path_ = itemPath;
        const Token& p = lex_.Peek();
        if (p.K == Token::End) Truncated("the 'end' of the item", p.At);
        if (IsWord(p, "end")) {
          lex_.Next();
          break;
        }
        if (p.K != Token::Ident) Fail("a property name or 'end' is expected in an item", p.At);
        item.Props.push_back(ParseProperty(itemPath));
      }
      v.List.push_back(std::move(item));
    }
  }

  Lexer lex_;
  std::string path_;
  int depth_ = 0;
};

void Indent(std::string& out, int level) { out.append(static_cast<size_t>(level) * 2, ' '); }

void PrintValue(const Value& v, int level, std::string& out);

void PrintProperty(const Property& p, int level, std::string& out) {
  Indent(out, level);
  for (size_t i = 0; i < p.Path.size(); ++i) {
    if (i) out += '.';
    out += p.Path[i];
  }
  out += " = ";
  PrintValue(p.V, level, out);
  out += '\n';
}

// Appends the value without a line break after it; PrintProperty adds that. level is the
// property's own indentation, from which values of several lines indent their inner lines.
void PrintValue(const Value& v, int level, std::string& out) {
  static const char digits[] = "0123456789ABCDEF";
  switch (v.K) {
    case Value::Integer:
      if (v.Hex) {
        char buf[16];
        // Writes the low 32 bits as eight digits, so 255 becomes 0x000000FF. Prefix, digits and
        // terminator take 11 of the 16 bytes.
        std::snprintf(buf, sizeof buf, "0x%08X",
                      static_cast<unsigned>(static_cast<uint32_t>(v.Int)));
        out += buf;
      } else {
        out += std::to_string(v.Int);
      }
      return;
    case Value::String:
      out += QuoteString(v.Text);
      return;
    case Value::Ident:
      out += v.Text;
      return;
    case Value::Nil:
      out += "nil";
      return;
    case Value::Set:
      out += '[';
      for (size_t i = 0; i < v.Members.size(); ++i) {
        if (i) out += ", ";
        out += v.Members[i];
      }
      out += ']';
      return;
    case Value::Items:
      out += '<';
      // Each item starts with the line break, so an empty collection prints as <> and the closing
      // '>' stands on the same line as the last item's end.
      for (const Item& item : v.List) {
        out += '\n';
        Indent(out, level + 1);
        out += "item\n";
        for (const Property& p : item.Props) PrintProperty(p, level + 2, out);
        Indent(out, level + 1);
        out += "end";
      }
      out += '>';
      return;
    case Value::Graphic: {
      out += v.Text + " {";
      const size_t perLine = 32;
      for (size_t i = 0; i < v.Data.size(); ++i) {
        // Breaks before bytes 0, 32, 64 and so on, giving up to 64 digits a line. ReadHexBlock
        // skips the breaks and the indentation.
        if (i % perLine == 0) {
          out += '\n';
          Indent(out, level + 1);
        }
        // Unsigned, since a negative char would give a negative index into digits.
        const auto b = static_cast<unsigned char>(v.Data[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
      }
      out += '\n';
      Indent(out, level);
      out += '}';
      return;
    }
  }
}

// Properties come before children. The parser accepts them mixed, but the tree keeps two separate
// lists, so printing keeps the order within each list and not between them.
void PrintObject(const Object& obj, int level, std::string& out) {
  Indent(out, level);
  out += "object ";
  out += obj.Name.empty() ? obj.Class : obj.Name + ": " + obj.Class;
  out += '\n';
  for (const Property& p : obj.Props) PrintProperty(p, level + 1, out);
  for (const Object& c : obj.Children) PrintObject(c, level + 1, out);
  Indent(out, level);
  out += "end\n";
}

}  // namespace

Object Parse(const std::string& text) { return Parser(text).ParseRoot(); }

std::string Print(const Object& root) {
  std::string out;
  PrintObject(root, 0, out);
  return out;
}

// Printable ASCII and whole UTF-8 characters stand as they are; everything else is escaped, so
// a description is always valid UTF-8 and any 8-bit string survives.
std::string QuoteString(const std::string& s) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (const size_t n = c >= 0x80 ? Utf8SequenceLength(s, i) : 0; n > 0) {
      out.append(s, i, n);
      i += n;
      continue;
    } else {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    ++i;
  }
  out += '"';
  return out;
}

bool IsIdentifier(const std::string& s) {
  // The empty test comes first so that s[0] is a real character. The character tests are the ones
  // Scan uses, which keeps both in agreement on what an identifier is.
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (const char c : s)
    if (!IsIdentChar(c)) return false;
  return true;
}

// Ignores letter case, with the same comparison the parser uses for its keywords.
bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace kd::stream
