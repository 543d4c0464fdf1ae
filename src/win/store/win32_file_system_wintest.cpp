/*
 * Runs the store's load and save code against real files through Win32FileSystem. The fixture
 * points APPDATA at a scratch folder, and the tests arrange files or directories there, call
 * load_config, save_config or AppState, then check the bytes on disk and the error texts. APPDATA
 * belongs to the whole process, so tests sharing a process must run one after another. The last
 * two tests call the file system directly, without the store.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "model/json_write.hpp"
#include "store/store.hpp"
#include "win/base/text.hpp"
#include "win/store/win32_file_system.hpp"

namespace corvella::win {
namespace {

// Accepts the tail at the end of the text or before a semicolon or full stop, with one extra
// closing parenthesis allowed for messages that wrap the error in their own. Both "(os error 5)"
// and "(os error 5))." pass.
bool ends_with_os_error(const std::string& text) {
  return std::regex_search(text, std::regex(R"( \(os error [0-9]+\)\)?(;|\.|$))"));
}

// A fresh roaming folder of its own for each test, named by APPDATA.
class WinStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The temp path already ends in a backslash. Test name and process id keep parallel test
    // processes apart.
    roaming = to_utf8(temp) + "corvella-store-" + info->name() + "-" +
              std::to_string(GetCurrentProcessId());
    // Process ids are reused, so a run that was cut short may have left this folder behind, and
    // CreateDirectoryW would then fail.
    remove_tree(roaming);
    ASSERT_TRUE(CreateDirectoryW(to_wide(roaming).c_str(), nullptr));
    SetEnvironmentVariableW(L"APPDATA", to_wide(roaming).c_str());
    // Only the names are set here. Tests that need the folder create it themselves, so the
    // first-start case can begin without it.
    folder = roaming + "\\Corvella";
    path = folder + "\\workspaces.json";
  }
  void TearDown() override {
    // A null value deletes the variable from this process, so later code cannot pick up the
    // removed folder.
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    remove_tree(roaming);
  }

  // Works depth first, because RemoveDirectoryW only removes empty directories. A missing
  // directory is harmless: the search fails and the final removal fails unnoticed.
  static void remove_tree(const std::string& dir) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((to_wide(dir) + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = data.cFileName;
        // Following these entries would recurse without end. Here continue jumps to the
        // FindNextFileW condition, so the search still advances.
        if (name == L"." || name == L"..") continue;
        const std::string child = dir + "\\" + to_utf8(name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          remove_tree(child);
        } else {
          DeleteFileW(to_wide(child).c_str());
        }
      } while (FindNextFileW(find, &data));
      // The search handle is closed before the directory it was reading is removed.
      FindClose(find);
    }
    RemoveDirectoryW(to_wide(dir).c_str());
  }
  // Binary mode keeps line endings as stored, so comparisons are byte for byte. A file that cannot
  // be opened reads as an empty string.
  static std::string read(const std::string& file) {
    std::ifstream in(std::filesystem::path(to_wide(file)), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the next call opens it. The parent folder must already exist.
  static void write(const std::string& file, const std::string& bytes) {
    std::ofstream(std::filesystem::path(to_wide(file)), std::ios::binary) << bytes;
  }
  // True for directories as well as files.
  static bool exists(const std::string& p) {
    return GetFileAttributesW(to_wide(p).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  Win32FileSystem fs;
  std::string roaming, folder, path;
};

Config sample(std::uint32_t version) {
  Config c;
  c.version = version;
  Workspace w;
  w.id = "dev";
  // The UTF-8 bytes of "Dév", so a round trip also covers text outside ASCII.
  w.name = "D\xC3\xA9v";
  c.workspaces.push_back(w);
  return c;
}

// A missing file is a normal start: no message, saves allowed, and loading creates nothing. The
// folder appears only with the first save.
TEST_F(WinStoreTest, FirstStartThenFirstSaveCreatesFolderAndFile) {
  LoadResult loaded = load_config(fs);
  EXPECT_EQ(loaded.path, path);
  EXPECT_TRUE(loaded.saves_allowed);
  EXPECT_FALSE(loaded.message);
  EXPECT_FALSE(exists(folder));
  AppState state(fs, std::move(loaded));
  ASSERT_TRUE(save_config(state, sample(1)).ok());
  EXPECT_EQ(read(path), config_to_pretty_json(sample(1)));
  EXPECT_FALSE(exists(path + ".tmp"));
  EXPECT_EQ(load_config(fs).config, sample(1));
}

TEST_F(WinStoreTest, SaveReplacesTheFileByRename) {
  CreateDirectoryW(to_wide(folder).c_str(), nullptr);
  write(path, config_to_pretty_json(sample(1)));
  AppState state(fs, load_config(fs));
  ASSERT_TRUE(state
                  .change([](Config& c) {
                    c.version = 7;
                    return Status{};
                  })
                  .ok());
  EXPECT_EQ(read(path), config_to_pretty_json(sample(7)));
  EXPECT_FALSE(exists(path + ".tmp"));
}

// The broken text ends after the bracket on its second line: two spaces, twelve characters for the
// quoted key, a colon, a space and the bracket make column 17. The backup is checked before
// saving, which shows that loading made it and replaced the older one.
TEST_F(WinStoreTest, BrokenFileIsBackedUpAndReplacedByTheFirstSave) {
  CreateDirectoryW(to_wide(folder).c_str(), nullptr);
  write(path, "{\"version\": 1,\n  \"workspaces\": [");
  write(path + ".bak", "older backup");
  LoadResult loaded = load_config(fs);
  ASSERT_TRUE(loaded.message);
  EXPECT_EQ(*loaded.message,
            "Could not read workspaces.json (EOF while parsing a list at line 2 column 17). A "
            "backup was saved as workspaces.json.bak.");
  EXPECT_EQ(read(path + ".bak"), "{\"version\": 1,\n  \"workspaces\": [");
  AppState state(fs, std::move(loaded));
  ASSERT_TRUE(save_config(state, Config{}).ok());
  EXPECT_EQ(read(path), config_to_pretty_json(Config{}));
}

// Directories under both names make the read and the backup fail. With no copy of the old content
// kept, saving is refused.
TEST_F(WinStoreTest, DirectoryInPlaceOfTheFileAndTheBackupForbidsSaves) {
  ASSERT_TRUE(CreateDirectoryW(to_wide(folder).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(to_wide(path).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(to_wide(path + ".bak").c_str(), nullptr));
  LoadResult loaded = load_config(fs);
  EXPECT_FALSE(loaded.saves_allowed);
  ASSERT_TRUE(loaded.message);
  EXPECT_EQ(loaded.message->rfind("Could not read workspaces.json (", 0), 0u) << *loaded.message;
  EXPECT_NE(loaded.message->find("). Backing it up to workspaces.json.bak also failed ("),
            std::string::npos)
      << *loaded.message;
  // Cuts the message just after the parenthesis that closes the first error, so only the read
  // error's tail is tested and the backup error cannot satisfy the check.
  EXPECT_TRUE(ends_with_os_error(loaded.message->substr(0, loaded.message->find("). Back") + 1)))
      << *loaded.message;

  AppState state(fs, std::move(loaded));
  // The callback itself succeeds, so the refusal can only come from the state.
  auto refused = state.change([](Config&) { return Status{}; });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, kSavesRefused);
  EXPECT_FALSE(exists(path + ".tmp"));
}

TEST_F(WinStoreTest, DirectoryInPlaceOfTheFileFailsTheSaveAndKeepsTheTemporaryFile) {
  ASSERT_TRUE(CreateDirectoryW(to_wide(folder).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(to_wide(path).c_str(), nullptr));
  // Built directly with saves allowed, so the attempt gets as far as replacing the target instead
  // of being refused up front.
  AppState state(fs, path, Config{}, true);
  auto r = state.change([](Config& c) {
    c.version = 3;
    return Status{};
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message.rfind("Could not save workspaces.json: ", 0), 0u)
      << r.error().message;
  EXPECT_TRUE(ends_with_os_error(r.error().message)) << r.error().message;
  Config saved;
  saved.version = 3;
  EXPECT_EQ(read(path + ".tmp"), config_to_pretty_json(saved));
  // The failed change is not kept in memory: the version stays 1 although the temporary file holds
  // 3.
  EXPECT_EQ(state.read([](const Config& c) { return c.version; }), 1u);
}

TEST_F(WinStoreTest, FileInPlaceOfTheFolderFailsTheSave) {
  write(folder, "not a folder");
  AppState state(fs, path, Config{}, true);
  auto r = save_config(state, Config{});
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(ends_with_os_error(r.error().message)) << r.error().message;
}

TEST_F(WinStoreTest, ReadsAFileThatAnotherProgramHoldsOpen) {
  CreateDirectoryW(to_wide(folder).c_str(), nullptr);
  write(path, config_to_pretty_json(sample(4)));
  // Sharing has to agree both ways: this handle permits other readers, and read_file must share
  // writing because this handle already has write access.
  HANDLE other = CreateFileW(to_wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(load_config(fs).config, sample(4));
  CloseHandle(other);
}

TEST_F(WinStoreTest, EnvironmentAndMissingPaths) {
  EXPECT_EQ(fs.environment("APPDATA"), roaming);
  EXPECT_FALSE(fs.environment("CORVELLA_SURELY_NOT_SET"));
  auto missing = fs.read_file(roaming + "\\nothing\\here.json");
  ASSERT_FALSE(missing.ok());
  // Code 3 means a folder on the way is missing; code 2 below means the folder exists but the file
  // does not.
  EXPECT_EQ(missing.error().code, 3u);
  EXPECT_TRUE(ends_with_os_error(missing.error().text));
  auto absent = fs.read_file(roaming + "\\here.json");
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error().code, 2u);
}

}  // namespace
}  // namespace corvella::win

namespace corvella::win {
namespace {

TEST_F(WinStoreTest, RenameThroughAHandleReplacesTheTarget) {
  const std::string from = roaming + "\\a.tmp";
  const std::string to = roaming + "\\a.json";
  write(from, "new");
  write(to, "old");
  auto r = fs.rename_by_handle(from, to);
  // Wine 8 does not know FileRenameInfoEx and answers invalid parameter; Windows 10 does.
  if (!r.ok() && r.error().code == ERROR_INVALID_PARAMETER) GTEST_SKIP() << r.error().text;
  ASSERT_TRUE(r.ok()) << r.error().text;
  EXPECT_EQ(read(to), "new");
  EXPECT_FALSE(exists(from));
}

}  // namespace
}  // namespace corvella::win
