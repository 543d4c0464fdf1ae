/*
 * Runs the commands against an in-memory file system and fakes for the app, the desktop and the
 * icons, while AppState and the runtime are the real ones. The fixture's call() dispatches by name
 * and blocks for the answer; tests compare that answer as text and then look at what the fakes
 * recorded, such as saves, lock state and tray rebuilds. The public fields of the fakes are the
 * switches with which a test picks an outcome. The last test checks the JSON builders directly,
 * without a fixture.
 */
#include "commands/commands.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "commands/answers.hpp"
#include "model/json_read.hpp"
#include "model/json_write.hpp"
#include "store/memory_file_system.hpp"

namespace corvella::commands {
namespace {

using Answer = Result<std::string>;

Workspace workspace(std::string id, std::string name) {
  Workspace w;
  w.id = std::move(id);
  w.name = std::move(name);
  return w;
}

// Only the ids, in list order, so one comparison covers both which workspaces are there and where
// they stand.
std::vector<std::string> ids(const std::vector<Workspace>& list) {
  std::vector<std::string> out;
  for (const Workspace& w : list) out.push_back(w.id);
  return out;
}

constexpr const char* kPath = "C:\\Users\\u\\AppData\\Roaming\\Corvella\\workspaces.json";

// The store's file system in memory, noting for every write of the temporary file whether
// AppState's lock was held, and the Config text it wrote.
class WatchedFiles final : public MemoryFileSystem {
 public:
  // The lock state is noted before the write is passed on, so a save that fails later, in the
  // rename for example, still counts. Writes made before `state` is set are not noted.
  FsStatus write_file(const std::string& path, std::string_view bytes) override {
    if (state) written_under_lock.push_back(is_locked(state->mutex()));
    return MemoryFileSystem::write_file(path, bytes);
  }
  // The Config now in the workspaces file.
  Config on_disk() const { return read_config(content(kPath).value_or("")).value(); }
  // Counts attempts, not successes: one entry for each write of the temporary file.
  std::size_t saves() const { return written_under_lock.size(); }

  // Not owned. It is set in the fixture's constructor body, because the AppState is built from
  // this object and so cannot exist before it.
  AppState* state = nullptr;
  std::vector<bool> written_under_lock;
};

// The mutex `m` covers tray_refreshes and the display fields, since open_display_settings runs on
// a worker while the test thread watches it. The other fields are set by tests only between calls.
class FakeAppControl final : public AppControl {
 public:
  explicit FakeAppControl(AppState& state) : state_(state) {}
  void refresh_tray_menu() override {
    std::lock_guard lock(m);
    // The rebuild locks the store itself; it must find the lock free.
    const bool free = state_.mutex().try_lock();
    // Given back at once, or the next command that reads the store would block on it.
    if (free) state_.mutex().unlock();
    tray_refreshes.push_back(free);
  }
  bool relaunch_elevated(std::string_view parameters) override {
    // Recorded also when the relaunch is declined, so the parameters alone do not show that it
    // succeeded; relaunch_accepted decides that.
    relaunch_parameters = std::string(parameters);
    return relaunch_accepted;
  }
  void request_exit(int code) override { exit_code = code; }
  Result<bool> autostart_enabled() override {
    if (autostart_error) return fail(*autostart_error);
    return autostart;
  }
  Status set_autostart(bool enabled) override {
    // With an error set, the stored value stays as it was, like a registration that could not be
    // written.
    if (autostart_error) return fail(*autostart_error);
    autostart = enabled;
    return {};
  }
  // Acts as a started program that runs until the test closes it. It announces its start, then
  // blocks until display_closed is set, and only then reports success or display_error. The wait
  // releases `m`, which lets the test lock it to read the thread id and set the flag; the
  // predicate also covers a flag that was set before the wait began.
  Status open_display_settings() override {
    std::unique_lock lock(m);
    display_thread = std::this_thread::get_id();
    display_started = true;
    changed.notify_all();
    changed.wait(lock, [&] { return display_closed; });
    if (display_error) return fail(*display_error);
    return {};
  }
  Result<bool> is_elevated() override {
    if (!elevated) return fail("token query failed");
    return *elevated;
  }

  std::mutex m;
  std::condition_variable changed;
  std::vector<bool> tray_refreshes;  // one entry a rebuild: whether the store lock was free
  std::optional<std::string> relaunch_parameters;
  bool relaunch_accepted = false;
  std::optional<int> exit_code;
  bool autostart = false;
  std::optional<std::string> autostart_error;
  bool display_started = false;
  bool display_closed = false;
  std::thread::id display_thread;
  std::optional<std::string> display_error;
  // Three states: true, false, and empty for a query that fails. app_info has to answer the last
  // two alike.
  std::optional<bool> elevated = false;

 private:
  AppState& state_;
};

// Workers use these fields without a lock. That holds because tests change them only between
// calls, and waiting for the answer orders the worker's accesses before the test's next ones.
class FakeWork final : public DesktopWork {
 public:
  CaptureResult capture_desktop() override {
    if (capture_throws) throw std::runtime_error("capture thread failed");
    return capture_result;
  }
  Workspace update_workspace_from_screen(const Workspace& w) override {
    ++refreshes;
    // The hook runs after the command has looked the workspace up and before it changes the store,
    // so a test can alter the config in exactly that gap.
    if (during_refresh) during_refresh();
    Workspace out = w;
    // The changed description tells a re-read workspace from the stored one it was copied from.
    out.description = "refreshed";
    return out;
  }
  // The id picks the outcome: "known" returns the summary, "out of memory" throws, and any other
  // id fails with the not-found text.
  Result<LaunchSummary> launch_workspace(const std::string& id) override {
    if (id == "out of memory") throw std::bad_alloc();
    if (id != "known") return fail("Workspace '" + id + "' not found");
    return summary;
  }
  std::vector<Monitor> enum_monitors() override {
    if (monitors_throw) throw std::bad_alloc();
    return monitors;
  }

  CaptureResult capture_result;
  bool capture_throws = false;
  bool monitors_throw = false;
  int refreshes = 0;
  std::function<void()> during_refresh;
  LaunchSummary summary;
  std::vector<Monitor> monitors;
};

// Each lookup notes whether it ran on a runtime worker. The flag is atomic because a worker writes
// it and the test thread resets and reads it.
class FakeIcons final : public IconSource {
 public:
  explicit FakeIcons(runtime::Runtime& rt) : rt_(rt) {}
  std::optional<std::string> store_icon(const std::string& id) override {
    on_worker = rt_.on_worker();
    if (id.empty()) return std::nullopt;
    return "data:image/png;base64,store";
  }
  std::optional<std::string> program_icon(const std::string& path) override {
    on_worker = rt_.on_worker();
    if (path.empty()) return std::nullopt;
    return "data:image/png;base64," + path;
  }
  std::optional<std::string> program_name(const std::string& path) override {
    on_worker = rt_.on_worker();
    if (path == "none") return std::nullopt;
    // The quotes are there to make the answer need escaping on its way into JSON.
    return "Name \"" + path + "\"";
  }
  std::atomic<bool> on_worker{false};

 private:
  runtime::Runtime& rt_;
};

class CommandsFixture : public ::testing::Test {
 protected:
  // Members are built in declaration order, which the references depend on: files before state,
  // state before app, rt before icons, and context after everything it refers to. Moving one of
  // them up can bind or use an object that is not built yet.
  explicit CommandsFixture(bool saves_allowed) : state(files, kPath, Config{}, saves_allowed) {
    files.state = &state;
  }

  // Runs one call and waits for its answer (the async ones answer from a worker).
  Answer call(std::string_view name, std::string_view args = "{}") {
    // Responder is a std::function and needs a copyable callable, which a lambda owning a
    // std::promise is not; sharing the promise solves that. The responder's own share also keeps
    // the promise alive while a worker is still inside set_value.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    answered_in_dispatch = false;
    const bool handled = dispatch_command(
        context, name, args, [promise](Answer a) { promise->set_value(std::move(a)); });
    EXPECT_TRUE(handled) << name;
    // Without this return the future would never become ready and get() would block forever, since
    // an unknown name is not answered.
    if (!handled) return fail("not handled");
    // A wait of zero only asks whether the answer is already there. For a main-thread command it
    // must be; for a worker command either result is possible, as a fast worker may have finished
    // by now, so tests check the flag only for the former.
    answered_in_dispatch = future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    return future.get();
  }

  // Folds both outcomes into one string, so a table row can expect either JSON or a failure.
  static std::string text(const Answer& a) { return a.ok() ? *a : "error: " + a.error().message; }

  // Puts the list straight into the config and bypasses change(): nothing is saved, no refusal
  // applies and the tray is not rebuilt. Tests can therefore set up data even with saves refused,
  // and their counters still start at zero. config_locked() is used with the store's mutex held.
  void store_workspaces(std::vector<Workspace> list) {
    std::lock_guard lock(state.mutex());
    state.config_locked().workspaces = std::move(list);
  }
  // A copy, so a value taken before a call still shows the old state after it.
  Config stored() {
    return state.read([](const Config& c) { return c; });
  }

  runtime::Runtime rt{2};
  WatchedFiles files;
  AppState state;
  FakeAppControl app{state};
  FakeWork work;
  FakeIcons icons{rt};
  std::atomic<bool> startup_capture{false};
  CommandContext context{state, startup_capture, app, work, icons, rt, "0.1.0", "abc1234"};
  bool answered_in_dispatch = false;
};

class CommandsTest : public CommandsFixture {
 protected:
  CommandsTest() : CommandsFixture(true) {}
};

// Started with a workspaces file that could be neither read nor backed up.
class RefusedSavesTest : public CommandsFixture {
 protected:
  RefusedSavesTest() : CommandsFixture(false) {}
};

TEST_F(CommandsTest, FrameReadsArgumentsWithItsTexts) {
  // The inner message is taken from the model's reader itself, so this row pins only the frame
  // around it and survives a rewording in the model.
  const std::string bad_workspace =
      "error: invalid args `workspace` for command `save_workspace`: " +
      workspace_from_json(R"({"id":"a"})").error().message;
  struct Case {
    std::string_view name;
    std::string_view command;
    std::string_view args;
    std::string answer;  // JSON text, or "error: " and the message
  };
  // The rows share one fixture, so a new row that saves also changes the counts checked after the
  // loop. In the program_name row the JSON path decodes to C:\a.exe, the fake puts quotes around
  // it, and the answer escapes the backslash and both quotes again.
  const Case cases[] = {
      {"missing key", "launch", "{}",
       "error: invalid args `id` for command `launch`: command launch missing required key id"},
      {"number for a text", "launch", R"({"id":5})",
       "error: invalid args `id` for command `launch`: invalid type: integer `5`, expected a "
       "string"},
      {"null for a text", "store_icon", R"({"appId":null})",
       "error: invalid args `appId` for command `store_icon`: invalid type: null, expected a "
       "string"},
      {"string for a boolean", "set_autostart", R"({"enabled":"true"})",
       "error: invalid args `enabled` for command `set_autostart`: invalid type: string "
       "\"true\", expected a boolean"},
      {"key of another command", "program_icon", R"({"appId":"x"})",
       "error: invalid args `path` for command `program_icon`: command program_icon missing "
       "required key path"},
      {"arguments that are no object", "delete_workspace", "[1]",
       "error: invalid args `id` for command `delete_workspace`: command delete_workspace "
       "missing required key id"},
      {"record reader's message", "save_workspace", R"({"workspace":{"id":"a"}})", bad_workspace},
      {"extra members ignored", "program_name", R"({"path":"C:\\a.exe","other":[1,{}]})",
       R"("Name \"C:\\a.exe\"")"},
      {"no answer is null", "program_name", R"({"path":"none"})", "null"},
      {"settings read by the model", "set_settings", R"({"settings":[]})",
       R"({"closeAction":"tray"})"},
      // The page writes a scale of 100 % as the integer 1.
      {"integer scale reads as a float", "save_workspace",
       R"({"workspace":{"id":"","name":"Scale","items":[],"monitors":[{"id":"m","name":"n","primary":true,"bounds":[0,0,1,1],"workArea":[0,0,1,1],"scale":1}]}})",
       R"({"id":"scale","name":"Scale","monitors":[{"id":"m","name":"n","primary":true,"bounds":[0,0,1,1],"workArea":[0,0,1,1],"scale":1.0}],"items":[]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(call(c.command, c.args)), c.answer);
  }
  // An argument failure runs nothing of the command: only the valid set_settings and
  // save_workspace saved, and only the save of a workspace rebuilt the tray menu.
  EXPECT_EQ(app.tray_refreshes.size(), 1u);
  EXPECT_EQ(files.saves(), 2u);
}

TEST_F(CommandsTest, NamesMatchExactly) {
  ASSERT_EQ(command_table().size(), 18u);
  // Wrong case, a trailing blank or newline and the empty name must all miss: the lookup neither
  // trims nor folds case.
  for (std::string_view name : {"List_workspaces", "LAUNCH", "launch ", "", "capture\n"}) {
    SCOPED_TRACE(name);
    bool answered = false;
    EXPECT_FALSE(dispatch_command(context, name, "{}", [&](Answer) { answered = true; }));
    // A false return must leave the responder unused, because the caller then gives the answer
    // itself; otherwise the page could be answered twice.
    EXPECT_FALSE(answered);
  }
  std::optional<Answer> answer;
  Commands handler(context);
  // Through the handler the same miss does get a reply, the not-found error.
  handler.invoke("List_workspaces", "{}", bridge::Reply([&](Answer a) { answer = std::move(a); }));
  ASSERT_TRUE(answer && !answer->ok());
  EXPECT_EQ(answer->error().message, "Command List_workspaces not found");
}

TEST_F(CommandsTest, QuickCommandsAnswerInsideDispatchAndTheOthersOnWorkers) {
  // Walking the table covers a newly added quick command without a change here. One argument
  // object holds the members of every quick command that reads any, and each command ignores those
  // it does not know. Only the moment of the answer is checked, so a failure would count as well.
  for (const CommandInfo& info : command_table()) {
    if (info.runs_on != RunsOn::MainThread) continue;
    SCOPED_TRACE(info.name);
    if (info.name == "restart_as_admin") continue;  // answers too, tested on its own
    (void)call(
        info.name,
        R"({"workspace":{"id":"q","name":"Q","monitors":[],"items":[]},"id":"q","settings":{},"enabled":false})");
    EXPECT_TRUE(answered_in_dispatch);
  }
  // Here the fake reports the thread itself, since the moment of the answer cannot prove that a
  // worker gave it.
  for (std::string_view name : {"store_icon", "program_icon", "program_name"}) {
    SCOPED_TRACE(name);
    // Cleared first, or the true left by the previous name would pass for this one.
    icons.on_worker = false;
    (void)call(name, R"({"appId":"a","path":"p"})");
    EXPECT_TRUE(icons.on_worker);
  }
}

TEST_F(CommandsTest, SaveWorkspaceGivesIdsAndKeepsPositions) {
  store_workspaces({workspace("dev", "Dev"), workspace("a", "A"), workspace("b", "B")});
  struct Case {
    std::string_view name;
    std::string_view workspace;  // JSON
    std::string id;
    std::vector<std::string> ids_after;
  };
  // Each row builds on the list left by the rows before it, so their order matters: "!!!" yields
  // no slug and takes "workspace", which is why "?" then gets "workspace-2". An id given by the
  // page is kept as it is, even "Z z", and only an empty one is generated.
  const Case cases[] = {
      {"taken slug gets the suffix 2",
       R"({"id":"","name":"Dev","monitors":[],"items":[]})",
       "dev-2",
       {"dev", "a", "b", "dev-2"}},
      {"empty slug",
       R"({"id":"","name":"!!!","monitors":[],"items":[]})",
       "workspace",
       {"dev", "a", "b", "dev-2", "workspace"}},
      {"empty slug taken",
       R"({"id":"","name":"?","monitors":[],"items":[]})",
       "workspace-2",
       {"dev", "a", "b", "dev-2", "workspace", "workspace-2"}},
      {"unknown id appended unchanged",
       R"({"id":"Z z","name":"x","monitors":[],"items":[]})",
       "Z z",
       {"dev", "a", "b", "dev-2", "workspace", "workspace-2", "Z z"}},
      {"known id replaced in place",
       R"({"id":"a","name":"New A","monitors":[],"items":[]})",
       "a",
       {"dev", "a", "b", "dev-2", "workspace", "workspace-2", "Z z"}},
  };
  std::size_t refreshes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer a = call("save_workspace", "{\"workspace\":" + std::string(c.workspace) + "}");
    ASSERT_TRUE(a.ok()) << a.error().message;
    // The answer must be the workspace as sent, with nothing but the id filled in.
    Workspace expected = workspace_from_json(c.workspace).value();
    expected.id = c.id;
    EXPECT_EQ(*a, workspace_to_json(expected));
    EXPECT_EQ(ids(stored().workspaces), c.ids_after);
    EXPECT_EQ(files.on_disk(), stored());
    EXPECT_EQ(app.tray_refreshes.size(), ++refreshes);
  }
  // Index 1 is still "a", between "dev" and "b": a replacement keeps its position.
  EXPECT_EQ(stored().workspaces[1].name, "New A");
  // Every save ran under the lock, every tray rebuild after it was released.
  for (bool held : files.written_under_lock) EXPECT_TRUE(held);
  for (bool free : app.tray_refreshes) EXPECT_TRUE(free);
}

TEST_F(CommandsTest, EqualIdsAndDeletingNothing) {
  // Two workspaces with the same id, to show that saving and deleting treat duplicates
  // differently: a save replaces the first match, a delete removes every match.
  Workspace first = workspace("x", "First");
  Workspace second = workspace("x", "Second");
  store_workspaces({first, workspace("y", "Y"), second});
  {
    // Values set apart from the workspaces; Quit is not the default close action, so a save that
    // wrote a fresh Config instead of a changed copy would show below.
    std::lock_guard lock(state.mutex());
    state.config_locked().version = 7;
    state.config_locked().settings.close_action = CloseAction::Quit;
  }

  ASSERT_TRUE(
      call("save_workspace", R"({"workspace":{"id":"x","name":"Third","monitors":[],"items":[]}})")
          .ok());
  // Still three: index 0 was replaced, and the second "x" at index 2 was neither touched nor
  // merged.
  ASSERT_EQ(stored().workspaces.size(), 3u);
  EXPECT_EQ(stored().workspaces[0].name, "Third");
  EXPECT_EQ(stored().workspaces[2].name, "Second");

  EXPECT_EQ(text(call("delete_workspace", R"({"id":"x"})")), "null");
  EXPECT_EQ(ids(stored().workspaces), std::vector<std::string>{"y"});

  const std::size_t saves = files.saves();
  EXPECT_EQ(text(call("delete_workspace", R"({"id":"nothing"})")), "null");
  EXPECT_EQ(files.saves(), saves + 1);  // rewritten all the same
  // One save and two deletes, the one without a match included.
  EXPECT_EQ(app.tray_refreshes.size(), 3u);
  // Version and settings travel with every save.
  EXPECT_EQ(files.on_disk().version, 7u);
  EXPECT_EQ(files.on_disk().settings.close_action, CloseAction::Quit);
  EXPECT_EQ(files.on_disk(), stored());
}

TEST_F(RefusedSavesTest, StoreCommandsWriteNothingWhileReadsWork) {
  // Present in memory only. The reads further down still list it, which shows that the refused
  // calls left it alone.
  store_workspaces({workspace("w", "W")});
  const std::string refusal = "error: " + std::string(kSavesRefused);
  EXPECT_EQ(text(call("save_workspace",
                      R"({"workspace":{"id":"","name":"N","monitors":[],"items":[]}})")),
            refusal);
  EXPECT_EQ(text(call("delete_workspace", R"({"id":"w"})")), refusal);
  EXPECT_EQ(text(call("set_settings", R"({"settings":{"closeAction":"quit"}})")), refusal);
  EXPECT_EQ(text(call("update_from_screen", R"({"id":"w"})")), refusal);
  EXPECT_EQ(work.refreshes, 1);  // refused only after the re-read
  EXPECT_EQ(files.saves(), 0u);
  EXPECT_TRUE(files.log().empty());
  EXPECT_TRUE(app.tray_refreshes.empty());

  EXPECT_EQ(text(call("list_workspaces")), workspaces_to_json({workspace("w", "W")}));
  EXPECT_EQ(text(call("get_settings")), R"({"closeAction":"tray"})");
  // An argument error is still reported before the refusal.
  EXPECT_EQ(text(call("delete_workspace")),
            "error: invalid args `id` for command `delete_workspace`: command delete_workspace "
            "missing required key id");
}

TEST_F(CommandsTest, FailedSaveLeavesTheStoredConfig) {
  store_workspaces({workspace("w", "W")});
  const Config before = stored();
  // The temporary file is still written, but moving it onto kPath fails for each of the four calls
  // below. That is why four writes are counted although the workspaces file never comes to exist.
  files.fail(MemoryFileSystem::Op::Rename, kPath, MemoryFileSystem::os_error(32));
  const std::string error = "error: Could not save workspaces.json: error 32 (os error 32)";
  EXPECT_EQ(text(call("save_workspace",
                      R"({"workspace":{"id":"","name":"N","monitors":[],"items":[]}})")),
            error);
  EXPECT_EQ(text(call("delete_workspace", R"({"id":"w"})")), error);
  EXPECT_EQ(text(call("set_settings", R"({"settings":{"closeAction":"quit"}})")), error);
  EXPECT_EQ(text(call("update_from_screen", R"({"id":"w"})")), error);
  EXPECT_EQ(files.saves(), 4u);
  // The change was made on a copy that is dropped when the save fails, so memory does not run
  // ahead of the disk.
  EXPECT_EQ(stored(), before);
  EXPECT_FALSE(files.exists(kPath));
  EXPECT_EQ(text(call("list_workspaces")), workspaces_to_json(before.workspaces));
  EXPECT_TRUE(app.tray_refreshes.empty());
}

TEST_F(CommandsTest, SettingsAreSavedAndAnsweredWithoutTrayRebuild) {
  EXPECT_EQ(text(call("set_settings", R"({"settings":{"closeAction":"quit"}})")),
            R"({"closeAction":"quit"})");
  EXPECT_EQ(stored().settings.close_action, CloseAction::Quit);
  EXPECT_EQ(files.on_disk().settings.close_action, CloseAction::Quit);
  EXPECT_EQ(text(call("get_settings")), R"({"closeAction":"quit"})");
  // Settings are replaced as a whole, not merged: an empty object turns the stored "quit" back
  // into the default "tray".
  EXPECT_EQ(text(call("set_settings", R"({"settings":{}})")), R"({"closeAction":"tray"})");
  EXPECT_EQ(stored().settings.close_action, CloseAction::Tray);
  EXPECT_TRUE(app.tray_refreshes.empty());
}

TEST_F(CommandsTest, UpdateFromScreen) {
  store_workspaces({workspace("a", "A"), workspace("b", "B")});
  EXPECT_EQ(text(call("update_from_screen", R"({"id":"zz"})")), "error: Workspace 'zz' not found");
  // An unknown id fails before the costly screen read starts.
  EXPECT_EQ(work.refreshes, 0);

  Workspace refreshed_b = workspace("b", "B");
  refreshed_b.description = "refreshed";
  EXPECT_EQ(text(call("update_from_screen", R"({"id":"b"})")), workspace_to_json(refreshed_b));
  EXPECT_EQ(stored().workspaces[1], refreshed_b);
  EXPECT_EQ(files.on_disk(), stored());

  // Deleted while the screen was read: the file is rewritten without it, the answer is the
  // refreshed workspace all the same, and nothing is appended.
  work.during_refresh = [&] {
    // Taking the lock here works only because the command reads the screen outside change(). If it
    // held the store lock during the read, this hook would wait for it forever.
    std::lock_guard lock(state.mutex());
    std::erase_if(state.config_locked().workspaces, [](const Workspace& w) { return w.id == "a"; });
  };
  Workspace refreshed_a = workspace("a", "A");
  refreshed_a.description = "refreshed";
  const std::size_t saves = files.saves();
  EXPECT_EQ(text(call("update_from_screen", R"({"id":"a"})")), workspace_to_json(refreshed_a));
  EXPECT_EQ(files.saves(), saves + 1);
  EXPECT_EQ(ids(stored().workspaces), std::vector<std::string>{"b"});
  EXPECT_EQ(ids(files.on_disk().workspaces), std::vector<std::string>{"b"});
  EXPECT_TRUE(app.tray_refreshes.empty());
}

TEST_F(CommandsTest, CaptureAndLaunch) {
  EXPECT_EQ(text(call("capture")),
            R"({"monitors":[],"items":[],"skipped":[],"needsAdmin":false,"storeSkipped":[]})");
  work.capture_throws = true;
  const Answer failed = call("capture");
  ASSERT_FALSE(failed.ok());
  // Searched for as a part of the text, so the test does not depend on which layer turns the
  // exception into a message.
  EXPECT_NE(failed.error().message.find("capture thread failed"), std::string::npos);

  // The counters differ and one list is filled, so swapped members would show in the text.
  work.summary.placed = 2;
  work.summary.failed = {"x: gone"};
  EXPECT_EQ(text(call("launch", R"({"id":"known"})")),
            R"({"placed":2,"launched":0,"skipped":[],"failed":["x: gone"],"monitorNotes":[]})");
  EXPECT_EQ(text(call("launch", R"({"id":"nope"})")), "error: Workspace 'nope' not found");
}

// Out of memory inside a command fails that call alone, on a worker as on the main thread;
// the next calls are served as before.
TEST_F(CommandsTest, ACommandThatThrowsFailsItsOwnCall) {
  // With two workers, a throw that cost its thread would leave none for the third round, and the
  // call would hang instead of answering.
  for (int round = 0; round < 3; ++round) {  // more rounds than the fixture has workers
    EXPECT_EQ(text(call("launch", R"({"id":"out of memory"})")),
              "error: Command launch failed: std::bad_alloc");
  }
  EXPECT_EQ(text(call("launch", R"({"id":"nope"})")), "error: Workspace 'nope' not found");
  work.monitors_throw = true;
  EXPECT_EQ(text(call("list_monitors")), "error: Command list_monitors failed: std::bad_alloc");
  // The exception was caught inside dispatch on the calling thread, so this failure too was
  // answered before dispatch returned.
  EXPECT_TRUE(answered_in_dispatch);
  work.monitors_throw = false;
  EXPECT_EQ(text(call("list_monitors")), "[]");
}

TEST_F(CommandsTest, SystemCommands) {
  EXPECT_EQ(text(call("list_monitors")), "[]");
  EXPECT_EQ(text(call("app_info")), R"({"version":"0.1.0","commit":"abc1234","admin":false})");
  app.elevated = true;
  EXPECT_EQ(text(call("app_info")), R"({"version":"0.1.0","commit":"abc1234","admin":true})");
  app.elevated.reset();  // the query fails: not elevated, no error
  EXPECT_EQ(text(call("app_info")), R"({"version":"0.1.0","commit":"abc1234","admin":false})");

  // The flag is exchanged for false when it is read, so the first call gets true and a repeated
  // one, after a page reload for example, gets false.
  startup_capture = true;
  EXPECT_EQ(text(call("take_startup_capture")), "true");
  EXPECT_EQ(text(call("take_startup_capture")), "false");

  EXPECT_EQ(text(call("restart_as_admin")), "error: Administrator access was declined");
  // A declined prompt must leave this instance running; exit is requested only once the elevated
  // one has been started.
  EXPECT_FALSE(app.exit_code);
  app.relaunch_accepted = true;
  EXPECT_EQ(text(call("restart_as_admin")), "null");
  EXPECT_EQ(app.relaunch_parameters, "--capture --replace --elevated");
  EXPECT_EQ(app.exit_code, 0);

  EXPECT_EQ(text(call("set_autostart", R"({"enabled":true})")), "null");
  EXPECT_EQ(text(call("get_autostart")), "true");
  app.autostart_error = "registry says no";
  EXPECT_EQ(text(call("set_autostart", R"({"enabled":false})")), "error: registry says no");
  EXPECT_EQ(text(call("get_autostart")), "error: registry says no");
  // Two calls of set_autostart; get_autostart and the other commands in this test rebuild nothing.
  EXPECT_EQ(app.tray_refreshes.size(), 2u);  // after each attempt, failed or not
}

TEST_F(CommandsTest, DisplaySettingsWaitOffTheMainThread) {
  for (std::optional<std::string> error :
       {std::optional<std::string>{}, std::optional<std::string>{"program not found"}}) {
    SCOPED_TRACE(error.value_or("success"));
    {
      // Both flags are cleared for the second round. With display_closed still true the fake would
      // return at once and the timeout check below would fail.
      std::lock_guard lock(app.m);
      app.display_started = app.display_closed = false;
      app.display_error = error;
    }
    // call() cannot be used here: it blocks until the answer comes, and the answer waits for
    // display_closed, which this thread sets further down.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    ASSERT_TRUE(dispatch_command(context, "open_display_settings", "{}",
                                 [promise](Answer a) { promise->set_value(std::move(a)); }));
    // dispatch returned while the started program still runs: the main thread is free.
    {
      std::unique_lock lock(app.m);
      // Waiting for the start first makes the thread id valid to read and ensures that the task
      // has really reached the fake.
      app.changed.wait(lock, [&] { return app.display_started; });
      EXPECT_NE(app.display_thread, std::this_thread::get_id());
    }
    // No race: the fake cannot finish before display_closed is set, so a missing answer is certain
    // here and not a matter of timing.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    {
      std::lock_guard lock(app.m);
      // Set under the lock, so the change cannot fall between the fake's check of the flag and its
      // sleep, which would lose the wakeup.
      app.display_closed = true;
    }
    app.changed.notify_all();
    EXPECT_EQ(text(future.get()), error ? "error: " + *error : "null");
  }
}

TEST(CommandAnswers, FormsByteForByte) {
  Monitor m;
  m.id = "M1";
  m.name = "Display \"1\"";
  m.primary = true;
  m.bounds = {0, 0, 1920, 1080};
  m.work_area = {0, 0, 1920, 1040};
  m.scale = 1.5;
  Item item;
  item.kind = Item::Url{"https://x.test/"};
  item.placement.monitor = "M1";
  item.placement.rect = {-5, 10, 800, 600};

  CaptureResult capture;
  capture.monitors = {m};
  capture.items = {item};
  capture.skipped = {"a\tb"};
  capture.needs_admin = true;
  capture.store_skipped = {"Calculator"};
  // The records are written with the same writers the builders use, so what is pinned here is the
  // frame around them: member names, order and commas.
  std::string monitor_json;
  {
    JsonWriter w(monitor_json);
    write_json(w, m);
  }
  std::string item_json;
  {
    JsonWriter w(item_json);
    write_json(w, item);
  }
  EXPECT_EQ(capture_result_to_json(capture),
            R"({"monitors":[)" + monitor_json + R"(],"items":[)" + item_json +
                R"(],"skipped":["a\tb"],"needsAdmin":true,"storeSkipped":["Calculator"]})");
  EXPECT_EQ(monitors_to_json({m, m}), "[" + monitor_json + "," + monitor_json + "]");

  LaunchSummary summary;
  // The largest 32-bit unsigned value; passing through a signed int on the way would print it as
  // -1.
  summary.placed = 4294967295u;
  summary.launched = 1;
  summary.skipped = {"s"};
  summary.monitor_notes = {"n1", "n2"};
  EXPECT_EQ(
      launch_summary_to_json(summary),
      R"({"placed":4294967295,"launched":1,"skipped":["s"],"failed":[],"monitorNotes":["n1","n2"]})");
  EXPECT_EQ(app_info_to_json({"0.1.0", "0000000", true}),
            R"({"version":"0.1.0","commit":"0000000","admin":true})");
  EXPECT_EQ(optional_string_to_json(std::nullopt), "null");
  EXPECT_EQ(optional_string_to_json("a\"\\\x01"), R"("a\"\\\u0001")");
}

}  // namespace
}  // namespace corvella::commands
