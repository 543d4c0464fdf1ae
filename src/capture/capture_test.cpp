/*
 * Runs the whole capture over fakes and compares the items, notes and z values that come out. A
 * test fills the fixture's fake desktop with windows, processes, directories and command lines and
 * then calls capture(), which reads that state afresh each time. Windows are added top first, and
 * a shared process id is what ties a window to its process. The last two tests call command_args
 * and is_console_child directly.
 */
#include "capture/capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "support/fake_desktop.hpp"

namespace corvella {
namespace {

using ::testing::ElementsAre;
using testing::FakeDesktop;

constexpr std::uint64_t kSecond = 10'000'000;

class FakeWslRunner : public WslRunner {
 public:
  std::map<std::string, std::string> outputs;  // by distro, "" for the default
  std::vector<std::optional<std::string>> runs;
  // Fixed at 1000 seconds so that process ages are exact: a creation time of now - 30 * kSecond is
  // 970 seconds on this clock.
  std::uint64_t now = 1000 * kSecond;
  std::optional<std::string> run(const std::optional<std::string>& distro,
                                 std::string_view) override {
    runs.push_back(distro);
    auto it = outputs.find(distro.value_or(""));
    if (it == outputs.end()) return std::nullopt;
    return it->second;
  }
  std::uint64_t system_time() override { return now; }
};

const std::string kNotepad = "C:\\Windows\\notepad.exe";
const std::string kTerminal = "C:\\Program Files\\WindowsApps\\WT\\WindowsTerminal.exe";
const std::string kCmd = "C:\\Windows\\System32\\cmd.exe";
const std::string kPwsh = "C:\\Program Files\\PowerShell\\7\\pwsh.exe";
const std::string kWsl = "C:\\Windows\\System32\\wsl.exe";
const std::string kConhost = "C:\\Windows\\System32\\conhost.exe";

class CaptureTest : public ::testing::Test {
 protected:
  CaptureTest() {
    Monitor primary{"M1", "Display1", true, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
    Monitor right{"M2", "Display2", false, {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, 1.25};
    // The primary monitor is listed second, so a fallback to the first monitor instead of the
    // primary one fails the placement test.
    desktop.monitor_list = {right, primary};
  }

  // Windows stack in the order of the calls, the first on top with z 0. The returned reference
  // lets a test change further fields; use it before the next call, since another push_back may
  // move the elements.
  WindowInfo& window(WindowHandle hwnd, std::string exe, std::string title, std::uint32_t pid,
                     std::string cls = "Generic") {
    WindowInfo w;
    w.hwnd = hwnd;
    w.exe = std::move(exe);
    w.title = std::move(title);
    w.pid = pid;
    w.class_name = std::move(cls);
    w.monitor = "M1";
    w.rect = {100, 50, 800, 600};
    desktop.window_list.push_back(w);
    return desktop.window_list.back();
  }
  // The default creation time is 1 and not 0, because 0 stands for an unknown time and such a
  // process is not accepted as a console's child.
  void process(std::uint32_t pid, std::uint32_t parent, std::string exe,
               std::uint64_t created = 1) {
    desktop.process_list.push_back(ProcessEntry{std::move(exe), created, pid, parent});
  }

  CaptureResult capture() { return capture_desktop(desktop, wsl); }

  FakeDesktop desktop;
  FakeWslRunner wsl;
};

std::vector<std::uint32_t> zs(const CaptureResult& r) {
  std::vector<std::uint32_t> out;
  for (const Item& i : r.items) out.push_back(i.placement.z);
  return out;
}

// Six windows give two items. A window without an item must not use up a z: Paint is last in the
// list but gets z 1, directly after Notepad's 0. The unreadable Store frame goes to store_skipped
// by its bare title, the other three become notes in window order.
TEST_F(CaptureTest, SkippedWindowsUseNoZAndLeaveNotes) {
  window(1, kNotepad, "a.txt - Notepad", 10);
  window(2, "", "Admin tool", 11);
  window(3, "C:\\x\\ApplicationFrameHost.exe", "Calculator", 12, "ApplicationFrameWindow");
  window(4, "C:\\Windows\\explorer.exe", "Home", 13, "CabinetWClass");
  window(5, kConhost, "Broken console", 14, "ConsoleWindowClass");
  window(6, "C:\\paint.exe", "Paint", 15);
  process(14, 1, kCmd);  // its directory cannot be read: the fake answers Gone
  desktop.cwds.insert_or_assign(14,
                                ProbeResult<std::string>(probe_fail(ProbeError::access_denied())));

  CaptureResult r = capture();
  EXPECT_EQ(r.monitors, desktop.monitor_list);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(std::get<Item::App>(r.items[0].kind).exe, kNotepad);
  EXPECT_EQ(std::get<Item::App>(r.items[1].kind).exe, "C:\\paint.exe");
  EXPECT_EQ(zs(r), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_THAT(r.skipped, ElementsAre("Elevated window skipped: Admin tool",
                                     "Explorer window with no folder path: Home",
                                     "Console skipped (access denied): Broken console"));
  EXPECT_THAT(r.store_skipped, ElementsAre("Calculator"));
  EXPECT_TRUE(r.needs_admin);
}

TEST_F(CaptureTest, PlacementIsRelativeToTheChosenMonitor) {
  WindowInfo& a = window(1, kNotepad, "on M2", 10);
  a.monitor = "M2";
  // M2 starts at x 1920, so the stored x is 2000 - 1920 = 80.
  a.rect = {2000, 10, 640, 480};
  a.state = WindowState::Maximized;
  a.topmost = true;
  WindowInfo& b = window(2, "C:\\b.exe", "unknown monitor", 11);
  b.monitor = "gone";
  // The two sources disagree: the recorded window 2 has to win over the current foreground window
  // 1, so the second item gets the focus.
  desktop.last_foreground_window = 2;
  desktop.foreground = 1;
  desktop.elevations[11] = ProcessElevation::TokenAccessDenied;

  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(
      r.items[0].placement,
      (Placement{"M2", {80, 10, 640, 480}, WindowState::Maximized, 0, true, false, false, false}));
  EXPECT_EQ(
      r.items[1].placement,
      (Placement{"M1", {100, 50, 800, 600}, WindowState::Normal, 1, false, true, true, false}))
      << "primary monitor, the recorded foreground window, a closed token counts as elevated";

  desktop.last_foreground_window = kNoWindow;
  r = capture();
  EXPECT_TRUE(r.items[0].placement.focused) << "without a record, the current foreground";
}

TEST_F(CaptureTest, PlacementSaturatesWhereTheOffsetLeavesThirtyTwoBits) {
  // M2's origin is at x 1920: a window listed near the lowest x has no 32-bit offset from it.
  WindowInfo& a = window(1, kNotepad, "far left", 10);
  a.monitor = "M2";
  // Less 1920 this is 1915 below the lowest 32-bit value. A wrapped subtraction would put the
  // window far to the right; the stored x has to stop at the minimum instead.
  a.rect = {std::numeric_limits<std::int32_t>::min() + 5, 10, 640, 480};

  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.items[0].placement.rect,
            (MonitorRect{std::numeric_limits<std::int32_t>::min(), 10, 640, 480}));
}

TEST_F(CaptureTest, ExplorerTabsShareOneZ) {
  window(1, "C:\\Windows\\explorer.exe", "Docs", 13, "CabinetWClass");
  window(2, kNotepad, "n", 10);
  // Three entries name frame 1 and become three folder items in list order. The entry for frame 9
  // gives nothing, as no listed window has that handle.
  desktop.explorer_list = {{"C:\\a", 1}, {"C:\\b", 9}, {"C:\\c", 1}, {"D:\\", 1}};
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 4u);
  EXPECT_EQ(std::get<Item::Folder>(r.items[0].kind).path, "C:\\a");
  EXPECT_EQ(std::get<Item::Folder>(r.items[1].kind).path, "C:\\c");
  EXPECT_EQ(std::get<Item::Folder>(r.items[2].kind).path, "D:\\");
  EXPECT_EQ(zs(r), (std::vector<std::uint32_t>{0, 0, 0, 1}));
  EXPECT_EQ(desktop.explorer_snapshots, 1);
}

// The two Notepad paths differ only in letter case and must still count as one program. Each item
// then keeps its title, without which the two windows could not be told apart later; Paint is
// alone and needs none.
TEST_F(CaptureTest, DuplicateProgramsGetTitleMatch) {
  window(1, "C:\\Windows\\NOTEPAD.EXE", "a.txt - Notepad", 10);
  window(2, "C:\\Windows\\notepad.exe", "b.txt - Notepad", 11);
  window(3, "C:\\paint.exe", "Paint", 12);
  desktop.command_lines = {{10, std::string("notepad.exe  a.txt ")},
                           {11, std::string("\"C:\\Windows\\notepad.exe\" b.txt")}};
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 3u);
  EXPECT_EQ(std::get<Item::App>(r.items[0].kind),
            (Item::App{"C:\\Windows\\NOTEPAD.EXE", "a.txt ", "a.txt - Notepad"}));
  EXPECT_EQ(std::get<Item::App>(r.items[1].kind),
            (Item::App{"C:\\Windows\\notepad.exe", "b.txt", "b.txt - Notepad"}));
  EXPECT_EQ(std::get<Item::App>(r.items[2].kind), (Item::App{"C:\\paint.exe", "", std::nullopt}))
      << "an unreadable command line gives empty args";
  EXPECT_EQ(desktop.explorer_snapshots, 0) << "no Explorer frame, no shell window collection";
}

// Both frames belong to one process and one executable, so the app id is looked up by window
// handle. The shared executable must not bring them a title match.
TEST_F(CaptureTest, StoreItemsUseDisplayNameAndNeverAdmin) {
  window(1, "C:\\x\\ApplicationFrameHost.exe", "Calculator", 12, "ApplicationFrameWindow");
  window(2, "C:\\x\\ApplicationFrameHost.exe", "Photos - img.png", 12, "ApplicationFrameWindow");
  desktop.app_ids = {{1, "Calc!App"}, {2, "Photos!App"}};
  desktop.store_names = {{"Calc!App", "Windows Calculator"}};  // Photos: no readable name
  desktop.elevations[12] = ProcessElevation::Elevated;
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(std::get<Item::Store>(r.items[0].kind),
            (Item::Store{"Calc!App", "Windows Calculator", std::nullopt}));
  EXPECT_EQ(std::get<Item::Store>(r.items[1].kind),
            (Item::Store{"Photos!App", "Photos - img.png", std::nullopt}));
  EXPECT_FALSE(r.items[0].placement.admin);
}

// Both windows belong to process 100, so the parent id cannot say which one holds a tab; the
// console owner list does. Window 1 gets shells 30, 21 and 20, created at 100, 200 and 300, and
// window 2 gets 22. Shell 30 has neither a listed parent nor an owner entry.
TEST_F(CaptureTest, TerminalTabsInCreationOrderAndOrphanShellsToFirstTerminal) {
  window(1, kTerminal, "Terminal A", 100, "CASCADIA_HOSTING_WINDOW_CLASS");
  window(2, kTerminal, "Terminal B", 100, "CASCADIA_HOSTING_WINDOW_CLASS");
  process(100, 1, kTerminal, 10);
  process(20, 100, kPwsh, 300);  // opened second, listed first
  process(21, 100, kCmd, 200);
  process(22, 100, kCmd, 250);  // tab of B
  process(30, 777, kCmd, 100);  // parent ended, no pseudo-console window
  desktop.console_owner_list = {{20, 1}, {21, 2}, {21, 1}, {22, 2}};  // the last for 21 wins
  desktop.cwds = {{20, std::string("C:\\p")},
                  {21, std::string("C:\\c")},
                  {22, std::string("C:\\b")},
                  {30, std::string("C:\\o")}};
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_THAT(std::get<Item::Terminal>(r.items[0].kind).tabs,
              ElementsAre(TerminalTab{ShellKind::Cmd, "C:\\o", ""},
                          TerminalTab{ShellKind::Cmd, "C:\\c", ""},
                          TerminalTab{ShellKind::Pwsh, "C:\\p", ""}));
  EXPECT_THAT(std::get<Item::Terminal>(r.items[1].kind).tabs,
              ElementsAre(TerminalTab{ShellKind::Cmd, "C:\\b", ""}));
  EXPECT_EQ(zs(r), (std::vector<std::uint32_t>{0, 1}));
}

// The shell's directory is readable, so the empty tab list comes from the session check (0 against
// the desktop's 1) and not from a failed probe.
TEST_F(CaptureTest, OrphanShellOfAnotherSessionIsNoTab) {
  window(1, kTerminal, "Terminal", 100);
  process(30, 777, kCmd, 100);
  desktop.process_list.back().session = 0;  // a service's shell whose parent has ended
  desktop.session = 1;
  desktop.cwds = {{30, std::string("C:\\o")}};
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_TRUE(std::get<Item::Terminal>(r.items[0].kind).tabs.empty());
}

// Losing every tab does not lose the window: the terminal item stays and each tab leaves a note
// with the window's title. One access denial among the failures is enough to set needs_admin.
TEST_F(CaptureTest, FailedTabsLeaveNotesAndAnEmptyTerminal) {
  window(1, kTerminal, "Terminal", 100);
  process(20, 100, kCmd, 5);
  process(21, 100, kPwsh, 6);
  desktop.console_owner_list = {{20, 1}, {21, 1}};
  desktop.cwds = {{20, ProbeResult<std::string>(probe_fail(ProbeError::access_denied()))},
                  {21, ProbeResult<std::string>(probe_fail(ProbeError::other("32-bit process")))}};
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_TRUE(std::get<Item::Terminal>(r.items[0].kind).tabs.empty());
  EXPECT_THAT(r.skipped, ElementsAre("Terminal tab skipped (access denied): Terminal",
                                     "Terminal tab skipped (32-bit process): Terminal"));
  EXPECT_TRUE(r.needs_admin);
}

// The window belongs to conhost 50, so the shell is found one step up, in its parent cmd 40. Of
// that shell's children conhost is left out, and vim 61, created at 120, wins over vim 60 from 95.
// The item keeps the shell's kind but takes directory and command from the child.
TEST_F(CaptureTest, ConsoleTakesNewestChildAsShellSource) {
  window(1, kConhost, "cmd - vim", 50, "ConsoleWindowClass");
  process(50, 40, kConhost, 100);
  process(40, 1, kCmd, 90);
  process(60, 40, "C:\\Vim\\vim.exe", 95);
  process(61, 40, "C:\\Vim\\vim.exe", 120);  // the newest
  desktop.cwds = {{40, std::string("C:\\home")}, {61, std::string("C:\\src")}};
  // The command is rewritten as cmd source: the quotes around the plain path go, those around
  // a&b.txt stay because a bare & would split the command, and each % gets a caret.
  desktop.command_lines = {{61, std::string("\"C:\\Vim\\vim.exe\" \"a&b.txt\" %x%")}};
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(std::get<Item::Console>(r.items[0].kind),
            (Item::Console{ShellKind::Cmd, "C:\\src", "C:\\Vim\\vim.exe \"a&b.txt\" ^%x^%"}));
}

TEST_F(CaptureTest, ConsoleChildDirectoryFallsBackToTheShell) {
  window(1, kConhost, "pwsh", 40, "ConsoleWindowClass");
  process(40, 1, kPwsh, 90);
  process(41, 40, "C:\\x86\\tool.exe", 95);  // 32-bit: its directory cannot be read
  desktop.cwds = {{40, std::string("C:\\home")},
                  {41, ProbeResult<std::string>(probe_fail(ProbeError::other("32-bit process")))}};
  // In PowerShell a quoted name is a mere string until the & operator runs it, and a single quote
  // inside single quotes has to be doubled.
  desktop.command_lines = {{41, std::string("tool.exe it's")}};
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(std::get<Item::Console>(r.items[0].kind),
            (Item::Console{ShellKind::Pwsh, "C:\\home", "& 'tool.exe' 'it''s'"}));
}

// A parent id alone does not prove descent, because Windows reuses ids. Process 41 is from 100,
// before its supposed parent at 500, and 42 has no known time, so neither counts. Both have
// readable directories, so taking one by mistake would show in the result.
TEST_F(CaptureTest, ChildOlderThanItsHostIsAReusedProcessId) {
  window(1, kConhost, "cmd", 40, "ConsoleWindowClass");
  process(40, 1, kCmd, 500);
  process(41, 40, "C:\\old.exe", 100);    // its parent was an earlier process 40
  process(42, 40, "C:\\unknown.exe", 0);  // creation time unknown
  desktop.cwds = {{40, std::string("C:\\home")},
                  {41, std::string("C:\\old")},
                  {42, std::string("C:\\unknown")}};
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(std::get<Item::Console>(r.items[0].kind),
            (Item::Console{ShellKind::Cmd, "C:\\home", ""}));
}

// A wsl.exe process is paired with a session of its own age. Process 41 is from 970 seconds and 70
// from 940, and each finds one; 80 is from 500, finds none and keeps its Windows directory. In the
// first window wsl runs under cmd, and the item becomes a Wsl console, not a Cmd one.
TEST_F(CaptureTest, WslConsolesTakeTheirSessions) {
  window(1, kConhost, "cmd running wsl", 40, "ConsoleWindowClass");
  window(2, kWsl, "wsl itself", 70, "ConsoleWindowClass");
  window(3, kWsl, "wsl, no session", 80, "ConsoleWindowClass");
  std::uint64_t now = wsl.now;
  process(40, 1, kCmd, now - 100 * kSecond);
  process(41, 40, kWsl, now - 30 * kSecond);
  process(70, 1, kWsl, now - 60 * kSecond);
  process(80, 1, kWsl, now - 500 * kSecond);
  desktop.command_lines = {
      {41, std::string("wsl.exe -d Ubuntu")}, {70, std::string("wsl")}, {80, std::string("wsl")}};
  desktop.cwds = {{80, std::string("C:\\Windows")}};
  // Ubuntu is also the default: the two keys share one list of used sessions.
  std::string out =
      "D\tUbuntu\nU\t1000\nS\t97000\tbash\t/home/me\t-bash\t/mnt/c/src\tmake 'a b'\n"
      "S\t94000\tbash\t/home/me\tbash\t\t\n";
  wsl.outputs = {{"Ubuntu", out}, {"", out}};
  CaptureResult r = capture();
  ASSERT_EQ(r.items.size(), 3u);
  EXPECT_EQ(std::get<Item::Console>(r.items[0].kind),
            (Item::Console{ShellKind::Wsl, "C:\\src", "make 'a b'"}));
  EXPECT_EQ(std::get<Item::Console>(r.items[1].kind),
            (Item::Console{ShellKind::Wsl, "\\\\wsl.localhost\\Ubuntu\\home\\me", ""}));
  EXPECT_EQ(std::get<Item::Console>(r.items[2].kind),
            (Item::Console{ShellKind::Wsl, "C:\\Windows", ""}))
      << "no session of that age: the Windows directory";
  // Three consoles cost two runs, one for Ubuntu by name and one for the default; windows 2 and 3
  // share the second answer.
  EXPECT_EQ(wsl.runs.size(), 2u);
}

TEST(CommandArgs, TakesWhatFollowsTheProgram) {
  // The program token ends at a blank or at its closing quote, even with no blank after it. A
  // quote that is never closed takes the rest of the line into the token. What follows is returned
  // as it stands, with backslashes, quotes and trailing blanks kept.
  struct Case {
    std::string_view name, line, args;
  } cases[] = {
      {"Unquoted", "C:\\Windows\\notepad.exe --x", "--x"},
      {"QuotedKeepsTrailingBlank", "\"C:\\Program Files\\a.exe\" -a b ", "-a b "},
      {"LeadingBlanksSkipped", "  app.exe \t x", "x"},
      {"QuoteGlued", "\"C:\\a b\\x.exe\"-v", "-v"},
      {"NoEscapes", "a.exe \\\"q\\\"", "\\\"q\\\""},
      {"BareProgram", "C:\\app.exe", ""},
      {"UnclosedQuote", "\"C:\\app.exe -x", ""},
      {"Empty", "", ""},
      {"OnlyBlanks", " \t ", ""},
      {"UnicodeBlank", "app.exe\xE2\x80\x83-y", "-y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(command_args(c.line), c.args);
  }
}

TEST(IsConsoleChild, ExcludesConsoleHosts) {
  EXPECT_TRUE(is_console_child(5, {"C:\\vim.exe", 1, 9, 5}));
  EXPECT_FALSE(is_console_child(5, {"C:\\vim.exe", 1, 9, 6}));
  EXPECT_FALSE(is_console_child(5, {"C:\\Windows\\System32\\CONHOST.EXE", 1, 9, 5}));
  EXPECT_FALSE(is_console_child(5, {"C:\\WT\\openconsole.exe", 1, 9, 5}));
}

}  // namespace
}  // namespace corvella
