/*
 * Checks the rules that tie open windows, processes and probe answers to workspace items, with
 * hand-built data in place of a live desktop. Three small builders make the windows, processes and
 * items. The path, shell and terminal tests pass these straight to the functions, while the
 * MatchingTest cases load them into a FakeDesktop and mostly go through existing(). Desktop, cache
 * and claims last for a whole test, so the order of statements matters: a later expectation builds
 * on the claims and edits before it. An expected window handle tells which candidate won.
 */
#include "capture/matching.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_desktop.hpp"

namespace corvella {
namespace {

using testing::FakeDesktop;

// The default class is neither the console class nor the Store frame class, so a case that depends
// on one of those must pass it. With the default pid of 0 a window belongs to none of the listed
// shells.
WindowInfo window(WindowHandle hwnd, std::string exe, std::string title, std::uint32_t pid = 0,
                  std::string cls = "Notepad") {
  WindowInfo w;
  w.hwnd = hwnd;
  w.exe = std::move(exe);
  w.title = std::move(title);
  w.pid = pid;
  w.class_name = std::move(cls);
  return w;
}

// The aggregate's order differs from the parameters': path and creation time come first, then pid
// and parent. The session is not set here; the test that depends on it assigns it afterwards.
ProcessEntry process(std::uint32_t pid, std::uint32_t parent, std::string exe,
                     std::uint64_t created = 1) {
  return ProcessEntry{std::move(exe), created, pid, parent};
}

Item item(Item::Kind kind) { return Item{std::move(kind), {}}; }

TEST(FileName, SplitsAtEitherSlash) {
  struct Case {
    std::string_view name, path, file;
  } cases[] = {{"Backslash", "C:\\a\\b.txt", "b.txt"},
               {"Slash", "C:/a/b", "b"},
               {"Mixed", "a\\b/c", "c"},
               {"Bare", "notes", "notes"},
               {"TrailingSlash", "C:\\dir\\", ""},
               {"Empty", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(file_name(c.path), c.file);
  }
  // The cut is at the last dot, so the stem keeps "report.final". A leading dot does not count:
  // cutting ".profile" there would leave an empty stem, and empty text is in every title.
  EXPECT_EQ(file_stem("report.final.docx"), "report.final");
  EXPECT_EQ(file_stem(".profile"), ".profile");
  EXPECT_EQ(file_stem("notes"), "notes");
}

TEST(ShellKind, KnowsTheFourShellsInAnyCase) {
  EXPECT_EQ(shell_kind("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\PowerShell.EXE"),
            ShellKind::PowerShell);
  EXPECT_EQ(shell_kind("c:\\windows\\system32\\CMD.exe"), ShellKind::Cmd);
  EXPECT_EQ(shell_kind("C:\\pwsh\\pwsh.exe"), ShellKind::Pwsh);
  EXPECT_EQ(shell_kind("wsl.exe"), ShellKind::Wsl);
  // A directory called cmd.exe does not make vim.exe a shell, because the last path component
  // decides. The next line shows that the whole name must agree, not just its beginning.
  EXPECT_EQ(shell_kind("C:\\cmd.exe\\vim.exe"), std::nullopt);
  EXPECT_EQ(shell_kind("C:\\x\\cmd.exe.bak"), std::nullopt);
}

// Each case lists the processes around pid 10, which owns the window. In FirstShellChild pid 30 is
// a child but no shell, so the search goes on to 31 and stops before 32, which is a shell too.
TEST(ConsoleShell, OwnProcessThenParentThenFirstShellChild) {
  const std::string cmd = "C:\\Windows\\System32\\cmd.exe";
  const std::string conhost = "C:\\Windows\\System32\\conhost.exe";
  struct Case {
    std::string_view name;
    std::vector<ProcessEntry> processes;
    std::optional<std::uint32_t> shell_pid;
  } cases[] = {
      {"OwnProcess", {process(10, 1, cmd)}, 10},
      {"Parent", {process(10, 20, conhost), process(20, 1, cmd)}, 20},
      {"FirstShellChild",
       {process(10, 1, conhost), process(30, 10, "C:\\vim.exe"), process(31, 10, cmd),
        process(32, 10, "C:\\x\\pwsh.exe")},
       31},
      {"NoShellAnywhere",
       {process(10, 20, conhost), process(20, 1, "C:\\a.exe"), process(30, 10, "C:\\b.exe")},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window's own path says conhost.exe even in OwnProcess, where the list has pid 10 as
    // cmd.exe. The expected shell can therefore come only from looking up the pid in the process
    // list.
    auto shell = console_shell(window(1, conhost, "t", 10, "ConsoleWindowClass"), c.processes);
    EXPECT_EQ(shell ? std::optional(shell->process.pid) : std::nullopt, c.shell_pid);
  }
  EXPECT_FALSE(console_shell(window(1, cmd, "t", 10, "consolewindowclass"), {process(10, 1, cmd)}))
      << "the class compares case-sensitively";
}

TEST(TerminalHostedShells, ParentMustHostOrHaveEndedInOwnSession) {
  // Pids 3 and 4 name parents 99 and 98, which are not in the list; that is how an ended parent
  // looks. Pid 5 has a living parent that is no host, so it must be left out.
  std::vector<ProcessEntry> processes = {
      process(1, 0, "C:\\WT\\WindowsTerminal.exe"),
      process(2, 1, "C:\\w\\cmd.exe"),          // hosted by the terminal
      process(3, 99, "C:\\w\\pwsh.exe"),        // parent ended, own session 1
      process(4, 98, "C:\\w\\powershell.exe"),  // parent ended, another session
      process(5, 6, "C:\\w\\cmd.exe"),          // parent is an ordinary program
      process(6, 0, "C:\\app.exe"),
      process(7, 8, "C:\\w\\wsl.exe"),  // started by this program
      process(8, 0, "D:\\Tools\\Corvella.EXE"),
      process(9, 10, "C:\\w\\cmd.exe"),  // owns a console window
      process(10, 0, "C:\\Windows\\explorer.exe"),
      process(11, 10, "C:\\w\\cmd.exe"),  // started from Explorer
  };
  // Pids 3 and 4 are both orphans; the session is what separates them. With own session 1, pid 3
  // is kept and pid 4 dropped.
  for (auto& p : processes) p.session = p.pid == 4 ? 2 : 1;
  // Pid 9 has the same Explorer parent as pid 11, but it owns this console window, so it is
  // already represented by a window and must not be reported.
  std::vector<WindowInfo> windows = {window(50, "C:\\w\\cmd.exe", "cmd", 9, "ConsoleWindowClass")};
  std::vector<std::uint32_t> pids;
  // The own path differs from the image of pid 8 in directory and case, yet pid 7 is expected. The
  // file name alone, without regard to case, identifies this program as the parent.
  for (const ShellProcess& s :
       terminal_hosted_shells(windows, processes, "C:\\Program Files\\corvella.exe", 1))
    pids.push_back(s.process.pid);
  EXPECT_EQ(pids, (std::vector<std::uint32_t>{2, 3, 7, 11}));

  pids.clear();
  // Without an own path pid 7 drops out, since its parent 8 is no longer recognised as this
  // program. The other three do not depend on that name and stay.
  for (const ShellProcess& s : terminal_hosted_shells(windows, processes, "", 1))
    pids.push_back(s.process.pid);
  EXPECT_EQ(pids, (std::vector<std::uint32_t>{2, 3, 11})) << "an unknown own name hosts nothing";
}

class MatchingTest : public ::testing::Test {
 protected:
  FakeDesktop desktop;
  ProbeCache cache;
  ClaimedWindows claimed;

  // Reads the window list at the time of the call, so a test may replace it between expectations.
  // The claims are passed as const: the returned window stays unclaimed until the test calls
  // claim() itself.
  std::optional<WindowHandle> existing(const Item& i) {
    return match_existing_window(i, desktop.window_list, desktop, cache, claimed);
  }
};

TEST_F(MatchingTest, AppTitleMatchAbsentEmptyAndPresent) {
  // Windows 1 and 2 are the same program spelled in different case. Window 3 also has "b.txt" in
  // its title but belongs to another program, so a match on the title alone would not be enough.
  desktop.window_list = {window(1, "C:\\Win\\notepad.exe", "a.txt - Notepad"),
                         window(2, "C:\\WIN\\NOTEPAD.EXE", "b.txt - Notepad"),
                         window(3, "C:\\paint.exe", "b.txt - Paint")};
  struct Case {
    std::string_view name;
    std::optional<std::string> title_match;
    std::optional<WindowHandle> window;
  } cases[] = {{"Absent", std::nullopt, 1},
               {"EmptyLikeAbsent", "", 1},
               {"Present", "b.txt", 2},
               {"CaseSensitive", "B.TXT", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(existing(item(Item::App{"c:\\win\\Notepad.exe", "", c.title_match})), c.window);
  }
  // With window 1 taken, the same item moves on to window 2. The two lines after that show that a
  // path one character short and an empty path match nothing.
  claimed.claim(1, ItemKind::App);
  EXPECT_EQ(existing(item(Item::App{"C:\\Win\\notepad.exe", "", {}})), 2u);
  EXPECT_EQ(existing(item(Item::App{"C:\\Win\\notepad.ex", "", {}})), std::nullopt);
  EXPECT_EQ(existing(item(Item::App{"", "", {}})), std::nullopt);
}

TEST_F(MatchingTest, FileFindsTheProgramShowingTheFile) {
  // The file name appears in window 3, which selects edit.exe. Window 2 is that program's first
  // window, so it is the one expected although its title names something else.
  desktop.window_list = {window(1, "C:\\word.exe", "notes.docx - Word"),
                         window(2, "C:\\edit.exe", "other - Edit"),
                         window(3, "C:\\edit.exe", "report.docx - Edit")};
  // The program is the one whose title holds the name; its first unclaimed window is taken.
  EXPECT_EQ(existing(item(Item::File{"C:\\docs\\report.docx", {}})), 2u);
  // A title text narrows the choice among edit.exe's windows: "other - Edit" lacks "report", so
  // window 2 is passed over for 3.
  EXPECT_EQ(existing(item(Item::File{"C:\\docs\\report.docx", "report"})), 3u);
  EXPECT_EQ(existing(item(Item::File{"C:\\docs\\missing.txt", {}})), std::nullopt);
  // A path without a file name would be "in" every title: it matches nothing.
  EXPECT_EQ(existing(item(Item::File{"C:\\docs\\", {}})), std::nullopt);
  // With both edit.exe windows claimed the result is none; window 1 of word.exe is no fallback,
  // because its title does not name the file.
  claimed.claim(2, ItemKind::File);
  claimed.claim(3, ItemKind::File);
  EXPECT_EQ(existing(item(Item::File{"C:\\docs\\report.docx", {}})), std::nullopt);
}

TEST_F(MatchingTest, FileShownByAnElevatedProgram) {
  // An elevated program's image path cannot be read: its window still shows the document.
  desktop.window_list = {window(1, "C:\\mail.exe", "Inbox"), window(2, "", "Admin console"),
                         window(3, "", "report.txt - Notepad"),
                         window(4, "", "report.txt (copy) - Notepad")};
  // Window 2 has an unreadable path as well and comes earlier, but its title does not name the
  // file, so 3 is the first that qualifies.
  EXPECT_EQ(existing(item(Item::File{"C:\\docs\\report.txt", {}})), 3u);
  // Both 3 and 4 name the file; the title text "copy" must hold in addition, which leaves 4.
  EXPECT_EQ(existing(item(Item::File{"C:\\docs\\report.txt", "copy"})), 4u);
  claimed.claim(3, ItemKind::File);
  EXPECT_EQ(existing(item(Item::File{"C:\\docs\\report.txt", {}})), 4u);
  claimed.claim(4, ItemKind::File);
  // Never a window of unknown program that does not name the file.
  EXPECT_EQ(existing(item(Item::File{"C:\\docs\\report.txt", {}})), std::nullopt);
  // An app item without a path still matches nothing, elevated windows included.
  EXPECT_EQ(existing(item(Item::App{"", "", {}})), std::nullopt);
}

TEST_F(MatchingTest, FolderItemsShareOrSplitExplorerWindows) {
  Item folder = item(Item::Folder{"C:\\Users\\me"});
  // Frames 5, 7 and 8 are open from the start. Until the Explorer listing gives 8 a folder, it is
  // no candidate.
  for (WindowHandle h : {5, 7, 8})
    desktop.window_list.push_back(window(h, "C:\\Windows\\explorer.exe", "me", 0, "CabinetWClass"));
  // Frame 77 is on another virtual desktop: cloaked, so not listed, and never taken.
  desktop.explorer_list = {{"C:\\Users\\me", 77}, {"C:\\Other", 5}, {"c:\\users\\ME", 7}};
  // Frame 77 comes first with the right folder but is not among the windows, and 5 shows another
  // folder. That leaves 7, whose path differs only in case.
  EXPECT_EQ(existing(folder), 7u);
  claimed.claim(7, ItemKind::Folder);
  EXPECT_EQ(existing(folder), 7u) << "one window serves both items";

  desktop.explorer_list.push_back({"C:\\Users\\me", 8});
  // The Explorer listing has just changed. An empty cache makes the next lookup see frame 8,
  // whatever was kept from the earlier calls.
  cache = {};
  EXPECT_EQ(existing(folder), 8u) << "with two windows, each item gets one";
  // Paths must have equal length, so a trailing backslash makes this another folder.
  EXPECT_EQ(existing(item(Item::Folder{"C:\\Users\\me\\"})), std::nullopt);
}

// A drive root keeps its backslash: "d:\" equals the listed "D:\" apart from case, while "D:" is
// one character shorter and matches nothing.
TEST_F(MatchingTest, DriveRootFolder) {
  desktop.window_list = {window(4, "C:\\Windows\\explorer.exe", "D:", 0, "CabinetWClass")};
  desktop.explorer_list = {{"D:\\", 4}};
  EXPECT_EQ(existing(item(Item::Folder{"d:\\"})), 4u);
  EXPECT_EQ(existing(item(Item::Folder{"D:"})), std::nullopt);
}

TEST_F(MatchingTest, ThreeConsolesShareOneTerminal) {
  // The class is not the console class, so the shells are reached through the terminal's process:
  // 101 to 103 all have pid 100 as parent.
  desktop.window_list = {window(1, "C:\\WT\\WindowsTerminal.exe", "Terminal", 100, "CASCADIA")};
  desktop.process_list = {process(100, 1, "C:\\WT\\WindowsTerminal.exe"),
                          process(101, 100, "C:\\w\\cmd.exe"), process(102, 100, "C:\\w\\pwsh.exe"),
                          process(103, 100, "C:\\w\\cmd.exe")};
  desktop.cwds = {
      {101, std::string("C:\\src")}, {102, std::string("C:\\")}, {103, std::string("D:\\work")}};
  const Item items[] = {item(Item::Console{ShellKind::Cmd, "c:\\SRC", ""}),
                        item(Item::Console{ShellKind::Pwsh, "C:\\", ""}),
                        item(Item::Console{ShellKind::Cmd, "D:\\work", ""})};
  // Each round claims window 1 as a console, which puts it in both claim sets. Being in the
  // console set is what lets the second and third item take the same window.
  for (const Item& i : items) {
    auto w = existing(i);
    ASSERT_EQ(w, 1u);
    claimed.claim(*w, ItemKind::Console);
  }
  // A terminal claimed by a non-console item is not shared.
  ClaimedWindows by_app;
  // An app claim enters `all` but not `console`, so the same item that matched above now gets
  // nothing.
  by_app.claim(1, ItemKind::App);
  EXPECT_EQ(match_existing_window(items[0], desktop.window_list, desktop, cache, by_app),
            std::nullopt);
}

TEST_F(MatchingTest, ConsoleNeedsSameShellAndExactDirectory) {
  // Window 2 belongs to vim.exe with no shell around it, so it can serve no console item. Window 1
  // leads to cmd.exe, pid 10.
  desktop.window_list = {window(1, "C:\\w\\conhost.exe", "cmd", 10, "ConsoleWindowClass"),
                         window(2, "C:\\w\\conhost.exe", "other", 20, "ConsoleWindowClass")};
  desktop.process_list = {process(10, 1, "C:\\w\\cmd.exe"), process(20, 1, "C:\\vim.exe")};
  desktop.cwds = {{10, std::string("C:\\src")}};
  struct Case {
    std::string_view name;
    ShellKind shell;
    std::string cwd;
    std::optional<WindowHandle> window;
  } cases[] = {{"Match", ShellKind::Cmd, "C:\\SRC", 1},
               {"OtherShellSameDir", ShellKind::PowerShell, "C:\\src", std::nullopt},
               {"TrailingBackslash", ShellKind::Cmd, "C:\\src\\", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(existing(item(Item::Console{c.shell, c.cwd, ""})), c.window);
  }
  // A directory that cannot be read counts as no match, even though the shell kind fits. The cache
  // is kept from above, so the earlier readable answer must not be reused either.
  desktop.cwds = {{10, ProbeResult<std::string>(probe_fail(ProbeError::access_denied()))}};
  EXPECT_EQ(existing(item(Item::Console{ShellKind::Cmd, "C:\\src", ""})), std::nullopt);
}

TEST_F(MatchingTest, StoreNeedsFrameClassTitleAndAppId) {
  // Passing data() as a string works here because the view covers a whole literal, so a
  // terminating zero follows it.
  desktop.window_list = {
      window(1, "C:\\x\\ApplicationFrameHost.exe", "Calculator", 5, kStoreFrameClass.data()),
      window(2, "C:\\x\\ApplicationFrameHost.exe", "Photos", 5, kStoreFrameClass.data())};
  desktop.app_ids = {{1, "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"},
                     {2, "Microsoft.Photos_8wekyb3d8bbwe!App"}};
  EXPECT_EQ(existing(item(Item::Store{"microsoft.photos_8wekyb3d8bbwe!app", "Photos", {}})), 2u);
  // Neither window meets both conditions: 1 has "Calc" in its title but another app id, and 2 has
  // the app id but not the title.
  EXPECT_EQ(existing(item(Item::Store{"Microsoft.Photos_8wekyb3d8bbwe!App", "", "Calc"})),
            std::nullopt);
  EXPECT_FALSE(match_store_window(desktop.window_list[0], "x", "Nope", desktop));
}

TEST_F(MatchingTest, UrlAndTerminalNeverTakeOver) {
  // A terminal and a browser are open, so the empty results come from the item kinds and not from
  // a lack of candidates.
  desktop.window_list = {window(1, "C:\\WT\\WindowsTerminal.exe", "T"),
                         window(2, "C:\\b\\firefox.exe", "Web")};
  EXPECT_EQ(existing(item(Item::Url{"https://example.com"})), std::nullopt);
  EXPECT_EQ(existing(item(Item::Terminal{})), std::nullopt);
}

TEST_F(MatchingTest, NewWindowRules) {
  desktop.process_list = {process(10, 1, "C:\\w\\pwsh.exe")};
  desktop.explorer_list = {{"C:\\Data", 6}};
  const WindowInfo terminal = window(1, "C:\\WT\\windowsterminal.EXE", "T");
  const WindowInfo browser = window(2, "C:\\B\\Firefox.exe", "report - Mozilla Firefox");
  const WindowInfo console = window(3, "C:\\w\\conhost.exe", "pwsh", 10, "ConsoleWindowClass");
  const WindowInfo explorer = window(6, "C:\\Windows\\explorer.exe", "Data", 0, "CabinetWClass");
  // Spelled in other case than the window's path, so UrlBrowser also covers the case-insensitive
  // comparison.
  const std::optional<std::string> ff = "c:\\b\\firefox.exe";
  // The title text "zzz" is in no title here, yet FileStemInTitle matches: for a new window the
  // stem decides. "report" is in the browser's title, "report.final" is not. ConsoleShell matches
  // with directory "Z:\" although the desktop holds no directories, so the shell kind is enough.
  struct Case {
    std::string_view name;
    Item item;
    // Points at the local windows above, which outlive the table.
    const WindowInfo* window;
    std::optional<std::string> browser;
    bool matches;
  } cases[] = {
      {"AppByPath", item(Item::App{"c:\\b\\FIREFOX.exe", "", {}}), &browser, {}, true},
      {"AppTitle", item(Item::App{"C:\\B\\Firefox.exe", "", "Chrome"}), &browser, {}, false},
      {"AppEmptyExe", item(Item::App{"", "", {}}), &browser, {}, false},
      {"FileStem", item(Item::File{"C:\\d\\report.final.docx", "zzz"}), &browser, {}, false},
      {"FileStemInTitle", item(Item::File{"C:\\d\\report.pdf", "zzz"}), &browser, {}, true},
      {"FileNoName", item(Item::File{"C:\\d\\", {}}), &browser, {}, false},
      {"UrlBrowser", item(Item::Url{"https://x"}), &browser, ff, true},
      {"UrlNoBrowser", item(Item::Url{"https://x"}), &browser, std::nullopt, false},
      {"UrlEmptyBrowser", item(Item::Url{"https://x"}), &browser, "", false},
      {"Folder", item(Item::Folder{"c:\\data"}), &explorer, {}, true},
      {"FolderOtherPath", item(Item::Folder{"C:\\Data2"}), &explorer, {}, false},
      {"ConsoleInTerminal", item(Item::Console{ShellKind::Cmd, "", ""}), &terminal, {}, true},
      {"ConsoleShell", item(Item::Console{ShellKind::Pwsh, "Z:\\", ""}), &console, {}, true},
      {"ConsoleOtherShell", item(Item::Console{ShellKind::Cmd, "", ""}), &console, {}, false},
      {"Terminal", item(Item::Terminal{}), &terminal, {}, true},
      {"TerminalNot", item(Item::Terminal{}), &console, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(match_new_window(c.item, *c.window, c.browser, desktop, cache), c.matches);
  }
}

}  // namespace
}  // namespace corvella
