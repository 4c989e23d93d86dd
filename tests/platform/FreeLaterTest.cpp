/*
 * Queues fifty jobs, one of which throws, waits for them with WaitFreedLater and checks that the
 * other forty-nine ran in the order queued, with a mutex guarding the list they append to.
 */
#include "platform/KDFreeLater.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace kd {
namespace {

TEST(FreeLater, JobsRunInOrderAndAThrowingJobStopsNoOther) {
  std::mutex lock;
  std::vector<int> ran;
  for (int k = 0; k < 50; ++k) {
    FreeLater([&, k] {
      if (k == 10) throw std::runtime_error("dropped");
      const std::lock_guard<std::mutex> hold(lock);
      ran.push_back(k);
    });
  }
  FreeLater(nullptr);  // nothing to run
  WaitFreedLater();
  std::vector<int> want;
  for (int k = 0; k < 50; ++k)
    if (k != 10) want.push_back(k);
  const std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(ran, want);
}

}  // namespace
}  // namespace kd
