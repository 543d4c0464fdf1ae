#include "desktop/window_rules.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace corvella {
namespace {

// One window's facts as plain values; counts the reads past the filters.
struct FakeFacts {
  bool is_visible = true;
  std::optional<std::uint32_t> cloak;  // none: the DWM call failed (as under Wine)
  std::uint64_t style = 0;
  bool owner = false;
  std::int32_t length = 7;
  std::u16string text = u"Untitled";
  std::u16string klass = u"Notepad";
  std::uint32_t process = 100;
  std::optional<WindowPlacementFacts> place = WindowPlacementFacts{1, {10, 20, 810, 620}};
  std::string monitor = "\\\\?\\DISPLAY#1";
  std::string exe = "C:\\Windows\\notepad.exe";
  int later_reads = 0;
  WorkspaceRect monitor_asked_for;

  bool visible() { return is_visible; }
  std::optional<std::uint32_t> cloaked() { return cloak; }
  std::uint64_t ex_style() { return style; }
  bool has_owner() { return owner; }
  std::int32_t title_length() { return length; }
  std::u16string title(std::int32_t) { return text; }
  std::u16string class_name() { return klass; }
  std::uint32_t pid() { return process; }
  std::optional<WindowPlacementFacts> placement() { return place; }
  std::string monitor_id(const WorkspaceRect& r) {
    ++later_reads;
    monitor_asked_for = r;
    return monitor;
  }
  std::string image_path(std::uint32_t) {
    ++later_reads;
    return exe;
  }
  WindowHandle handle() { return 0x1234; }
};

constexpr std::uint32_t kOwnPid = 42;

struct FilterCase {
  std::string_view name;
  std::function<void(FakeFacts&)> change;
  bool listed;
};

const FilterCase kFilterCases[] = {
    {"OrdinaryWindow", [](FakeFacts&) {}, true},
    {"Invisible", [](FakeFacts& f) { f.is_visible = false; }, false},
    {"CloakedOnAnotherDesktop", [](FakeFacts& f) { f.cloak = 2; }, false},
    {"CloakQueryAnswersZero", [](FakeFacts& f) { f.cloak = 0; }, true},
    {"CloakQueryFailsCountsAsNotCloaked", [](FakeFacts& f) { f.cloak.reset(); }, true},
    {"ToolWindow", [](FakeFacts& f) { f.style = kWsExToolWindow; }, false},
    {"TopmostIsNotFiltered", [](FakeFacts& f) { f.style = kWsExTopmost; }, true},
    {"OwnedDialog", [](FakeFacts& f) { f.owner = true; }, false},
    {"NoTitleLength", [](FakeFacts& f) { f.length = 0; }, false},
    {"TitleReadBackEmpty", [](FakeFacts& f) { f.text.clear(); }, false},
    {"DesktopProgman", [](FakeFacts& f) { f.klass = u"Progman"; }, false},
    {"DesktopWorkerW", [](FakeFacts& f) { f.klass = u"WorkerW"; }, false},
    {"Taskbar", [](FakeFacts& f) { f.klass = u"Shell_TrayWnd"; }, false},
    {"SecondaryTaskbar", [](FakeFacts& f) { f.klass = u"Shell_SecondaryTrayWnd"; }, false},
    {"CoreWindow", [](FakeFacts& f) { f.klass = u"Windows.UI.Core.CoreWindow"; }, false},
    {"ShellClassCutAtNul", [](FakeFacts& f) { f.klass = std::u16string(u"Progman\0xyz", 11); },
     false},
    {"ShellClassOtherCaseIsListed", [](FakeFacts& f) { f.klass = u"progman"; }, true},
    {"ShellClassPrefixIsListed", [](FakeFacts& f) { f.klass = u"WorkerWX"; }, true},
    {"OwnProcess", [](FakeFacts& f) { f.process = kOwnPid; }, false},
    {"PlacementUnreadable", [](FakeFacts& f) { f.place.reset(); }, false},
    {"UnreadableProcessIsStillListed", [](FakeFacts& f) { f.exe.clear(); }, true},
};

TEST(WindowInfo, Filters) {
  for (const auto& c : kFilterCases) {
    SCOPED_TRACE(c.name);
    FakeFacts f;
    c.change(f);
    auto w = window_info(f, kOwnPid, {});
    EXPECT_EQ(w.has_value(), c.listed);
    // A skipped window never costs a monitor lookup or a process open.
    if (!c.listed) {
      EXPECT_EQ(f.later_reads, 0);
    }
  }
}

TEST(WindowInfo, ThePageBrowserCountsAsTheProgramsOwn) {
  constexpr std::uint32_t kPagePid = 77;
  struct Case {
    std::string_view name;
    OwnProcesses own;
    std::uint32_t window_pid;
    bool listed;
  };
  const Case cases[] = {
      {"PageBrowserWindow", {kOwnPid, kPagePid}, kPagePid, false},
      {"OwnWindowWithABrowserStarted", {kOwnPid, kPagePid}, kOwnPid, false},
      {"OtherProgram", {kOwnPid, kPagePid}, 100, true},
      // No browser started yet: a window whose process id could not be read stays listed.
      {"UnreadablePidBeforeAnyBrowser", {kOwnPid, 0}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFacts f;
    f.process = c.window_pid;
    EXPECT_EQ(window_info(f, c.own, {}).has_value(), c.listed);
    LAST_FOREGROUND = 0x99;
    EXPECT_EQ(record_foreground(0x10, c.window_pid, c.own, 0, u"Chrome_WidgetWin_1"), c.listed);
  }
  LAST_FOREGROUND = 0;
}

TEST(WindowInfo, RecordFromFacts) {
  FakeFacts f;
  f.style = kWsExTopmost;
  f.klass = std::u16string(u"Notepad\0\0junk", 13);
  f.text =
      u"a\xD800"
      u"b";
  auto w = window_info(f, kOwnPid, {});
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title,
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(w->class_name, "Notepad");
  EXPECT_EQ(w->exe, "C:\\Windows\\notepad.exe");
  EXPECT_EQ(w->monitor, "\\\\?\\DISPLAY#1");
  EXPECT_EQ(w->hwnd, 0x1234u);
  EXPECT_EQ(w->pid, 100u);
  EXPECT_EQ(w->rect, (Rect{10, 20, 800, 600}));
  EXPECT_TRUE(w->topmost);
  EXPECT_EQ(w->state, WindowState::Normal);
}

TEST(WindowInfo, TaskbarOnTheLeftShiftsTheRestoredRectangle) {
  // Primary monitor 1920x1080 with a 48 px taskbar on its left edge: rcNormalPosition is
  // relative to the work area, so x 0 there is x 48 on the screen.
  Monitor primary{"id", "name", true, {0, 0, 1920, 1080}, {48, 0, 1872, 1080}, 1.0};
  FakeFacts f;
  f.place = WindowPlacementFacts{1, {0, 0, 500, 400}};
  auto w = window_info(f, kOwnPid, work_area_shift(primary));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->rect, (Rect{48, 0, 500, 400}));
  EXPECT_EQ(f.monitor_asked_for, (WorkspaceRect{48, 0, 548, 400}));  // the screen rectangle
}

TEST(WindowInfo, ShowCommandTable) {
  const WindowState expected[] = {
      WindowState::Normal, WindowState::Normal, WindowState::Minimized, WindowState::Maximized,
      WindowState::Normal, WindowState::Normal, WindowState::Minimized, WindowState::Minimized,
      WindowState::Normal, WindowState::Normal, WindowState::Normal,    WindowState::Normal};
  for (std::uint32_t cmd = 0; cmd < std::size(expected); ++cmd) {
    SCOPED_TRACE(cmd);
    EXPECT_EQ(state_from_show_cmd(cmd), expected[cmd]);
  }
  EXPECT_EQ(state_from_show_cmd(0xFFFFFFFF), WindowState::Normal);
  // A maximized window keeps its restored rectangle in the listing.
  FakeFacts f;
  f.place = WindowPlacementFacts{3, {100, 100, 300, 200}};
  auto w = window_info(f, kOwnPid, {});
  EXPECT_EQ(w->state, WindowState::Maximized);
  EXPECT_EQ(w->rect, (Rect{100, 100, 200, 100}));
}

TEST(PrimaryMonitor, FirstFlaggedElseFirst) {
  std::vector<Monitor> ms(3);
  ms[0].id = "a";
  ms[1].id = "b";
  ms[2].id = "c";
  EXPECT_EQ(primary_monitor(ms)->id, "a");
  ms[2].primary = true;
  ms[1].primary = true;
  EXPECT_EQ(primary_monitor(ms)->id, "b");
  EXPECT_EQ(primary_monitor({}), nullptr);
}

TEST(ExplorerEntry, OnlyFileAddressesWithAPathGiveAnEntry) {
  struct Facts {
    std::optional<WindowHandle> hwnd = 0x500;
    std::optional<std::u16string> url;
    std::optional<std::u16string> path = std::u16string(u"C:\\Users\\me\0\0\0", 14);
    std::optional<WindowHandle> frame() { return hwnd; }
    std::optional<std::u16string> location_url() { return url; }
    std::optional<std::u16string> path_from_url(std::u16string_view) { return path; }
  };
  struct Case {
    std::string_view name;
    Facts facts;
    std::optional<ExplorerWindow> entry;
  };
  const ExplorerWindow folder{"C:\\Users\\me", 0x500};
  const Case cases[] = {
      {"FolderTab", {.url = u"file:///C:/Users/me"}, folder},
      {"UpperCaseScheme", {.url = u"FILE:///C:/Users/me"}, folder},
      {"WebPage", {.url = u"https://example.com/"}, std::nullopt},
      {"ShellPlaceWithoutPath", {.url = u""}, std::nullopt},
      {"NoFrame", {.hwnd = std::nullopt, .url = u"file:///C:/x"}, std::nullopt},
      {"NoUrl", {.url = std::nullopt}, std::nullopt},
      {"PathConversionFails", {.url = u"file://bad", .path = std::nullopt}, std::nullopt},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(explorer_entry(c.facts), c.entry);
  }
}

TEST(RecordForeground, AcceptsOtherProgramsOnly) {
  struct Case {
    std::string_view name;
    WindowHandle window;
    std::uint32_t pid;
    std::uint64_t style;
    std::u16string_view klass;
    bool recorded;
  };
  const Case cases[] = {
      {"OtherProgram", 0x10, 5, 0, u"Notepad", true},
      {"NullWindow", 0, 5, 0, u"Notepad", false},
      {"OwnWindow", 0x11, kOwnPid, 0, u"Chrome_WidgetWin_1", false},
      {"ToolWindow", 0x12, 5, kWsExToolWindow | kWsExTopmost, u"Notepad", false},
      {"Taskbar", 0x13, 5, 0, u"Shell_TrayWnd", false},
      {"SecondaryTaskbar", 0x14, 5, 0, u"Shell_SecondaryTrayWnd", false},
      {"OverflowIsland", 0x15, 5, 0, u"TopLevelWindowForOverflowXamlIsland", false},
      {"NotifyOverflow", 0x16, 5, 0, u"NotifyIconOverflowWindow", false},
      {"IgnoredClassOtherCase", 0x17, 5, 0, u"shell_traywnd", true},
      {"DesktopIsRecorded", 0x18, 5, 0, u"Progman", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LAST_FOREGROUND = 0x99;
    EXPECT_EQ(record_foreground(c.window, c.pid, kOwnPid, c.style, c.klass), c.recorded);
    EXPECT_EQ(LAST_FOREGROUND.load(), c.recorded ? c.window : 0x99u);
  }
  LAST_FOREGROUND = 0;
}

}  // namespace
}  // namespace corvella
