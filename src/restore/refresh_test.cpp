/*
 * Checks how a workspace is refreshed from the windows that a fake desktop lists. Tests add
 * windows and items, run the update and compare the returned workspace, while the one passed in
 * stays as it was. The window added last is listed on top, so the order of the add_window calls
 * decides the expected ranks. Items start with a rectangle that no window here has, which tells an
 * item left alone from a refreshed one.
 */
#include <gtest/gtest.h>

#include "restore/restore.hpp"
#include "support/fake_desktop.hpp"

namespace corvella {
namespace {

using testing::FakeDesktop;

Monitor monitor(std::string id, ScreenRect bounds, ScreenRect work, bool primary) {
  // With scale 1.0, the expected rectangles differ from the window ones only by the monitor's
  // origin.
  return Monitor{id, "Screen " + id, primary, bounds, work, 1.0};
}

// Title and class are the same for all windows, so app items can tell them apart only by
// executable.
WindowInfo window(WindowHandle h, std::string exe, ScreenRect rect, std::string monitor = "A") {
  WindowInfo w;
  w.hwnd = h;
  w.exe = std::move(exe);
  w.title = "t";
  w.class_name = "C";
  w.monitor = std::move(monitor);
  w.rect = rect;
  w.pid = static_cast<std::uint32_t>(h);
  return w;
}

Item app(std::string exe, std::string monitor = "A") {
  Item i{Item::App{std::move(exe), "", std::nullopt}, {}};
  i.placement.monitor = std::move(monitor);
  i.placement.rect = {1, 2, 3, 4};
  return i;
}

// A: primary with a 40 px taskbar on top; B: right of it.
class Refresh : public ::testing::Test {
 protected:
  void SetUp() override {
    // B comes first although A is the primary, so a fallback that took the first monitor instead
    // of the primary one would show.
    desktop.monitor_list = {monitor("B", {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, false),
                            monitor("A", {0, 0, 1920, 1080}, {0, 40, 1920, 1040}, true)};
  }
  FakeDesktop desktop;
};

TEST_F(Refresh, MatchedItemsTakeTheWindowsPlaceAndRank) {
  // Listed top first: 3 (unmatched), 2, 1.
  WindowInfo w1 = window(1, R"(C:\a.exe)", {100, 40, 800, 600});
  WindowInfo w2 = window(2, R"(C:\b.exe)", {2000, 10, 300, 200}, "B");
  w2.topmost = true;
  w2.state = WindowState::Maximized;
  // No item matches this window, so it takes no rank although it is on top: window 2 gets z 0 and
  // window 1 gets z 1.
  WindowInfo w3 = window(3, R"(C:\x.exe)", {0, 0, 10, 10}, "gone");
  desktop.add_window(w1);
  desktop.add_window(w2);
  desktop.add_window(w3);
  Workspace ws;
  ws.id = "w";
  ws.name = "Work";
  Item a = app(R"(C:\a.exe)");
  a.placement.admin = true;
  a.placement.disabled = true;  // disabled items are refreshed too
  Item missing = app(R"(C:\none.exe)");
  missing.placement.z = 7;
  // B.EXE must still find b.exe, as executables are compared without regard to case.
  ws.items = {a, app(R"(C:\B.EXE)"), missing};

  const Workspace got = update_workspace_from_screen(desktop, ws);

  const Placement& pa = got.items[0].placement;
  EXPECT_EQ(pa.monitor, "A");
  // Listed at y 40 under a top taskbar: stored as y 40, what placement shifts back to 0.
  EXPECT_EQ(pa.rect, (MonitorRect{100, 40, 800, 600}));
  EXPECT_EQ(pa.z, 1u);
  // The update starts from a copy of the workspace and does not read admin or disabled from the
  // window, so both keep their saved values.
  EXPECT_TRUE(pa.admin);
  EXPECT_TRUE(pa.disabled);
  const Placement& pb = got.items[1].placement;
  EXPECT_EQ(pb.monitor, "B");
  // Relative to B's origin: 2000 - 1920 = 80 across, 10 - 0 = 10 down.
  EXPECT_EQ(pb.rect, (MonitorRect{80, 10, 300, 200}));
  EXPECT_EQ(pb.z, 0u);
  EXPECT_TRUE(pb.topmost);
  EXPECT_EQ(pb.state, WindowState::Maximized);
  EXPECT_EQ(got.items[2].placement, missing.placement);
  EXPECT_EQ(got.id, "w");
  EXPECT_EQ(got.name, "Work");
}

TEST_F(Refresh, ExplorerFrameOutsideTheListingKeepsTheFolderItem) {
  // Explorer names frame 77, which the listing left out (cloaked on another virtual desktop,
  // or opened between the two listings).
  desktop.add_window(window(1, R"(C:\a.exe)", {100, 40, 800, 600}));
  desktop.explorer_list = {{R"(C:\src)", 77}};
  Workspace ws;
  Item folder{Item::Folder{R"(C:\src)"}, {}};
  folder.placement.monitor = "B";
  folder.placement.rect = {5, 6, 7, 8};
  folder.placement.z = 3;
  ws.items = {folder, app(R"(C:\a.exe)")};

  const Workspace got = update_workspace_from_screen(desktop, ws);

  // The listing has no entry for frame 77, so there is no rectangle to read and the item keeps its
  // monitor, rect and z.
  EXPECT_EQ(got.items[0].placement, folder.placement);
  EXPECT_EQ(got.items[1].placement.rect, (MonitorRect{100, 40, 800, 600}));
  // Frame 77 takes no rank either, which leaves 0 for the only listed match.
  EXPECT_EQ(got.items[1].placement.z, 0u);
}

TEST_F(Refresh, WindowOnUnknownMonitorGoesToPrimary) {
  desktop.add_window(window(1, R"(C:\a.exe)", {50, 60, 10, 10}, "unknown"));
  Workspace ws;
  ws.items = {app(R"(C:\a.exe)", "B")};
  const Workspace got = update_workspace_from_screen(desktop, ws);
  // Neither the saved monitor B nor the first one listed, also B, is used. Measured from B, x
  // would be 50 - 1920 = -1870.
  EXPECT_EQ(got.items[0].placement.monitor, "A");
  EXPECT_EQ(got.items[0].placement.rect, (MonitorRect{50, 60, 10, 10}));
}

TEST_F(Refresh, FocusFollowsForegroundOnlyWhenAnItemHasIt) {
  desktop.add_window(window(1, R"(C:\a.exe)", {}));
  desktop.add_window(window(2, R"(C:\b.exe)", {}));
  Workspace ws;
  Item a = app(R"(C:\a.exe)");
  Item b = app(R"(C:\b.exe)");
  b.placement.focused = true;
  Item gone = app(R"(C:\gone.exe)");
  // This item has no window, so its flag shows whether the update also clears focus on unmatched
  // items.
  gone.placement.focused = true;
  ws.items = {a, b, gone};

  struct Case {
    std::string_view name;
    WindowHandle last_foreground, foreground;
    std::vector<bool> focused;
  };
  // When the foreground window belongs to an item, the flags of all items are rewritten, so "gone"
  // loses its own. In the last case the tracked window 555 wins over foreground 1 but belongs to
  // no item, so the saved flags stay.
  const Case cases[] = {
      // The program's own window is in front; the tracker remembers window 1.
      {"TrackedWindowMatched", 1, 999, {true, false, false}},
      {"NothingTrackedUsesForeground", 0, 2, {false, true, false}},
      {"TrackedWindowOfNoItemKeepsFlags", 555, 1, {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.last_foreground_window = c.last_foreground;
    desktop.foreground = c.foreground;
    const Workspace got = update_workspace_from_screen(desktop, ws);
    for (std::size_t i = 0; i < c.focused.size(); ++i) {
      EXPECT_EQ(got.items[i].placement.focused, c.focused[i]) << i;
    }
  }
}

TEST_F(Refresh, SharedWindowSharesItsRank) {
  desktop.add_window(window(5, R"(C:\Windows\explorer.exe)", {}));
  desktop.add_window(window(6, R"(C:\c.exe)", {}));
  desktop.explorer_list = {{R"(C:\src)", 5}};
  Workspace ws;
  // The two folder paths differ only in case and both match frame 5. Ranks are kept by window, so
  // the pair counts once: window 6 is on top with 0, and both folders get 1.
  ws.items = {Item{Item::Folder{R"(C:\src)"}, {}}, Item{Item::Folder{R"(C:\SRC)"}, {}},
              app(R"(C:\c.exe)")};
  desktop.foreground = 5;
  const Workspace got = update_workspace_from_screen(desktop, ws);
  EXPECT_EQ(got.items[0].placement.z, 1u);
  EXPECT_EQ(got.items[1].placement.z, 1u);
  EXPECT_EQ(got.items[2].placement.z, 0u);
  EXPECT_TRUE(got.items[0].placement.focused);
  // Focus is decided item by item, so both owners of the window are flagged; a later restore
  // focuses the first of them.
  EXPECT_TRUE(got.items[1].placement.focused);
  EXPECT_FALSE(got.items[2].placement.focused);
}

TEST_F(Refresh, MonitorsAreTheConnectedOnesThenUnpluggedOnesStillInUse) {
  Workspace ws;
  // The saved A has other bounds than the connected one, to show that the current values win. Of
  // the two unplugged monitors, "2" is kept because the unopened item still names it, and "3" is
  // dropped.
  ws.monitors = {monitor("A", {0, 0, 1, 1}, {}, true), monitor("2", {-5, 0, 5, 5}, {}, false),
                 monitor("3", {-9, 0, 5, 5}, {}, false)};
  ws.items = {app(R"(C:\not-open.exe)", "2")};
  const Workspace got = update_workspace_from_screen(desktop, ws);
  ASSERT_EQ(got.monitors.size(), 3u);
  EXPECT_EQ(got.monitors[0], desktop.monitor_list[0]);
  EXPECT_EQ(got.monitors[1], desktop.monitor_list[1]);  // A with its current values
  EXPECT_EQ(got.monitors[2].id, "2");

  // Without items nothing refers to "2" any more, so only the two connected monitors remain.
  ws.items.clear();
  EXPECT_EQ(update_workspace_from_screen(desktop, ws).monitors.size(), 2u);
}

TEST_F(Refresh, NoMonitorKeepsGeometry) {
  desktop.monitor_list.clear();
  Workspace ws;
  ws.items = {app(R"(C:\a.exe)")};
  desktop.add_window(window(1, R"(C:\a.exe)", {9, 9, 9, 9}));
  const Workspace got = update_workspace_from_screen(desktop, ws);
  // The window does match, but without a monitor there is nothing to measure its rectangle
  // against, so the saved placement stays.
  EXPECT_EQ(got.items[0].placement, ws.items[0].placement);
  EXPECT_TRUE(got.monitors.empty());
}

}  // namespace
}  // namespace corvella
