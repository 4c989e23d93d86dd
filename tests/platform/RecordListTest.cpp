#include "platform/KDRecordList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace kd {
namespace {

struct TRec {
  virtual ~TRec() = default;
  int32_t V = 0;
};
struct TSubRec : TRec {
  std::string Extra = "sub";
};

using TList = TKDRecordList<TRec, 6>;  // blocks of 16, 16, 32, then 64 records

std::vector<int32_t> Values(const TList& l) {
  std::vector<int32_t> out;
  for (const TRec* r : l) out.push_back(r->V);
  return out;
}

void Fill(TList& l, int32_t n, int32_t base) {
  for (int32_t k = 0; k < n; ++k) l.AddNew().V = base + k;
}

TEST(RecordList, IndexesAndAddressesAcrossBlocks) {
  TList l;
  std::vector<const TRec*> addr;
  for (int32_t k = 0; k < 300; ++k) {
    TRec& r = l.AddNew();
    r.V = k;
    addr.push_back(&r);
  }
  // Every record where it was put, at its index, after all later appends.
  for (int32_t k = 0; k < 300; ++k) {
    ASSERT_EQ(l[k], addr[k]) << k;
    ASSERT_EQ(l[k]->V, k) << k;
  }
  // Deleting the last and appending reuses the slot, with a default record.
  l.Delete(299);
  EXPECT_EQ(l.AddNew().V, 0);
  EXPECT_EQ(l[299], addr[299]);
  EXPECT_THROW(l[300], EListError);
  EXPECT_THROW(l[-1], EListError);
}

TEST(RecordList, AppendTakesOverTheBlocks) {
  // Lists whose lengths end inside blocks, put one after the other and appended to.
  for (int32_t a : {0, 1, 17, 70}) {
    for (int32_t b : {1, 33, 130}) {
      SCOPED_TRACE(std::to_string(a) + "+" + std::to_string(b));
      TList first, second, third;
      Fill(first, a, 0);
      Fill(second, b, 1000);
      Fill(third, 5, 5000);
      const TRec* secondStart = second[0];
      first.Append(std::move(second));
      first.Append(std::move(third));
      EXPECT_EQ(second.Count(), 0);
      EXPECT_EQ(first[a], secondStart);  // moved, not copied
      Fill(first, 40, 9000);
      std::vector<int32_t> want;
      for (int32_t k = 0; k < a; ++k) want.push_back(k);
      for (int32_t k = 0; k < b; ++k) want.push_back(1000 + k);
      for (int32_t k = 0; k < 5; ++k) want.push_back(5000 + k);
      for (int32_t k = 0; k < 40; ++k) want.push_back(9000 + k);
      ASSERT_EQ(Values(first), want);
      for (int32_t k = 0; k < first.Count(); ++k) ASSERT_EQ(first[k]->V, want[k]) << k;
      // Deleting back over a segment boundary and growing again.
      while (first.Count() > a) first.Delete(first.Count() - 1);
      Fill(first, 3, 7);
      want.resize(static_cast<size_t>(a));
      want.insert(want.end(), {7, 8, 9});
      EXPECT_EQ(Values(first), want);
    }
  }
}

TEST(RecordList, ObjectsOfDerivedClassesKeepTheirClass) {
  TList l;
  Fill(l, 40, 0);
  auto sub = std::make_unique<TSubRec>();
  sub->V = -1;
  TSubRec* subAddr = sub.get();
  l.Put(3, std::move(sub));
  auto plain = std::make_unique<TRec>();
  plain->V = -2;
  l.Insert(1, std::move(plain));  // the derived one moves to 4 with the records
  EXPECT_EQ(l[4], subAddr);
  const TRec& moved = *l[4];
  EXPECT_EQ(typeid(moved), typeid(TSubRec));
  EXPECT_EQ(l[1]->V, -2);
  EXPECT_EQ(l[5]->V, 4);
  l.Delete(0);
  EXPECT_EQ(l[3], subAddr);
  EXPECT_EQ(l[0]->V, -2);
  EXPECT_EQ(l[39]->V, 39);
  l.Put(3, std::make_unique<TRec>());  // replaced by a plain record
  const TRec& replaced = *l[3];
  EXPECT_EQ(typeid(replaced), typeid(TRec));
  EXPECT_EQ(l[3]->V, 0);
  EXPECT_THROW(l.Insert(41, nullptr), EListError);
}

TEST(RecordList, ForEachWalksRangesAcrossBlocksAndSegments) {
  TList l, tail;
  Fill(l, 70, 0);  // blocks of 16, 16, 32 and part of one of 64
  Fill(tail, 150, 70);
  l.Append(std::move(tail));
  const auto walk = [](const TList& list, int32_t first, int32_t last) {
    std::vector<int32_t> out;
    list.ForEach(first, last, [&](TRec& r) { out.push_back(r.V); });
    return out;
  };
  const auto range = [](int32_t first, int32_t last) {
    std::vector<int32_t> out;
    for (int32_t v = first; v < last; ++v) out.push_back(v);
    return out;
  };
  for (const auto& [first, last] : std::vector<std::pair<int32_t, int32_t>>{{0, 220},
                                                                            {15, 17},
                                                                            {63, 65},
                                                                            {69, 71},
                                                                            {70, 134},
                                                                            {100, 220},
                                                                            {-5, 3},
                                                                            {200, 999},
                                                                            {50, 50}}) {
    SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
    EXPECT_EQ(walk(l, first, last), range(std::max(first, 0), std::min(last, 220)));
  }
  // An entry holding a derived object is walked as that object.
  auto sub = std::make_unique<TSubRec>();
  sub->V = -7;
  l.Put(100, std::move(sub));
  std::vector<int32_t> want = range(98, 102);
  want[2] = -7;
  EXPECT_EQ(walk(l, 98, 102), want);
}

TEST(RecordList, ClearedBlocksPassToTheListsSharingTheirSpares) {
  TList::TSpares spares;
  TList old;
  Fill(old, 200, 0);  // 64-record blocks from index 64 on: 3 of them (64..255)
  const TRec* fullBlock = old[64];
  old.ShareBlocks(&spares);
  old.Clear();
  EXPECT_EQ(old.Count(), 0);
  EXPECT_EQ(spares.Count(), 3);  // the smaller growing blocks are freed
  TList a, b;
  a.ShareBlocks(&spares);
  b.ShareBlocks(&spares);
  Fill(a, 130, 1000);  // takes two full-size blocks
  Fill(b, 100, 2000);  // takes the last one
  EXPECT_EQ(spares.Count(), 0);
  bool reused = false;
  for (int32_t k = 64; k < 130; ++k) reused = reused || a[k] == fullBlock;
  for (int32_t k = 64; k < 100; ++k) reused = reused || b[k] == fullBlock;
  EXPECT_TRUE(reused);
  // Records in reused blocks hold what was put there, not what the last use left.
  EXPECT_EQ(a[64]->V, 1064);
  EXPECT_EQ(b[99]->V, 2099);
  EXPECT_EQ(b.AddNew().V, 0);
  // Moving a list leaves the source empty and usable.
  TList moved(std::move(a));
  EXPECT_EQ(moved.Count(), 130);
  EXPECT_EQ(a.Count(), 0);
  Fill(a, 3, 5);
  EXPECT_EQ(Values(a), (std::vector<int32_t>{5, 6, 7}));
}

// Records that count their destructions (on any thread).
struct TCounted {
  virtual ~TCounted() { ++destroyed; }
  int32_t V = 0;
  static inline std::atomic<int> destroyed = 0;
};

TEST(RecordList, ClearLaterFreesALongListsBlocksInTheBackground) {
  TKDRecordList<TCounted, 6> l;
  for (int32_t k = 0; k < 5000; ++k) l.AddNew().V = k;  // beyond 64 full blocks
  TCounted::destroyed = 0;                              // the temporaries AddNew assigned from
  l.ClearLater();
  EXPECT_EQ(l.Count(), 0);
  l.AddNew().V = 7;  // usable at once
  EXPECT_EQ(l[0]->V, 7);
  WaitFreedLater();
  EXPECT_GE(TCounted::destroyed, 5000);  // every record of the old blocks
  // A short list is cleared in place.
  TKDRecordList<TCounted, 6> s;
  for (int32_t k = 0; k < 100; ++k) s.AddNew();
  TCounted::destroyed = 0;
  s.ClearLater();
  EXPECT_GE(TCounted::destroyed, 100);
}

}  // namespace
}  // namespace kd
