// The address set of the tag text registry against a reference set, through growth, erasing
// and the re-use of vacated slots.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "document/KDAddressSet.h"

namespace kd {
namespace {

TEST(AddressSet, AgreesWithAReferenceSet) {
  std::mt19937_64 rng(7);
  TKDAddressSet set;
  std::set<uintptr_t> reference;
  // Addresses 16 apart, as the heap gives them, from a range small enough to repeat often.
  const auto address = [&] {
    return static_cast<uintptr_t>(0x7f0000000000ull + (rng() % 5000) * 16);
  };
  for (int step = 0; step < 60000; ++step) {
    const uintptr_t a = address();
    // Phases: mostly inserting, then mostly erasing, then mixed.
    const int phase = step / 20000;
    const bool insert = phase == 0 ? rng() % 4 != 0 : phase == 1 ? rng() % 4 == 0 : rng() % 2;
    if (insert)
      ASSERT_EQ(set.Insert(a), reference.insert(a).second) << "step " << step;
    else
      ASSERT_EQ(set.Erase(a), reference.erase(a) == 1) << "step " << step;
    ASSERT_EQ(set.Size(), reference.size()) << "step " << step;
    const uintptr_t probe = address();
    ASSERT_EQ(set.Contains(probe), reference.count(probe) == 1) << "step " << step;
  }
  for (uintptr_t a : reference) EXPECT_TRUE(set.Contains(a));
  // The slot markers are never members.
  EXPECT_FALSE(set.Insert(0));
  EXPECT_FALSE(set.Insert(1));
  EXPECT_FALSE(set.Contains(0));
  EXPECT_FALSE(set.Erase(1));
}

}  // namespace
}  // namespace kd
