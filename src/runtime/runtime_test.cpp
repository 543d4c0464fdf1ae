#include "runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

#include "runtime/main_thread.hpp"

namespace corvella::runtime {
namespace {

TEST(RunBlocking, AnswersTheValueOrTheResultOfTheWork) {
  Runtime rt(2);
  Result<int> plain = rt.run_blocking([] { return 7; });
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, 7);

  Result<int> failed = rt.run_blocking([]() -> Result<int> { return fail("no such window"); });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "no such window");

  Status done = rt.run_blocking([] {});
  EXPECT_TRUE(done.ok());
}

TEST(RunBlocking, AWorkThatThrowsBecomesTheJoinError) {
  Runtime rt(2);
  Result<int> r = rt.run_blocking([]() -> int { throw std::runtime_error("boom"); });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "blocking task failed: boom");
}

// Every worker waits for blocking work that itself needs a worker: with a fixed pool this
// deadlocks; the pool must grow while its workers wait.
TEST(RunBlocking, WaitingWorkersDoNotStarveThePool) {
  Runtime rt(2);
  std::promise<void> inner_ran;
  auto inner = inner_ran.get_future().share();
  std::atomic<int> finished = 0;
  std::promise<void> all_done;
  for (int i = 0; i < 2; ++i) {
    rt.spawn([&] {
      Status s = rt.run_blocking([&] { inner.wait(); });
      EXPECT_TRUE(s.ok());
      if (++finished == 3) all_done.set_value();
    });
  }
  rt.spawn([&] {
    inner_ran.set_value();
    if (++finished == 3) all_done.set_value();
  });
  EXPECT_EQ(all_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(RunBlocking, EachConcurrentWorkGetsAThreadOfItsOwn) {
  Runtime rt(4);
  // Three blocking works that only finish together: they must run at once.
  std::atomic<int> arrived = 0;
  std::vector<std::future<Status>> done;
  for (int i = 0; i < 3; ++i) {
    done.push_back(std::async(std::launch::async, [&] {
      return rt.run_blocking([&] {
        ++arrived;
        while (arrived.load() < 3) std::this_thread::yield();
      });
    }));
  }
  for (auto& f : done) {
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(f.get().ok());
  }
  EXPECT_GE(rt.blocking_threads(), 3u);
}

bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Threads start as tasks come, never more than the limit, however many tasks wait.
TEST(Workers, StartOnDemandUpToTheLimit) {
  Runtime rt(3, std::chrono::minutes(1));
  EXPECT_EQ(rt.worker_threads(), 0u);
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> running = 0, most = 0, finished = 0;
  for (int i = 0; i < 6; ++i) {
    rt.spawn([&] {
      const int now = ++running;
      int seen = most.load();
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      released.wait();
      --running;
      ++finished;
    });
  }
  ASSERT_TRUE(eventually([&] { return running.load() == 3; }));
  EXPECT_EQ(rt.worker_threads(), 3u);
  release.set_value();
  ASSERT_TRUE(eventually([&] { return finished.load() == 6; }));
  EXPECT_EQ(most.load(), 3);
  EXPECT_EQ(rt.worker_threads(), 3u);
}

TEST(Workers, IdleThreadsOfBothPoolsEnd) {
  Runtime rt(4, std::chrono::milliseconds(20));
  std::promise<int> answered;
  rt.spawn([&] { answered.set_value(*rt.run_blocking([] { return 5; })); });
  EXPECT_EQ(answered.get_future().get(), 5);
  EXPECT_TRUE(eventually([&] { return rt.worker_threads() == 0 && rt.blocking_threads() == 0; }));
  // A pool whose threads have all ended still takes work.
  std::promise<void> ran;
  rt.spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// Tasks posted just as the idle threads give up: none may be left without a thread.
TEST(Workers, NoTaskIsLostToAThreadThatEnds) {
  Runtime rt(2, std::chrono::milliseconds(1));
  for (int round = 0; round < 1000; ++round) {
    std::promise<void> ran;
    rt.spawn([&] { ran.set_value(); });
    ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "round " << round;
    std::this_thread::sleep_for(std::chrono::microseconds(800 + 100 * (round % 5)));
  }
}

// Out of memory in one task is that task's failure, not the program's end.
TEST(Spawn, ATaskThatThrowsLeavesItsWorkerServing) {
  Runtime rt(1);
  rt.spawn([] { throw std::bad_alloc(); });
  std::promise<void> next_ran;
  rt.spawn([&] { next_ran.set_value(); });
  EXPECT_EQ(next_ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(TaskQueue, RunsPostsInOrderAndRefusesAfterQuit) {
  TaskQueue q;
  std::vector<int> seen;
  std::thread other([&] {
    for (int i = 0; i < 3; ++i) q.post([&seen, i] { seen.push_back(i); });
  });
  EXPECT_TRUE(q.run_until([&] { return seen.size() == 3; }));
  other.join();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  q.quit();
  EXPECT_FALSE(q.post([] {}));
}

}  // namespace
}  // namespace corvella::runtime
