#include "runtime/runtime.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/asio.hpp"

namespace corvella::runtime {

namespace {
thread_local const void* current_pool = nullptr;
}

struct Pool::State {
  boost::asio::io_context io;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard{
      io.get_executor()};
  std::size_t limit;
  std::chrono::milliseconds idle;
  mutable std::mutex mutex;
  std::vector<std::thread> threads;
  std::vector<std::thread> ended;  // left when idle; joined when the next thread starts
  std::size_t taken = 0;           // tasks queued or running
  std::size_t waiting = 0;         // tasks waiting in run_blocking
  bool stopping = false;

  // A thread more when every thread is taken, unless the limit is reached.
  void grow() {  // mutex held
    if (taken <= threads.size()) return;
    if (limit != 0 && threads.size() >= limit + waiting) return;
    for (auto& t : ended) t.join();
    ended.clear();
    threads.emplace_back([this] { serve(); });
  }

  void serve() {
    current_pool = this;
    for (;;) {
      if (io.run_one_for(idle) != 0) continue;
      std::lock_guard lock(mutex);
      if (stopping) return;  // the destructor joins this thread
      // Leave only while the threads that stay can take every task already posted.
      if (taken >= threads.size()) continue;
      const auto self = std::find_if(threads.begin(), threads.end(), [](const std::thread& t) {
        return t.get_id() == std::this_thread::get_id();
      });
      ended.push_back(std::move(*self));
      threads.erase(self);
      return;
    }
  }
};

Pool::Pool(std::size_t limit, std::chrono::milliseconds idle) : state_(std::make_unique<State>()) {
  state_->limit = limit;
  state_->idle = idle;
}

Pool::~Pool() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.guard.reset();
  // A task still running may post another, which may start a thread: join until none is left.
  for (;;) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(s.mutex);
      threads.swap(s.threads);
      for (auto& t : s.ended) threads.push_back(std::move(t));
      s.ended.clear();
    }
    if (threads.empty()) break;
    for (auto& t : threads) t.join();
  }
}

void Pool::post(std::function<void()> task) {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    ++s.taken;
    s.grow();
  }
  boost::asio::post(s.io, [&s, task = std::move(task)] {
    try {
      task();
    } catch (...) {
      // A task that throws (std::bad_alloc, say) fails alone: this thread goes on serving
      // the pool. Whoever waits for its answer must have caught it first.
    }
    std::lock_guard lock(s.mutex);
    --s.taken;
  });
}

bool Pool::on_this_pool() const { return current_pool == state_.get(); }

std::size_t Pool::thread_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads.size();
}

void Pool::begin_wait() {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  ++s.waiting;
  s.grow();
}

void Pool::end_wait() {
  std::lock_guard lock(state_->mutex);
  --state_->waiting;
}

Runtime::Runtime(std::size_t workers, std::chrono::milliseconds idle)
    : workers_(workers ? workers : std::max<std::size_t>(4, std::thread::hardware_concurrency()),
               idle),
      blocking_(0, idle) {}

void Runtime::spawn(std::function<void()> task) { workers_.post(std::move(task)); }

namespace detail {
std::string describe_join_failure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return std::string("blocking task failed: ") + e.what();
  } catch (...) {
    return "blocking task failed";
  }
}
}  // namespace detail

}  // namespace corvella::runtime
