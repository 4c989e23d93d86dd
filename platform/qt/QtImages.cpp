// Image codecs through Qt's readers and writers, QImage <-> TBitmap conversion, and the
// installation of the Qt realisation.
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>
#include <mutex>

#include "platform/qt/QtCanvasImpl.h"

// fontconfig keeps its configuration and caches until the process ends; Qt never frees them,
// so leak checking in sanitizer builds would report them at every exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace kd::qt {

QImage ToQImage(const TBitmap& bmp) {
  const int32_t w = bmp.Width(), h = bmp.Height();
  if (w <= 0 || h <= 0) return QImage();
  QImage out(w, h, QImage::Format_RGB32);
  for (int32_t y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    const uint8_t* row = bmp.ScanLine(y);
    switch (bmp.PixelFormat()) {
      case pf32bit:
        for (int32_t x = 0; x < w; ++x, row += 4) line[x] = qRgb(row[2], row[1], row[0]);
        break;
      case pf24bit:
        for (int32_t x = 0; x < w; ++x, row += 3) line[x] = qRgb(row[2], row[1], row[0]);
        break;
      default:
        for (int32_t x = 0; x < w; ++x) {
          const TColor c = bmp.PixelColor(x, y);
          line[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
        break;
    }
  }
  return out;
}

void FromQImage(const QImage& img, TBitmap& bmp) {
  if (img.isNull()) {
    bmp.SetSizeAndFormat(0, 0, pf32bit);
    return;
  }
  const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
  bmp.SetSizeAndFormat(argb.width(), argb.height(), pf32bit);
  const size_t bytes = static_cast<size_t>(argb.width()) * 4;
  for (int y = 0; y < argb.height(); ++y)
    std::memcpy(bmp.ScanLine(y), argb.constScanLine(y), bytes);
  bmp.Modified();
}

namespace {

// Qt's image plugins log why a file cannot be read (the JPEG plugin's "Not a JPEG file: ...") on
// the categories qt.gui.imageio.* before they fail. The failure reaches the caller as an
// exception with its own message, so while decoding those lines are dropped; every other
// message goes to the handler that was installed before.
class TQuietImageDecoding {
 public:
  TQuietImageDecoding() { previous_ = qInstallMessageHandler(&Filter); }
  ~TQuietImageDecoding() { qInstallMessageHandler(previous_); }
  TQuietImageDecoding(const TQuietImageDecoding&) = delete;
  TQuietImageDecoding& operator=(const TQuietImageDecoding&) = delete;

 private:
  static void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category != nullptr && std::strncmp(context.category, "qt.gui.imageio", 14) == 0)
      return;
    if (previous_ != nullptr)
      previous_(type, context, message);
    else
      qt_message_output(type, context, message);
  }
  static inline QtMessageHandler previous_ = nullptr;
};

// libpng itself writes "libpng error: Not a PNG file" to standard error when the PNG plugin
// hands it data without the PNG signature; such data is refused before it gets there.
bool HasPngSignature(const std::string& data) {
  static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
  return data.compare(0, sizeof signature - 1, signature) == 0;
}

bool Decode(const std::string& data, const char* format, TBitmap& out) {
  if (std::strcmp(format, "png") == 0 && !HasPngSignature(data)) return false;
  const TQuietImageDecoding quiet;
  QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  const QSize size = reader.size();
  if (size.isValid() &&
      (size.width() > TBitmap::MaxDimension || size.height() > TBitmap::MaxDimension ||
       int64_t{size.width()} * size.height() * 4 > TBitmap::MaxTotalBytes))
    return false;
  QImage img;
  if (!reader.read(&img) || img.isNull()) return false;
  if (img.width() > TBitmap::MaxDimension || img.height() > TBitmap::MaxDimension) return false;
  FromQImage(img, out);
  // The fourth bytes are the file's alpha; marking the rendering transparent makes drawing
  // blend by them.
  out.SetTransparent(img.hasAlphaChannel());
  return true;
}

bool Encode(const TBitmap& in, const char* format, std::string& data) {
  const QImage img = ToQImage(in);
  if (img.isNull()) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (std::strcmp(format, "jpeg") == 0) writer.setQuality(90);
  if (!writer.write(img)) return false;
  data.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

TImageCodec MakeCodec(const char* format) {
  TImageCodec codec;
  codec.Decode = [format](const std::string& data, TBitmap& out) {
    return Decode(data, format, out);
  };
  codec.Encode = [format](const TBitmap& in, std::string& data) {
    return Encode(in, format, data);
  };
  return codec;
}

}  // namespace

void InstallControls();  // platform/qt/QtControls.h: window services

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallControls();
    SetBitmapCanvasFactory(
        [](TBitmap& b) -> std::unique_ptr<TCanvas> { return std::make_unique<TQtCanvas>(b); });
    SetImageCodec("PNG", MakeCodec("png"));
    SetImageCodec("JPEG", MakeCodec("jpeg"));
    SetImageCodec("ICO", MakeCodec("ico"));
    RegisterStandardGraphics();
  });
}

void InitForTests() {
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "keldoc-test";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: realised fonts and widgets refer to it.
    static auto* app = new QApplication(argc, argv);
    (void)app;
  }
  Install();
}

}  // namespace kd::qt
