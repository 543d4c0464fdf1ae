#include "runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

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
