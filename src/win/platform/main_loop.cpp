#include "win/platform/main_loop.hpp"

namespace corvella::win {

namespace {
constexpr wchar_t kClassName[] = L"Corvella.MainLoop";
}

WinResult<std::unique_ptr<MainLoop>> MainLoop::create() {
  std::unique_ptr<MainLoop> loop(new MainLoop());
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return win_fail(last_error());
  }
  // A hidden top-level window rather than a message-only one: only top-level windows hear
  // the "TaskbarCreated" broadcast that asks for the tray icon again after Explorer restarts.
  loop->window_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"Corvella", WS_POPUP, 0, 0, 0,
                                      0, nullptr, nullptr, wc.hInstance, loop.get()));
  if (!loop->window_) return win_fail(last_error());
  return loop;
}

MainLoop::~MainLoop() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    tasks_.clear();
  }
  // Before the handlers and timers go: destroying the window still calls its procedure.
  window_.reset();
}

bool MainLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    tasks_.push_back(std::move(task));
  }
  // A lost wake-up only delays the task to the next one: drain() runs all that are queued.
  PostMessageW(window_.get(), kTaskMessage, 0, 0);
  return true;
}

void MainLoop::drain() noexcept {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty() || ended_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

int MainLoop::run() {
  MSG msg;
  int code = 0;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (msg.message == WM_QUIT) code = static_cast<int>(msg.wParam);
  std::lock_guard lock(mutex_);
  ended_ = true;
  tasks_.clear();
  return code;
}

void MainLoop::quit(int code) {
  PostMessageW(window_.get(), kQuitMessage, static_cast<WPARAM>(code), 0);
}

void MainLoop::on_message(UINT message, Handler handler) {
  handlers_[message] = std::move(handler);
}

void MainLoop::run_after(UINT delay_ms, std::function<void()> task) {
  const UINT_PTR id = next_timer_++;
  timers_[id] = std::move(task);
  if (!SetTimer(window_.get(), id, delay_ms, nullptr)) {
    // No timer: run it now rather than never.
    auto t = std::move(timers_[id]);
    timers_.erase(id);
    t();
  }
}

LRESULT CALLBACK MainLoop::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainLoop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case kTaskMessage:
      self->drain();
      return 0;
    case kQuitMessage:
      PostQuitMessage(static_cast<int>(wp));
      return 0;
    case WM_CLOSE:
      // Nobody closes this hidden window but a request to end the program (taskkill without
      // /F, an installer): quit as "Quit" in the tray does.
      PostQuitMessage(0);
      return 0;
    case WM_TIMER: {
      KillTimer(hwnd, wp);
      auto it = self->timers_.find(wp);
      if (it != self->timers_.end()) {
        auto task = std::move(it->second);
        self->timers_.erase(it);
        task();
      }
      return 0;
    }
    default:
      break;
  }
  if (auto it = self->handlers_.find(msg); it != self->handlers_.end()) return it->second(wp, lp);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace corvella::win
