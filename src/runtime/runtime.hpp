#pragma once
// The task runtime: a worker pool for the commands that take time and for the tray's
// launches, and a growable pool of blocking threads for capture, refresh and restore.
//
//   runtime.spawn([&] { ...; auto r = runtime.run_blocking([&] { return restore(...); }); });
//
// `run_blocking` waits on the calling thread; when that thread is a worker, the waiting task
// does not count against the worker limit, so that the other commands keep their full pool.

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>

#include "base/result.hpp"

namespace corvella::runtime {

// Threads serving one Asio io_context. A thread starts when a task comes and every thread
// is taken, and ends after `idle` without a task: under Wine each thread holds about 1 MiB
// of resident memory however small its stack, so an idle program keeps none it does not
// use. With a limit, at most `limit` tasks run at once besides those that wait in
// `run_blocking` (more wait in the queue); without one (0), every task gets a thread.
class Pool {
 public:
  Pool(std::size_t limit, std::chrono::milliseconds idle);
  ~Pool();  // Stops taking work, runs what is queued, joins every thread.
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  void post(std::function<void()> task);
  bool on_this_pool() const;
  std::size_t thread_count() const;

  // While a task of this pool waits for other work, it does not count against the limit.
  void begin_wait();
  void end_wait();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

template <class T>
struct BlockingResult {
  using type = Result<T>;
};
template <class T>
struct BlockingResult<Result<T>> {
  using type = Result<T>;
};

class Runtime {
 public:
  // At most `workers` asynchronous tasks run at once (0: one per processor, at least 4).
  // Threads of either pool that have had nothing to do for `idle` end.
  explicit Runtime(std::size_t workers = 0,
                   std::chrono::milliseconds idle = std::chrono::seconds(10));
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker and returns at once. An exception that leaves `task` is dropped;
  // the worker goes on.
  void spawn(std::function<void()> task);

  // Runs `work` on a blocking thread and waits for its result. A work that ends with an
  // exception is the runtime's join failure: the caller gets its text as the error. A work
  // that answers a Result gives that Result back (not a Result of a Result).
  template <class F, class T = std::invoke_result_t<F&>>
  typename BlockingResult<T>::type run_blocking(F work);

  bool on_worker() const { return workers_.on_this_pool(); }
  std::size_t worker_threads() const { return workers_.thread_count(); }
  std::size_t blocking_threads() const { return blocking_.thread_count(); }

 private:
  Pool workers_;
  Pool blocking_;
};

namespace detail {
std::string describe_join_failure(std::exception_ptr failure);
}

template <class F, class T>
typename BlockingResult<T>::type Runtime::run_blocking(F work) {
  using Answer = typename BlockingResult<T>::type;
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  blocking_.post([promise, work = std::move(work)]() mutable {
    try {
      if constexpr (std::is_void_v<T>) {
        work();
        promise->set_value(Answer());
      } else {
        promise->set_value(Answer(work()));
      }
    } catch (...) {
      promise->set_value(fail(detail::describe_join_failure(std::current_exception())));
    }
  });
  const bool waiting_worker = workers_.on_this_pool();
  if (waiting_worker) workers_.begin_wait();
  Answer answer = future.get();
  if (waiting_worker) workers_.end_wait();
  return answer;
}

}  // namespace corvella::runtime
