#include "store/store.hpp"

#include <fmt/format.h>

#include <utility>

#include "model/json_read.hpp"
#include "model/json_write.hpp"

namespace corvella {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// "C:", "C:\", "\" and "": nothing above them to create.
bool is_root(std::string_view p) {
  if (p.empty()) return true;
  if (p.size() == 1 && is_separator(p[0])) return true;
  if (p.size() == 2 && p[1] == ':') return true;
  return p.size() == 3 && p[1] == ':' && is_separator(p[2]);
}

// The folder that holds `path`, or empty when it has none (a bare name or a root).
std::string parent_of(std::string_view path) {
  const auto at = path.find_last_of("\\/");
  if (at == std::string_view::npos) return {};
  std::string parent(path.substr(0, at));
  if (parent.empty()) return std::string(path.substr(0, 1));  // "\x" lies in the root
  if (parent.size() == 2 && parent[1] == ':') parent += path[at];
  return parent;
}

// Creates the folder and every missing one above it; an existing folder is no error.
FsStatus create_directories(FileSystem& fs, const std::string& dir) {
  if (is_root(dir)) return {};
  auto made = fs.create_directory(dir);
  if (made.ok()) return {};
  const auto code = made.error().code;
  if (code == os_code::kPathNotFound || code == os_code::kFileNotFound) {
    const std::string parent = parent_of(dir);
    if (parent.empty() || is_root(parent)) return made;
    if (auto up = create_directories(fs, parent); !up.ok()) return up;
    made = fs.create_directory(dir);
    if (made.ok()) return {};
  }
  if (fs.is_directory(dir)) return {};
  return made;
}

// Only a file or folder that is not there makes a first start. A drive or share that cannot
// be reached (15, 53, 67) may still hold the file: treating it as new would let the first
// save replace a file that was merely out of reach, so it goes the way of an unreadable file.
bool means_first_start(std::uint32_t code) {
  return code == os_code::kFileNotFound || code == os_code::kPathNotFound;
}

}  // namespace

std::string store_path_in(std::string_view appdata) {
  std::string path(appdata);
  for (std::string_view part : {"Corvella", "workspaces.json"}) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += part;
  }
  return path;
}

std::string store_path(FileSystem& fs) {
  return store_path_in(fs.environment("APPDATA").value_or(""));
}

std::string path_with_suffix(std::string_view path, std::string_view suffix) {
  std::string out(path);
  out += '.';
  out += suffix;
  return out;
}

LoadResult load_config(FileSystem& fs) {
  LoadResult result;
  result.path = store_path(fs);
  std::string reason;
  auto bytes = fs.read_file(result.path);
  if (bytes.ok()) {
    auto config = read_config(*bytes);
    if (config.ok()) {
      result.config = std::move(config).value();
      return result;
    }
    reason = config.error().message;
  } else {
    if (means_first_start(bytes.error().code)) return result;
    reason = bytes.error().text;
  }
  // The file is there but cannot be used: keep a copy of its bytes before anything may
  // overwrite it, and start empty.
  auto copied = fs.copy_file(result.path, path_with_suffix(result.path, "bak"));
  if (copied.ok()) {
    result.message = fmt::format(
        "Could not read workspaces.json ({}). A backup was saved as workspaces.json.bak.", reason);
  } else {
    result.saves_allowed = false;
    result.message = fmt::format(
        "Could not read workspaces.json ({}). Backing it up to workspaces.json.bak also failed "
        "({}); changes cannot be saved until the file is fixed or removed and Corvella is "
        "restarted.",
        reason, copied.error().text);
  }
  return result;
}

Status save_config(const AppState& state, const Config& config) {
  FileSystem& fs = state.files();
  const std::string& path = state.path();
  if (const std::string parent = parent_of(path); !parent.empty()) {
    if (auto made = create_directories(fs, parent); !made.ok()) return fail(made.error().text);
  }
  const std::string tmp = path_with_suffix(path, "tmp");
  // The temporary file is flushed before the rename, so that a power loss leaves either the
  // old file or the whole new one, never an empty or torn workspaces.json.
  if (auto written = fs.write_file(tmp, config_to_pretty_json(config)); !written.ok())
    return fail(written.error().text);
  auto renamed = fs.rename_replace(tmp, path);
  if (renamed.ok()) return {};
  if (renamed.error().code != os_code::kAccessDenied) return fail(renamed.error().text);
  // Denied, as when another program holds the file open without sharing delete: a rename
  // through a handle with POSIX semantics can still replace it.
  auto again = fs.rename_by_handle(tmp, path);
  if (again.ok()) return {};
  if (again.error().code == os_code::kDirectoryNotEmpty) return fail(again.error().text);
  return fail(renamed.error().text);
}

Status AppState::change(const std::function<Status(Config&)>& f) {
  if (!saves_allowed_) return fail(std::string(kSavesRefused));
  std::shared_ptr<Config> replaced;  // freed after the lock is released
  std::lock_guard lock(mutex_);
  auto next = std::make_shared<Config>(*config_);
  if (auto changed = f(*next); !changed.ok()) return changed;
  if (auto saved = save_config(*this, *next); !saved.ok())
    return fail(fmt::format("Could not save workspaces.json: {}", saved.error().message));
  replaced = std::exchange(config_, std::move(next));
  return {};
}

}  // namespace corvella
