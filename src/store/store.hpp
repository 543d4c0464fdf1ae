#pragma once
// The workspaces file: where it lies, its load at start (with the backup of a file that
// cannot be read), its atomic save through a temporary file, the shared AppState that holds
// the Config for the whole process, and the ids of new workspaces.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "model/model.hpp"
#include "store/file_system.hpp"

namespace corvella {

// The text of every store command while saves are not allowed.
inline constexpr std::string_view kSavesRefused =
    "workspaces.json could not be read and was not backed up; fix or remove the file, then "
    "restart Corvella.";

// %APPDATA%\Corvella\workspaces.json; "Corvella\workspaces.json" under the current folder
// when APPDATA is unset or empty.
std::string store_path(FileSystem& fs);
std::string store_path_in(std::string_view appdata);
// The path with "." and the suffix appended (workspaces.json.bak, workspaces.json.tmp).
std::string path_with_suffix(std::string_view path, std::string_view suffix);

struct LoadResult {
  std::string path;
  Config config;
  bool saves_allowed = true;
  std::optional<std::string> message;  // shown once as a notification titled "Corvella"
};

// Never fails: a missing file is a first start, an unreadable one is backed up (message A)
// or, when even that fails, left alone with saves forbidden (message B).
LoadResult load_config(FileSystem& fs);

// The shared application state: the path, the Config under one mutex, and whether saves are
// allowed (fixed for the run). Readers copy under the lock; writers go through `change`.
class AppState {
 public:
  AppState(FileSystem& fs, std::string path, Config config, bool saves_allowed)
      : fs_(fs),
        path_(std::move(path)),
        saves_allowed_(saves_allowed),
        config_(std::make_shared<Config>(std::move(config))) {}
  AppState(FileSystem& fs, LoadResult loaded)
      : AppState(fs, std::move(loaded.path), std::move(loaded.config), loaded.saves_allowed) {}

  const std::string& path() const { return path_; }
  bool saves_allowed() const { return saves_allowed_; }
  FileSystem& files() const { return fs_; }

  // Runs `f` on the stored Config under the lock; copy out what you need and return it.
  template <class F>
  auto read(F&& f) const {
    std::lock_guard lock(mutex_);
    return f(static_cast<const Config&>(*config_));
  }

  // The stored Config as it is now, to read after the lock is gone: a stored Config is never
  // changed in place (a change stores a new one), so this costs no copy of the workspaces.
  std::shared_ptr<const Config> snapshot() const {
    std::lock_guard lock(mutex_);
    return config_;
  }

  // The writing discipline: refuse when saves are not allowed; lock; let `f` change a deep
  // copy (its failure ends the change with its own text, nothing is saved); save the copy
  // while still holding the lock; on success it becomes the stored Config, on failure the
  // result is "Could not save workspaces.json: {}" and the stored Config stays as it was.
  Status change(const std::function<Status(Config&)>& f);

  // The lock itself, for callers that need a longer critical section.
  std::mutex& mutex() const { return mutex_; }
  // Only with mutex() held. A snapshot still being read keeps the Config it was given.
  Config& config_locked() {
    if (config_.use_count() > 1) config_ = std::make_shared<Config>(*config_);
    return *config_;
  }

 private:
  FileSystem& fs_;
  const std::string path_;
  const bool saves_allowed_;
  mutable std::mutex mutex_;
  std::shared_ptr<Config> config_;  // never null
};

// Writes the Config in its file form to the state's path: creates the folders, writes
// workspaces.json.tmp (flushed to the disk), then renames it over the file. The caller holds
// the lock and swaps the Config in only on success. Fails with the system error text.
Status save_config(const AppState& state, const Config& config);

// The id slug of a workspace name: letters and digits lower-cased, every other run of
// characters one "-", no "-" at the end.
std::string slugify(std::string_view name);
// The slug (or "workspace"), then "-2", "-3", ... until no workspace of the list has it.
std::string unique_workspace_id(std::string_view name, const std::vector<Workspace>& workspaces);

}  // namespace corvella
