/*
 * Checks the window listing and the monitor enumeration against a live display. Most listing tests
 * start a helper program that opens windows with chosen titles, styles and show states, then look
 * up its handles in the result of list_windows. The restored rectangle is checked on a window of
 * this process, handed straight to window_info. The screen sizes and scale expected are those of a
 * Wine display, and an environment variable decides which of the two monitor tests runs.
 */
#include "win/windows/windows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "win/windows/monitors.hpp"
#include "winapps/testwin_client.hpp"

namespace corvella::win {
namespace {

using corvella::testing::TestWin;

// The result points into `ws`, so it must be looked up again after each new listing.
const WindowInfo* find(const std::vector<WindowInfo>& ws, HWND h) {
  auto it = std::find_if(ws.begin(), ws.end(),
                         [h](const WindowInfo& w) { return w.hwnd == to_handle(h); });
  return it == ws.end() ? nullptr : &*it;
}

// The index in the listing, which runs from the top of the z-order down, so a smaller one is
// nearer the top. A missing window gives -1 and would pass as the topmost, so callers check
// presence first.
std::ptrdiff_t position(const std::vector<WindowInfo>& ws, HWND h) {
  const WindowInfo* w = find(ws, h);
  return w ? w - ws.data() : -1;
}

TEST(ListWindows, TestProgramWindowsWithTheirFacts) {
  std::string error;
  // Each --window begins a new window, and the handles in app->windows follow the same order: 0 is
  // Alpha, 3 is Topmost.
  auto app = TestWin::start(
      {"--window",        "--class", "ProbeA",  "--title",   "Alpha", "--rect",
       "100,120,640,480",  //
       "--window",        "--class", "ProbeB",  "--title",   "Beta",  "--show", "max",
       "--window",        "--class", "ProbeC",  "--title",   "Gamma", "--show", "min",
       "--window",        "--title", "Topmost", "--exstyle", "8"},
      &error);
  ASSERT_TRUE(app) << error;
  ASSERT_EQ(app->windows.size(), 4u);
  // A known stacking: Gamma below Beta below Alpha.
  for (HWND h : {app->windows[2], app->windows[1], app->windows[0]}) {
    // Each call raises its window above the ones before it, so the loop runs from the bottom up.
    // The flags leave place and size alone, which keeps Alpha's rectangle as started.
    ASSERT_TRUE(SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  }
  const auto monitors = enum_monitors();
  ASSERT_FALSE(monitors.empty());
  const auto ws = list_windows();

  const WindowInfo* a = find(ws, app->windows[0]);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->title, "Alpha");
  EXPECT_EQ(a->class_name, "ProbeA");
  EXPECT_EQ(a->pid, app->pid);
  EXPECT_TRUE(a->exe.ends_with("\\testwin.exe")) << a->exe;
  EXPECT_EQ(a->rect, (ScreenRect{100, 120, 640, 480}));
  EXPECT_EQ(a->state, WindowState::Normal);
  EXPECT_FALSE(a->topmost);
  EXPECT_EQ(a->monitor, monitors[0].id);

  const WindowInfo* b = find(ws, app->windows[1]);
  const WindowInfo* c = find(ws, app->windows[2]);
  const WindowInfo* t = find(ws, app->windows[3]);
  ASSERT_TRUE(b && c && t);
  EXPECT_EQ(b->state, WindowState::Maximized);
  EXPECT_EQ(c->state, WindowState::Minimized);
  EXPECT_TRUE(t->topmost);
  // Only relative order is compared, since windows of other programs may stand in between.
  EXPECT_LT(position(ws, app->windows[0]), position(ws, app->windows[1]));
  EXPECT_LT(position(ws, app->windows[1]), position(ws, app->windows[2]));
  EXPECT_LT(position(ws, app->windows[3]), position(ws, app->windows[0]));  // topmost band first
}

TEST(ListWindows, SkipsToolOwnedHiddenUntitledAndOwnWindows) {
  std::string error;
  auto app = TestWin::start({"--window", "--title", "Owner",                        //
                             "--window", "--title", "Dialog", "--owner",   "0",     //
                             "--window", "--title", "Tool",   "--exstyle", "80",    //
                             "--window", "--title", "Hidden", "--show",    "hide",  //
                             "--window", "--title", ""},
                            &error);
  ASSERT_TRUE(app) << error;
  // A window of this process is never listed either.
  HWND own = CreateWindowExW(0, L"STATIC", L"Own window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             200, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  const auto ws = list_windows();
  // The control case: if the plain window were missing too, the absences checked below would prove
  // nothing.
  EXPECT_NE(find(ws, app->windows[0]), nullptr);
  for (std::size_t i = 1; i < app->windows.size(); ++i) {
    // The index tells which filter failed: 1 owned, 2 tool, 3 hidden, 4 untitled.
    SCOPED_TRACE(i);
    EXPECT_EQ(find(ws, app->windows[i]), nullptr);
  }
  EXPECT_EQ(find(ws, own), nullptr);
  DestroyWindow(own);
}

TEST(ListWindows, WindowMovedWithSetWindowPosIsListedAtItsNewPlace) {
  std::string error;
  auto app = TestWin::start({"--window", "--title", "Mover"}, &error);
  ASSERT_TRUE(app) << error;
  // SetWindowPos takes screen coordinates while the placement is read in workspace coordinates, so
  // the equality below also covers the conversion between them.
  ASSERT_TRUE(
      SetWindowPos(app->windows[0], nullptr, 333, 222, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE));
  const WindowInfo* w = nullptr;
  auto ws = list_windows();
  w = find(ws, app->windows[0]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->rect, (ScreenRect{333, 222, 500, 300}));
  ShowWindow(app->windows[0], SW_MAXIMIZE);
  ws = list_windows();
  w = find(ws, app->windows[0]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->state, WindowState::Maximized);
  ShowWindow(app->windows[0], SW_MINIMIZE);
  ws = list_windows();
  w = find(ws, app->windows[0]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->state, WindowState::Minimized);
}

// Wine answers GetWindowPlacement for another process's window with its current rectangle,
// so the restored rectangle of a maximized or minimized window is checked on a window of this
// process, passed through the per-window step as if it were another program's.
TEST(WindowInfo, MaximizedAndMinimizedKeepTheirRestoredRectangle) {
  HWND own = CreateWindowExW(0, L"STATIC", L"Restored", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 210, 110,
                             400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  const auto monitors = enum_monitors();
  ASSERT_FALSE(monitors.empty());
  // primary_or_first gives a pointer, and the check above that a monitor exists is what allows
  // dereferencing it.
  const WorkAreaShift shift = work_area_shift(*primary_or_first(monitors));
  MonitorIds ids;
  // No process that owns windows has id 0, so the own-process filter lets this window through.
  const DWORD not_own = 0;
  // The normal state stands in the middle so that minimizing starts from a restored window, not
  // from a maximized one.
  for (auto [show, state] : {std::pair{SW_MAXIMIZE, WindowState::Maximized},
                             std::pair{SW_SHOWNORMAL, WindowState::Normal},
                             std::pair{SW_MINIMIZE, WindowState::Minimized}}) {
    SCOPED_TRACE(show);
    ShowWindow(own, show);
    auto w = window_info(own, not_own, shift, ids);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->state, state);
    // The same rectangle is expected in all three states. The current rectangle of a maximized or
    // minimized window would differ, so this shows that the restored one is read.
    EXPECT_EQ(w->rect, (ScreenRect{210 + shift.dx, 110 + shift.dy, 400, 300}));
    // Class lookup ignores case, but GetClassNameW gives the name as it was registered, hence not
    // "STATIC".
    EXPECT_EQ(w->class_name, "Static");
    EXPECT_EQ(w->pid, GetCurrentProcessId());
  }
  DestroyWindow(own);
}

TEST(ListWindows, OneDisplayQueryPerMonitorPerListing) {
  std::string error;
  auto app = TestWin::start({"--window", "--title", "One", "--window", "--title", "Two"}, &error);
  ASSERT_TRUE(app) << error;
  const auto monitors = enum_monitors();
  MonitorIds ids;
  const auto ws = list_windows(monitors, ids);
  ASSERT_NE(find(ws, app->windows[0]), nullptr);
  ASSERT_NE(find(ws, app->windows[1]), nullptr);
  // The map starts empty here, unlike in the listing without arguments, so each entry had to be
  // looked up. Equal counts mean that no monitor was asked for twice.
  EXPECT_EQ(ids.display_queries, static_cast<int>(ids.ids.size()));
  // It can be fewer, because a monitor to which no listed window is nearest is never looked up.
  EXPECT_LE(ids.ids.size(), monitors.size());
}

TEST(ListWindows, NoMonitorsGivesNoWindows) {
  MonitorIds ids;
  EXPECT_TRUE(list_windows({}, ids).empty());
  // The listing returns before it reads any window, so the id map stays untouched.
  EXPECT_EQ(ids.display_queries, 0);
}

TEST(MonitorEnumeration, OneScreenWithIdsBoundsAndScale) {
  // The two-screen test has the opposite condition, so one of the pair runs and the other is
  // skipped. The null check must come first, as a std::string cannot be made from a null pointer.
  if (const char* two = std::getenv("CORVELLA_WANT_TWO_MONITORS"); two && std::string(two) == "1") {
    GTEST_SKIP() << "runs on the single-screen display";
  }
  const auto monitors = enum_monitors();
  ASSERT_EQ(monitors.size(), 1u);
  const Monitor& m = monitors[0];
  EXPECT_TRUE(m.primary);
  EXPECT_EQ(m.bounds, (ScreenRect{0, 0, 1920, 1080}));
  EXPECT_EQ(m.work_area.width > 0, true);
  EXPECT_DOUBLE_EQ(m.scale, 1.0);  // Wine runs everything at 96 DPI
  EXPECT_FALSE(m.id.empty());
  EXPECT_FALSE(m.name.empty());
  // The display configuration names the monitor: its id is the device path, not the GDI name.
  const DisplayNames names = display_names();
  ASSERT_FALSE(names.empty());
  // With a single monitor the first entry of the map is the only candidate, so its GDI key need
  // not be known.
  EXPECT_EQ(m.id, names.begin()->second.id);
  EXPECT_EQ(m.name, names.begin()->second.name);
}

TEST(TwoMonitors, BothScreensOfTheDisplayAreListed) {
  if (const char* two = std::getenv("CORVELLA_WANT_TWO_MONITORS");
      !two || std::string(two) != "1") {
    GTEST_SKIP() << "needs the two-screen display (CORVELLA_WANT_TWO_MONITORS=1)";
  }
  const auto monitors = enum_monitors();
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_NE(monitors[0].id, monitors[1].id);
  EXPECT_EQ(
      std::count_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; }),
      1);
  // Wine places both screens at 0,0 with their own sizes.
  std::vector<std::pair<int, int>> sizes;
  for (const auto& m : monitors) sizes.emplace_back(m.bounds.width, m.bounds.height);
  // Sorting makes the check independent of the enumeration order. Pairs compare by width first, so
  // 1280 comes before 1920.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1280, 1024}, {1920, 1080}}));
}

}  // namespace
}  // namespace corvella::win
