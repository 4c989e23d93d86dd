// The stored values of the control defaults that a document without a control answers.
#include <gtest/gtest.h>

#include <string>

#include "document/CKDData.h"
#include "document/KDOptions.h"

namespace kd {
namespace {

TEST(Options, DefaultsStoreTheirFixedValues) {
  EXPECT_EQ(KDDefaultOptions.Value(), 326949u);
  EXPECT_EQ(KDDefaultKDFOptions.Value(), 49219u);
  EXPECT_EQ(KDDefaultRTFOptions.Value(), 14u);
  EXPECT_EQ(KDDefaultControlFlags.Value(), 3331u);
  EXPECT_EQ(sizeof(TKDControlFlags), 2u);
  EXPECT_EQ(sizeof(TKDFOptions), 2u);
  // 40 state flags; the clearing guard is bit 8.
  EXPECT_EQ((TKDDocState{dsClearing}).Value(), 256u);
  EXPECT_EQ((TKDDocState{dsState39}).Value(), uint64_t{1} << 39);
}

TEST(Options, DefaultDelimitersAre28Characters) {
  const std::string d = KDDefaultDelimiters;
  int chars = 0;
  for (unsigned char c : d)
    if ((c & 0xC0) != 0x80) ++chars;
  EXPECT_EQ(chars, 28);
}

// A document without a control answers with the control's defaults and keeps what is set.
TEST(Options, DocumentWithoutControl) {
  TCustomKDData doc;
  EXPECT_EQ(doc.GetOptions(), KDDefaultOptions);
  EXPECT_EQ(doc.GetKDFOptions(), KDDefaultKDFOptions);
  EXPECT_EQ(doc.GetRTFOptions(), KDDefaultRTFOptions);
  EXPECT_EQ(doc.GetControlFlags(), KDDefaultControlFlags);
  EXPECT_EQ(doc.GetKDFTextStylesReadMode(), kdf_sInsertMerge);
  EXPECT_EQ(doc.GetDoInPaletteMode(), kdpaCreateCopies);
  EXPECT_EQ(doc.GetStyle(), nullptr);
  EXPECT_EQ(doc.GetColor(), clWindow);
  EXPECT_EQ(doc.GetDelimiters(), KDDefaultDelimiters);
  EXPECT_TRUE(doc.GetWordWrap());
  EXPECT_EQ(doc.GetAreaWidth(), 0);
  EXPECT_EQ(doc.GetRootData(), &doc);
  EXPECT_EQ(doc.GetParentData(), &doc);
  EXPECT_EQ(doc.CodePageOfStyle(0), 0u);  // no style sheet
  doc.SetOptions({kdoTagsArePChars});
  EXPECT_EQ(doc.GetOptions().Value(), 128u);
}

}  // namespace
}  // namespace kd
