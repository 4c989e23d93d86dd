// PNG, JPEG and ICO through Qt's codecs, and the QImage <-> TBitmap conversion.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qt/QtCanvas.h"

namespace kd {
namespace {

// A small bitmap whose every pixel differs from its neighbours.
std::unique_ptr<TBitmap> Pattern(int w, int h, TPixelFormat pf = pf24bit) {
  auto b = std::make_unique<TBitmap>(w, h, pf);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b->SetPixelColor(x, y,
                       RGB(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60),
                           static_cast<uint8_t>((x + y) * 20)));
  return b;
}

int MaxDifference(const TBitmap& a, const TBitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TColor p = a.PixelColor(x, y), q = b.PixelColor(x, y);
      for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(((p >> shift) & 0xFF) - ((q >> shift) & 0xFF)));
    }
  return worst;
}

TEST(QtImagesTest, CodecRoundTrips) {
  qt::InitForTests();
  struct Case {
    const char* ClassName;
    int Tolerance;  // JPEG is lossy
  } cases[] = {{"TPngImage", 0}, {"TIcon", 0}, {"TJPEGImage", 40}};
  const auto source = Pattern(6, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ClassName);
    auto image = CreateGraphic(c.ClassName);
    ASSERT_NE(image, nullptr);
    auto* encoded = dynamic_cast<TEncodedImage*>(image.get());
    ASSERT_NE(encoded, nullptr);
    encoded->AssignBitmap(*source);
    std::stringstream file;
    encoded->SaveToStream(file);
    auto loaded = CreateGraphic(c.ClassName);
    loaded->LoadFromStream(file);
    ASSERT_EQ(loaded->Width(), 6);
    ASSERT_EQ(loaded->Height(), 4);
    TBitmap back;
    back.Assign(*loaded);
    EXPECT_LE(MaxDifference(*source, back), c.Tolerance);
  }
}

// What reaches the message handler, while a test listens.
std::vector<std::string> LoggedMessages;
void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  LoggedMessages.push_back(message.toStdString());
}

// What is written to file descriptor 2 between Start and Stop (libraries below Qt write there).
class TStderrCapture {
 public:
  void Start() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  std::string Stop() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    std::fclose(file_);
    return text;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

// Rejected quietly: the exception is the only report. The codecs' complaints (the JPEG
// plugin's "Not a JPEG file") stay off the log, the program's handler is back after, and data
// that is no PNG at all never reaches libpng, which would write "libpng error: Not a PNG file"
// to standard error. (libpng still writes its own line for data that starts as a PNG and
// breaks off: Qt leaves libpng's error output as it is.)
TEST(QtImagesTest, UnreadableDataIsRejected) {
  qt::InitForTests();
  LoggedMessages.clear();
  const QtMessageHandler before = qInstallMessageHandler(&RecordMessage);
  for (const char* cls : {"TPngImage", "TJPEGImage", "TIcon"}) {
    for (const std::string& bytes :
         {std::string("\x89PNG\r\n\x1a\n garbage", 17), std::string("not an image at all")}) {
      SCOPED_TRACE(std::string(cls) + " from \"" + bytes + "\"");
      auto image = CreateGraphic(cls);
      std::istringstream junk(bytes);
      TStderrCapture capture;
      capture.Start();
      EXPECT_THROW(image->LoadFromStream(junk), EInvalidGraphic);
      const std::string written = capture.Stop();
      EXPECT_TRUE(image->Empty());
      if (bytes[0] != '\x89') {
        EXPECT_EQ(written, "");
      }
    }
  }
  qWarning("after decoding");
  qInstallMessageHandler(before);
  EXPECT_EQ(LoggedMessages, std::vector<std::string>{"after decoding"});
}

// A PNG file's own alpha blends over what is below; a bitmap (whose fourth byte is no alpha)
// encodes opaque.
TEST(QtImagesTest, PngAlphaBlendsWhenDrawnAndBitmapsEncodeOpaque) {
  qt::InitForTests();
  QImage half(2, 1, QImage::Format_ARGB32);
  half.setPixel(0, 0, qRgba(0, 0, 0, 0));
  half.setPixel(1, 0, qRgba(0, 0, 0, 128));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(half.save(&buffer, "png"));
  std::istringstream file(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
  TPngImage png;
  png.LoadFromStream(file);

  TBitmap target(2, 1, pf32bit);
  target.Canvas().Brush().Color = clWhite;
  target.Canvas().FillRect(Rect(0, 0, 2, 1));
  target.Canvas().Draw(0, 0, png);
  EXPECT_EQ(target.PixelColor(0, 0), clWhite);
  EXPECT_NEAR(GetRValue(target.PixelColor(1, 0)), 127, 2);

  TBitmap rows;  // the same pixels, alpha in the fourth bytes, as a plain bitmap
  qt::FromQImage(half, rows);
  TPngImage opaque;
  opaque.AssignBitmap(rows);
  std::stringstream saved;
  opaque.SaveToStream(saved);
  TPngImage reloaded;
  reloaded.LoadFromStream(saved);
  for (const TPngImage* img : {&opaque, &reloaded}) {
    target.Canvas().Brush().Color = clWhite;
    target.Canvas().FillRect(Rect(0, 0, 2, 1));
    target.Canvas().Draw(0, 0, *img);
    EXPECT_EQ(target.PixelColor(0, 0), clBlack);
  }
}

TEST(QtImagesTest, QImageConversionsKeepPixels) {
  qt::InitForTests();
  for (TPixelFormat pf : {pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(TBitmap::BitsPerPixel(pf));
    const auto b = Pattern(5, 3, pf);
    const QImage img = qt::ToQImage(*b);
    ASSERT_EQ(img.size(), QSize(5, 3));
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
    const TColor c = b->PixelColor(4, 2);
    EXPECT_EQ(img.pixel(4, 2), qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    TBitmap back;
    qt::FromQImage(img, back);
    EXPECT_EQ(back.PixelFormat(), pf32bit);
    EXPECT_EQ(MaxDifference(*b, back), 0);
  }
  EXPECT_TRUE(qt::ToQImage(TBitmap()).isNull());
}

}  // namespace
}  // namespace kd
