// The viewer control: painting. The document paints itself through its data (off-screen, one
// copy); while designing, or without a style sheet, a design text is painted instead.
#include <cstdio>
#include <string>
#include <vector>

#include "control/Keldoc.h"

namespace kd {

std::string TCustomKeldoc::DesignText() const {
  std::string text = Name();
  text += ':';
  text += ClassName();
  text += ' ';
  text += KDVersionText;
  text += " (";
  text += KDSiteAddress;
  text += ')';
  return text;
}

std::string TCustomKeldoc::NoStyleText() const {
  return std::string("Style is not defined") + '\r' + "Create a TKDStyle object and assign it to " +
         Name() + ".Style";
}

void TCustomKeldoc::WMPaint(TCanvas& Canvas, const TRect& Clip) {
  if (Designing()) {
    PaintDesignText(Canvas, Clip, DesignText());
    return;
  }
  if (style_ == nullptr) {
    PaintDesignText(Canvas, Clip, NoStyleText());
    return;
  }
  data_->PaintDocument(Canvas, Clip);
  if (OnPaint) OnPaint(this, Canvas, false);
}

namespace {

// Lines of Text broken at carriage returns (a following line feed belongs to the break) and
// at spaces so that each fits Width; a word wider than Width stands on a line of its own.
std::vector<std::string> WrapLines(TCanvas& Canvas, const std::string& Text, int32_t Width) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= Text.size()) {
    size_t end = Text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = Text.size();
    const std::string para = Text.substr(start, end - start);
    std::string line;
    size_t pos = 0;
    while (pos < para.size()) {
      size_t next = para.find(' ', pos);
      if (next == std::string::npos) next = para.size();
      const std::string word = para.substr(pos, next - pos);
      const std::string candidate = line.empty() ? word : line + ' ' + word;
      if (!line.empty() && Canvas.TextWidth(candidate) > Width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      pos = next + 1;
    }
    lines.push_back(line);
    if (end >= Text.size()) break;
    start = end + 1;
    if (Text[end] == '\r' && start < Text.size() && Text[start] == '\n') ++start;
  }
  return lines;
}

}  // namespace

void TCustomKeldoc::PaintDesignText(TCanvas& Canvas, const TRect& Clip, const std::string& Text) {
  Canvas.Brush().Color = EffectiveColor();
  Canvas.Brush().Style = bsSolid;
  Canvas.Pen().Color = Ctl3D() ? clWindow : clWindowText;
  TFont& font = Canvas.Font();
  font.SetName("MS Sans Serif");
  font.SetSize(8);
  font.SetStyle(TFontStyles());
  font.SetColor(clWindowText);
  Canvas.FillRect(Clip);
  const TRect client = Rect(0, 0, ClientWidth(), ClientHeight());
  if (client.Width() > 0 && client.Height() > 0) {
    const int32_t saved = Canvas.SaveState();
    Canvas.IntersectClipRect(client);
    TTextMetric tm;
    const int32_t lineHeight =
        Canvas.GetTextMetrics(tm) && tm.tmHeight > 0 ? tm.tmHeight : Canvas.TextExtent("Wg").cy;
    // The text is drawn on the filled background.
    Canvas.Brush().Style = bsClear;
    int32_t y = 0;
    for (const std::string& line : WrapLines(Canvas, Text, client.Width())) {
      if (y >= client.Bottom) break;
      Canvas.TextOut(0, y, line);
      y += lineHeight;
    }
    Canvas.RestoreState(saved);
  }
  if (!Ctl3D()) {
    Canvas.Brush().Color = clWindowText;
    Canvas.Brush().Style = bsSolid;
    Canvas.FrameRect(client);
  }
}

}  // namespace kd
