#include "platform/KDRecordList.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kd
