// Clearing a long document: every item is told of and unlinked in order before Clear returns;
// only plain items are left to the freeing thread, items of other classes go at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/KDItemBreak.h"
#include "platform/KDFreeLater.h"
#include "tests/document/RecordingData.h"

namespace kd {
namespace {

using test::RecordingData;

struct TCountedText : TKDTextItemInfo {
  using TKDTextItemInfo::TKDTextItemInfo;
  ~TCountedText() override { ++Destroyed; }
  static inline int Destroyed = 0;
};

TEST(ClearLongDocument, EveryItemToldInOrderAndOwnClassesFreedAtOnce) {
  for (const int32_t n : {100, 6000}) {  // below and above the length freed in the background
    SCOPED_TRACE(n);
    RecordingData doc;
    for (int32_t k = 0; k < n; ++k) {
      if (k % 1000 == 7) {
        doc.AppendItem("counted", std::make_unique<TCountedText>());
      } else if (k % 1000 == 8) {
        doc.AppendLine(1, 0, clRed);
      } else {
        if (k == 3000) doc.SetPendingCheckpoint("middle", false, 0);
        // Every third text is too long to be held inside the string object.
        doc.AppendTextRun((k % 3 == 0 ? std::string(40, '-') : "") + "item " + std::to_string(k), 0,
                          0);
      }
    }
    doc.Actions.clear();
    TCountedText::Destroyed = 0;
    doc.Clear();
    EXPECT_EQ(doc.CountItems(), 0);
    EXPECT_EQ(doc.FirstCheckpoint, nullptr);
    EXPECT_EQ(doc.CheckpointCount, 0);
    EXPECT_EQ(TCountedText::Destroyed, (n + 992) / 1000);  // not left for later
    ASSERT_EQ(static_cast<int32_t>(doc.Actions.size()), n);
    for (int32_t k = 0; k < n; k += 997) {
      EXPECT_EQ(doc.Actions[k].Action, kdiaDestroying);
      const std::string want =
          k % 1000 == 7   ? "counted"
          : k % 1000 == 8 ? ""
                          : (k % 3 == 0 ? std::string(40, '-') : "") + "item " + std::to_string(k);
      EXPECT_EQ(doc.Actions[k].Text, want) << k;
    }
    // The document takes new items at once.
    doc.AppendTextRun("again", 0, 0);
    EXPECT_EQ(doc.CountItems(), 1);
  }
  WaitFreedLater();
}

}  // namespace
}  // namespace kd
