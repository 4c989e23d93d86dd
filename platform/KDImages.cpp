// Compressed-format images through the installed codecs, pictures, the standard graphic classes.
#include <strings.h>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/KDGraphics.h"

namespace kd {

// ---------------------------------------------------------------------------
// Codec registry

namespace {
std::map<std::string, TImageCodec>& Codecs() {
  static std::map<std::string, TImageCodec> codecs;
  return codecs;
}
}  // namespace

// Installing a codec for a format that already has one overwrites it in place. Map nodes do not
// move and no entry is ever erased, so a pointer obtained earlier from ImageCodec stays valid and
// then sees the new codec.
void SetImageCodec(const std::string& format, TImageCodec codec) {
  Codecs()[format] = std::move(codec);
}

// The lookup uses find, not operator[], so asking for an unknown format adds no empty entry. A
// codec that is found may still have only one of its two functions set, hence the separate Decode
// and Encode checks in the callers.
const TImageCodec* ImageCodec(const std::string& format) {
  auto it = Codecs().find(format);
  return it == Codecs().end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// TEncodedImage

int32_t TEncodedImage::Width() const { return decoded_ ? decoded_->Width() : 0; }
int32_t TEncodedImage::Height() const { return decoded_ ? decoded_->Height() : 0; }

// The whole rest of the stream is the file; it is kept as read, so saving writes it back
// unchanged. Undecodable data raises EInvalidGraphic and leaves the image as it was.
void TEncodedImage::LoadFromStream(std::istream& in) {
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration. Stream buffer iterators skip no whitespace, so binary data arrives intact.
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const TImageCodec* codec = ImageCodec(format_);
  if (!codec || !codec->Decode) throw EInvalidGraphic("No " + format_ + " decoder is installed");
  // Decoding goes into a local bitmap; the members are replaced only after decoding and conversion
  // have succeeded.
  auto bmp = std::make_unique<TBitmap>();
  if (data.empty() || !codec->Decode(data, *bmp))
    throw EInvalidGraphic(format_ + " image is not valid");
  // AsBitmap32 hands out decoded_ as it is, so the 32-bit format has to be ensured here.
  if (bmp->PixelFormat() != pf32bit) bmp->SetPixelFormat(pf32bit);
  data_ = std::make_shared<const std::string>(std::move(data));
  decoded_ = std::move(bmp);
}

// The shared empty string lets an image without data return a reference too. Otherwise the
// reference lasts only while some image still holds this data, so don't keep it across a load or
// an assignment.
const std::string& TEncodedImage::Data() const {
  static const std::string none;
  return data_ ? *data_ : none;
}

void TEncodedImage::SaveToStream(std::ostream& out) const {
  const std::string& data = Data();
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw EStreamError("Stream write error");
}

// The pixels kept are those of bmp, not a decoding of the new data. With a lossy format such as
// JPEG they can differ from what loading the saved file would give.
void TEncodedImage::AssignBitmap(const TBitmap& bmp) {
  const TImageCodec* codec = ImageCodec(format_);
  if (!codec || !codec->Encode) throw EInvalidGraphic("No " + format_ + " encoder is installed");
  std::string data;
  if (!codec->Encode(bmp, data)) throw EInvalidGraphic("Cannot encode the " + format_ + " image");
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(bmp);
  if (copy->PixelFormat() != pf32bit) copy->SetPixelFormat(pf32bit);
  data_ = std::make_shared<const std::string>(std::move(data));
  decoded_ = std::move(copy);
}

// Same kind: the data and its decoding are shared. A bitmap (or any other graphic) is encoded in
// this format.
void TEncodedImage::Assign(const TPersistent& source) {
  if (&source == this) return;
  // The format decides, not the class: a PNG image assigned to a JPEG one fails this test and is
  // encoded anew from its pixels below.
  if (const auto* e = dynamic_cast<const TEncodedImage*>(&source); e && e->format_ == format_) {
    data_ = e->data_;
    decoded_ = e->decoded_;
    transparent_ = e->transparent_;
    return;
  }
  if (const auto* g = dynamic_cast<const TGraphic*>(&source)) {
    if (const TBitmap* px = g->AsBitmap32()) {
      AssignBitmap(*px);
    } else {
      // A graphic without pixels clears the image instead of going to the encoder.
      data_.reset();
      decoded_.reset();
    }
    transparent_ = g->Transparent();
    return;
  }
  TPersistent::Assign(source);
}

namespace {
// A new image of the same kind holding a copy of src's data.
template <class T>
std::unique_ptr<TGraphic> CopyOf(const T& src) {
  // T must be the concrete class, so each Clone below passes its own *this. Assign then takes the
  // same-format branch, so a clone shares data and pixels instead of duplicating them.
  auto p = std::make_unique<T>();
  p->Assign(src);
  return p;
}
}  // namespace

std::unique_ptr<TGraphic> TPngImage::Clone() const { return CopyOf(*this); }
std::unique_ptr<TGraphic> TJPEGImage::Clone() const { return CopyOf(*this); }
std::unique_ptr<TGraphic> TIcon::Clone() const { return CopyOf(*this); }

// ---------------------------------------------------------------------------
// TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Assign(const TPersistent& source) {
  if (&source == this) return;
  if (const auto* p = dynamic_cast<const TPicture*>(&source)) {
    // A source picture that holds nothing clears this one. OnChange stays with its own picture and
    // is not copied.
    SetGraphic(p->Graphic());
    return;
  }
  if (const auto* g = dynamic_cast<const TGraphic*>(&source)) {
    SetGraphic(g);
    return;
  }
  TPersistent::Assign(source);
}

void TPicture::SetGraphic(const TGraphic* g) {
  // Setting the graphic already held does nothing and sends no notification. A null g passes this
  // test, so clearing calls OnChange even when the picture was already empty.
  if (g == graphic_.get() && g) return;
  graphic_ = g ? g->Clone() : nullptr;
  Changed();
}

TBitmap& TPicture::Bitmap() {
  auto* b = dynamic_cast<TBitmap*>(graphic_.get());
  if (!b) {
    // A graphic of another kind is discarded, not converted. OnChange fires for this replacement,
    // but not for later drawing into the returned bitmap.
    auto nb = std::make_unique<TBitmap>();
    b = nb.get();
    graphic_ = std::move(nb);
    Changed();
  }
  return *b;
}

// The kind comes from the file extension; the picture is unchanged when loading fails.
void TPicture::LoadFromFile(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  // A dot counts only after the last slash: "pics/photo.png" gives ".png", while "/a.b/photo" has
  // its dot at 2 and slash at 4 and gives an empty extension.
  std::string ext = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                        ? ""
                        : path.substr(dot);
  std::unique_ptr<TGraphic> g = CreateGraphicForExtension(ext);
  if (!g) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  g->LoadFromFile(path);
  TakeGraphic(std::move(g));
}

// ---------------------------------------------------------------------------

void RegisterStandardGraphics() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterGraphicClass(
      "TBitmap", [] { return std::make_unique<TBitmap>(); }, "bmp");
  RegisterGraphicClass(
      "TPngImage", [] { return std::make_unique<TPngImage>(); }, "png");
  RegisterGraphicClass(
      "TJPEGImage", [] { return std::make_unique<TJPEGImage>(); }, "jpg");
  // The same class is registered again so that both spellings of the extension are covered.
  RegisterGraphicClass(
      "TJPEGImage", [] { return std::make_unique<TJPEGImage>(); }, "jpeg");
  RegisterGraphicClass(
      "TIcon", [] { return std::make_unique<TIcon>(); }, "ico");
}

}  // namespace kd
