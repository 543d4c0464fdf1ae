// Listing the desktop under Wine: one list_windows plus the process snapshot, against the
// bare EnumWindows walk as the floor. Target: the full listing within 3 times the walk.
//
//   desktop_bench.exe [rounds]     (opens 50 testwin.exe windows first)

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tests/winapps/testwin_client.hpp"
#include "win/env/env.hpp"
#include "win/windows/monitors.hpp"
#include "win/windows/windows.hpp"

namespace {

double micros_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

// Takes a copy, so sorting leaves the caller's samples in order. Needs at least one sample; for an
// even count it returns the upper of the two middle values, t[100] of 200.
double median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace corvella;
  // _wtoi gives 0 for text that is not a number, which max raises to 1, so the medians always have
  // a sample.
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 200;
  std::vector<std::string> args;
  for (int i = 0; i < 50; ++i) {
    // All fifty windows go to a single start call, each 20 pixels right of the last: number 49
    // gets "980,40,400,300".
    args.insert(args.end(), {"--window", "--title", "Bench " + std::to_string(i), "--rect",
                             std::to_string(20 * i) + ",40,400,300"});
  }
  std::string error;
  auto app = testing::TestWin::start(args, &error);
  if (!app) {
    std::fprintf(stderr, "cannot start testwin: %s\n", error.c_str());
    return 1;
  }

  // The measurements alternate within each round, so a busy machine slows them alike.
  std::size_t listed = 0, walked = 0, processes = 0;
  std::vector<double> walk_t, windows_t, snapshot_t, full_t, monitors_t;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    walked = win::top_level_windows().size();
    walk_t.push_back(micros_since(start));
    start = std::chrono::steady_clock::now();
    listed = win::list_windows().size();
    windows_t.push_back(micros_since(start));
    processes = win::snapshot_processes().size();
    // start is deliberately not reset after list_windows, so this covers both calls. The snapshot
    // alone is the difference: 1500 us in full less 900 us for the windows leaves 600 us.
    full_t.push_back(micros_since(start));
    snapshot_t.push_back(full_t.back() - windows_t.back());
    start = std::chrono::steady_clock::now();
    (void)win::enum_monitors();
    monitors_t.push_back(micros_since(start));
  }
  // Each median is taken on its own, so windows and snapshot need not add up exactly to full.
  const double walk = median(walk_t), windows = median(windows_t), snapshot = median(snapshot_t),
               full = median(full_t);

  std::printf("top-level windows %zu, listed %zu, processes %zu, rounds %d\n", walked, listed,
              processes, rounds);
  std::printf("EnumWindows walk          %10.1f us (median)\n", walk);
  std::printf("list_windows              %10.1f us\n", windows);
  // Comes from a separate enum_monitors call in each round, not from a timer inside list_windows.
  std::printf("  of which enum_monitors  %10.1f us\n", median(monitors_t));
  std::printf("process snapshot          %10.1f us\n", snapshot);
  std::printf("list_windows + snapshot   %10.1f us\n", full);
  // For example, 1500 us over a 600 us walk prints 2.50. The target is only printed; the exit code
  // is 0 either way.
  std::printf("ratio full / walk         %10.2f (target <= 3)\n", full / walk);
  return 0;
}
