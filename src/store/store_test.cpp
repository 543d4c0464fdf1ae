/*
 * Runs the store's load, save and change, and the slug functions, mostly against a
 * MemoryFileSystem, and compares the resulting files, messages and operation log. The file tests
 * share path constants below one APPDATA folder; injected failures match by exact path, so they
 * have to use the same strings the store builds. Tests that loop over failure cases make a new
 * file system for each case, so that no file or failure carries over to the next.
 */
#include "store/store.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "model/json_write.hpp"
#include "store/memory_file_system.hpp"

namespace corvella {
namespace {

using Op = MemoryFileSystem::Op;

constexpr std::string_view kRoaming = "C:\\Users\\u\\AppData\\Roaming";
// These strings build on one another, which works because globals of one source file are
// initialised in the order they are written.
const std::string kFolder = "C:\\Users\\u\\AppData\\Roaming\\Corvella";
const std::string kPath = kFolder + "\\workspaces.json";
const std::string kBak = kPath + ".bak";
const std::string kTmp = kPath + ".tmp";

class StoreTest : public ::testing::Test {
 protected:
  // Only the Roaming folder is made, not Corvella below it. A load therefore finds no path to the
  // file, and a first save has to create the folder.
  StoreTest() {
    fs.set_env("APPDATA", std::string(kRoaming));
    fs.add_directory(std::string(kRoaming));
  }
  MemoryFileSystem fs;
};

TEST(StorePath, JoinsWithOneBackslash) {
  EXPECT_EQ(store_path_in("C:\\Users\\u\\AppData\\Roaming"),
            "C:\\Users\\u\\AppData\\Roaming\\Corvella\\workspaces.json");
  // The root already ends in a backslash, so none is added; the empty string below gets none
  // either, which leaves a relative path.
  EXPECT_EQ(store_path_in("D:\\"), "D:\\Corvella\\workspaces.json");
  EXPECT_EQ(store_path_in(""), "Corvella\\workspaces.json");
  // With no APPDATA set, environment() gives nullopt and store_path falls back to the empty
  // string.
  MemoryFileSystem unset;
  EXPECT_EQ(store_path(unset), "Corvella\\workspaces.json");
  EXPECT_EQ(path_with_suffix("C:\\a\\workspaces.json", "bak"), "C:\\a\\workspaces.json.bak");
}

TEST_F(StoreTest, FirstStartReadsNothingAndWritesNothing) {
  LoadResult r = load_config(fs);
  EXPECT_EQ(r.path, kPath);
  EXPECT_EQ(r.config, Config{});
  EXPECT_TRUE(r.saves_allowed);
  EXPECT_FALSE(r.message);
  // The single read proves that a first start neither tries a backup nor creates the folder.
  EXPECT_EQ(fs.log(), std::vector<std::string>{"read " + kPath});
}

TEST_F(StoreTest, ReadsTheFileAndKeepsItsVersion) {
  fs.add_file(kPath, R"({"version":7,"settings":{"closeAction":"quit"},"workspaces":[]})");
  LoadResult r = load_config(fs);
  // A default Config has version 1, so 7 can only have come from the file.
  EXPECT_EQ(r.config.version, 7u);
  EXPECT_EQ(r.config.settings.close_action, CloseAction::Quit);
  EXPECT_TRUE(r.saves_allowed);
  EXPECT_FALSE(r.message);
}

TEST_F(StoreTest, OnlyMissingFileOrPathIsAFirstStart) {
  struct Case {
    std::string_view name;
    std::uint32_t code;
    bool first_start;
  };
  const Case cases[] = {{"FileNotFound", 2, true},     {"PathNotFound", 3, true},
                        {"InvalidDrive", 15, false},   {"BadNetworkPath", 53, false},
                        {"BadNetworkName", 67, false}, {"SharingViolation", 32, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.set_env("APPDATA", std::string(kRoaming));
    // The file exists in every case and only the read is made to fail, so the error code alone
    // decides whether a backup is made. The copy is not affected, since failures are kept per
    // operation.
    files.add_file(kPath, "{}");
    files.fail(Op::Read, kPath, MemoryFileSystem::os_error(c.code));
    LoadResult r = load_config(files);
    EXPECT_EQ(r.config, Config{});
    // Saves stay allowed in both kinds of case: a first start has nothing to protect, and
    // otherwise the backup succeeded.
    EXPECT_TRUE(r.saves_allowed);
    if (c.first_start) {
      EXPECT_FALSE(r.message);
      EXPECT_FALSE(files.exists(kBak));
    } else {
      EXPECT_EQ(r.message, fmt::format("Could not read workspaces.json (error {0} (os error {0})). "
                                       "A backup was saved as workspaces.json.bak.",
                                       c.code));
      EXPECT_EQ(files.content(kBak), "{}");
    }
  }
}

TEST_F(StoreTest, BrokenFileIsBackedUpOverAnOlderBackup) {
  fs.add_file(kPath, "{\"version\":1,");
  // An older backup does not block the new one, because copying onto an existing file replaces it.
  fs.add_file(kBak, "older");
  LoadResult r = load_config(fs);
  // The text is 13 characters long, so the parser reports its end at column 13.
  EXPECT_EQ(r.message,
            "Could not read workspaces.json (EOF while parsing a value at line 1 column 13). A "
            "backup was saved as workspaces.json.bak.");
  EXPECT_TRUE(r.saves_allowed);
  EXPECT_EQ(r.config, Config{});
  EXPECT_EQ(fs.content(kBak), "{\"version\":1,");
  EXPECT_EQ(fs.content(kPath), "{\"version\":1,");  // untouched until the first save
}

TEST_F(StoreTest, FailedBackupForbidsSavesAndLeavesTheFileAlone) {
  fs.add_file(kPath, "[");
  // copy_file refuses a folder as its target with access denied, the error 5 in the message below.
  fs.add_directory(kBak);  // a folder in the way of the backup
  LoadResult r = load_config(fs);
  EXPECT_FALSE(r.saves_allowed);
  EXPECT_EQ(r.message,
            "Could not read workspaces.json (EOF while parsing a list at line 1 column 1). Backing "
            "it up to workspaces.json.bak also failed (error 5 (os error 5)); changes cannot be "
            "saved until the file is fixed or removed and Corvella is restarted.");
  AppState state(fs, std::move(r));
  // Taken after the load, so that the comparison below covers only what change() does.
  const auto before = fs.log().size();
  // change() refuses before it calls this function, so neither the Config nor the file system is
  // touched.
  auto refused = state.change([](Config& c) {
    c.version = 9;
    return Status{};
  });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, kSavesRefused);
  EXPECT_EQ(fs.log().size(), before);
  EXPECT_EQ(fs.content(kPath), "[");
}

// Fields other than the id and name keep their defaults, so two calls with the same id give equal
// Configs and equal JSON. The tests use it both as input and as the expected value.
Config one_workspace(std::string id) {
  Config c;
  Workspace w;
  w.id = std::move(id);
  w.name = "N";
  c.workspaces.push_back(w);
  return c;
}

TEST_F(StoreTest, FirstSaveCreatesTheFolderAndRenamesTheTemporaryFile) {
  AppState state(fs, load_config(fs));
  ASSERT_TRUE(save_config(state, one_workspace("a")).ok());
  EXPECT_EQ(fs.content(kPath), config_to_pretty_json(one_workspace("a")));
  EXPECT_FALSE(fs.exists(kTmp));
  // One mkdir is enough here: the store tries the deepest folder first, and its parent exists
  // already.
  const std::vector<std::string> expected = {"read " + kPath, "mkdir " + kFolder, "write " + kTmp,
                                             "rename " + kTmp + " -> " + kPath};
  EXPECT_EQ(fs.log(), expected);
}

TEST_F(StoreTest, FolderIsCreatedWithEveryMissingParent) {
  MemoryFileSystem files;
  // None of these folders exists. The store's mkdir fails for Corvella and for b, succeeds for a,
  // and is then repeated for b and Corvella on the way back.
  files.set_env("APPDATA", "D:\\a\\b");
  AppState state(files, load_config(files));
  ASSERT_TRUE(save_config(state, Config{}).ok());
  EXPECT_TRUE(files.is_directory("D:\\a\\b\\Corvella"));
  EXPECT_TRUE(files.content("D:\\a\\b\\Corvella\\workspaces.json"));
}

TEST_F(StoreTest, RelativePathWithoutAppData) {
  MemoryFileSystem files;
  AppState state(files, load_config(files));
  // The parent of "Corvella" is empty, which the memory file system takes as existing, so one
  // mkdir is enough.
  EXPECT_EQ(state.path(), "Corvella\\workspaces.json");
  ASSERT_TRUE(save_config(state, Config{}).ok());
  EXPECT_TRUE(files.is_directory("Corvella"));
  EXPECT_TRUE(files.content("Corvella\\workspaces.json"));
}

TEST_F(StoreTest, SaveFailuresKeepTheFileAndReportTheSystemText) {
  struct Case {
    std::string_view name;
    Op op;
    // The path under which the failure is looked up; for a rename that is the target, not the
    // temporary file.
    std::string path;
    std::uint32_t code;
    // Whether the temporary file remains: only a failure at the rename comes after it was written.
    bool tmp_left;
  };
  const Case cases[] = {
      {"FolderCannotBeMade", Op::CreateDirectory, kFolder, 87, false},
      {"TemporaryFileCannotBeWritten", Op::Write, kTmp, 112, false},
      {"RenameFails", Op::Rename, kPath, 32, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.set_env("APPDATA", std::string(kRoaming));
    // The folder case must start without the file, since add_file would also create the folder.
    // create_directories accepts a failed mkdir when the folder is there, and the save would then
    // succeed.
    if (c.op != Op::CreateDirectory) files.add_file(kPath, "old");
    files.fail(c.op, c.path, MemoryFileSystem::os_error(c.code));
    // The state is built directly, because load_config would take "old" for a broken file and back
    // it up.
    AppState state(files, kPath, Config{}, true);
    auto r = state.change([](Config& cfg) {
      cfg.version = 2;
      return Status{};
    });
    ASSERT_FALSE(r.ok());
    // Code 32 at the rename is reported at once; only access denied leads to the second attempt
    // through a handle.
    EXPECT_EQ(r.error().message,
              fmt::format("Could not save workspaces.json: error {0} (os error {0})", c.code));
    // Version 2 was set on a copy that was dropped with the failed save, so the stored Config
    // still has the default 1.
    EXPECT_EQ(state.read([](const Config& cfg) { return cfg.version; }), 1u);
    if (c.op != Op::CreateDirectory) {
      EXPECT_EQ(files.content(kPath), "old");
    }
    EXPECT_EQ(files.exists(kTmp), c.tmp_left);
    if (c.tmp_left) {
      // The next successful save overwrites the leftover and renames it.
      files.clear_failures();
      ASSERT_TRUE(state
                      .change([](Config& cfg) {
                        cfg.version = 3;
                        return Status{};
                      })
                      .ok());
      EXPECT_FALSE(files.exists(kTmp));
      EXPECT_EQ(files.content(kPath), config_to_pretty_json([] {
                  Config cfg;
                  cfg.version = 3;
                  return cfg;
                }()));
    }
  }
}

TEST_F(StoreTest, DeniedRenameIsRetriedThroughAHandle) {
  struct Case {
    std::string_view name;
    std::optional<std::uint32_t> second;  // the retry's failure, none when it works
    // The error the caller should see. A failed retry normally reports the first error, so 5
    // followed by 32 gives 5; only 145, directory not empty, is reported in its place.
    std::optional<std::uint32_t> reported;
  };
  const Case cases[] = {
      {"RetryWorks", std::nullopt, std::nullopt},
      {"RetryFailsToo", 32, 5},
      {"RetryFindsDirectoryNotEmpty", 145, 145},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.set_env("APPDATA", std::string(kRoaming));
    files.add_file(kPath, "old");
    // Error 5 is access denied, the one code that makes save_config try again through a handle.
    files.fail(Op::Rename, kPath, MemoryFileSystem::os_error(5));
    // Without a failure set here, the retry reaches the plain rename in memory and replaces the
    // file.
    if (c.second) files.fail(Op::RenameByHandle, kPath, MemoryFileSystem::os_error(*c.second));
    AppState state(files, kPath, Config{}, true);
    auto r = save_config(state, one_workspace("x"));
    if (!c.reported) {
      ASSERT_TRUE(r.ok()) << r.error().message;
      EXPECT_EQ(files.content(kPath), config_to_pretty_json(one_workspace("x")));
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message, fmt::format("error {0} (os error {0})", *c.reported));
      // Both renames failed before changing an entry, so the old content is still in place.
      EXPECT_EQ(files.content(kPath), "old");
    }
  }
}

TEST_F(StoreTest, ChangeSwapsInOnlyAfterTheSave) {
  AppState state(fs, load_config(fs));
  // The function changes its copy and then fails. Its own text comes back without the "Could not
  // save" prefix, and no file is written.
  auto own_failure = state.change([](Config& c) {
    c.version = 5;
    return Status(fail("Workspace 'x' not found"));
  });
  ASSERT_FALSE(own_failure.ok());
  EXPECT_EQ(own_failure.error().message, "Workspace 'x' not found");
  EXPECT_FALSE(fs.exists(kPath));
  EXPECT_EQ(state.read([](const Config& c) { return c.version; }), 1u);

  ASSERT_TRUE(state
                  .change([](Config& c) {
                    c.workspaces.push_back(one_workspace("a").workspaces[0]);
                    return Status{};
                  })
                  .ok());
  EXPECT_EQ(state.read([](const Config& c) { return c.workspaces.size(); }), 1u);
  // The whole file is compared, default version included, so this also shows that the 5 from the
  // failed change left no trace.
  EXPECT_EQ(fs.content(kPath), config_to_pretty_json(one_workspace("a")));
}

// What a command reads after the lock is gone stays as it was taken, whatever is stored
// after it.
TEST_F(StoreTest, ASnapshotKeepsTheConfigItWasGiven) {
  AppState state(fs, kPath, one_workspace("a"), true);
  // Holds the first Config alive through its own shared pointer, even after the state has moved on
  // to another.
  const std::shared_ptr<const Config> before = state.snapshot();
  ASSERT_TRUE(state
                  .change([](Config& c) {
                    c.workspaces[0].name = "changed";
                    return Status{};
                  })
                  .ok());
  {
    // The inner scope releases the lock before snapshot() below takes the same mutex; a std::mutex
    // cannot be locked twice by one thread.
    std::lock_guard lock(state.mutex());
    // The change above already gave the state a new Config, so clearing this one cannot reach what
    // before points to.
    state.config_locked().workspaces.clear();
  }
  EXPECT_EQ(*before, one_workspace("a"));
  EXPECT_TRUE(state.snapshot()->workspaces.empty());
}

TEST_F(StoreTest, ChangeHoldsTheLockWhileTheFileIsWritten) {
  // Every write notes whether AppState's lock was taken meanwhile.
  struct Watched final : MemoryFileSystem {
    FsStatus write_file(const std::string& path, std::string_view bytes) override {
      // is_locked asks from another thread, as this one holds the mutex during change(). The
      // pointer is null until the state exists, hence the check.
      if (state) under_lock.push_back(is_locked(state->mutex()));
      return MemoryFileSystem::write_file(path, bytes);
    }
    AppState* state = nullptr;
    std::vector<bool> under_lock;
  } files;
  files.set_env("APPDATA", std::string(kRoaming));
  AppState state(files, load_config(files));
  // Set afterwards because each needs the other: AppState takes the file system in its
  // constructor.
  files.state = &state;
  ASSERT_TRUE(state
                  .change([](Config& c) {
                    c.version = 2;
                    return Status{};
                  })
                  .ok());
  // One element means one write, and true means that the lock was held during it.
  EXPECT_EQ(files.under_lock, std::vector<bool>{true});
  // The lock is free again once change() has returned.
  EXPECT_FALSE(is_locked(state.mutex()));
}

TEST(Slug, NamesAndIds) {
  struct Case {
    std::string_view name;
    // Ids already in the list. They are compared exactly, so "Dev" does not block "dev". The first
    // free number wins, even in a gap: with "dev" and "dev-3" taken, the result is "dev-2".
    std::vector<std::string> stored;
    std::string_view slug;
    // Differs from the slug when that is empty or taken. The number goes after the whole slug, so
    // "dev 2" with "dev-2" taken becomes "dev-2-2".
    std::string_view id;
  };
  // Non-ASCII names are written as UTF-8 bytes. The literal with the emoji is split before "b",
  // because a hex escape would otherwise take that letter as another digit.
  const Case cases[] = {
      {"My Work Space!", {}, "my-work-space", "my-work-space"},
      {"  --Dev--  ", {}, "dev", "dev"},
      {"my_space", {}, "my-space", "my-space"},
      {"\xC3\x84rger 2", {}, "\xC3\xA4rger-2", "\xC3\xA4rger-2"},
      {"!!!", {}, "", "workspace"},
      {"!!!", {"workspace"}, "", "workspace-2"},
      {"Dev", {"dev"}, "dev", "dev-2"},
      {"Dev", {"dev", "dev-2"}, "dev", "dev-3"},
      {"Dev", {"dev", "dev-3"}, "dev", "dev-2"},
      {"dev 2", {"dev-2"}, "dev-2", "dev-2-2"},
      {"Dev", {"Dev"}, "dev", "dev"},
      // Full lower-case mappings, other scripts, numbers beyond ASCII, emoji as separators.
      {"\xC4\xB0stanbul", {}, "i\xCC\x87stanbul", "i\xCC\x87stanbul"},
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91",
       {},
       "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1",
       "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},
      {"\xE6\x97\xA5\xE6\x9C\xAC \xE2\x85\xA0\xC2\xBD",
       {},
       "\xE6\x97\xA5\xE6\x9C\xAC-\xE2\x85\xB0\xC2\xBD",
       "\xE6\x97\xA5\xE6\x9C\xAC-\xE2\x85\xB0\xC2\xBD"},
      {"a\xF0\x9F\x9A\x80"
       "b",
       {},
       "a-b",
       "a-b"},
      {"\xC3\x9F", {}, "\xC3\x9F", "\xC3\x9F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(slugify(c.name), c.slug);
    std::vector<Workspace> stored;
    for (const auto& id : c.stored) {
      // Only the id is filled in, as unique_workspace_id looks at no other field.
      Workspace w;
      w.id = id;
      stored.push_back(w);
    }
    EXPECT_EQ(unique_workspace_id(c.name, stored), c.id);
  }
}

}  // namespace
}  // namespace corvella
