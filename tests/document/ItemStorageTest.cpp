// The slot pools item objects are stored in: distinct, aligned, non-overlapping slots across
// slabs, freed slots (one by one or as a chain) handed out again, and no slot given to two
// threads at once; the same for slots taken through a thread's range (a batch of fresh or of
// freed slots), whose unused rest goes back to the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "document/KDItemStorage.h"

namespace kd {
namespace {

TEST(ItemStorage, SlotsAreDistinctAlignedAndReused) {
  TKDSlotPool pool(75);
  ASSERT_EQ(pool.SlotSize(), 80u);
  // More slots than one slab holds.
  const size_t count = 3 * TKDSlotPool::kSlabBytes / pool.SlotSize();
  std::vector<char*> slots;
  for (size_t i = 0; i < count; ++i) {
    auto* s = static_cast<char*>(pool.Allocate());
    ASSERT_EQ(reinterpret_cast<uintptr_t>(s) % 8, 0u);
    std::memset(s, static_cast<int>(i & 0x7F), pool.SlotSize());
    slots.push_back(s);
  }
  std::vector<char*> sorted = slots;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i)
    ASSERT_GE(static_cast<size_t>(sorted[i] - sorted[i - 1]), pool.SlotSize());
  for (size_t i = 0; i < count; ++i)
    ASSERT_EQ(slots[i][pool.SlotSize() - 1], static_cast<char>(i & 0x7F)) << "slot " << i;

  EXPECT_EQ(pool.SlabBytes(), 3 * TKDSlotPool::kSlabBytes);

  // Every other slot freed, half of them one by one and half as one chain.
  std::set<char*> freed;
  TKDSlotChain chain;
  for (size_t i = 0; i < count; i += 2) {
    if (i % 4 == 0)
      pool.Free(slots[i]);
    else
      chain.Push(slots[i]);
    freed.insert(slots[i]);
  }
  pool.FreeChain(chain);
  EXPECT_TRUE(chain.Empty());
  pool.FreeChain(chain);  // an empty chain changes nothing
  const size_t reused = freed.size();
  for (size_t i = 0; i < reused; ++i)
    EXPECT_EQ(freed.erase(static_cast<char*>(pool.Allocate())), 1u) << "allocation " << i;
  // All freed slots are in use again: the next comes from a new slab.
  EXPECT_EQ(freed.size(), 0u);
  pool.Allocate();
  EXPECT_EQ(pool.SlabBytes(), 4 * TKDSlotPool::kSlabBytes);
  pool.Free(nullptr);  // like delete of a null pointer
}

TEST(ItemStorage, ThreadsNeverShareASlot) {
  TKDSlotPool pool(48);
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&pool, &failures, t] {
      std::vector<int*> mine;
      for (int round = 0; round < 200; ++round) {
        for (int k = 0; k < 50; ++k) {
          auto* s = static_cast<int*>(pool.Allocate());
          *s = t;
          mine.push_back(s);
        }
        for (int* s : mine)
          if (*s != t) ++failures[static_cast<size_t>(t)];
        std::vector<int*> kept;
        for (size_t k = 0; k < mine.size(); ++k) {
          if (k % 2 == 0)
            pool.Free(mine[k]);
          else
            kept.push_back(mine[k]);
        }
        mine.swap(kept);
      }
      for (int* s : mine) pool.Free(s);
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t;
}

TEST(ItemStorage, LocalRangesTakeBatchesAndGiveBackTheirRest) {
  TKDSlotPool pool(40);
  const size_t perBatch = TKDSlotPool::kBatchBytes / pool.SlotSize();
  std::vector<char*> slots;
  std::set<char*> handed;
  {
    TKDSlotPool::TLocalRange a, b;
    // Two ranges taking turns, across several batches and slabs: every slot distinct and
    // inside no other.
    for (size_t i = 0; i < 3 * TKDSlotPool::kSlabBytes / pool.SlotSize(); ++i) {
      auto* s = static_cast<char*>(pool.Allocate(i % 3 ? a : b));
      std::memset(s, static_cast<int>(i & 0x7F), pool.SlotSize());
      slots.push_back(s);
      ASSERT_TRUE(handed.insert(s).second) << "slot " << i << " handed out twice";
    }
    for (size_t i = 0; i < slots.size(); ++i)
      ASSERT_EQ(slots[i][0], static_cast<char>(i & 0x7F)) << "slot " << i << " overwritten";
    // A freed slot is handed out before the range's fresh ones.
    pool.Free(slots[5]);
    EXPECT_EQ(pool.Allocate(a), slots[5]);
  }
  // A range's unused slots go back to the pool when it ends: the rest of its batch, after
  // the one slot it handed out, is what the pool gives next.
  TKDSlotPool fresh(40);
  char* first = nullptr;
  {
    TKDSlotPool::TLocalRange r;
    first = static_cast<char*>(fresh.Allocate(r));
  }
  std::set<char*> rest, expected;
  for (size_t k = 1; k < perBatch; ++k) {
    rest.insert(static_cast<char*>(fresh.Allocate()));
    expected.insert(first + k * fresh.SlotSize());
  }
  EXPECT_EQ(rest, expected);
}

TEST(ItemStorage, RangesTakeFreedSlotsOneBatchAtATime) {
  TKDSlotPool pool(80);
  const size_t perBatch = TKDSlotPool::kBatchBytes / pool.SlotSize();
  TKDSlotPool::TLocalRange range;
  // The range holds a batch of fresh slots when freed ones appear.
  auto* first = static_cast<char*>(pool.Allocate(range));
  std::set<char*> freshRest;
  for (size_t k = 1; k < perBatch; ++k) freshRest.insert(first + k * pool.SlotSize());
  std::set<char*> freed;
  TKDSlotChain chain;
  for (size_t i = 0; i < 3 * perBatch; ++i) {
    auto* s = static_cast<char*>(pool.Allocate());
    freed.insert(s);
    chain.Push(s);
  }
  pool.FreeChain(chain);

  // The range takes one batch of the freed slots and gives its fresh rest back: the pool then
  // has the other two batches and the fresh rest, and nothing more.
  std::set<char*> handed;
  auto* s = static_cast<char*>(pool.Allocate(range));
  EXPECT_EQ(freed.count(s), 1u);
  handed.insert(s);
  for (size_t i = 0; i < 2 * perBatch + freshRest.size(); ++i) {
    s = static_cast<char*>(pool.Allocate());
    EXPECT_TRUE(freed.count(s) + freshRest.count(s) == 1 && handed.insert(s).second)
        << "plain allocation " << i;
  }
  s = static_cast<char*>(pool.Allocate());
  EXPECT_EQ(freed.count(s) + freshRest.count(s), 0u) << "the pool had more than it should";
  // The rest of the range's batch, without the lock; then fresh slots again.
  for (size_t k = 1; k < perBatch; ++k) {
    s = static_cast<char*>(range.TryTake());
    EXPECT_TRUE(s != nullptr && freed.count(s) == 1 && handed.insert(s).second) << "slot " << k;
  }
  EXPECT_EQ(range.TryTake(), nullptr);
  s = static_cast<char*>(pool.Allocate(range));
  EXPECT_EQ(freed.count(s) + freshRest.count(s), 0u);
  EXPECT_EQ(handed.size(), freed.size() + freshRest.size());
}

TEST(ItemStorage, ThreadRangesNeverShareASlot) {
  TKDSlotPool pool(48);
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&pool, &failures, t] {
      TKDSlotPool::TLocalRange range;
      std::vector<int*> mine;
      for (int round = 0; round < 200; ++round) {
        for (int k = 0; k < 50; ++k) {
          auto* s = static_cast<int*>(pool.Allocate(range));
          *s = t;
          mine.push_back(s);
        }
        for (int* s : mine)
          if (*s != t) ++failures[static_cast<size_t>(t)];
        // Half freed (one by one or as a chain, as the freeing thread does), taken again by any
        // thread through its range.
        TKDSlotChain chain;
        for (size_t k = 0; k < mine.size(); k += 2) {
          if (round % 2)
            chain.Push(mine[k]);
          else
            pool.Free(mine[k]);
        }
        pool.FreeChain(chain);
        std::vector<int*> kept;
        for (size_t k = 1; k < mine.size(); k += 2) kept.push_back(mine[k]);
        mine.swap(kept);
      }
      for (int* s : mine) pool.Free(s);
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
}  // namespace kd
