/*
 * Checks the launch entry points with an in-memory configuration and callbacks that record what
 * they receive. A launch looks up the workspace by id, hands the restore to the blocking callback
 * and then notifies the summary; the fixture's fields show which of these steps ran. The page and
 * tray entries are given the same ids because they differ in how an error surfaces: one returns
 * it, the other notifies it. The last two tests cover the launch options and a real restore on a
 * fake desktop.
 */
#include "restore/launch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/memory_file_system.hpp"
#include "support/fake_desktop.hpp"

namespace corvella {
namespace {

struct Notification {
  std::string title, body;
  // Lets a test compare the whole list, so an extra, missing or reordered notification fails it
  // too.
  friend bool operator==(const Notification&, const Notification&) = default;
};

Workspace workspace(std::string id, std::string name) {
  Workspace w;
  w.id = std::move(id);
  w.name = std::move(name);
  return w;
}

class LaunchEntry : public ::testing::Test {
 protected:
  LaunchEntry() : state(fs, "C:\\x\\workspaces.json", config(), true) {
    services.run_blocking = [this](std::function<LaunchSummary()> work) -> Result<LaunchSummary> {
      ++blocking_runs;
      // The run is counted before this check, but the work is not called, so a join failure leaves
      // restored empty.
      if (join_failure) return fail(*join_failure);
      return work();
    };
    services.notify = [this](const std::string& t, const std::string& b) {
      notes.push_back({t, b});
    };
    services.run_restore = [this](const Workspace& w) {
      restored.push_back(w);
      return restore_answer;
    };
  }
  static Config config() {
    Config c;
    Workspace a = workspace("dev", "Development");
    a.launch = {LaunchOrder::OneByOne, 3, true};
    // A lookup that ignored case would return "Upper", and one that took the last match "Second
    // with same id"; only an exact, first-match search for "dev" gives "Development".
    c.workspaces = {workspace("Dev", "Upper"), a, workspace("dev", "Second with same id")};
    return c;
  }

  // Must stay above state, which is constructed with it: members are initialised in declaration
  // order.
  MemoryFileSystem fs;
  AppState state;
  LaunchServices services;
  std::vector<Notification> notes;
  std::vector<Workspace> restored;
  int blocking_runs = 0;
  std::optional<std::string> join_failure;
  // Two placed, one of them launched, and one failed line: the notification reads "2 placed (1
  // launched), 1 failed: A timed out".
  LaunchSummary restore_answer{2, 1, {}, {"A timed out"}, {}};
};

TEST_F(LaunchEntry, FindsFirstWorkspaceWithExactlyThisId) {
  const Result<Workspace> w = find_workspace(state, "dev");
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w->name, "Development");
  EXPECT_EQ(find_workspace(state, "DEV").error().message, "Workspace 'DEV' not found");
}

TEST_F(LaunchEntry, RunsRestoreOnBlockingPoolAndNotifiesSummary) {
  const Result<LaunchSummary> got = launch_workspace(state, "dev", services);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, restore_answer);
  EXPECT_EQ(blocking_runs, 1);
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0].name, "Development");
  EXPECT_EQ(
      notes,
      (std::vector<Notification>{{"Development", "2 placed (1 launched), 1 failed: A timed out"}}));
  // A launch never changes what is stored.
  EXPECT_EQ(state.read([](const Config& c) { return c; }), config());
}

TEST_F(LaunchEntry, UnknownIdIsAnErrorWithoutNotificationFromThePage) {
  const Result<LaunchSummary> got = launch_workspace(state, "nope", services);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message, "Workspace 'nope' not found");
  EXPECT_TRUE(notes.empty());
  // The lookup fails before any work is handed to the pool.
  EXPECT_EQ(blocking_runs, 0);
}

TEST_F(LaunchEntry, TrayShowsErrorsTitledCorvella) {
  launch_from_tray(state, "nope", services);
  EXPECT_EQ(notes, (std::vector<Notification>{{"Corvella", "Workspace 'nope' not found"}}));
  notes.clear();
  launch_from_tray(state, "dev", services);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "Development");
}

TEST_F(LaunchEntry, JoinFailureIsTheErrorAndNothingIsNotified) {
  join_failure = "task panicked";
  const Result<LaunchSummary> got = launch_workspace(state, "dev", services);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message, "task panicked");
  EXPECT_TRUE(notes.empty());
  // notes is still empty here, so the single entry expected next comes from the tray call alone.
  launch_from_tray(state, "dev", services);
  EXPECT_EQ(notes, (std::vector<Notification>{{"Corvella", "task panicked"}}));
}

TEST(RunRestore, FixedTimingsWithTheWorkspacesSettings) {
  const RestoreOptions o = launch_options({LaunchOrder::OneByOne, 7, true});
  EXPECT_EQ(o.poll_ms, 250u);
  EXPECT_EQ(o.launch_timeout_ms, 15000u);
  EXPECT_EQ(o.close_timeout_ms, 10000u);
  EXPECT_EQ(o.launch, (LaunchSettings{LaunchOrder::OneByOne, 7, true}));
}

TEST(RunRestore, AllDisabledWorkspaceNotifiesNothingToLaunch) {
  testing::FakeDesktop desktop;
  // The restore needs a monitor even with nothing to place: without one it adds "No monitors
  // found" to the failed lines, and the summary would not equal an empty one.
  desktop.monitor_list = {Monitor{"M", "Main", true, {0, 0, 800, 600}, {0, 0, 800, 600}, 1.0}};
  MemoryFileSystem fs;
  Config c;
  Workspace w = workspace("w", "Quiet");
  Item i{Item::App{R"(C:\a.exe)", "", std::nullopt}, {}};
  // The restore drops disabled items before matching or starting anything, so a.exe is neither
  // looked for nor launched.
  i.placement.disabled = true;
  w.items = {i};
  c.workspaces = {w};
  AppState state(fs, "p", c, true);
  std::vector<Notification> notes;
  LaunchServices services{
      [](std::function<LaunchSummary()> work) -> Result<LaunchSummary> { return work(); },
      [&](const std::string& t, const std::string& b) {
        notes.push_back({t, b});
      },
      [&](const Workspace& ws) { return run_restore(desktop, ws); }};
  const Result<LaunchSummary> got = launch_workspace(state, "w", services);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, LaunchSummary{});
  EXPECT_EQ(notes, (std::vector<Notification>{{"Quiet", "Nothing to launch"}}));
  EXPECT_TRUE(desktop.log.empty());
}

}  // namespace
}  // namespace corvella
