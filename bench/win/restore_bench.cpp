// The reuse path of a launch: a workspace of 50 windows that are all open already is restored
// (match, two placements a window, stacking, focus), against the floor of one placement call a
// window on the same windows. Prints the times and their ratio; the target is within 3 times.
//
// Under Wine, SetWindowPlacement refuses windows of other processes, so the bare call fails at
// once and the floor is the desktop's placement call (the same fallback through SetWindowPos
// that the restore takes there). Both figures are printed.
//
//   restore_bench.exe [rounds]

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tests/winapps/testwin_client.hpp"
#include "restore/restore.hpp"
#include "win/desktop/win_desktop.hpp"
#include "win/windows/windows.hpp"

using namespace corvella;

namespace {

constexpr int kWindows = 50;

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

MonitorRect rect_of(int i, int round) {
  const int shift = (round % 2) * 37;
  return {20 + (i % 10) * 60 + shift, 20 + (i / 10) * 70 + shift, 400 + (i % 7) * 10, 300};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 7;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::vector<std::string> args;
  for (int i = 0; i < kWindows; ++i) {
    args.insert(args.end(), {"--window", "--title", "Bench <" + std::to_string(i) + ">"});
  }
  std::string error;
  auto app = testing::TestWin::start(args, &error);
  if (!app) {
    std::fprintf(stderr, "testwin: %s\n", error.c_str());
    return 1;
  }
  win::WinDesktop desktop;
  const std::vector<Monitor> monitors = desktop.monitors();
  std::string exe;
  for (const WindowInfo& w : desktop.windows()) {
    if (w.hwnd == win::to_handle(app->windows[0])) exe = w.exe;
  }
  if (monitors.empty() || exe.empty()) {
    std::fprintf(stderr, "no monitors or the test windows are not listed\n");
    return 1;
  }

  std::vector<double> restore_ms, floor_ms, bare_ms;
  int bare_failures = 0;
  for (int round = 0; round < rounds; ++round) {
    Workspace ws;
    ws.monitors = monitors;
    for (int i = 0; i < kWindows; ++i) {
      Item item{Item::App{exe, "", "Bench <" + std::to_string(i) + ">"}, {}};
      item.placement.monitor = monitors.front().id;
      item.placement.rect = rect_of(i, round);
      item.placement.z = static_cast<std::uint32_t>(i);
      ws.items.push_back(std::move(item));
    }
    RestoreOptions options;
    ProbeCache cache;
    auto t = std::chrono::steady_clock::now();
    const LaunchSummary s = restore_workspace(desktop, ws, cache, options);
    restore_ms.push_back(ms_since(t));
    if (s.placed != kWindows || s.launched != 0) {
      std::fprintf(stderr, "restore placed %u launched %u (%zu failed)\n", s.placed, s.launched,
                   s.failed.size());
      return 1;
    }

    // The floor: one placement a window, to the other rectangle set (so every call moves).
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < kWindows; ++i) {
      const MonitorRect r = rect_of(i, round + 1);
      (void)desktop.set_window_placement(win::to_handle(app->windows[static_cast<size_t>(i)]),
                                         {r.x, r.y, r.x + r.width, r.y + r.height},
                                         ShowCommand::Normal);
    }
    floor_ms.push_back(ms_since(t));

    t = std::chrono::steady_clock::now();
    for (int i = 0; i < kWindows; ++i) {
      const MonitorRect r = rect_of(i, round);
      WINDOWPLACEMENT p{};
      p.length = sizeof p;
      p.showCmd = SW_SHOWNORMAL;
      p.rcNormalPosition = {r.x, r.y, r.x + r.width, r.y + r.height};
      if (!SetWindowPlacement(app->windows[static_cast<size_t>(i)], &p)) ++bare_failures;
    }
    bare_ms.push_back(ms_since(t));
  }

  const double restore = median(restore_ms);
  const double floor = median(floor_ms);
  std::printf("restore of %d open windows: %.2f ms (median of %d)\n", kWindows, restore, rounds);
  std::printf("floor, one placement a window: %.2f ms\n", floor);
  std::printf("bare SetWindowPlacement x%d: %.2f ms (%d of %d calls refused)\n", kWindows,
              median(bare_ms), bare_failures, kWindows * rounds);
  std::printf("ratio restore / floor: %.2f (target <= 3)\n", restore / floor);
  app->stop();
  CoUninitialize();
  return 0;
}
