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
  Growth growth;
  std::size_t floor;
  mutable std::mutex mutex;
  std::vector<std::thread> threads;
  std::size_t taken = 0;    // tasks queued or running
  std::size_t waiting = 0;  // tasks waiting in run_blocking

  void add_thread() {  // mutex held
    threads.emplace_back([this] {
      current_pool = this;
      io.run();
    });
  }
};

Pool::Pool(std::size_t floor, Growth growth) : state_(std::make_unique<State>()) {
  state_->growth = growth;
  state_->floor = floor;
  std::lock_guard lock(state_->mutex);
  for (std::size_t i = 0; i < floor; ++i) state_->add_thread();
}

Pool::~Pool() {
  state_->guard.reset();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(state_->mutex);
    threads.swap(state_->threads);
  }
  for (auto& t : threads) t.join();
}

void Pool::post(std::function<void()> task) {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    ++s.taken;
    if (s.growth == Growth::OnDemand && s.taken > s.threads.size()) s.add_thread();
  }
  boost::asio::post(s.io, [&s, task = std::move(task)] {
    task();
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
  if (s.threads.size() < s.floor + s.waiting) s.add_thread();
}

void Pool::end_wait() {
  std::lock_guard lock(state_->mutex);
  --state_->waiting;
}

Runtime::Runtime(std::size_t workers)
    : workers_(workers ? workers : std::max<std::size_t>(4, std::thread::hardware_concurrency()),
               Pool::Growth::KeepFloor),
      blocking_(0, Pool::Growth::OnDemand) {}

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
