/*
 * Runs restore_workspace against a fake desktop with a virtual clock and compares both the
 * returned summary and the full list of desktop actions, each with its time. A table holds the
 * scenarios: each setup function changes a default desktop, workspace and options, then one shared
 * test body runs the restore and checks the result. Because the log is compared as a whole, an
 * extra, lacking or reordered action fails a scenario just as a wrong count does. With the default
 * poll of 250 ms, windows are found at 250 ms steps, which explains most times in the expected
 * lines. A separate test at the end covers the queries for a file extension's program, which the
 * table does not compare.
 */
#include "restore/restore.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string_view>

#include "support/fake_desktop.hpp"

namespace corvella {
namespace {

using testing::FakeDesktop;

constexpr std::string_view kChrome = R"(C:\Program Files\Google\Chrome\Application\chrome.exe)";
constexpr std::string_view kNotepad = R"(C:\Windows\notepad.exe)";
constexpr std::string_view kExplorer = R"(C:\Windows\explorer.exe)";

// The flag for the primary monitor comes last here but is the third field of Monitor. The braces
// initialise by position, so the reordering in the body has to follow the struct.
Monitor monitor(std::string id, std::string name, ScreenRect bounds, ScreenRect work, double scale,
                bool primary) {
  return Monitor{std::move(id), std::move(name), primary, bounds, work, scale};
}

// The usual desktop: one 1920x1080 primary with a 40 px taskbar at the bottom.
const Monitor kMain = monitor("M1", "Main", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true);

// A listed window with plain defaults. The process id is taken from the handle, so windows with
// different handles also belong to different processes unless a scenario sets pid itself. The
// rectangle differs from the default of at(), so the logged 10 20 310 220 comes from the item's
// placement and not from where the window already was.
WindowInfo window(WindowHandle h, std::string_view exe, std::string title = "Window") {
  WindowInfo w;
  w.hwnd = h;
  w.exe = std::string(exe);
  w.title = std::move(title);
  w.class_name = "Generic";
  w.monitor = "M1";
  w.pid = static_cast<std::uint32_t>(h);
  w.rect = {500, 500, 100, 100};
  return w;
}

// The rectangle is left, top, width and height relative to the monitor, while the fake desktop
// logs edges: {10, 20, 300, 200} on kMain becomes 10 20 310 220. A lower z is nearer the top of
// the stack.
Placement at(std::uint32_t z = 0, MonitorRect rect = {10, 20, 300, 200}) {
  Placement p;
  p.monitor = "M1";
  p.rect = rect;
  p.z = z;
  return p;
}

Item app(std::string_view exe, Placement p = at()) {
  return Item{Item::App{std::string(exe), "", std::nullopt}, std::move(p)};
}
Item url(std::string u, Placement p = at()) { return Item{Item::Url{std::move(u)}, std::move(p)}; }
// A title_match narrows what the clean launch closes: the window title must then hold this text as
// well as the file name.
Item file(std::string path, std::optional<std::string> title_match = std::nullopt,
          Placement p = at()) {
  return Item{Item::File{std::move(path), std::move(title_match)}, std::move(p)};
}
Item folder(std::string path, Placement p = at()) {
  return Item{Item::Folder{std::move(path)}, std::move(p)};
}

// A start of `file` whose window appears `after_ms` later.
FakeDesktop::StartScript starts_window(std::string_view file, WindowInfo w,
                                       std::uint64_t after_ms) {
  // The script answers the start whose program text equals this one, so it must be written as the
  // restore passes it. For a folder that is Explorer and for a web address the browser, not the
  // item's own text.
  FakeDesktop::StartScript s;
  s.file = std::string(file);
  s.window = std::move(w);
  // Counted from the start, not from the beginning of the run: a start at 2250 with 100 here shows
  // its window at 2350, which the look at 2500 finds.
  s.window_after_ms = after_ms;
  return s;
}

// Refers to the locals of the test body, so a setup function changes the very objects the restore
// then gets. It must not be kept beyond that call.
struct Scene {
  FakeDesktop& desktop;
  Workspace& workspace;
  RestoreOptions& options;
};

// One row of the table. Setup runs after the defaults are in place, so it only has to state what
// differs from one primary monitor, no windows and default options.
struct Scenario {
  std::string_view name;
  std::function<void(Scene&)> setup;
  // Written in the rows as placed, launched, skipped, failed and monitor notes. {1, 1, {},
  // {"notepad.exe timed out"}, {}} is thus one window placed, one item launched and one failure.
  LaunchSummary expected;
  // Each action as "{virtual ms} {fake desktop log line}".
  std::vector<std::string> expected_log;
};

// The placement lines of one window at the default placement rectangle on kMain.
std::string placed(std::uint64_t ms, WindowHandle h, int show = 1) {
  // A successful placement is made twice, so the rows hold this line twice for each item placed;
  // after a refused first call there is just one. The numbers 310 and 220 are the right and bottom
  // edges, 10 + 300 and 20 + 200.
  return fmt::format("{} placement {} 10 20 310 220 show={}", ms, h, show);
}

// Must stay above the instantiation at the end, which reads the table while this file's globals
// are initialised in order.
const Scenario kScenarios[] = {
    {"AllDisabledGiveEmptySummary",
     [](Scene& s) {
       Item a = app(kNotepad);
       a.placement.disabled = true;
       s.workspace.items = {a};
       // The open window matches the disabled item, so the empty log shows that a disabled item
       // does not even take over what is already there.
       s.desktop.add_window(window(1, kNotepad));
     },
     {},
     {}},
    {"EverythingOpenOnlyPlacement",
     [](Scene& s) {
       s.desktop.add_window(window(1, kNotepad));
       s.desktop.add_window(window(2, R"(C:\Tools\calc.exe)"));
       // Spelled in another case than the window's path to show that programs match without regard
       // to case. With z 0 it is stacked before the first item, which has z 1, and the focus comes
       // after all stacking.
       Item b = app(R"(c:\tools\CALC.exe)", at(0));
       b.placement.focused = true;
       s.workspace.items = {app(kNotepad, at(1)), b};
     },
     {2, 0, {}, {}, {}},
     {placed(0, 1), placed(0, 1), placed(0, 2), placed(0, 2), "0 stack 2 after=notopmost",
      "0 stack 2 after=top", "0 stack 1 after=2", "0 foreground 2"}},
    {"StartedWindowAppearsAfter700Ms",
     [](Scene& s) {
       s.workspace.items = {app(kNotepad)};
       // The looks at 250 and 500 ms find nothing, and the one at 750 is the first after the
       // window appeared at 700. Placement therefore starts at 750.
       s.desktop.script_start(starts_window(kNotepad, window(7, kNotepad), 700));
     },
     {1, 1, {}, {}, {}},
     {R"(0 start C:\Windows\notepad.exe |  | - admin=0)", placed(750, 7), placed(750, 7),
      "750 stack 7 after=notopmost", "750 stack 7 after=top"}},
    {"StartedWindowNeverAppearsTimesOut",
     [](Scene& s) { s.workspace.items = {app(kNotepad)}; },
     {0, 0, {}, {"notepad.exe timed out"}, {}},
     {R"(0 start C:\Windows\notepad.exe |  | - admin=0)"}},
    {"OneByOneTimesOutBeforeNextStart",
     [](Scene& s) {
       s.options.launch.order = LaunchOrder::OneByOne;
       // Notepad has no start script, so no window comes and it uses up the full 15000 ms before b
       // starts. One by one, a timeout delays the next item but does not stop it.
       s.workspace.items = {app(kNotepad), app(R"(C:\b.exe)")};
       // The window is there at once, yet the first look comes one poll after the start, hence
       // 15250 and not 15000.
       s.desktop.script_start(starts_window(R"(C:\b.exe)", window(8, R"(C:\b.exe)"), 0));
     },
     {1, 1, {}, {"notepad.exe timed out"}, {}},
     {R"(0 start C:\Windows\notepad.exe |  | - admin=0)", R"(15000 start C:\b.exe |  | - admin=0)",
      placed(15250, 8), placed(15250, 8), "15250 stack 8 after=notopmost",
      "15250 stack 8 after=top"}},
    {"OneByOneDelayOnlyBetweenStarts",
     [](Scene& s) {
       // The settings are the order, the pause in seconds between starts, and the clean launch
       // flag.
       s.options.launch = {LaunchOrder::OneByOne, 2, false};
       // An item already open needs no start and so causes no pause: b starts at 0 although a
       // stands before it. Taken over windows are placed after the last start, which is why window
       // 1 appears only at 2500.
       s.desktop.add_window(window(1, R"(C:\a.exe)"));
       s.workspace.items = {app(R"(C:\a.exe)", at(0)), app(R"(C:\b.exe)", at(1)),
                            app(R"(C:\c.exe)", at(2))};
       // Found at the look at 250, after which the pause of 2000 ms puts the start of c at 2250.
       s.desktop.script_start(starts_window(R"(C:\b.exe)", window(2, R"(C:\b.exe)"), 100));
       s.desktop.script_start(starts_window(R"(C:\c.exe)", window(3, R"(C:\c.exe)"), 100));
     },
     {3, 2, {}, {}, {}},
     // b is placed as soon as it is found, before c starts; c waits the 2 s delay.
     {R"(0 start C:\b.exe |  | - admin=0)", placed(250, 2), placed(250, 2),
      R"(2250 start C:\c.exe |  | - admin=0)", placed(2500, 3), placed(2500, 3), placed(2500, 1),
      placed(2500, 1), "2500 stack 1 after=notopmost", "2500 stack 1 after=top",
      "2500 stack 2 after=1", "2500 stack 3 after=2"}},
    {"OneByOneFailedStartTakesNoPause",
     [](Scene& s) {
       s.options.launch = {LaunchOrder::OneByOne, 2, false};
       s.workspace.items = {app(R"(C:\b.exe)"), app(R"(C:\c.exe)")};
       FakeDesktop::StartScript bad;
       bad.file = R"(C:\b.exe)";
       // A failed start opens nothing to wait for, so neither the launch timeout nor the 2 s pause
       // applies and c also starts at 0.
       bad.error = "not found";
       s.desktop.script_start(bad);
       s.desktop.script_start(starts_window(R"(C:\c.exe)", window(3, R"(C:\c.exe)"), 0));
     },
     {1, 1, {}, {"b.exe: not found"}, {}},
     {R"(0 start C:\b.exe |  | - admin=0)", R"(0 start C:\c.exe |  | - admin=0)", placed(250, 3),
      placed(250, 3), "250 stack 3 after=notopmost", "250 stack 3 after=top"}},
    {"CleanLaunchWindowIgnoresClose",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.desktop.add_window(window(1, R"(C:\a.exe)"));
       s.desktop.add_window(window(2, R"(C:\b.exe)"));
       // The request is accepted but the window stays, so the restore waits the whole default
       // close timeout of 10000 ms before it starts b. Item a is then reported as skipped and not
       // started a second time.
       s.desktop.ignores_close.insert(1);
       s.workspace.items = {app(R"(C:\a.exe)"), app(R"(C:\b.exe)")};
       s.desktop.script_start(starts_window(R"(C:\b.exe)", window(3, R"(C:\b.exe)"), 100));
     },
     {1, 1, {"a.exe: still open after asking it to close"}, {}, {}},
     // a's window is mentioned nowhere else: not placed, stacked or focused.
     {"0 close 1", "0 close 2", R"(10000 start C:\b.exe |  | - admin=0)", placed(10250, 3),
      placed(10250, 3), "10250 stack 3 after=notopmost", "10250 stack 3 after=top"}},
    {"CleanLaunchClosesEveryWindowOfTheProgram",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       // Every window of the program is asked to close, not just one, and the requests go out as
       // 3, 2, 1, the reverse of the order of adding. All are gone at the look at 250, so the
       // start follows then and its window is found at 500.
       for (WindowHandle h : {1, 2, 3}) s.desktop.add_window(window(h, R"(C:\a.exe)"));
       Item a = app(R"(C:\A.EXE)");
       a.placement.focused = true;
       s.workspace.items = {a};
       s.desktop.script_start(starts_window(R"(C:\A.EXE)", window(9, R"(C:\a.exe)"), 0));
     },
     {1, 1, {}, {}, {}},
     {"0 close 3", "0 close 2", "0 close 1", R"(250 start C:\A.EXE |  | - admin=0)", placed(500, 9),
      placed(500, 9), "500 stack 9 after=notopmost", "500 stack 9 after=top", "500 foreground 9"}},
    {"CleanLaunchSparesShellsAndTheBrowser",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.options.launch_timeout_ms = 0;
       // Makes the Chrome item an item for the default browser, whose windows the clean launch
       // leaves alone. Like the cmd window it is then taken over, so two items are placed and none
       // of them is started.
       s.desktop.browser = std::string(kChrome);
       s.desktop.add_window(window(1, R"(C:\Windows\System32\cmd.exe)"));
       s.desktop.add_window(window(2, kChrome));
       s.workspace.items = {app(R"(C:\Windows\System32\CMD.EXE)"), app(kChrome),
                            Item{Item::Store{"A!B", "", std::nullopt}, at()}};
     },
     {2, 0, {}, {"A!B timed out"}, {}},
     // One look at the desktop even with no time to wait, then placement.
     {R"(0 start C:\Windows\explorer.exe | shell:AppsFolder\A!B | - admin=0)", placed(250, 1),
      placed(250, 1),
      // Equal z: the later item goes in first, so it ends on top.
      placed(250, 2), placed(250, 2), "250 stack 2 after=notopmost", "250 stack 2 after=top",
      "250 stack 1 after=2"}},
    {"CleanLaunchLooksOnceEvenWithoutCloseTime",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       // Even with no time to wait there is one look, at 250 ms. Without it every window just
       // asked to close would count as still open and its item would be skipped.
       s.options.close_timeout_ms = 0;
       s.desktop.add_window(window(1, R"(C:\a.exe)"));
       s.workspace.items = {app(R"(C:\a.exe)")};
       s.desktop.script_start(starts_window(R"(C:\a.exe)", window(2, R"(C:\a.exe)"), 0));
     },
     // The window closed on the first look: the item is started, not reported as still open.
     {1, 1, {}, {}, {}},
     {"0 close 1", R"(250 start C:\a.exe |  | - admin=0)", placed(500, 2), placed(500, 2),
      "500 stack 2 after=notopmost", "500 stack 2 after=top"}},
    {"CleanLaunchFolderSparesTabbedFrame",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.desktop.add_window(window(5, R"(C:\Windows\explorer.exe)", "src"));
       s.desktop.add_window(window(6, R"(C:\Windows\explorer.exe)", "src"));
       // Frame 6 shows two folders, and closing it would also close C:\other, which the workspace
       // does not name. Only frame 5, which shows nothing but C:\src, is closed; the item then
       // takes over frame 6 at 250 ms.
       s.desktop.explorer_list = {{R"(C:\src)", 5}, {R"(C:\src)", 6}, {R"(C:\other)", 6}};
       s.workspace.items = {Item{Item::Folder{R"(c:\SRC)"}, at()}};
     },
     {1, 0, {}, {}, {}},
     {"0 close 5", placed(250, 6), placed(250, 6), "250 stack 6 after=notopmost",
      "250 stack 6 after=top"}},
    {"MendCleanLaunchFilePathEndingInBackslashClosesNothing",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.options.launch_timeout_ms = 500;
       s.desktop.add_window(window(1, R"(C:\a.exe)", "anything"));
       s.desktop.add_window(window(2, R"(C:\b.exe)", "else"));
       // No file name is left after the trailing separator, which is also why the failure line
       // starts with a blank. Neither window is closed, and neither is taken over during the 500
       // ms wait after the start.
       s.workspace.items = {Item{Item::File{R"(C:\docs\)", std::nullopt}, at()}};
     },
     {0, 0, {}, {" timed out"}, {}},
     {R"(0 start C:\docs\ |  | - admin=0)"}},
    {"MendCleanLaunchEmptyProgramPathClosesNothing",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.options.launch_timeout_ms = 0;
       WindowInfo unreadable = window(1, "");
       s.desktop.add_window(unreadable);
       s.workspace.items = {app("")};
       FakeDesktop::StartScript bad;
       // The failure ends this item at once: it is reported with the error text and not as timed
       // out.
       bad.error = "not found";
       s.desktop.script_start(bad);
     },
     {0, 0, {}, {": not found"}, {}},
     {"0 start  |  | - admin=0"}},
    {"MendEmptyFolderPathMatchesNoVirtualFolderWindow",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.options.launch_timeout_ms = 0;
       // Explorer shows a folder without a file-system path (This PC): its path is empty.
       s.desktop.add_window(window(5, R"(C:\Windows\explorer.exe)", "This PC"));
       s.desktop.explorer_list = {{"", 5}};
       s.workspace.items = {Item{Item::Folder{""}, at()}};
     },
     {0, 0, {}, {" timed out"}, {}},
     {R"(0 start C:\Windows\explorer.exe | "" | - admin=0)"}},
    {"MendCleanLaunchFileClosesOnlyWindowsOfItsProgram",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       // The program is compared without regard to case. Closing needs both the program and the
       // file name in the title: windows 2 and 3 have just the name, window 4 just the program, so
       // window 1 alone is asked.
       s.desktop.file_programs = {{".txt", R"(C:\WINDOWS\NOTEPAD.EXE)"}};
       s.desktop.add_window(window(1, kNotepad, "notes.txt - Notepad"));
       s.desktop.add_window(window(2, R"(C:\Mail\mail.exe)", "Re: notes.txt - Inbox"));
       s.desktop.add_window(window(3, R"(C:\Web\web.exe)", "notes.txt - Drive"));
       s.desktop.add_window(window(4, kNotepad, "todo.txt - Notepad"));
       // Keeps the item's window open so that the item is skipped. Nothing is then started or
       // placed, and the log ends with the single close request.
       s.desktop.ignores_close.insert(1);
       s.workspace.items = {file(R"(C:\docs\notes.txt)")};
     },
     {0, 0, {"notes.txt: still open after asking it to close"}, {}, {}},
     {"0 close 1"}},
    {"MendCleanLaunchFileWithoutKnownProgramClosesNothing",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       // No program is set for .txt, so the title is the only evidence that this window shows the
       // file. That is enough to take the window over but not to close it.
       s.desktop.add_window(window(1, kNotepad, "notes.txt - Notepad"));
       s.workspace.items = {file(R"(C:\docs\notes.txt)")};
     },
     // Nothing is closed; the open window is taken over instead.
     {1, 0, {}, {}, {}},
     {placed(0, 1), placed(0, 1), "0 stack 1 after=notopmost", "0 stack 1 after=top"}},
    {"CleanLaunchFileWithTitleMatchClosesWindowsHoldingBoth",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.desktop.file_programs = {{".txt", std::string(kNotepad)}};
       // This title holds the file name without the match text, and the next one the match text
       // without the file name. Window 3 holds both and is the only one asked to close.
       s.desktop.add_window(window(1, kNotepad, "notes.txt - Notepad"));
       s.desktop.add_window(window(2, kNotepad, "Draft - Notepad"));
       s.desktop.add_window(window(3, kNotepad, "notes.txt (Draft) - Notepad"));
       s.desktop.ignores_close.insert(3);
       s.workspace.items = {file(R"(C:\docs\notes.txt)", "Draft")};
     },
     {0, 0, {"notes.txt: still open after asking it to close"}, {}, {}},
     {"0 close 3"}},
    {"MendElevatedDocumentWindowIsTakenOverNotOpenedAgain",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.desktop.file_programs = {{".txt", std::string(kNotepad)}};
       // An elevated notepad: its image path is unreadable, its placement is refused.
       s.desktop.add_window(window(1, "", "report.txt - Notepad"));
       // The refused placement is logged once and counted as skipped, neither placed nor failed.
       // The window still takes part in the stacking.
       s.desktop.placement_errors = {{1, PlacementError::elevated_window()}};
       s.workspace.items = {file(R"(C:\docs\report.txt)")};
     },
     // Neither closed (the clean launch never closes a window of unknown program) nor started.
     {0, 0, {"report.txt: elevated window skipped"}, {}, {}},
     {placed(0, 1), "0 stack 1 after=notopmost", "0 stack 1 after=top"}},
    {"MendCleanLaunchDoesNotWaitForARefusedCloseRequest",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.desktop.add_window(window(1, R"(C:\a.exe)"));
       s.desktop.add_window(window(2, R"(C:\b.exe)"));
       // Here the request itself is refused, unlike ignores_close, where it is accepted without
       // effect. The attempt is logged, item a is reported as still open, and the wait covers
       // window 2 alone, so b starts at 250 and not after 10000 ms.
       s.desktop.close_post_fails.insert(1);
       s.workspace.items = {app(R"(C:\a.exe)"), app(R"(C:\b.exe)")};
       s.desktop.script_start(starts_window(R"(C:\b.exe)", window(3, R"(C:\b.exe)"), 0));
     },
     // b's window closed at the first look; a's was never asked and is not waited for.
     {1, 1, {"a.exe: still open after asking it to close"}, {}, {}},
     {"0 close 1", "0 close 2", R"(250 start C:\b.exe |  | - admin=0)", placed(500, 3),
      placed(500, 3), "500 stack 3 after=notopmost", "500 stack 3 after=top"}},
    {"MendCleanLaunchEveryCloseRefusedStartsAtOnce",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.desktop.add_window(window(1, R"(C:\a.exe)"));
       // The only request is refused, so there is no window left to wait for and even the first
       // look is left out: c starts at 0.
       s.desktop.close_post_fails.insert(1);
       s.options.launch_timeout_ms = 0;
       s.workspace.items = {app(R"(C:\a.exe)"), app(R"(C:\c.exe)")};
     },
     // The start comes at once, not after the close timeout.
     {0, 0, {"a.exe: still open after asking it to close"}, {"c.exe timed out"}, {}},
     {"0 close 1", R"(0 start C:\c.exe |  | - admin=0)"}},
    {"MendUnlistedExplorerFrameIsNeitherClosedNorTakenOver",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       // Frame 77 is on another virtual desktop: Explorer names it, the listing leaves it out.
       s.desktop.explorer_list = {{R"(C:\src)", 77}};
       // The item's path equals the one Explorer gives for frame 77, so the path alone would
       // match. The handle must also be among the listed windows, otherwise the restore would act
       // on a window it cannot see.
       s.workspace.items = {folder(R"(C:\src)")};
       FakeDesktop::StartScript opens = starts_window(kExplorer, window(8, kExplorer, "src"), 100);
       // The new frame's folder becomes known together with its window, which lets the folder item
       // find window 8 by its path at the look at 250.
       opens.explorer = {{R"(C:\src)", 8}};
       s.desktop.script_start(opens);
     },
     {1, 1, {}, {}, {}},
     {R"(0 start C:\Windows\explorer.exe | "C:\src" | - admin=0)", placed(250, 8), placed(250, 8),
      "250 stack 8 after=notopmost", "250 stack 8 after=top"}},
    {"MendFolderPathThatExplorerReadsAsASwitchStartsNothing",
     [](Scene& s) {
       s.options.launch_timeout_ms = 0;
       // A path starting with a slash switch is refused before any start, since Explorer would act
       // on it as a command. The comma in the second path is no reason to refuse: that one is
       // started, in quotes, and times out only because no window is scripted.
       s.workspace.items = {folder(R"(/select,C:\x\tool.exe)"),
                            folder(R"(C:\Users\me\Smith,John)")};
     },
     {0,
      0,
      {},
      {R"(/select,C:\x\tool.exe: not a folder path)", R"(C:\Users\me\Smith,John timed out)"},
      {}},
     {R"(0 start C:\Windows\explorer.exe | "C:\Users\me\Smith,John" | - admin=0)"}},
    {"MendOneByOneFolderSwitchStartsNothing",
     [](Scene& s) {
       // The same check has to hold when items are started one by one. The refusal also ends the
       // item without any wait.
       s.options.launch.order = LaunchOrder::OneByOne;
       s.workspace.items = {folder(R"(/root,C:\)")};
     },
     {0, 0, {}, {R"(/root,C:\: not a folder path)"}, {}},
     {}},
    {"CleanLaunchDisabledItemKeepsItsProgramsWindows",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.desktop.add_window(window(1, R"(C:\a.exe)"));
       s.desktop.add_window(window(2, R"(C:\b.exe)"));
       Item a = app(R"(C:\a.exe)");
       // The disabled item closes nothing, so window 1 stays although its program is in the
       // workspace. Only the window of b is closed and started anew.
       a.placement.disabled = true;
       s.workspace.items = {a, app(R"(C:\b.exe)")};
       s.desktop.script_start(starts_window(R"(C:\b.exe)", window(3, R"(C:\b.exe)"), 0));
     },
     {1, 1, {}, {}, {}},
     {"0 close 2", R"(250 start C:\b.exe |  | - admin=0)", placed(500, 3), placed(500, 3),
      "500 stack 3 after=notopmost", "500 stack 3 after=top"}},
    {"CleanLaunchTwoItemsOfAWindowThatStaysBothReport",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.options.close_timeout_ms = 500;
       s.desktop.file_programs = {{".txt", std::string(kNotepad)}};
       s.desktop.add_window(window(1, kNotepad, "notes.txt - Notepad"));
       s.desktop.ignores_close.insert(1);
       // Notepad is both the app item and the program for .txt, so the two items claim window 1.
       // As it stays open, neither item is started.
       s.workspace.items = {app(kNotepad), file(R"(C:\docs\notes.txt)")};
     },
     // One close request for the shared window; each item gets its own line.
     {0,
      0,
      {"notepad.exe: still open after asking it to close",
       "notes.txt: still open after asking it to close"},
      {},
      {}},
     {"0 close 1"}},
    {"CleanLaunchConsoleAndTerminalCloseNothing",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       s.options.launch_timeout_ms = 0;
       WindowInfo console = window(1, R"(C:\Windows\System32\conhost.exe)", "cmd");
       console.class_name = "ConsoleWindowClass";
       // The same 10 stands in the process entry and as the key of the working directory, which
       // ties this window to C:\src. The console item can so recognise it and take it over instead
       // of starting a new shell.
       console.pid = 10;
       s.desktop.add_window(console);
       // An open terminal window is neither closed nor taken over. The Terminal item starts a new
       // one, and with no window scripted for that start it times out.
       s.desktop.add_window(window(2, R"(C:\WT\WindowsTerminal.exe)", "Terminal"));
       s.desktop.process_list = {ProcessEntry{R"(C:\Windows\System32\cmd.exe)", 1, 10, 1}};
       s.desktop.cwds = {{10, std::string(R"(C:\src)")}};
       s.workspace.items = {Item{Item::Console{ShellKind::Cmd, R"(C:\src)", ""}, at()},
                            Item{Item::Terminal{}, at()}};
     },
     {1, 0, {}, {"Terminal (0 tabs) timed out"}, {}},
     {"0 start wt.exe | -w new | - admin=0", placed(250, 1), placed(250, 1),
      "250 stack 1 after=notopmost", "250 stack 1 after=top"}},
    {"MendNoMonitorsClosesAndStartsNothing",
     [](Scene& s) {
       s.options.launch.clean_launch = true;
       // Without a monitor there is nowhere to place anything, so the restore ends before the
       // clean launch and the starts. One line stands for the whole workspace, not one for each
       // item.
       s.desktop.monitor_list.clear();
       s.desktop.add_window(window(1, kNotepad));
       s.workspace.items = {app(kNotepad), app(R"(C:\b.exe)")};
     },
     {0, 0, {}, {"No monitors found"}, {}},
     {}},
    {"DisconnectedMonitorMovedToPrimaryWithScaling",
     [](Scene& s) {
       // The primary monitor is listed second on purpose: the move must follow the primary flag,
       // not the first entry.
       s.desktop.monitor_list = {
           monitor("M2", "Side", {2560, 0, 1280, 1024}, {2560, 0, 1280, 1024}, 1.0, false),
           monitor("M1", "Main", {0, 0, 2560, 1440}, {0, 0, 2560, 1400}, 1.5, true)};
       // Items refer to OLD but not to GONE, so only OLD gets a note. A missing monitor that no
       // item uses is not mentioned.
       s.workspace.monitors = {
           monitor("OLD", "Old screen", {-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040}, 1.0, false),
           monitor("GONE", "Unused", {-3840, 0, 1920, 1080}, {}, 1.0, false)};
       // Going from scale 1.0 to 1.5 multiplies position and size: 100 and 50 become 150 and 75,
       // 800 by 600 becomes 1200 by 900, and the edges end at 150 + 1200 = 1350 and 75 + 900 =
       // 975.
       Placement p = at(0, {100, 50, 800, 600});
       p.monitor = "OLD";
       s.desktop.add_window(window(1, kNotepad));
       s.workspace.items = {app(kNotepad, p)};
     },
     {1, 0, {}, {}, {"Monitor 'Old screen' not connected: 1 window moved to primary"}},
     {"0 placement 1 150 75 1350 975 show=1", "0 placement 1 150 75 1350 975 show=1",
      "0 stack 1 after=notopmost", "0 stack 1 after=top"}},
    {"MonitorNoteCountsWindowsAndSameBoundsNeedsNoNote",
     [](Scene& s) {
       // RENAMED is not connected under that id, but its bounds equal those of M1, so it counts as
       // the same monitor and needs no note.
       s.workspace.monitors = {
           monitor("OLD", "Old", {-1920, 0, 1920, 1080}, {}, 1.0, false),
           monitor("RENAMED", "Same place", {0, 0, 1920, 1080}, {}, 1.0, false)};
       Placement p = at();
       p.monitor = "OLD";
       Placement same = at();
       same.monitor = "RENAMED";
       // The note counts the three items on OLD although each of them fails as no web address, so
       // it is independent of whether a window was really placed.
       s.workspace.items = {url("a", p), url("b", p), url("c", p), url("d", same)};
     },
     {0,
      0,
      {},
      {"a: not a web address", "b: not a web address", "c: not a web address",
       "d: not a web address"},
      {"Monitor 'Old' not connected: 3 windows moved to primary"}},
     {}},
    {"StackingBandsAndFirstFocusedOnly",
     [](Scene& s) {
       for (WindowHandle h : {1, 2, 3, 4}) {
         s.desktop.add_window(window(h, fmt::format(R"(C:\{}.exe)", h)));
       }
       // Windows are stacked from the lowest z up, each behind the previous one of its own band,
       // topmost or normal. Here that gives 4 and 2 with z 0, then 3 behind 4, then 1 behind 2.
       // Joining the bands would put normal windows among the topmost ones.
       Item a = app(R"(C:\1.exe)", at(2));
       Item b = app(R"(C:\2.exe)", at(0));
       Item c = app(R"(C:\3.exe)", at(1));
       c.placement.topmost = true;
       // Two items claim the focus and the first in the item order wins, so window 3 gets it
       // although window 4 lies above.
       c.placement.focused = true;
       Item d = app(R"(C:\4.exe)", at(0));
       d.placement.topmost = true;
       d.placement.focused = true;
       s.workspace.items = {a, b, c, d};
     },
     {4, 0, {}, {}, {}},
     {placed(0, 1), placed(0, 1), placed(0, 2), placed(0, 2), placed(0, 3), placed(0, 3),
      placed(0, 4), placed(0, 4), "0 stack 4 after=topmost", "0 stack 2 after=notopmost",
      "0 stack 2 after=top", "0 stack 3 after=4", "0 stack 1 after=2", "0 foreground 3"}},
    {"MaximizedAndMinimizedShowCommands",
     [](Scene& s) {
       s.desktop.add_window(window(1, R"(C:\a.exe)"));
       s.desktop.add_window(window(2, R"(C:\b.exe)"));
       Item a = app(R"(C:\a.exe)");
       // The first placement shows the window normally at its rectangle (show=1) and the second
       // maximizes it (show=3). The minimized window gets show=2 both times.
       a.placement.state = WindowState::Maximized;
       Item b = app(R"(C:\b.exe)", at(1));
       b.placement.state = WindowState::Minimized;
       s.workspace.items = {a, b};
     },
     {2, 0, {}, {}, {}},
     {placed(0, 1, 1), placed(0, 1, 3), placed(0, 2, 2), placed(0, 2, 2),
      "0 stack 1 after=notopmost", "0 stack 1 after=top", "0 stack 2 after=1"}},
    {"PlacementErrorsBecomeLines",
     [](Scene& s) {
       s.desktop.add_window(window(1, R"(C:\a.exe)"));
       s.desktop.add_window(window(2, R"(C:\b.exe)"));
       // The error kind decides the list: the elevated window goes to skipped with a fixed text,
       // the other error to failed with its own text.
       s.desktop.placement_errors = {{1, PlacementError::elevated_window()},
                                     {2, PlacementError::other("Invalid window handle.")}};
       Item a = app(R"(C:\a.exe)");
       a.placement.focused = true;
       s.workspace.items = {a, app(R"(C:\b.exe)", at(1))};
     },
     // The first call failed, so no second call; stacking and focus still take both windows.
     {0, 0, {"a.exe: elevated window skipped"}, {"b.exe: Invalid window handle."}, {}},
     {placed(0, 1), placed(0, 2), "0 stack 1 after=notopmost", "0 stack 1 after=top",
      "0 stack 2 after=1", "0 foreground 1"}},
    {"TogetherUrlBatchInOneBrowserStart",
     [](Scene& s) {
       s.desktop.browser = std::string(kChrome);
       // Addresses are trimmed and their scheme may be in capitals. The one with a space is put in
       // quotes, so it stays a single argument.
       s.workspace.items = {url("https://a.example", at(1)), url(" HTTP://b.example ", at(0)),
                            url("https://c.example/x y", at(2))};
       // One window serves all three items: found at 500, it is placed for each of them, which
       // gives six lines, but stacked once. Placed and launched still count items, hence 3 and 3.
       s.desktop.script_start(starts_window(kChrome, window(5, kChrome), 300));
     },
     {3, 3, {}, {}, {}},
     {fmt::format(
          R"(0 start {} | --new-window https://a.example HTTP://b.example "https://c.example/x y" | - admin=0)",
          kChrome),
      placed(500, 5), placed(500, 5), placed(500, 5), placed(500, 5), placed(500, 5),
      placed(500, 5), "500 stack 5 after=notopmost", "500 stack 5 after=top"}},
    {"TogetherUnknownBrowserOneFailedOpenFailsTheBatch",
     [](Scene& s) {
       // For this browser the addresses are not joined into one command with --new-window; each is
       // started on its own.
       s.desktop.browser = R"(C:\windows\system32\winebrowser.exe)";
       s.workspace.items = {url("https://a.example"), url("https://b.example")};
       FakeDesktop::StartScript ok;
       ok.file = "https://a.example";
       FakeDesktop::StartScript bad;
       bad.file = "https://b.example";
       // The addresses share one outcome, so this error is reported for both items although the
       // first start succeeded, and no window is waited for.
       bad.error = "no application associated";
       s.desktop.script_start(ok);
       s.desktop.script_start(bad);
     },
     {0,
      0,
      {},
      {"https://a.example: no application associated",
       "https://b.example: no application associated"},
      {}},
     {"0 start https://a.example |  | - admin=0", "0 start https://b.example |  | - admin=0"}},
    {"UrlWithoutDefaultBrowser",
     [](Scene& s) {
       // The fake desktop has no browser set here. Both items fail before any start, each with its
       // own line.
       s.workspace.items = {url("https://a.example"), url("https://b.example")};
     },
     {0,
      0,
      {},
      {"https://a.example: no default browser", "https://b.example: no default browser"},
      {}},
     {}},
    {"MendUrlThatIsNotAWebAddressStartsNothing",
     [](Scene& s) {
       s.options.launch.order = LaunchOrder::OneByOne;
       s.desktop.browser = std::string(kChrome);
       s.workspace.items = {url("--user-data-dir=C:\\x"), url(R"(C:\Windows\System32\calc.exe)"),
                            url("file:///C:/secret.txt")};
     },
     {0,
      0,
      {},
      {"--user-data-dir=C:\\x: not a web address",
       R"(C:\Windows\System32\calc.exe: not a web address)",
       "file:///C:/secret.txt: not a web address"},
      {}},
     {}},
    {"OneByOneUrlAdminIsIgnoredAndElevatedStartKept",
     [](Scene& s) {
       s.options.launch.order = LaunchOrder::OneByOne;
       // Equal to one poll, so the first item times out at the look at 250 and the second starts
       // at that same time.
       s.options.launch_timeout_ms = 250;
       s.desktop.browser = std::string(kChrome);
       Item u = url("https://a.example");
       // The admin flag is dropped for a web address, logged as admin=0, but kept for the app,
       // logged as admin=1.
       u.placement.admin = true;
       Item a = app(kNotepad);
       a.placement.admin = true;
       s.workspace.items = {u, a};
     },
     {0, 0, {}, {"https://a.example timed out", "notepad.exe timed out"}, {}},
     {fmt::format("0 start {} | --new-window https://a.example | - admin=0", kChrome),
      R"(250 start C:\Windows\notepad.exe |  | - admin=1)"}},
    {"MendExtremeRectangleIsPlacedWithoutOverflow",
     [](Scene& s) {
       s.desktop.add_window(window(1, kNotepad));
       // The right edge is INT_MAX + INT_MIN = -1. The vertical values are fitted to kMain's work
       // area, which gives 0 and 1040. The sums must not overflow int on the way, as that would be
       // undefined behaviour.
       Placement p = at(0, {INT_MAX, INT_MIN, INT_MIN, INT_MAX});
       // This id is neither connected nor among the workspace's saved monitors. The window goes to
       // the primary monitor, and no note is written.
       p.monitor = "unknown";
       s.workspace.items = {app(kNotepad, p)};
     },
     {1, 0, {}, {}, {}},
     {"0 placement 1 2147483647 0 -1 1040 show=1", "0 placement 1 2147483647 0 -1 1040 show=1",
      "0 stack 1 after=notopmost", "0 stack 1 after=top"}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Scenario. Without it a failure would show the raw bytes of the row instead of its name.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class RestoreScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(RestoreScenario, GivesSummaryAndActions) {
  const Scenario& sc = GetParam();
  FakeDesktop desktop;
  desktop.monitor_list = {kMain};
  Workspace workspace;
  workspace.name = "Work";
  // The saved monitor equals the connected one, so monitor notes arise only where a scenario
  // changes one of the two lists.
  workspace.monitors = {kMain};
  RestoreOptions options;
  Scene setup{desktop, workspace, options};
  // Has to come after the defaults, because some scenarios clear or replace them, and before the
  // restore, which reads all three objects.
  sc.setup(setup);

  ProbeCache cache;
  const LaunchSummary got = restore_workspace(desktop, workspace, cache, options);

  // These checks do not stop at the first mismatch, so one run shows the wrong counts together
  // with the differing log.
  EXPECT_EQ(got.placed, sc.expected.placed);
  EXPECT_EQ(got.launched, sc.expected.launched);
  EXPECT_EQ(got.skipped, sc.expected.skipped);
  EXPECT_EQ(got.failed, sc.expected.failed);
  EXPECT_EQ(got.monitor_notes, sc.expected.monitor_notes);
  std::vector<std::string> log;
  for (std::size_t i = 0; i < desktop.log.size(); ++i) {
    // The times are kept in a list parallel to the log, with the same index for the same action.
    log.push_back(fmt::format("{} {}", desktop.log_ms[i], desktop.log[i]));
  }
  EXPECT_EQ(log, sc.expected_log);
}

// The scenario name becomes part of the test name, so it must be unique in the table and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RestoreScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CleanLaunch, AsksForTheProgramOfAnExtensionOncePerLaunch) {
  FakeDesktop desktop;
  desktop.monitor_list = {kMain};
  Workspace workspace;
  workspace.monitors = {kMain};
  // The first item asks for .txt. TWO.TXT and three.txt reuse that answer, the former because the
  // extension is compared in lower case, so .md is the second and last query.
  workspace.items = {file(R"(C:\a\one.txt)"), file(R"(C:\a\TWO.TXT)"), file(R"(C:\a\Makefile)"),
                     file(R"(C:\a\notes.md)"), file(R"(C:\a\three.txt)")};
  RestoreOptions options;
  options.launch.clean_launch = true;
  // No start here has a window, so without this the test would step the virtual clock through the
  // full launch timeout for nothing.
  options.launch_timeout_ms = 0;
  ProbeCache cache;
  (void)restore_workspace(desktop, workspace, cache, options);
  // A name without an extension has no program and is not asked about.
  EXPECT_EQ(desktop.association_queries, (std::vector<std::string>{".txt", ".md"}));
}

}  // namespace
}  // namespace corvella
