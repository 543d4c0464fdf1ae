/*
 * Keeps files and folders in one map keyed by the path string as given, so two spellings of a path
 * are two entries. The logged operations share one order: append to the log, return an injected
 * failure if one matches, check the entries, and only then change them. A failed operation thus
 * still shows in the log but leaves the entries as they were. The setup calls add_directory and
 * add_file bypass both the log and the injected failures.
 */
#include "store/memory_file_system.hpp"

#include <fmt/format.h>

#include <thread>

namespace corvella {
namespace {

// Cuts at the last separator of either kind and drops it: "C:\a\b" gives "C:\a", "C:\a" gives
// "C:", and a bare name gives an empty string.
std::string parent(const std::string& path) {
  const auto at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

}  // namespace

FsError MemoryFileSystem::os_error(std::uint32_t code) {
  return FsError{code, fmt::format("error {} (os error {})", code, code)};
}

// A nullopt value is stored as it is, and environment() then answers as for a name that was never
// set.
void MemoryFileSystem::set_env(std::string name, std::optional<std::string> value) {
  env_[std::move(name)] = std::move(value);
}

void MemoryFileSystem::add_directory(const std::string& path) {
  // The recursion stops at an empty path or a drive such as "C:". Neither gets an entry, so
  // parent_exists has to accept both without a lookup.
  if (path.empty() || (path.size() == 2 && path[1] == ':')) return;
  add_directory(parent(path));
  entries_[path].directory = true;
}

void MemoryFileSystem::add_file(const std::string& path, std::string content) {
  add_directory(parent(path));
  entries_[path] = Entry{false, std::move(content)};
}

// A folder and a missing path both give nullopt. Nothing is logged, so a test can look at files
// without disturbing the sequence it compares.
std::optional<std::string> MemoryFileSystem::content(const std::string& path) const {
  auto it = entries_.find(path);
  if (it == entries_.end() || it->second.directory) return std::nullopt;
  return it->second.content;
}

void MemoryFileSystem::fail(Op op, const std::string& path, FsError error) {
  // A second failure for the same operation and path replaces the first.
  failures_[{op, path}] = std::move(error);
}

std::optional<FsError> MemoryFileSystem::injected(Op op, const std::string& path) const {
  auto it = failures_.find({op, path});
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

bool MemoryFileSystem::parent_exists(const std::string& path) const {
  const std::string p = parent(path);
  if (p.empty() || (p.size() == 2 && p[1] == ':')) return true;
  auto it = entries_.find(p);
  return it != entries_.end() && it->second.directory;
}

std::optional<std::string> MemoryFileSystem::environment(std::string_view name) {
  auto it = env_.find(std::string(name));
  return it == env_.end() ? std::nullopt : it->second;
}

FsResult<std::string> MemoryFileSystem::read_file(const std::string& path) {
  log_.push_back("read " + path);
  if (auto e = injected(Op::Read, path)) return fs_fail(*e);
  auto it = entries_.find(path);
  // The code tells a missing file from a missing folder: reading "C:\a\x" gives kPathNotFound
  // while "C:\a" has no entry, and kFileNotFound once it is a folder.
  if (it == entries_.end())
    return fs_fail(os_error(parent_exists(path) ? os_code::kFileNotFound : os_code::kPathNotFound));
  if (it->second.directory) return fs_fail(os_error(os_code::kAccessDenied));
  return it->second.content;
}

FsStatus MemoryFileSystem::copy_file(const std::string& from, const std::string& to) {
  log_.push_back("copy " + from + " -> " + to);
  if (auto e = injected(Op::Copy, to)) return fs_fail(*e);
  auto src = entries_.find(from);
  if (src == entries_.end() || src->second.directory)
    return fs_fail(
        os_error(src == entries_.end() ? os_code::kFileNotFound : os_code::kAccessDenied));
  if (!parent_exists(to)) return fs_fail(os_error(os_code::kPathNotFound));
  auto dst = entries_.find(to);
  if (dst != entries_.end() && dst->second.directory)
    return fs_fail(os_error(os_code::kAccessDenied));
  // This may insert a new entry, but insertion into a std::map leaves iterators valid, so src can
  // still be read.
  entries_[to] = src->second;
  return {};
}

FsStatus MemoryFileSystem::create_directory(const std::string& path) {
  log_.push_back("mkdir " + path);
  if (auto e = injected(Op::CreateDirectory, path)) return fs_fail(*e);
  // An existing file and an existing folder give the same code here; create_directories in the
  // store calls is_directory to tell them apart.
  if (entries_.count(path)) return fs_fail(os_error(os_code::kAlreadyExists));
  if (!parent_exists(path)) return fs_fail(os_error(os_code::kPathNotFound));
  entries_[path].directory = true;
  return {};
}

bool MemoryFileSystem::is_directory(const std::string& path) {
  auto it = entries_.find(path);
  return it != entries_.end() && it->second.directory;
}

FsStatus MemoryFileSystem::write_file(const std::string& path, std::string_view bytes) {
  log_.push_back("write " + path);
  if (auto e = injected(Op::Write, path)) return fs_fail(*e);
  if (!parent_exists(path)) return fs_fail(os_error(os_code::kPathNotFound));
  auto it = entries_.find(path);
  if (it != entries_.end() && it->second.directory)
    return fs_fail(os_error(os_code::kAccessDenied));
  entries_[path] = Entry{false, std::string(bytes)};
  return {};
}

// The common part of both public renames, which log and look up their own injected failure first.
// An existing file at the target is replaced, a folder there is refused.
FsStatus MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  auto src = entries_.find(from);
  if (src == entries_.end()) return fs_fail(os_error(os_code::kFileNotFound));
  auto dst = entries_.find(to);
  if (dst != entries_.end() && dst->second.directory)
    return fs_fail(os_error(os_code::kAccessDenied));
  // The entry is taken out before the erase destroys it, and erased before the insert, so that
  // renaming a path to itself keeps the entry.
  Entry moved = std::move(src->second);
  entries_.erase(src);
  entries_[to] = std::move(moved);
  return {};
}

FsStatus MemoryFileSystem::rename_replace(const std::string& from, const std::string& to) {
  log_.push_back("rename " + from + " -> " + to);
  if (auto e = injected(Op::Rename, to)) return fs_fail(*e);
  return rename(from, to);
}

FsStatus MemoryFileSystem::rename_by_handle(const std::string& from, const std::string& to) {
  log_.push_back("rename-by-handle " + from + " -> " + to);
  if (auto e = injected(Op::RenameByHandle, to)) return fs_fail(*e);
  return rename(from, to);
}

bool is_locked(std::mutex& m) {
  bool locked = true;
  // The join comes before locked is read, so the plain bool needs no synchronisation of its own.
  std::thread([&] {
    if (m.try_lock()) {
      locked = false;
      m.unlock();
    }
  }).join();
  return locked;
}

}  // namespace corvella
