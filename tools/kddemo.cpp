// A small window showing the platform layer at work: text in a few fonts and styles, a tiled
// bitmap and the patterned lines of DrawStyledHLine, all drawn through TCanvas into a TBitmap
// and shown in a QWidget.
//
//   kddemo                     opens the window
//   kddemo --screenshot FILE   renders the window once into the PNG file FILE and exits
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/qt/QtCanvas.h"
#include "render/KDFuncs.h"

namespace {

// The bitmap and the window share this size. The drawing functions use fixed coordinates, with
// styled lines reaching x = 290 + 256 = 546, so a smaller size would cut them off.
constexpr int kWidth = 560, kHeight = 360;

// Sets all four font properties on each call, so no style or colour is left over from the previous
// text on the same canvas.
void SetFont(kd::TCanvas& c, const char* name, int32_t height, kd::TFontStyles style,
             kd::TColor color = kd::clWindowText) {
  c.Font().SetName(name);
  c.Font().SetHeight(height);
  c.Font().SetStyle(style);
  c.Font().SetColor(color);
}

// A 16 x 16 tile: a framed diamond on a light ground, drawn with the canvas's shapes.
std::unique_ptr<kd::TBitmap> MakeTile() {
  auto tile = std::make_unique<kd::TBitmap>(16, 16, kd::pf24bit);
  kd::TCanvas& c = tile->Canvas();
  // Painted from back to front: ground, diamond, frame, dot. The colours are set again before each
  // shape because the canvas keeps the last ones.
  c.Brush().Color = kd::RGB(230, 238, 250);
  c.FillRect(kd::Rect(0, 0, 16, 16));
  c.Pen().Color = kd::RGB(70, 110, 180);
  c.Brush().Color = kd::RGB(150, 180, 230);
  c.Polygon({{8, 1}, {15, 8}, {8, 15}, {1, 8}});
  c.Brush().Color = kd::RGB(200, 210, 230);
  c.FrameRect(kd::Rect(0, 0, 16, 16));
  c.Pen().Color = kd::clWhite;
  c.Brush().Color = kd::clWhite;
  c.Ellipse(6, 6, 11, 11);
  tile->ReleaseCanvas();
  return tile;
}

void DrawText(kd::TCanvas& c) {
  using namespace kd;
  c.Brush().Style = bsClear;
  SetFont(c, "Arial", -22, {fsBold}, RGB(30, 60, 120));
  c.TextOut(16, 12, "Keldoc platform layer");
  struct Sample {
    const char* Font;
    TFontStyles Style;
    const char* Text;
  } samples[] = {
      {"Arial", {}, "Arial regular: measured and painted to the pixel"},
      {"Arial", {fsBold}, "Arial bold"},
      {"Arial", {fsItalic}, "Arial italic"},
      {"Arial", {fsUnderline}, "Arial underlined"},
      {"Arial", {fsStrikeOut}, "Arial struck out"},
      {"Times New Roman", {}, "Times New Roman: \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC 1\xC2\xBD"},
      {"Courier New", {fsBold}, "Courier New bold: fixed pitch"},
  };
  int32_t y = 48;
  for (const Sample& s : samples) {
    SetFont(c, s.Font, -15, s.Style);
    c.TextOut(16, y, s.Text);
    // Measured with the font just set, so y moves down by that sample's own height plus a gap of 2
    // pixels. The call has to stay after SetFont.
    y += c.TextExtent(s.Text).cy + 2;
  }
  // Opaque text on a highlight, with extra character spacing.
  SetFont(c, "Arial", -15, {}, clHighlightText);
  c.Brush().Style = bsSolid;
  c.Brush().Color = clHighlight;
  c.SetTextCharacterExtra(2);
  c.TextOut(16, y + 4, "Selected text, spaced");
  // The spacing stays on the canvas until changed; without this reset the labels of DrawLines
  // would be spaced too.
  c.SetTextCharacterExtra(0);
}

void DrawTiles(kd::TCanvas& c, const kd::TBitmap& tile) {
  const kd::TRect area = kd::Rect(380, 48, 540, 176);
  // Saving and restoring the state keeps the clip from limiting later drawing. Tiles of 16 x 16
  // fill the 160 x 128 area as 10 x 8 whole tiles; with a size that does not divide it, the clip
  // cuts the overhang.
  const int32_t state = c.SaveState();
  c.IntersectClipRect(area);
  for (int32_t y = area.Top; y < area.Bottom; y += tile.Height())
    for (int32_t x = area.Left; x < area.Right; x += tile.Width()) c.Draw(x, y, tile);
  c.RestoreState(state);
  c.Brush().Style = kd::bsSolid;
  c.Brush().Color = kd::clBtnShadow;
  c.FrameRect(area);
}

void DrawLines(kd::TCanvas& c) {
  using namespace kd;
  struct Line {
    TKDLineKind Kind;
    const char* Name;
  } lines[] = {
      {kdlkSolid, "solid"},   {kdlkDots, "dots"},        {kdlkShortDashes, "short dashes"},
      {kdlkDashes, "dashes"}, {kdlkDashDot, "dash dot"}, {kdlkDashDotDot, "dash dot dot"},
  };
  // Indexed by the same i as lines, so both tables need the same length and order. The thin line
  // gets this value, the thick one 0.
  static const int32_t periods[] = {0, 0, 4, 12, 14, 16};
  SetFont(c, "Arial", -13, {});
  c.Brush().Style = bsClear;
  int32_t y = 258;
  c.TextOut(16, 222, "DrawStyledHLine: thickness 1 with periods, thickness 3 without");
  for (size_t i = 0; i < std::size(lines); ++i) {
    const Line& l = lines[i];
    // Two columns and three rows: i = 3 gives row 258 + 1 * 32 = 290 and left = 290, so its lines
    // run from x = 386 to 546.
    const int32_t row = y + static_cast<int32_t>(i / 2) * 32;
    const int32_t left = i % 2 == 0 ? 16 : 290;
    c.Brush().Style = bsClear;
    c.TextOut(left, row - 8, l.Name);
    DrawStyledHLine(c, RGB(180, 40, 40), l.Kind, 1, left + 96, left + 256, row, periods[i]);
    DrawStyledHLine(c, RGB(40, 110, 60), l.Kind, 3, left + 96, left + 256, row + 10, 0);
  }
}

std::unique_ptr<kd::TBitmap> Render() {
  auto bmp = std::make_unique<kd::TBitmap>(kWidth, kHeight, kd::pf32bit);
  kd::TCanvas& c = bmp->Canvas();
  c.Brush().Color = kd::clWindow;
  c.FillRect(kd::Rect(0, 0, kWidth, kHeight));
  DrawText(c);
  // The temporary tile lives until the end of this statement, so it outlasts the DrawTiles call.
  DrawTiles(c, *MakeTile());
  DrawLines(c);
  bmp->ReleaseCanvas();
  return bmp;
}

class DemoWindow : public QWidget {
 public:
  explicit DemoWindow(QImage image) : image_(std::move(image)) {
    setWindowTitle("Keldoc platform demo");
    // Reads image_, because the parameter image has already been moved from. The fixed size keeps
    // the window exactly filled by the unscaled image.
    setFixedSize(image_.size());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image_);
  }

 private:
  QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  for (int i = 1; i < argc; ++i) {
    // A trailing --screenshot without a file fails the i + 1 test and ends in the usage message.
    // The loop runs before QApplication sees the arguments, so Qt's own options end there too.
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--screenshot FILE]\n", argv[0]);
      return 2;
    }
  }
  // Qt needs the application object before the first widget, and Install comes before Render makes
  // the first bitmap.
  QApplication app(argc, argv);
  kd::qt::Install();
  DemoWindow window(kd::qt::ToQImage(*Render()));
  if (screenshot) {
    // Through the widget, so the file shows what the window shows.
    if (!window.grab().save(QString::fromLocal8Bit(screenshot), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", screenshot);
      return 1;
    }
    return 0;
  }
  window.show();
  return app.exec();
}
