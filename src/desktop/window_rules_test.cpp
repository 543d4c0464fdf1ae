/*
 * Runs the window rules over plain records in place of Win32 and shell calls. FakeFacts answers as
 * an ordinary window that is listed, and the tests change single facts to see which of them drops
 * the window or alters its record. Its counters show which costly reads took place. The page's
 * browser is tested through the command line match alone, then through window_info and
 * record_foreground together. Tests that write the global LAST_FOREGROUND set it back to 0 at
 * their end.
 */
#include "desktop/window_rules.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace corvella {
namespace {

// One window's facts as plain values; counts the reads past the filters.
struct FakeFacts {
  // The defaults pass all filters of window_info, so a test that changes one fact knows that this
  // fact caused the result.
  bool is_visible = true;
  std::optional<std::uint32_t> cloak;  // none: the DWM call failed (as under Wine)
  std::uint64_t style = 0;
  bool owner = false;
  // Kept apart from the text because window_info reads them in two steps, and a window may report
  // a length and then give no text. title() ignores the length it is asked for.
  std::int32_t length = 7;
  std::u16string text = u"Untitled";
  std::u16string klass = u"Notepad";
  std::uint32_t process = 100;
  // The rectangle is given by its edges, left, top, right and bottom, while ScreenRect holds a
  // position and a size.
  std::optional<WindowPlacementFacts> place = WindowPlacementFacts{1, {10, 20, 810, 620}};
  std::string monitor = "\\\\?\\DISPLAY#1";
  std::string exe = "C:\\Windows\\notepad.exe";
  std::optional<std::string> line = "notepad.exe";
  // Counts monitor_id and image_path, which window_info calls only after the last filter has
  // passed.
  int later_reads = 0;
  int command_line_reads = 0;
  // Keeps the rectangle handed to monitor_id, so a test can tell whether it was shifted before the
  // lookup.
  ScreenRect monitor_asked_for;

  bool visible() { return is_visible; }
  std::optional<std::uint32_t> cloaked() { return cloak; }
  std::uint64_t ex_style() { return style; }
  bool has_owner() { return owner; }
  std::int32_t title_length() { return length; }
  std::u16string title(std::int32_t) { return text; }
  std::u16string class_name() { return klass; }
  std::uint32_t pid() { return process; }
  std::optional<WindowPlacementFacts> placement() { return place; }
  std::string monitor_id(const ScreenRect& r) {
    ++later_reads;
    monitor_asked_for = r;
    return monitor;
  }
  std::string image_path(std::uint32_t) {
    ++later_reads;
    return exe;
  }
  std::optional<std::string> command_line(std::uint32_t) {
    ++command_line_reads;
    return line;
  }
  WindowHandle handle() { return 0x1234; }
};

// Differs from the default process 100 in FakeFacts, so a window is foreign unless a test says
// otherwise.
constexpr std::uint32_t kOwnPid = 42;

// change edits a fresh FakeFacts before the call; listed tells whether window_info should still
// return a record.
struct FilterCase {
  std::string_view name;
  std::function<void(FakeFacts&)> change;
  bool listed;
};

// Class names are cut at the first NUL and then compared whole and by case: "Progman" followed by
// NUL and xyz is a shell class, while "progman" and "WorkerWX" are not. A failed cloak query
// counts like an answer of 0. An empty exe path does not drop the window, because it is read after
// the filters and only fills a field.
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
    // The bare pid converts to OwnProcesses without a page profile, and the empty shift leaves
    // rectangles where they are.
    auto w = window_info(f, kOwnPid, {});
    EXPECT_EQ(w.has_value(), c.listed);
    // A skipped window never costs a monitor lookup or a process open.
    if (!c.listed) {
      // This covers even the last filter: when placement() answers none, window_info returns
      // before it asks for the monitor.
      EXPECT_EQ(f.later_reads, 0);
    }
  }
}

TEST(PageProfile, IsNamedByTheBrowsersCommandLine) {
  const std::string profile = "C:\\Users\\me\\AppData\\Local\\Corvella\\Page";
  struct Case {
    std::string_view name;
    std::string line;
    bool names;
  };
  // The folder must match as a whole path, so neither a subfolder nor a longer name such as Pages
  // counts. "c:/users/ME/appdata/local/corvella/page/" does match, since slashes, the trailing
  // separator and ASCII case are evened out first. In the first row the quotes enclose the whole
  // switch and are gone after splitting. The switch and its folder must share one argument, joined
  // by an equals sign.
  const Case cases[] = {
      {"AppWindowOfTheProfile",
       R"("C:\Program Files\Microsoft\Edge\Application\msedge.exe" --app=http://127.0.0.1:5/ )"
       R"("--user-data-dir=C:\Users\me\AppData\Local\Corvella\Page" --no-first-run)",
       true},
      {"RelaunchedWithOtherSwitchesFirst",
       "chrome.exe --flag-switches-begin --flag-switches-end "
       "--user-data-dir=C:\\Users\\me\\AppData\\Local\\Corvella\\Page",
       true},
      {"OtherCaseAndForwardSlashesAndATrailingSlash",
       "chrome.exe --User-Data-Dir=c:/users/ME/appdata/local/corvella/page/", true},
      {"OneDash", "chrome.exe -user-data-dir=C:\\Users\\me\\AppData\\Local\\Corvella\\Page", true},
      {"Slash", "chrome.exe /user-data-dir=C:\\Users\\me\\AppData\\Local\\Corvella\\Page", true},
      {"NoProfileFolder", "chrome.exe --app=http://127.0.0.1:5/", false},
      {"TheUsersOwnBrowser", "chrome.exe --restore-last-session", false},
      {"AnotherProfile",
       "chrome.exe --user-data-dir=C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data",
       false},
      {"AFolderInsideTheProfile",
       "chrome.exe --user-data-dir=C:\\Users\\me\\AppData\\Local\\Corvella\\Page\\x", false},
      {"AFolderThatOnlyBeginsLikeIt",
       "chrome.exe --user-data-dir=C:\\Users\\me\\AppData\\Local\\Corvella\\Pages", false},
      {"ValueAsTheNextArgumentIsNotTaken",
       "chrome.exe --user-data-dir C:\\Users\\me\\AppData\\Local\\Corvella\\Page", false},
      {"AfterTheEndOfOptions",
       "chrome.exe -- --user-data-dir=C:\\Users\\me\\AppData\\Local\\Corvella\\Page", false},
      {"OnlyTheProgramNameHoldsIt",
       "\"C:\\x\\--user-data-dir=C:\\Users\\me\\AppData\\Local\\Corvella\\Page\"", false},
      {"EmptyLine", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names_profile_folder(c.line, profile), c.names);
  }
  // Both folders are empty and would compare equal, so only the early return for an empty profile
  // gives false here.
  EXPECT_FALSE(names_profile_folder("chrome.exe --user-data-dir=", ""));
}

TEST(WindowInfo, ThePageBrowserCountsAsTheProgramsOwn) {
  const std::string profile = "C:\\Users\\me\\AppData\\Local\\Corvella\\Page";
  // The folder can be appended without quotes because it holds no blank; with one, the line would
  // split inside the path.
  const std::string page_line = "msedge.exe --app=http://127.0.0.1:5/ --user-data-dir=" + profile;
  struct Case {
    std::string_view name;
    OwnProcesses own;
    std::uint32_t window_pid;
    std::optional<std::string> command_line;
    bool listed;
  };
  // The process id differs between the browser rows to show that the profile folder decides, not
  // the id. An unreadable command line counts as another program, so such a window stays listed.
  // In OwnWindow the pid match alone is enough, as no command line is available.
  const Case cases[] = {
      {"PageBrowserWindow", {kOwnPid, profile}, 77, page_line, false},
      // A browser that took over the start of another one, or relaunched itself: another
      // process id, the same profile folder.
      {"HandedOverToAnotherProcess", {kOwnPid, profile}, 78, page_line, false},
      {"OwnWindow", {kOwnPid, profile}, kOwnPid, std::nullopt, false},
      {"TheUsersBrowser", {kOwnPid, profile}, 79, "msedge.exe --profile-directory=Default", true},
      {"AnotherProfile", {kOwnPid, profile}, 79, "msedge.exe --user-data-dir=C:\\Other", true},
      {"UnreadableCommandLine", {kOwnPid, profile}, 80, std::nullopt, true},
      // Before a profile is known nothing else is the program's own.
      {"NoProfileYet", {kOwnPid}, 77, page_line, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFacts f;
    f.process = c.window_pid;
    f.line = c.command_line;
    EXPECT_EQ(window_info(f, c.own, {}).has_value(), c.listed);
    LAST_FOREGROUND = 0x99;
    const auto line_of = [&](std::uint32_t) { return c.command_line; };
    // The handle, style and class pass the other checks of record_foreground, so its answer
    // depends on ownership alone and must agree with window_info.
    EXPECT_EQ(record_foreground(0x10, c.window_pid, c.own, 0, u"Chrome_WidgetWin_1", line_of),
              c.listed);
  }
  LAST_FOREGROUND = 0;
  // The command line is read only when a profile is set, and never for the own process.
  FakeFacts f;
  ASSERT_TRUE(window_info(f, kOwnPid, {}));
  // With an empty profile, contains() returns before it calls the reader.
  EXPECT_EQ(f.command_line_reads, 0);
}

TEST(WindowInfo, RecordFromFacts) {
  FakeFacts f;
  f.style = kWsExTopmost;
  // The length 13 is 7 letters, 2 NULs and 4 letters; without it the string would end at the first
  // NUL and the cut would go untested.
  f.klass = std::u16string(u"Notepad\0\0junk", 13);
  // The literal is split because a hex escape takes as many digits as follow, and the b would
  // become part of it.
  f.text =
      u"a\xD800"
      u"b";
  auto w = window_info(f, kOwnPid, {});
  ASSERT_TRUE(w);
  // The unpaired surrogate turns into U+FFFD, and the letters around it survive.
  EXPECT_EQ(w->title,
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(w->class_name, "Notepad");
  EXPECT_EQ(w->exe, "C:\\Windows\\notepad.exe");
  EXPECT_EQ(w->monitor, "\\\\?\\DISPLAY#1");
  EXPECT_EQ(w->hwnd, 0x1234u);
  EXPECT_EQ(w->pid, 100u);
  // The edges 10, 20, 810, 620 give a width of 810 - 10 = 800 and a height of 620 - 20 = 600.
  EXPECT_EQ(w->rect, (ScreenRect{10, 20, 800, 600}));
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
  // The shift is the work area's origin less the monitor's, 48 - 0 and 0 - 0, so x moves from 0 to
  // 48 while the size stays 500 by 400.
  EXPECT_EQ(w->rect, (ScreenRect{48, 0, 500, 400}));
  EXPECT_EQ(f.monitor_asked_for, (ScreenRect{48, 0, 500, 400}));  // the screen rectangle
}

TEST(WindowInfo, ShowCommandTable) {
  // The index is the show command, so the order of the entries matters: 2, 6 and 7 are minimized
  // and 3 is maximized.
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
  // The rectangle comes from the normal position whatever the state is: 300 - 100 = 200 wide and
  // 200 - 100 = 100 high.
  EXPECT_EQ(w->rect, (ScreenRect{100, 100, 200, 100}));
}

TEST(ExplorerEntry, OnlyFileAddressesWithAPathGiveAnEntry) {
  // By default the frame and the path answer, so a row sets the address and takes away only the
  // fact it is about.
  struct Facts {
    std::optional<WindowHandle> hwnd = 0x500;
    std::optional<std::u16string> url;
    // The 14 units are 11 characters and 3 NULs, like a buffer filled only in part; the entry must
    // end at the first NUL.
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
  // WebPage and ShellPlaceWithoutPath keep the default path, so it is the missing file: prefix
  // that rejects them, not a failed conversion. The prefix is compared without regard to ASCII
  // case.
  const Case cases[] = {
      {"FolderTab", {.url = u"file:///C:/Users/me"}, folder},
      {"UpperCaseScheme", {.url = u"FILE:///C:/Users/me"}, folder},
      {"WebPage", {.url = u"https://example.com/"}, std::nullopt},
      {"ShellPlaceWithoutPath", {.url = u""}, std::nullopt},
      {"NoFrame", {.hwnd = std::nullopt, .url = u"file:///C:/x"}, std::nullopt},
      {"NoUrl", {.url = std::nullopt}, std::nullopt},
      {"PathConversionFails", {.url = u"file://bad", .path = std::nullopt}, std::nullopt},
  };
  // Each row is copied because explorer_entry takes its facts by non-const reference and the table
  // is const.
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
  // The ignored classes are a different list from the shell classes of the listing: Progman is
  // never listed but is recorded here. The comparison minds case, so "shell_traywnd" passes.
  // ToolWindow also carries the topmost bit, which shows that the tool window bit is tested on its
  // own.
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
    // No row uses the handle 0x99, so finding it afterwards proves that a rejected window left the
    // stored value alone.
    LAST_FOREGROUND = 0x99;
    // The reader answers none for any pid; without a page profile, only the own pid can make a
    // window count as the program's own.
    EXPECT_EQ(record_foreground(c.window, c.pid, kOwnPid, c.style, c.klass,
                                [](std::uint32_t) { return std::optional<std::string>(); }),
              c.recorded);
    EXPECT_EQ(LAST_FOREGROUND.load(), c.recorded ? c.window : 0x99u);
  }
  LAST_FOREGROUND = 0;
}

}  // namespace
}  // namespace corvella
