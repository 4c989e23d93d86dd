#include "platform/KDFreeLater.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace kd {

namespace {

class TFreeingThread {
 public:
  TFreeingThread() : thread_([this] { Loop(); }) {}
  // At the end of the program: the jobs left run before the thread ends.
  ~TFreeingThread() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Add(std::function<void()> Job) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      jobs_.push_back(std::move(Job));
      ++given_;
    }
    wake_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    const uint64_t target = given_;
    done_.wait(hold, [&] { return finished_ >= target; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, nothing left
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      hold.unlock();
      try {
        job();
      } catch (...) {
      }
      job = nullptr;  // what the job holds goes on this thread too
      hold.lock();
      ++finished_;
      done_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_, done_;
  std::deque<std::function<void()>> jobs_;
  uint64_t given_ = 0, finished_ = 0;
  bool stop_ = false;
  std::thread thread_;  // last: started once the fields above exist
};

TFreeingThread& Freeing() {
  static TFreeingThread thread;
  return thread;
}

}  // namespace

void FreeLater(std::function<void()> Job) {
  if (Job) Freeing().Add(std::move(Job));
}

void WaitFreedLater() { Freeing().Wait(); }

}  // namespace kd
