// kdformat --png: background settings and painting a view into a PNG file.
#include "tools/kdformat/KDPaintView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

#include "platform/qt/QtCanvas.h"
#include "render/KDOffscreen.h"
#include "tools/kdformat/KDDescription.h"

namespace kd {

namespace {

std::string Trim(const std::string& s) {
  // The kept text is the half-open range from a to b; in an all-blank string a meets b and the
  // result is empty.
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Tries a colour name first, then #RRGGBB, then a number. Line and column serve only to place the
// error.
TColor ParseColor(const std::string& v, int32_t line, int32_t column) {
  TColor c = clNone;
  if (IdentToColor(v, c)) return c;
  char* end = nullptr;
  if (v.size() == 7 && v[0] == '#') {
    // "#FF8000" is read as 0xFF8000, which the shifts and casts split into 0xFF, 0x80 and 0x00.
    // The end check refuses a tail that isn't hexadecimal, as in "#12345G".
    const unsigned long rgb = std::strtoul(v.c_str() + 1, &end, 16);
    if (*end == '\0')
      return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                 static_cast<uint8_t>(rgb));
  } else if (!v.empty()) {
    // Base 0 takes decimal, 0x hexadecimal and octal with a leading 0, so "010" is 8. The range
    // admits both spellings of a 32-bit value: -1 and 4294967295 give the same colour.
    const long long n = std::strtoll(v.c_str(), &end, 0);
    if (*end == '\0' && n >= INT32_MIN && n <= UINT32_MAX)
      return static_cast<TColor>(static_cast<uint32_t>(n));
  }
  throw EDescriptionError(line, column,
                          "not a colour: " + v +
                              " (a name such as clWindow, "
                              "#RRGGBB or a number)");
}

TBackgroundStyle ParseStyle(const std::string& v, int32_t line, int32_t column) {
  // The position of a name is cast straight to TBackgroundStyle, so this list must keep the order
  // of the enumeration.
  static const char* const names[] = {"bsNoBitmap",         "bsStretched",  "bsTiled",
                                      "bsTiledAndScrolled", "bsCentered",   "bsTopLeft",
                                      "bsTopRight",         "bsBottomLeft", "bsBottomRight"};
  for (size_t i = 0; i < std::size(names); ++i)
    if (v == names[i]) return static_cast<TBackgroundStyle>(i);
  throw EDescriptionError(line, column, "unknown background style " + v);
}

}  // namespace

std::string ExtractBackgroundSettings(const std::string& Text, TKDBackgroundSettings& Settings) {
  std::string rest;
  size_t pos = 0;
  int32_t lineNo = 0;
  // The comparison includes the end so that the empty line after a final newline is also visited.
  // The result holds as many newlines as Text, which keeps later line numbers right.
  while (pos <= Text.size()) {
    size_t eol = Text.find('\n', pos);
    const bool last = eol == std::string::npos;
    if (last) eol = Text.size();
    const std::string line = Text.substr(pos, eol - pos);
    ++lineNo;
    const size_t eq = line.find('=');
    const std::string name = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
    if (name == "Color" || name == "BackgroundStyle" || name == "BackgroundBitmap") {
      std::string value = line.substr(eq + 1);
      const size_t start = value.find_first_not_of(" \t");
      // The 1-based column of the value: one step past the '=' and one more for counting from 1.
      // In "Color = red" eq is 6 and start is 1, which gives 9.
      const int32_t column =
          static_cast<int32_t>(eq + 2 + (start == std::string::npos ? 0 : start));
      // A comment may follow a colour or style ("#RRGGBB" itself starts with '#').
      if (name != "BackgroundBitmap") {
        // The search starts behind the first character of the value, so in "#FF0000 # sky" the
        // colour's own '#' stays and the second one starts the comment.
        const size_t hash = value.find('#', start == std::string::npos ? 0 : start + 1);
        if (hash != std::string::npos) value.resize(hash);
      }
      value = Trim(value);
      if (name == "Color") {
        Settings.Color = ParseColor(value, lineNo, column);
      } else if (name == "BackgroundStyle") {
        Settings.Style = ParseStyle(value, lineNo, column);
      } else {
        // The name ends at the second quote and the rest of the line is ignored, so a comment may
        // follow it. An empty pair of quotes passes and means no picture.
        if (value.size() < 2 || value.front() != '"' || value.find('"', 1) == std::string::npos)
          throw EDescriptionError(lineNo, column, "BackgroundBitmap needs a file name in quotes");
        Settings.BitmapFile = value.substr(1, value.find('"', 1) - 1);
        // The place is kept because the picture is only opened later, in ApplyBackgroundSettings,
        // which reports a failure there.
        Settings.BitmapLine = lineNo;
        Settings.BitmapColumn = column;
      }
    } else {
      rest += line;
    }
    if (last) break;
    rest += '\n';
    pos = eol + 1;
  }
  return rest;
}

void ApplyBackgroundSettings(const TKDBackgroundSettings& Settings, const std::string& FileName,
                             TKDViewData& Data) {
  Data.Color = Settings.Color;
  Data.Background.Style = Settings.Style;
  if (Settings.BitmapFile.empty()) return;
  std::string path = Settings.BitmapFile;
  // For "docs/a.kdd" the picture "sky.png" becomes "docs/sky.png". When FileName has no slash, the
  // name stays relative to the working directory.
  if (path[0] != '/') {
    const size_t slash = FileName.rfind('/');
    if (slash != std::string::npos) path = FileName.substr(0, slash + 1) + path;
  }
  try {
    TPicture picture;
    picture.LoadFromFile(path);
    const TGraphic* g = picture.Graphic();
    const TBitmap* pixels = g ? g->AsBitmap32() : nullptr;
    if (!pixels) throw EInvalidGraphic("the picture is empty");
    if (const auto* bmp = dynamic_cast<const TBitmap*>(g))
      Data.Background.Image->Assign(*bmp);
    else
      Data.Background.Image->Assign(*pixels);
  } catch (const Exception& e) {
    throw EDescriptionError(Settings.BitmapLine, Settings.BitmapColumn,
                            "cannot read the background picture " + path + ": " + e.what());
  }
}

std::string PaintViewToPng(TKDViewData& Data, int32_t X, int32_t Y, const std::string& File) {
  const int32_t w = Data.GetClientWidth(), h = Data.GetClientHeight();
  if (w <= 0 || h <= 0) return "the client area is empty";
  // The inner max keeps the upper bound from dropping below 0, which std::clamp requires. With
  // content 1000 wide and a client width of 292, an X of 800 becomes 708; with content 200 wide it
  // becomes 0. The sizes come from formatting, so Data must be formatted first.
  Data.HorzOffset = std::clamp(X, 0, std::max(0, Data.GetContentWidth() - w));
  Data.VertOffset = std::clamp(Y, 0, std::max(0, Data.DocumentHeight - h));
  TBitmap view(w, h, pf32bit);
  TQtCanvas canvas(view);
  const std::string error = PaintOffscreen(Data, canvas, Rect(0, 0, w, h));
  if (!error.empty()) return "painting failed: " + error;
  try {
    TPngImage png;
    png.AssignBitmap(view);
    png.SaveToFile(File);
  } catch (const std::exception& e) {
    return "cannot write " + File + ": " + e.what();
  }
  return {};
}

}  // namespace kd
