// Importing Markdown (CommonMark) into a document. The text is parsed by md4c; this importer
// only maps what the parser reports to items and style numbers.
//
// What becomes what:
//   headings 1-6         a paragraph of heading style n, marked by a checkpoint named by the
//                        heading's slug (MarkdownSlug), so "#slug" links can be followed
//   paragraphs           body paragraphs; soft breaks become spaces, hard breaks new lines
//   emphasis, strong     the text style's italic / bold variant
//   code spans           the monospace text style
//   code blocks          a monospace paragraph style that does not wrap, one line per line
//   block quotes, lists  one indentation level each; list items start with their marker
//                        ("•", "◦", "▪" by depth; "N." or "N)" numbered from the list's start)
//   links                jumps whose tag text is the address (the option kdoTagsArePChars)
//   images               picture items read from files relative to BaseFolder; a missing or
//                        unreadable image (or any address with a scheme) shows the style
//                        sheet's invalid picture; the alt text is kept in AltText
//   thematic breaks      horizontal lines
//   raw HTML             shown as monospace text, as written
// Bad UTF-8 becomes U+FFFD before parsing; character references are decoded.
//
// Style numbers are fixed (MakeMarkdownStyle builds the default sheet with them; a caller may
// give the viewer any sheet that has these numbers):
//   text style  KDMDTextStyle(kind, flags) = kind * 8 + flags, kind 0 body, 1-6 heading 1-6,
//               7 code; flags kdmdStrong 1, kdmdEmphasis 2, kdmdLink 4          (64 styles)
//   para style  body at indent level L (0-8): L; code block: 9 + L; the first paragraph of a
//               list item (hanging indent for its marker): 18 + L; heading n: 26 + n   (33 styles)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kd {

class TCustomKDData;
class TKDStyle;

enum : int32_t { kdmdStrong = 1, kdmdEmphasis = 2, kdmdLink = 4 };
enum : int32_t { kdmdBody = 0, kdmdCode = 7 };  // text style kinds; 1-6 are the headings
constexpr int32_t KDMDMaxLevel = 8;
constexpr int32_t KDMDIndentStep = 24;  // pixels per indentation level

constexpr int32_t KDMDTextStyle(int32_t Kind, int32_t Flags) { return Kind * 8 + Flags; }
constexpr int32_t KDMDBodyPara(int32_t Level) { return Level; }
constexpr int32_t KDMDCodePara(int32_t Level) { return 9 + Level; }
constexpr int32_t KDMDListItemPara(int32_t Level) { return 18 + Level; }
constexpr int32_t KDMDHeadingPara(int32_t Level) { return 26 + Level; }
constexpr int32_t KDMDTextStyleCount = 64, KDMDParaStyleCount = 33;

// Replaces Style's text and paragraph styles with the default Markdown sheet: body text Arial
// 10 pt, headings bold at 20, 16, 14, 12, 11 and 10 pt, code "Courier New" (Liberation Mono
// through fontconfig) on a light grey paragraph background, links blue and jumps.
void MakeMarkdownStyle(TKDStyle& Style);

struct TKDMarkdownOptions {
  // The folder images are found in (the Markdown file's folder); "" is the current folder.
  std::string BaseFolder;
  // Images larger than this are not read (the invalid picture shows instead).
  int64_t MaxImageBytes = 64 << 20;
};

// Adds the items of Markdown Text at the end of Data (call Data.Clear first to replace it).
// When Data has no items yet and its options lack kdoTagsArePChars, the option is set so that
// links carry their addresses; appended to a document with number tags, links carry none.
// Progress goes to Data.DoProgress (kdloLoading). Markdown never fails to parse.
void ImportMarkdown(TCustomKDData& Data, std::string_view Text,
                    const TKDMarkdownOptions& Options = {});

// The anchor name of a heading: letters and digits lower-cased (ASCII), spaces to "-", other
// ASCII punctuation except "-" and "_" dropped, other characters kept.
std::string MarkdownSlug(std::string_view HeadingText);

// Text with every byte sequence that is not UTF-8 replaced by U+FFFD, and whether Text is
// UTF-8 throughout (ValidUtf8 would change nothing).
std::string ValidUtf8(std::string_view Text);
bool IsValidUtf8(std::string_view Text);

}  // namespace kd
