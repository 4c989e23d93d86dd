// KDF header lines: formatting the six common fields and reading them back.
#include <cstdio>

#include "document/CKDData.h"
#include "format/KDFMisc.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

constexpr uint8_t kFlagBits = 15;  // the four bits of TKDItemFlags

bool UseStyleNames(TCustomKDData* Data) {
  return Data && Data->GetKDFOptions().Contains(kdfoUseStyleNames);
}

bool TagsAreTexts(TCustomKDData* Data) {
  return Data && Data->GetOptions().Contains(kdoTagsArePChars);
}

// The number of the first paragraph style named Name, or -1.
int32_t ParaStyleNamed(TCustomKDData* Data, const std::string& Name) {
  const TKDStyle* style = Data ? Data->GetStyle() : nullptr;
  if (!style) return -1;
  for (int32_t i = 0; i < style->ParaStyles->Count(); ++i)
    if (style->ParaStyles->Items(i)->StyleName == Name) return i;
  return -1;
}

}  // namespace

std::string KDFParaField(TCustomKDData* Data, int32_t ParaNo) {
  if (ParaNo >= 0 && UseStyleNames(Data)) {
    // Without the style the name cannot be written; the number still reads back.
    if (const TKDStyle* style = Data->GetStyle(); style && ParaNo < style->ParaStyles->Count())
      return KDFQuotedText(style->ParaStyles->Items(ParaNo)->StyleName);
  }
  return IntToKDF(ParaNo);
}

std::string KDFTagField(TCustomKDData* Data, TKDTag Tag) {
  if (TagsAreTexts(Data)) {
    const char* text = TagText(Tag);
    return *text ? KDFQuotedText(text) : std::string("0");
  }
  return IntToKDF(static_cast<int32_t>(Tag));
}

std::string KDFHeaderLine(int32_t StyleNo, int32_t LineCount, std::string_view ParaField,
                          TKDItemFlags Flags, int32_t SaveType, std::string_view TagField,
                          std::string_view Tail) {
  std::string s = IntToKDF(StyleNo);
  s += ' ';
  s += IntToKDF(LineCount);
  s += ' ';
  s += ParaField;
  s += ' ';
  s += IntToKDF(Flags.Value() & kFlagBits);
  s += ' ';
  s += IntToKDF(SaveType);
  s += ' ';
  s += TagField;
  s += ' ';
  s += Tail;
  return s;
}

bool ParseKDFHeader(const char*& P, TCustomKDData* Data, TKDFRecordHeader& Header) {
  const char* p = P;
  TKDFRecordHeader h;
  int32_t flags = 0;
  if (!ReadKDFNumber(p, h.StyleNo) || !ReadKDFNumber(p, h.LineCount) || h.LineCount < 0)
    return false;

  if (*p == '"') {
    std::string name;
    if (!ReadKDFQuotedText(p, name)) return false;
    h.ParaNo = ParaStyleNamed(Data, name);
    if (h.ParaNo < 0) {
      if (!Data || !Data->GetKDFOptions().Contains(kdfoConvUnknownStylesToZero)) return false;
      h.ParaNo = 0;
    }
  } else if (!ReadKDFNumber(p, h.ParaNo)) {
    return false;
  }

  if (!ReadKDFNumber(p, flags) || !ReadKDFNumber(p, h.SaveType)) return false;
  if (h.SaveType < kdfstHex || h.SaveType > kdfstRaw) return false;
  h.Flags = TKDItemFlags::FromValue(static_cast<uint8_t>(flags & kFlagBits));

  // The tag comes last, so a tag text is only made once every other field has been read.
  if (*p == '"') {
    std::string text;
    if (!ReadKDFQuotedText(p, text)) return false;
    if (TagsAreTexts(Data))
      h.Tag = text.empty() ? 0 : MakeTagText(text);
    else
      h.Tag = 0;  // a text where a number belongs carries no number
  } else {
    int32_t tag = 0;
    if (!ReadKDFNumber(p, tag)) return false;
    if (TagsAreTexts(Data))
      h.Tag = tag == 0 ? 0 : MakeTagText(IntToKDF(tag));
    else
      h.Tag = tag;
  }
  Header = h;
  P = p;
  return true;
}

}  // namespace kd
