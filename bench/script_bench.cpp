// Shaped-script benchmark: a full format of 10,000 paragraphs of Arabic (joined letters, right
// to left, shaped) and of Japanese (no spaces: every line breaks by the Unicode rules, glyphs
// from a fallback face), "Arial" 10 pt, text width 282 pixels, on the Qt canvas, beside
// QTextDocument laying out the same text with the same font and width, in the same run.
//
//   script_bench [--paragraphs N] [--joined KB]... [--font FAMILY]
//
// Prints for each script the paragraphs, drawing items and lines, the full format time, the
// QTextDocument layout time and their ratio. With --joined (repeatable) it formats instead one
// paragraph of KB kilobytes of joined Arabic letters without a space, each line a cut inside
// the one word, beside QTextDocument laying out the same paragraph. Times are medians of several
// runs taken in alternating rounds of both layouts. Build in Release, and pin it to one core
// (taskset), for meaningful figures.
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/KDBenchQtDocument.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr int32_t kTextWidth = 282, kMargins = 10;

// About 250 characters a paragraph from the words, joined by sep, sentences ended by stop.
std::vector<std::string> MakeParagraphs(int32_t n, const std::vector<std::string>& words,
                                        const std::string& sep, const std::string& stop,
                                        uint32_t seed) {
  uint32_t state = seed;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::vector<std::string> out;
  for (int32_t p = 0; p < n; ++p) {
    std::string text;
    int32_t chars = 0, inSentence = 0;
    while (chars < 250) {
      const std::string& w = words[next() % words.size()];
      if (!text.empty() && inSentence > 0) text += sep;
      text += w;
      chars += static_cast<int32_t>(w.size()) / 2 + 1;  // about two bytes a character
      if (++inSentence >= 6 + static_cast<int32_t>(next() % 6)) {
        text += stop;
        inSentence = 0;
      }
    }
    out.push_back(text + stop);
  }
  return out;
}

struct TRow {
  const char* Script;
  int32_t Paragraphs = 0, DrawItems = 0, Lines = 0;
  double Format = 0, QtLayout = 0;  // medians
};

double QtLayoutMs(const std::vector<std::string>& paras) {
  QTextDocument doc;
  kd::bench::SetUpQtDocument(doc);
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  for (size_t k = 0; k < paras.size(); ++k) {
    if (k > 0) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(paras[k]));
  }
  cursor.endEditBlock();
  const Clock::time_point t0 = Clock::now();
  doc.setTextWidth(kTextWidth);
  (void)doc.documentLayout()->documentSize();
  return Ms(Clock::now() - t0);
}

TRow Measure(const char* script, const std::vector<std::string>& paras, kd::TCanvas& canvas) {
  TRow row;
  row.Script = script;
  row.Paragraphs = static_cast<int32_t>(paras.size());
  kd::TKDStyle style(nullptr);
  kd::TCustomKDFormattedData data;
  data.View.Style = &style;
  data.View.FormatCanvas = &canvas;
  data.View.ClientWidth = kTextWidth + kMargins;
  data.View.ClientHeight = 315;
  for (const std::string& p : paras) data.AppendTextRun(p, 0, 0);
  data.DoFormat(false, true, true, nullptr);  // warm the font caches and fallback faces
  std::vector<double> formats, layouts;
  for (int r = 0; r < 5; ++r) {
    layouts.push_back(QtLayoutMs(paras));
    for (int k = 0; k < 3; ++k) {
      const Clock::time_point t0 = Clock::now();
      data.DoFormat(false, true, true, nullptr);
      formats.push_back(Ms(Clock::now() - t0));
    }
  }
  row.Format = Median(formats);
  row.QtLayout = Median(layouts);
  row.DrawItems = data.DrawItems.Count();
  for (int32_t i = 0; i < row.DrawItems; ++i) row.Lines += data.DrawItems[i]->BeginsLine;
  return row;
}

// One paragraph of about kb kilobytes of an Arabic word repeated with no space: letters joined
// to either side or to the right only, as in running text, none of them a break.
std::string JoinedArabic(int32_t kb) {
  const std::string word = "مرحبا";
  std::string text;
  const size_t bytes = static_cast<size_t>(kb) * 1024;
  while (text.size() < bytes) text += word;
  return text;
}

// The first format of the paragraph in a fresh formatted data (the font caches already warm),
// and QTextDocument's layout of it; medians of a few runs where a run is short.
TRow MeasureJoined(int32_t kb, const std::string& font, kd::TCanvas& canvas) {
  TRow row;
  row.Script = "joined";
  row.Paragraphs = 1;
  const std::vector<std::string> paras = {JoinedArabic(kb)};
  kd::TKDStyle style(nullptr);
  if (!font.empty()) style.TextStyles->Items(0)->FontName = font;
  std::vector<double> formats, layouts;
  for (int r = 0; r < (kb >= 1000 ? 1 : 3); ++r) {
    kd::TCustomKDFormattedData data;
    data.View.Style = &style;
    data.View.FormatCanvas = &canvas;
    data.View.ClientWidth = kTextWidth + kMargins;
    data.View.ClientHeight = 315;
    data.AppendTextRun(paras[0], 0, 0);
    const Clock::time_point t0 = Clock::now();
    data.DoFormat(false, true, true, nullptr);
    formats.push_back(Ms(Clock::now() - t0));
    layouts.push_back(QtLayoutMs(paras));
    row.DrawItems = data.DrawItems.Count();
    row.Lines = 0;
    for (int32_t i = 0; i < row.DrawItems; ++i) row.Lines += data.DrawItems[i]->BeginsLine;
  }
  row.Format = Median(formats);
  row.QtLayout = Median(layouts);
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t n = 10000;
  std::vector<int32_t> joinedKb;
  std::string joinedFont;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--paragraphs" && i + 1 < argc) {
      n = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--font" && i + 1 < argc) {
      joinedFont = argv[++i];
    } else if (a == "--joined" && i + 1 < argc) {
      joinedKb.push_back(std::max(1, std::atoi(argv[++i])));
    } else {
      std::fprintf(stderr,
                   "usage: script_bench [--paragraphs N] [--joined KB]... [--font FAMILY]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  kd::qt::Install();
  kd::TBitmap target(1, 1, kd::pf32bit);
  kd::TQtCanvas canvas(target);

  const std::vector<std::string> arabic = {
      "مرحبا", "بالعالم", "هذا",   "نص",    "عربي", "للاختبار", "في",    "الكتابة", "من", "اليمين",
      "إلى",   "اليسار",  "كلمات", "كثيرة", "جدا",  "والحروف",  "متصلة", "ببعضها",  "لا", "السلام"};
  const std::vector<std::string> japanese = {
      "日本語",         "の", "テキスト", "は",   "単語", "の間",    "に",
      "空白",           "が", "ない",     "ので", "行",   "文字",    "で",
      "折り返されます", "、", "ちょっと", "東京", "から", "きました"};
  if (!joinedKb.empty()) {
    std::printf("%-9s %8s %10s %8s %11s %13s %8s\n", "script", "KB", "drawitems", "lines",
                "format ms", "QTextDoc ms", "ratio");
    for (int32_t kb : joinedKb) {
      const TRow r = MeasureJoined(kb, joinedFont, canvas);
      std::printf("%-9s %8d %10d %8d %11.1f %13.1f %7.1fx\n", r.Script, kb, r.DrawItems, r.Lines,
                  r.Format, r.QtLayout, r.QtLayout / r.Format);
      std::fflush(stdout);
    }
    return 0;
  }
  std::printf("%-9s %10s %10s %8s %11s %13s %8s\n", "script", "paragraphs", "drawitems", "lines",
              "format ms", "QTextDoc ms", "ratio");
  const TRow rows[] = {
      Measure("Arabic", MakeParagraphs(n, arabic, " ", ".", 7), canvas),
      Measure("Japanese", MakeParagraphs(n, japanese, "", "。", 11), canvas),
  };
  for (const TRow& r : rows)
    std::printf("%-9s %10d %10d %8d %11.1f %13.1f %7.1fx\n", r.Script, r.Paragraphs, r.DrawItems,
                r.Lines, r.Format, r.QtLayout, r.QtLayout / r.Format);
  return 0;
}
