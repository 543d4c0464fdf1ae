/*
 * Drives the shell against a recording fake of its services and checks which requests come out and
 * in what order. Each fixture test loads a store from an in-memory file system, builds a shell
 * over it and runs setup; most then send a tray choice, a refresh or a window close. Setup has to
 * come first, because it hands the fake the menu and the tray callback that later steps use. The
 * fake also holds the outside state, such as autostart and the open page, that the shell reads
 * back. The last two tests check window placement and notification text as plain functions,
 * without the fixture.
 */
#include "app_shell/shell.hpp"

#include <gtest/gtest.h>

#include "store/memory_file_system.hpp"

namespace corvella::app_shell {
namespace {

// Writes down every request in order; failures are switched on per test.
class FakeShellServices final : public ShellServices {
 public:
  // Only requests that act are logged. Queries such as has_tray_icon or page_open and the error
  // lines leave no entry, so an extra query does not break an expected sequence.
  std::vector<std::string> calls;
  std::vector<std::pair<std::string, std::string>> notes;
  std::vector<std::string> errors;
  std::vector<tray::MenuEntry> tray_menu;
  std::function<void(std::string_view)> on_choice;  // what the tray icon was given
  // build_fails stops create_tray_icon and set_tray_menu before they log anything; tray_fails and
  // set_fails stop them after the log entry.
  bool tracker_fails = false, build_fails = false, set_fails = false, tray_fails = false;
  bool tray_exists = false, window_exists = true, page_is_open = false;
  std::optional<ScreenRect> primary = ScreenRect{0, 0, 1920, 1080};
  // Can hold an error as well as a value: assigning fail(...) makes the query fail, while
  // autostart_change_fails below makes only the change fail.
  Result<bool> autostart = false;
  bool autostart_change_fails = false;
  std::optional<WindowPlacement> placed;

  Status install_foreground_tracker() override {
    calls.push_back("tracker");
    if (tracker_fails) return fail("SetWinEventHook failed");
    return {};
  }
  void notify(const std::string& title, const std::string& body) override {
    calls.push_back("notify");
    notes.emplace_back(title, body);
  }
  void write_error_line(const std::string& line) override { errors.push_back(line); }
  Status create_tray_icon(const std::vector<tray::MenuEntry>& entries,
                          std::function<void(std::string_view)> choice) override {
    // Returns before the log entry, so "tray" in the calls means the icon step was reached. On
    // either failure the menu and the callback stay as they were.
    if (build_fails) return fail("CreatePopupMenu failed");
    calls.push_back("tray");
    if (tray_fails) return fail("Shell_NotifyIcon failed");
    tray_exists = true;
    tray_menu = entries;
    on_choice = std::move(choice);
    return {};
  }
  bool has_tray_icon() override { return tray_exists; }
  Result<void, TrayMenuError> set_tray_menu(const std::vector<tray::MenuEntry>& entries) override {
    using Step = TrayMenuError::Step;
    // The step travels with the message because the shell words its error line differently for a
    // failed build and a failed set.
    if (build_fails) return Unexpected<TrayMenuError>{{Step::Build, "CreatePopupMenu failed"}};
    calls.push_back("set_menu");
    if (set_fails) return Unexpected<TrayMenuError>{{Step::Set, "no icon"}};
    // Replaced only on success, so a test can tell that a failed refresh kept the old menu.
    tray_menu = entries;
    return {};
  }
  Result<bool> autostart_enabled() override { return autostart; }
  Status set_autostart(bool enabled) override {
    // Logged before the failure check, so a refused change still shows up as an attempt. The
    // stored state changes only on success, and a read afterwards gives what is really in force.
    calls.push_back(enabled ? "register" : "unregister");
    if (autostart_change_fails) return fail("Access is denied. (os error 5)");
    autostart = enabled;
    return {};
  }
  std::optional<ScreenRect> primary_monitor() override { return primary; }
  bool has_main_window() override { return window_exists; }
  void place_main_window(const WindowPlacement& p) override {
    calls.push_back("place");
    placed = p;
  }
  void show_main_window() override { calls.push_back("show"); }
  void hide_main_window() override { calls.push_back("hide"); }
  bool page_open() override { return page_is_open; }
  void emit(std::string_view event, std::string_view payload) override {
    calls.push_back("emit " + std::string(event) + " " + std::string(payload));
  }
  void start_listener() override { calls.push_back("listener"); }
  void request_exit(int code) override { calls.push_back("exit " + std::to_string(code)); }
};

// Lies under the APPDATA value the fixture sets. The two must agree, or a file added here would
// not be the one the store loads.
constexpr const char* kPath = "C:\\Users\\u\\AppData\\Roaming\\Corvella\\workspaces.json";

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { files.set_env("APPDATA", "C:\\Users\\u\\AppData\\Roaming"); }
  // A shell over the store loaded now, as start-up loads it.
  Shell make(std::vector<std::string> args = {}, bool has_event = true) {
    LoadResult loaded = load_config(files);
    // Taken out before `loaded` is moved into the state; afterwards it would be read from a
    // moved-from object.
    std::optional<std::string> message = std::move(loaded.message);
    // Held by pointer, so a reference to one state stays valid when a second shell makes the
    // vector grow.
    AppState& state = *states.emplace_back(std::make_unique<AppState>(files, std::move(loaded)));
    // The launcher writes to the same log as the services, so launches are ordered with the other
    // requests. It captures the fixture, which therefore has to outlive the shell.
    return Shell(services, state, std::move(message), read_options(std::move(args)),
                 {true, has_event},
                 [this](const std::string& id) { services.calls.push_back("launch " + id); });
  }
  MemoryFileSystem files;
  FakeShellServices services;
  std::vector<std::unique_ptr<AppState>> states;  // one a shell made
};

TEST_F(ShellTest, SetupRunsItsStepsInOrder) {
  struct Case {
    std::string_view name;
    std::vector<std::string> args;
    // The rows fill these by position: true, true, false, false means that the event and the
    // window exist, the tracker works and the file is not broken.
    bool has_event, window_exists, tracker_fails, bad_file;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"a plain start",
       {},
       true,
       true,
       false,
       false,
       {"tracker", "tray", "place", "listener", "show"}},
      {"hidden", {"--hidden"}, true, true, false, false, {"tracker", "tray", "place", "listener"}},
      {"no show event: no listener",
       {},
       false,
       true,
       false,
       false,
       {"tracker", "tray", "place", "show"}},
      {"no window: no sizing",
       {},
       true,
       false,
       false,
       false,
       {"tracker", "tray", "listener", "show"}},
      {"tracker fails: setup goes on",
       {},
       true,
       true,
       true,
       false,
       {"tracker", "tray", "place", "listener", "show"}},
      {"the load message comes before the tray",
       {},
       true,
       true,
       false,
       true,
       {"tracker", "notify", "tray", "place", "listener", "show"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is built once per test, not per row. Without these resets a broken file, a
    // failure switch or old calls would leak into the next row.
    files = MemoryFileSystem();
    files.set_env("APPDATA", "C:\\Users\\u\\AppData\\Roaming");
    // Text that is not JSON makes the load return a message, which setup has to show as a
    // notification.
    if (c.bad_file) files.add_file(kPath, "{not json");
    services = FakeShellServices();
    services.window_exists = c.window_exists;
    services.tracker_fails = c.tracker_fails;
    Shell shell = make(c.args, c.has_event);
    // Holds for every row: neither a failed tracker nor an unreadable store may stop the start.
    ASSERT_TRUE(shell.setup().ok());
    EXPECT_EQ(services.calls, c.calls);
    // A tracker failure is written as an error line, not shown to the user: the expected calls of
    // that row contain no "notify".
    if (c.tracker_fails) {
      EXPECT_EQ(services.errors,
                std::vector<std::string>{
                    "Could not track the foreground window: SetWinEventHook failed"});
    }
    if (c.bad_file) {
      // An ASSERT, since the next line indexes the first note.
      ASSERT_EQ(services.notes.size(), 1u);
      EXPECT_EQ(services.notes[0].first, "Corvella");
    }
  }
}

TEST_F(ShellTest, SetupSizesTheWindowToTheMonitorAndListsTheStoredWorkspaces) {
  files.add_file(
      kPath, R"({"version":1,"workspaces":[{"id":"dev","name":"Dev","monitors":[],"items":[]}]})");
  // Set before setup, because the first menu is built there and already has to show the check
  // mark.
  services.autostart = true;
  Shell shell = make();
  ASSERT_TRUE(shell.setup().ok());
  // The streamed text is evaluated only when the assertion fails, so notes[0] is not read while
  // the list is empty.
  ASSERT_TRUE(services.notes.empty()) << services.notes[0].second;
  // 80 percent of 1920x1080 is 1536x864; half of what remains, 384 and 216, gives the offsets 192
  // and 108.
  EXPECT_EQ(services.placed, (WindowPlacement{192, 108, 1536, 864}));
  ASSERT_FALSE(services.tray_menu.empty());
  EXPECT_EQ(services.tray_menu[0].id, "ws:dev");
  // Index 4 is the autostart entry. The later tests rely on the same position with no workspace
  // stored.
  EXPECT_TRUE(services.tray_menu[4].checked);
}

// Without a tray icon a hidden window could not be reached again, so both ways of failing, the
// menu and the icon, have to fail setup before the window is shown.
TEST_F(ShellTest, ATrayFailureFailsTheSetup) {
  for (bool build : {true, false}) {
    SCOPED_TRACE(build ? "menu" : "icon");
    services = FakeShellServices();
    services.build_fails = build;
    services.tray_fails = !build;
    Shell shell = make();
    EXPECT_FALSE(shell.setup().ok());
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "show"), 0);
  }
}

// Whatever follows "ws:" is launched as the id: "ws:dev" gives "launch dev", and a bare "ws:"
// gives a launch with an empty id. An unknown id does nothing.
TEST_F(ShellTest, TrayEntriesDoWhatTheySay) {
  struct Case {
    std::string_view id;
    bool page_open;
    std::vector<std::string> calls;
    bool startup_capture;
  };
  const Case cases[] = {
      {"open", false, {"show"}, false},
      {"capture", true, {"show", "emit open-capture null"}, false},
      // The page is not open: it takes the capture when it loads, and gets no event (it
      // may connect before the event goes out, and capture twice).
      {"capture", false, {"show"}, true},
      {"quit", false, {"exit 0"}, false},
      {"ws:dev", false, {"launch dev"}, false},
      {"ws:", false, {"launch "}, false},
      {"none", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    services = FakeShellServices();
    Shell shell = make({}, false);
    ASSERT_TRUE(shell.setup().ok());
    // Drops the requests of setup, so a row lists just what the choice causes.
    services.calls.clear();
    services.page_is_open = c.page_open;
    services.on_choice(c.id);  // as the tray icon it created hands a choice on
    EXPECT_EQ(services.calls, c.calls);
    // Checked in every row, so a choice that wrongly leaves a capture pending is noticed too.
    EXPECT_EQ(shell.startup_capture().load(), c.startup_capture);
  }
}

TEST_F(ShellTest, AutostartTogglesAndTheMenuShowsTheStateReadAgain) {
  Shell shell = make();
  ASSERT_TRUE(shell.setup().ok());
  services.calls.clear();
  shell.on_tray_menu_event("autostart");
  // The change comes before the menu update; the other way round the check mark would show the old
  // state.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"register", "set_menu"}));
  EXPECT_TRUE(services.tray_menu[4].checked);

  // Starts from the state the first toggle left, so true goes back to false.
  shell.on_tray_menu_event("autostart");
  EXPECT_FALSE(services.tray_menu[4].checked);

  // The state is false here, so the shell tries to register and is refused. The entry has to stay
  // unchecked, as the state read again is still false.
  services.autostart_change_fails = true;
  shell.on_tray_menu_event("autostart");
  ASSERT_EQ(services.notes.size(), 1u);
  EXPECT_EQ(services.notes[0],
            (std::pair<std::string, std::string>{
                "Corvella", "Could not change autostart: Access is denied. (os error 5)"}));
  EXPECT_FALSE(services.tray_menu[4].checked);

  // Now the read fails as well. The change would still be refused, so the different message below
  // proves that the error of the read is the one reported.
  services.autostart = fail("RegOpenKeyExW failed (os error 2)");
  shell.on_tray_menu_event("autostart");
  EXPECT_EQ(services.notes.back().second,
            "Could not change autostart: RegOpenKeyExW failed (os error 2)");
  // The notification is logged too, so "set_menu" in last place proves that the menu was refreshed
  // after it, even on this path.
  EXPECT_EQ(services.calls.back(), "set_menu");
}

TEST_F(ShellTest, RefreshFailuresGoToStandardErrorAndKeepTheOldMenu) {
  Shell shell = make();
  ASSERT_TRUE(shell.setup().ok());
  // A copy, to compare with after both failures.
  const auto before = services.tray_menu;
  services.build_fails = true;
  shell.refresh_tray_menu();
  // Switched off first, since the fake checks the build before the set and would otherwise never
  // reach the second failure.
  services.build_fails = false;
  services.set_fails = true;
  shell.refresh_tray_menu();
  EXPECT_EQ(services.errors,
            (std::vector<std::string>{"Could not build tray menu: CreatePopupMenu failed",
                                      "Could not update tray menu: no icon"}));
  EXPECT_EQ(services.tray_menu, before);
}

TEST_F(ShellTest, ClosingToTheTrayShowsTheHintOncePerRun) {
  Shell shell = make();
  ASSERT_TRUE(shell.setup().ok());
  // Setup has logged its own requests by now; from here the log holds only the two closes.
  services.calls.clear();
  shell.on_main_window_close();
  shell.on_main_window_close();
  // Each close hides the window, and only the first adds the hint, after the window is gone.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"hide", "notify", "hide"}));
  ASSERT_EQ(services.notes.size(), 1u);
  EXPECT_EQ(services.notes[0].first, "Corvella is still running");
  EXPECT_EQ(services.notes[0].second,
            "It's in the tray. Click the Corvella icon to open it or quit.");

  // A new process run shows it again.
  Shell next = make();
  ASSERT_TRUE(next.setup().ok());
  // Both shells share one fake, so the requests of the second setup have to go. The notes are
  // kept, which is why only the calls are compared here.
  services.calls.clear();
  next.on_main_window_close();
  EXPECT_EQ(services.calls, (std::vector<std::string>{"hide", "notify"}));
}

TEST_F(ShellTest, ClosingWithTheQuitActionEndsTheProgram) {
  // The close action comes from the stored settings, so the file has to exist before make() loads
  // the store.
  files.add_file(kPath, R"({"version":1,"settings":{"closeAction":"quit"},"workspaces":[]})");
  Shell shell = make();
  ASSERT_TRUE(shell.setup().ok());
  services.calls.clear();
  shell.on_main_window_close();
  // Neither "hide" nor "notify" appears: with this setting the hint about the tray would be
  // untrue.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"exit 0"}));
}

// The offset is half the space left over, added to the monitor's origin. For 1366x768 the size is
// 1092.8 by 614.4, rounded to 1093 by 614, and the 273 left over in width gives x = 136. A monitor
// at -2560 keeps its sign: -2560 + 256 = -2304. An empty monitor gives an empty window at its
// origin.
TEST(FitMainWindow, CoversEightyPercentCentred) {
  struct Case {
    std::string_view name;
    ScreenRect monitor;
    WindowPlacement expected;
  };
  const Case cases[] = {
      {"full hd", {0, 0, 1920, 1080}, {192, 108, 1536, 864}},
      {"halves round away from zero", {0, 0, 1366, 768}, {136, 77, 1093, 614}},
      {"left of the origin", {-2560, 0, 2560, 1440}, {-2304, 144, 2048, 1152}},
      {"empty", {5, 5, 0, 0}, {5, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_main_window(c.monitor), c.expected);
  }
}

TEST(FitNotificationText, CutsAtACharacterBoundaryWithAnEllipsis) {
  struct Case {
    std::string_view name, text;
    // Counted in UTF-16 units, with the ellipsis as one of them. "abcdefghij" with 5 keeps four
    // letters. "ab\U0001F600cd" with 4 has room for three units before the ellipsis, but the third
    // is half a pair, so only "ab" stays and the result is one unit short of the limit.
    std::size_t max;
    std::string_view expected;
  };
  const Case cases[] = {
      {"fits", "Launched 3", 10, "Launched 3"},
      {"cut", "abcdefghij", 5, "abcd\u2026"},
      {"a surrogate pair is not split", "abc\U0001F600", 4, "abc\u2026"},
      {"a pair that fits counts two units", "ab\U0001F600", 4, "ab\U0001F600"},
      {"multi-byte letters count one unit", "äöüß", 3, "äö\u2026"},
      {"the ellipsis would leave half a pair", "ab\U0001F600cd", 4, "ab\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_notification_text(c.text, c.max), c.expected);
  }
}

}  // namespace
}  // namespace corvella::app_shell
