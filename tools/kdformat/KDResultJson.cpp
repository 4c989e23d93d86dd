// The formatting result as JSON, one drawing item or area per line so that results compare
// well as text.
#include <cstdio>
#include <sstream>
#include <string_view>

#include "document/KDUtf8.h"
#include "layout/CKDFData.h"
#include "tools/kdformat/KDDescription.h"

namespace kd {

namespace {

// A JSON string: well-formed UTF-8 passes through; every other byte becomes U+FFFD, the
// replacement character the viewer's canvas and the clipboard show for it.
std::string JsonString(const std::string& s) {
  // The opening quote goes in here and the closing one at the return, so callers add none.
  std::string out = "\"";
  const std::string_view v(s);
  for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const int32_t len = utf8::CharLength(v, i);
      // A well-formed character is copied whole. Otherwise just one byte is replaced and reading
      // resumes at the next, so a stray lead byte before "A" costs only itself and the "A"
      // survives.
      if (utf8::IsWellFormed(v, i, len)) {
        out.append(s, i, len);
        i += len;
      } else {
        utf8::Append(0xFFFD, out);
        ++i;
      }
      continue;
    }
    // Large enough for the longest escape: a backslash, "u", four digits and the terminator make 7
    // bytes.
    char buf[8];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

}  // namespace

// Reports the sizes and lists as they stand in Data, so formatting has to run before this call.
std::string FormatResultJson(const TCustomKDFormattedData& Data) {
  std::ostringstream o;
  o << "{\n"
    << "  \"DocumentWidth\": " << Data.DocumentWidth << ",\n"
    << "  \"TextWidth\": " << Data.TextWidth << ",\n"
    << "  \"DocumentHeight\": " << Data.DocumentHeight << ",\n"
    << "  \"DrawItems\": [";
  for (int32_t i = 0; i < Data.DrawItems.Count(); ++i) {
    const TKDDrawLineInfo& d = *Data.DrawItems[i];
    // The separator is written before an item rather than after it, so the last one has no
    // trailing comma.
    o << (i == 0 ? "\n" : ",\n") << "    {\"Left\": " << d.Left << ", \"Top\": " << d.Top
      << ", \"Width\": " << d.Width << ", \"Height\": " << d.Height << ", \"ItemNo\": " << d.ItemNo
      << ", \"Offset\": " << d.Offset << ", \"Length\": " << d.Length
      << ", \"SpaceAbove\": " << d.SpaceAbove << ", \"SpaceBelow\": " << d.SpaceBelow
      << ", \"BeginsLine\": " << (d.BeginsLine ? "true" : "false")
      << ", \"Text\": " << JsonString(Data.DrawItems.GetDrawItemText(i, Data.ItemList)) << "}";
  }
  // An empty list closes on the line that opened it, as "[]"; otherwise the bracket gets a line of
  // its own.
  o << (Data.DrawItems.Count() > 0 ? "\n  ],\n" : "],\n") << "  \"JumpAreas\": [";
  for (int32_t k = 0; k < Data.JumpList.Count(); ++k) {
    const TKDJumpInfo& a = *Data.JumpList[k];
    o << (k == 0 ? "\n" : ",\n") << "    {\"Left\": " << a.Left << ", \"Top\": " << a.Top
      << ", \"Width\": " << a.Width << ", \"Height\": " << a.Height
      << ", \"JumpIndex\": " << a.JumpIndex << ", \"DrawItemIndex\": " << a.DrawItemIndex
      << ", \"Cursor\": " << a.Cursor << "}";
  }
  // JumpAreas is the last member, so no comma follows its bracket, unlike that of DrawItems.
  o << (Data.JumpList.Count() > 0 ? "\n  ]\n" : "]\n") << "}\n";
  return o.str();
}

}  // namespace kd
