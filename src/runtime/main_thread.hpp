#pragma once
// The seam through which any thread hands work to the main thread. Window, tray and command
// delivery happen there; the bridge's socket thread and the listener thread only post.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace corvella::runtime {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Queues `task` to run on the main thread, in posting order. Answers false when the loop
  // has ended; the task is then dropped without running.
  virtual bool post(std::function<void()> task) = 0;
};

// A main thread that is a plain queue drained by whichever thread owns it: the loop of the
// native build and of the tests. The Windows program posts to its message loop instead.
class TaskQueue final : public MainThread {
 public:
  bool post(std::function<void()> task) override;

  // Runs queued tasks until `done` answers true, waiting for new ones in between; gives up
  // after `limit` and answers whether `done` became true.
  bool run_until(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Runs tasks until quit() is called.
  void run();
  // Ends run() and makes every later post answer false.
  void quit();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
};

}  // namespace corvella::runtime
