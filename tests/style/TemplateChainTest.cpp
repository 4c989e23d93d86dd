// Long chains of style templates, each the parent of the next, linked in either order: a link
// that would close a loop is refused wherever in the chain it falls, the ids stay unique, and
// every template is found by its id.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/KDTypes.h"
#include "style/KDStyle.h"

namespace kd {
namespace {

TEST(TemplateChain, LinksInEitherOrderAndRefusesLoops) {
  constexpr int n = 300;
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "linked from the end" : "linked from the start");
    TKDStyle style(nullptr);
    TKDStyleTemplateCollection& t = *style.StyleTemplates;
    const int32_t base = t.Count();
    for (int k = 0; k < n; ++k) t.Add();
    for (int j = 1; j < n; ++j) {
      const int k = reverse ? n - j : j;
      t.Items(base + k)->SetParentId(t.Items(base + k - 1)->Id());
    }
    std::set<TKDStyleTemplateId> ids;
    for (int k = 0; k < n; ++k) {
      ids.insert(t.Items(base + k)->Id());
      EXPECT_EQ(t.FindById(t.Items(base + (k * 7) % n)->Id()), t.Items(base + (k * 7) % n));
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(n));
    // Each template's parent is the one before it.
    for (int k = 1; k < n; ++k)
      ASSERT_EQ(t.Items(base + k)->ParentId(), t.Items(base + k - 1)->Id()) << k;
    for (const int k : {0, 1, n / 2, n - 2}) {
      // The head or a middle template under the tail (or under itself) closes a loop.
      for (const int parent : {n - 1, k}) {
        TKDStyleTemplate* child = t.Items(base + k);
        const TKDStyleTemplateId before = child->ParentId();
        try {
          child->SetParentId(t.Items(base + parent)->Id());
          ADD_FAILURE() << "no error linking " << k << " under " << parent;
        } catch (const EKeldocError& e) {
          EXPECT_EQ(std::string(e.what()), "Circular references are not allowed");
        }
        child->SetParentId(before);
      }
    }
    // A link that closes no loop is taken: the head under a new template.
    TKDStyleTemplate* extra = t.Add();
    t.Items(base)->SetParentId(extra->Id());
    EXPECT_EQ(t.Items(base)->ParentId(), extra->Id());
  }
}

}  // namespace
}  // namespace kd
