// Records that name their paragraph style: a written document reads back into a document whose
// style sheet does not know the names yet, since the document's own style block defines them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "format/KDFDocument.h"
#include "layout/CKDFData.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

class TDoc : public TCustomKDFormattedData {
 public:
  TDoc() {
    View.Style = &Style;
    View.FormatCanvas = &Canvas;
    SetKDFOptions(GetKDFOptions() +
                  TKDFOptions{kdfoUseStyleNames, kdfoSaveTextStyles, kdfoSaveParaStyles});
  }
  ~TDoc() override { Clear(); }
  std::string Saved() {
    std::ostringstream out;
    SaveKDF(*this, out);
    return out.str();
  }
  TKDStyle Style{nullptr};
  TFixedCanvas Canvas;
};

TEST(KDFStyleNamesTest, NamesFromTheStyleBlockReadBack) {
  const struct {
    const char* What;
    std::string Name;
  } cases[] = {
      {"a new name", "Quote"},
      {"bytes that are not UTF-8", "\x92\x8B"},
      {"a quote and a line break", "a \"b\"\nc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TDoc a;
    a.Style.ParaStyles->Items(1)->StyleName = c.Name;
    a.AppendTextRun("first", 0, 0);
    a.AppendTextRun("second", 0, 1);
    const std::string kdf = a.Saved();

    TDoc b;
    std::istringstream in(kdf);
    ASSERT_NO_THROW(LoadKDF(b, in)) << kdf;
    ASSERT_EQ(b.CountItems(), 2);
    EXPECT_EQ(b.ItemAt(1)->ParaNo, 1);
    EXPECT_EQ(b.Style.ParaStyles->Items(1)->StyleName, c.Name);
    EXPECT_EQ(b.Saved(), kdf);
  }
}

}  // namespace
}  // namespace kd
