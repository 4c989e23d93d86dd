// The viewer's checkpoint events while its view scrolls (CPEventKind).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "style/KDStyle.h"
#include "tests/control/ViewerFixture.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

TEST_F(ViewerFixture, CheckpointEventsOnScrolling) {
  std::vector<std::string> events;
  viewer.OnCheckpointVisible = [&events](TCustomKeldoc*, TCheckpointData cp) {
    events.push_back(cp != nullptr ? cp->Name : "none");
  };
  // A checkpoint on the first line and one on line 40 (about 520 pixels down).
  Data().SetPendingCheckpoint("top", true, 0);
  Lines(40);
  Data().SetPendingCheckpoint("quiet", false, 0);  // raises no events: never reported
  Lines(1);
  Data().SetPendingCheckpoint("middle", true, 0);
  Lines(40);
  viewer.FormatDocument();

  viewer.CPEventKind = cpeWhenVisible;
  viewer.ScrollVertTo(1);  // "top" is above the view; nothing was reported yet
  EXPECT_TRUE(events.empty());
  viewer.ScrollVertTo(0);
  viewer.ScrollVertTo(2);   // above the view now: "none", once
  viewer.ScrollVertTo(10);  // neither visible: no second "none"
  viewer.ScrollVertTo(20);
  EXPECT_EQ(events, (std::vector<std::string>{"top", "none"}));

  events.clear();
  viewer.ScrollVertTo(0);
  viewer.CPEventKind = cpeAsSectionStart;
  viewer.ScrollVertTo(10);  // inside the section that "top" starts
  viewer.ScrollVertTo(20);  // still: not reported again
  const int32_t middleTop = Data().DrawItems[Data().ItemAt(41)->FirstDrawItemNo]->Top;
  viewer.ScrollVertTo(middleTop / 10 - 5);  // "middle" visible at the bottom
  viewer.ScrollVertTo(middleTop / 10 + 5);  // all above: the last one stays
  EXPECT_EQ(events, (std::vector<std::string>{"top", "middle"}));

  // No event without a handler or with cpeNone.
  events.clear();
  viewer.CPEventKind = cpeNone;
  viewer.ScrollVertTo(0);
  EXPECT_TRUE(events.empty());
}

TEST_F(ViewerFixture, TheCheckpointAtTheEndIsReportedOnceWhileTheEndIsVisible) {
  std::vector<std::string> events;
  viewer.OnCheckpointVisible = [&events](TCustomKeldoc*, TCheckpointData cp) {
    events.push_back(cp != nullptr ? cp->Name : "none");
  };
  // 209 pixels show 20 whole units: at the last two positions the bottom of the view lies
  // below the end of the document.
  host->Resize({300, 209});
  Data().SetPendingCheckpoint("top", true, 0);
  Lines(41);
  Data().SetPendingCheckpoint("end", true, 0);  // pending at the document's end
  viewer.FormatDocument();
  const int32_t last = viewer.ContentHeightUnits - viewer.VertPageUnits;
  const auto endVisible = [&] { return Data().DocumentHeight < Data().GetVertOffset() + 209; };

  for (TCPEventKind kind : {cpeWhenVisible, cpeAsSectionStart}) {
    SCOPED_TRACE(kind == cpeWhenVisible ? "when visible" : "as section start");
    viewer.CPEventKind = kind;
    viewer.ScrollVertTo(0);
    events.clear();
    viewer.ScrollVertTo(last);
    ASSERT_TRUE(endVisible());
    viewer.ScrollVertTo(last - 1);  // the end is still in view: not reported again
    ASSERT_TRUE(endVisible());
    viewer.ScrollVertTo(last);
    EXPECT_EQ(events, (std::vector<std::string>{"end"}));
    // Scrolled up until the end leaves the view, "top" is above it.
    events.clear();
    viewer.ScrollVertTo(last - 3);
    ASSERT_FALSE(endVisible());
    EXPECT_EQ(events, (std::vector<std::string>{kind == cpeWhenVisible ? "none" : "top"}));
  }
}

}  // namespace
}  // namespace kd
