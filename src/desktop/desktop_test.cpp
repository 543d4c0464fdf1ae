/*
 * Tests the snapshot cache, the error texts and the foreground choice against a FakeDesktop, then
 * the fake's own scripted starts, closes, placements and stacking. Each test sets the fake's
 * public fields or scripts, calls the functions, and checks results, snapshot counters or the
 * action log. Delays run on the fake's virtual clock, which the tests advance with sleep_ms, so
 * the expected times are exact.
 */
#include "desktop/desktop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_desktop.hpp"

namespace corvella {
namespace {

using ::testing::ElementsAre;
using testing::FakeDesktop;

FakeDesktop desktop_with_one_monitor() {
  FakeDesktop d;
  // The work area starts 40 pixels below the top of the bounds; the placement test relies on that
  // offset.
  d.monitor_list.push_back(
      Monitor{"\\\\?\\DISPLAY#A", "Display1", true, {0, 0, 1920, 1080}, {0, 40, 1920, 1040}, 1.0});
  return d;
}

WindowInfo window(WindowHandle h, std::string title) {
  WindowInfo w;
  w.hwnd = h;
  w.title = std::move(title);
  w.class_name = "Notepad";
  // The pid repeats the handle's number, so windows with different small handles also differ in
  // pid.
  w.pid = static_cast<std::uint32_t>(h);
  return w;
}

TEST(ProbeCache, SnapshotsStayUntilTheNextWindowListing) {
  FakeDesktop d = desktop_with_one_monitor();
  d.process_list = {{"C:\\a.exe", 1, 10, 0}};
  d.explorer_list = {{"C:\\Users", 5}};
  ProbeCache cache;

  (void)list_windows(d, cache);
  auto first = list_processes(d, cache);
  EXPECT_THAT(list_explorer_windows(d, cache), ElementsAre(ExplorerWindow{"C:\\Users", 5}));
  d.process_list.push_back({"C:\\b.exe", 2, 11, 0});  // started in between: not seen yet
  d.explorer_list.clear();
  // The fake's data has changed by now, so equal answers together with counters still at 1 show
  // that the second asks were served from the cache.
  EXPECT_EQ(list_processes(d, cache), first);
  EXPECT_THAT(list_explorer_windows(d, cache), ElementsAre(ExplorerWindow{"C:\\Users", 5}));
  EXPECT_EQ(d.process_snapshots, 1);
  EXPECT_EQ(d.explorer_snapshots, 1);

  (void)list_windows(d, cache);
  EXPECT_EQ(list_processes(d, cache).size(), 2u);
  EXPECT_TRUE(list_explorer_windows(d, cache).empty());
  EXPECT_EQ(d.process_snapshots, 2);
}

TEST(ProbeCache, AnEmptySnapshotIsNotRetakenBeforeTheNextListing) {
  FakeDesktop d = desktop_with_one_monitor();
  ProbeCache cache;
  // No window listing has run yet: a new cache has no snapshot, so this ask takes one and keeps
  // its empty result.
  EXPECT_TRUE(list_explorer_windows(d, cache).empty());
  d.explorer_list = {{"C:\\x", 9}};
  EXPECT_TRUE(list_explorer_windows(d, cache).empty());
  EXPECT_EQ(d.explorer_snapshots, 1);
}

TEST(ProbeError, DisplayTexts) {
  EXPECT_EQ(probe_error_text(ProbeError::access_denied()), "access denied");
  EXPECT_EQ(probe_error_text(ProbeError::gone()), "process is gone");
  EXPECT_EQ(probe_error_text(ProbeError::other("32-bit process")), "32-bit process");
}

TEST(RememberedForeground, PrefersTheLastRecordedWindow) {
  FakeDesktop d;
  d.foreground = 7;
  // No last window is recorded yet, so the current foreground 7 is the answer. Once 3 is recorded
  // it wins, although 7 is still in front.
  EXPECT_EQ(remembered_foreground(d), 7u);
  d.last_foreground_window = 3;
  EXPECT_EQ(remembered_foreground(d), 3u);
}

TEST(FakeDesktop, AStartedWindowAppearsAfterItsDelay) {
  FakeDesktop d = desktop_with_one_monitor();
  d.script_start({.file = "notepad.exe", .window_after_ms = 600, .window = window(50, "Untitled")});
  ProbeCache cache;
  ASSERT_TRUE(d.start({"notepad.exe", "", std::nullopt}, Elevation::Ordinary).ok());
  d.sleep_ms(250);
  // The window is due at 600 ms, so it is absent at 250 and 500 and present at 750.
  EXPECT_TRUE(list_windows(d, cache).empty());
  d.sleep_ms(250);
  EXPECT_TRUE(list_windows(d, cache).empty());
  d.sleep_ms(250);
  EXPECT_THAT(list_windows(d, cache), ElementsAre(window(50, "Untitled")));
  EXPECT_EQ(d.now_ms(), 750u);
  // The absent working directory is logged as "-", and the empty parameters leave a gap between
  // the bars.
  EXPECT_THAT(d.log, ElementsAre("start notepad.exe |  | - admin=0"));
}

TEST(FakeDesktop, ScriptedStartFailure) {
  FakeDesktop d;
  d.script_start({.file = "x.exe", .error = "The system cannot find the file specified."});
  auto st = d.start({"x.exe", "-a", "C:\\"}, Elevation::Required);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message, "The system cannot find the file specified.");
  EXPECT_THAT(d.log, ElementsAre("start x.exe | -a | C:\\ admin=1"));
}

TEST(FakeDesktop, CloseIgnoredLateAndAtOnce) {
  FakeDesktop d = desktop_with_one_monitor();
  d.window_list = {window(1, "a"), window(2, "b"), window(3, "c")};
  d.ignores_close.insert(2);
  d.close_after_ms[3] = 1000;
  // Window 1 closes at once, 2 ignores the request and 3 closes after 1000 ms. The call returns
  // true for window 2 as well, because it reports the posting and not the closing. Two windows
  // therefore remain at 0 and 999 ms, and one at 1000 ms.
  for (WindowHandle h : {1, 2, 3}) EXPECT_TRUE(d.close_window(h));
  ProbeCache cache;
  EXPECT_EQ(list_windows(d, cache).size(), 2u);
  d.sleep_ms(999);
  EXPECT_EQ(list_windows(d, cache).size(), 2u);
  d.sleep_ms(1);
  EXPECT_THAT(list_windows(d, cache), ElementsAre(window(2, "b")));
}

TEST(FakeDesktop, PlacementShiftsBackByTheWorkAreaOffsetAndStackingReorders) {
  FakeDesktop d = desktop_with_one_monitor();
  d.window_list = {window(1, "a"), window(2, "b")};
  ASSERT_TRUE(d.set_window_placement(2, {10, 0, 810, 600}, ShowCommand::Maximized).ok());
  // The request gives edges in workspace coordinates, the result a position and size on the
  // screen: top 0 + 40 = 40, width 810 - 10 = 800, height 600 - 0 = 600.
  EXPECT_EQ(d.find_window(2)->rect, (ScreenRect{10, 40, 800, 600}));
  EXPECT_EQ(d.find_window(2)->state, WindowState::Maximized);
  d.stack_window(2, kInsertTop);
  d.stack_window(1, 2);
  d.set_foreground(1);
  // Window 2 went to the top and window 1 directly below it. Bringing 1 to the foreground leaves
  // the fake's stacking order as it was.
  EXPECT_EQ(d.window_list[0].hwnd, 2u);
  EXPECT_EQ(d.foreground, 1u);
  EXPECT_THAT(d.log, ElementsAre("placement 2 10 0 810 600 show=3", "stack 2 after=top",
                                 "stack 1 after=2", "foreground 1"));
  d.placement_errors[1] = PlacementError::elevated_window();
  EXPECT_EQ(placement_error_text(d.set_window_placement(1, {}, ShowCommand::Normal).error()),
            "elevated window");
}

}  // namespace
}  // namespace corvella
