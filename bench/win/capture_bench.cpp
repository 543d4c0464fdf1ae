// Capture cost against the number of open windows, run under Wine.
//
//   capture_bench.exe            runs the benchmark: for 10, 50 and 100 windows it starts a
//                                copy of itself that opens them, then times whole captures and
//                                bare desktop listings (windows plus the process snapshot) of
//                                the same desktop, and prints medians, the time per window and
//                                the ratio of a capture to a listing.
//   capture_bench.exe --host N   opens N top-level windows and keeps them until its standard
//                                input closes (the window host of the run above).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture.hpp"
#include "desktop/desktop.hpp"
#include "win/base/owners.hpp"
#include "win/capture/wsl_runner.hpp"
#include "win/desktop/win_desktop.hpp"

namespace {

using namespace corvella;
using Clock = std::chrono::steady_clock;

LRESULT CALLBACK host_proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  return DefWindowProcW(hwnd, msg, w, l);
}

int run_host(int count) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CorvellaBenchWindow";
  RegisterClassW(&wc);
  for (int i = 0; i < count; ++i) {
    std::wstring title = L"Bench window " + std::to_wstring(i);
    HWND h =
        CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 20 + (i % 40) * 20,
                        20 + (i % 30) * 15, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(h, SW_SHOWNOACTIVATE);
  }
  DWORD main_thread = GetCurrentThreadId();
  std::thread([main_thread] {
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got)
      ;
    PostThreadMessageW(main_thread, WM_QUIT, 0, 0);
  }).detach();
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

struct Host {
  win::unique_handle process;
  win::unique_handle input;  // closing it ends the host
};

Host start_host(int count) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --host " + std::to_wstring(count);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write;
  CreatePipe(&in_read, &in_write, &inherit, 0);
  CreatePipe(&out_read, &out_write, &inherit, 0);
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_read;
  si.hStdOutput = out_write;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::fprintf(stderr, "cannot start the window host (%lu)\n", GetLastError());
    std::exit(1);
  }
  CloseHandle(pi.hThread);
  CloseHandle(in_read);
  CloseHandle(out_write);
  char buffer[16];
  DWORD got = 0;
  ReadFile(out_read, buffer, sizeof buffer, &got, nullptr);  // "ready"
  CloseHandle(out_read);
  return Host{win::unique_handle(pi.hProcess), win::unique_handle(in_write)};
}

template <class F>
double median_ms(int rounds, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--host") return run_host(_wtoi(argv[2]));

  win::com_apartment com;
  win::WinDesktop desktop;
  win::WinWslRunner wsl;  // no WSL console is open: never started
  // "added ms/window" is the growth from the previous row: flat means capture is linear.
  std::printf("%8s %8s %12s %12s %14s %18s %8s\n", "windows", "listed", "capture ms", "listing ms",
              "ms per window", "added ms/window", "ratio");
  double previous_capture = 0;
  std::size_t previous_listed = 0;
  for (int count : {10, 50, 100}) {
    Host host = start_host(count);
    std::size_t listed = 0;
    double capture = median_ms(31, [&] {
      CaptureResult r = capture_desktop(desktop, wsl);
      listed = r.items.size();
    });
    double listing = median_ms(31, [&] {
      ProbeCache cache;
      auto windows = list_windows(desktop, cache);
      auto processes = list_processes(desktop, cache);
    });
    double added =
        listed > previous_listed && previous_listed != 0
            ? (capture - previous_capture) / static_cast<double>(listed - previous_listed)
            : 0.0;
    std::printf("%8d %8zu %12.3f %12.3f %14.4f %18.4f %8.2f\n", count, listed, capture, listing,
                capture / static_cast<double>(listed ? listed : 1), added, capture / listing);
    previous_capture = capture;
    previous_listed = listed;
    if (std::getenv("CAPTURE_BENCH_PARTS")) {
      std::printf("  parts: monitors %.3f windows %.3f processes %.3f explorer %.3f owners %.3f\n",
                  median_ms(9, [&] { desktop.monitors(); }),
                  median_ms(9, [&] { desktop.windows(); }),
                  median_ms(9, [&] { desktop.processes(); }),
                  median_ms(9, [&] { desktop.explorer_windows(); }),
                  median_ms(9, [&] { desktop.console_owners(); }));
    }
    host.input.reset();
    WaitForSingleObject(host.process.get(), 10'000);
  }
  return 0;
}
