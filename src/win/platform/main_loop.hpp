#pragma once
// The main thread's message loop, and the one hidden window that receives posted tasks, the
// tray icon's callbacks and timers.

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "runtime/main_thread.hpp"
#include "win/base/error.hpp"
#include "win/base/owners.hpp"

namespace corvella::win {

class MainLoop final : public runtime::MainThread {
 public:
  using Handler = std::function<LRESULT(WPARAM, LPARAM)>;

  // On the thread that will run the loop.
  static WinResult<std::unique_ptr<MainLoop>> create();
  ~MainLoop() override;

  bool post(std::function<void()> task) override;  // any thread
  // Runs the loop until quit(); answers the exit code.
  int run();
  void quit(int code);  // any thread

  HWND window() const { return window_.get(); }
  // Main thread: `handler` answers every `message` sent to the window.
  void on_message(UINT message, Handler handler);
  // Main thread: runs `task` once after `delay_ms`.
  void run_after(UINT delay_ms, std::function<void()> task);

 private:
  MainLoop() = default;
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  void drain() noexcept;

  unique_hwnd window_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool ended_ = false;
  std::map<UINT, Handler> handlers_;
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR next_timer_ = 1;
};

inline constexpr UINT kTaskMessage = WM_APP + 1;
inline constexpr UINT kQuitMessage = WM_APP + 2;
inline constexpr UINT kTrayMessage = WM_APP + 3;

}  // namespace corvella::win
