#pragma once
// For the tests that open the display settings: Wine's explorer.exe sometimes stays open on
// "ms-settings:display" (after other programs of the test have come and gone), and the call
// would then wait for ever. A watchdog ends, after a grace period, the explorer processes of
// the Windows folder that the test itself started; the call then returns as it would when the
// user closes the settings.

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "win/base/owners.hpp"

namespace corvella::win::testing {

// explorer.exe processes started by `parent`.
inline std::vector<DWORD> explorers_started_by(DWORD parent) {
  std::vector<DWORD> out;
  unique_hfile snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W e{};
  e.dwSize = sizeof(e);
  for (BOOL ok = Process32FirstW(snap.get(), &e); ok; ok = Process32NextW(snap.get(), &e)) {
    if (e.th32ParentProcessID == parent && _wcsicmp(e.szExeFile, L"explorer.exe") == 0)
      out.push_back(e.th32ProcessID);
  }
  return out;
}

class ExplorerWatchdog {
 public:
  explicit ExplorerWatchdog(DWORD parent = GetCurrentProcessId(),
                            std::chrono::milliseconds grace = std::chrono::seconds(5))
      : parent_(parent),
        before_(explorers_started_by(parent)),
        thread_([this, grace] { run(grace); }) {}
  ~ExplorerWatchdog() { stop(); }

  // The call returned: nothing is ended from now on.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  // How many explorer processes had to be ended.
  int ended() const { return ended_; }

 private:
  void run(std::chrono::milliseconds grace) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, grace, [this] { return stopped_; })) return;
    for (DWORD pid : explorers_started_by(parent_)) {
      if (std::find(before_.begin(), before_.end(), pid) != before_.end()) continue;
      unique_handle p(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
      if (p && TerminateProcess(p.get(), 0)) ++ended_;
    }
  }

  DWORD parent_;
  std::vector<DWORD> before_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::atomic<int> ended_{0};
  std::thread thread_;
};

}  // namespace corvella::win::testing
