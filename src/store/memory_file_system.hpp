#pragma once
// A FileSystem in memory for tests of the store and of its callers: folders and files by
// exact path (backslashes), Windows' error codes for missing and misplaced things, and
// failures injected per operation and path.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/file_system.hpp"

namespace corvella {

class MemoryFileSystem : public FileSystem {
 public:
  enum class Op { Read, Copy, CreateDirectory, Write, Rename, RenameByHandle };

  MemoryFileSystem() = default;

  void set_env(std::string name, std::optional<std::string> value);
  void add_directory(const std::string& path);                  // and every folder above it
  void add_file(const std::string& path, std::string content);  // folders above included
  bool exists(const std::string& path) const { return entries_.count(path) != 0; }
  std::optional<std::string> content(const std::string& path) const;
  // The next `op` on `path` (the target for copies and renames) fails with `error`, every time.
  void fail(Op op, const std::string& path, FsError error);
  void clear_failures() { failures_.clear(); }
  // The operations done so far, as "write C:\x.tmp", "rename C:\x.tmp -> C:\x", ...
  const std::vector<std::string>& log() const { return log_; }

  static FsError os_error(std::uint32_t code);  // "error {code} (os error {code})"

  std::optional<std::string> environment(std::string_view name) override;
  FsResult<std::string> read_file(const std::string& path) override;
  FsStatus copy_file(const std::string& from, const std::string& to) override;
  FsStatus create_directory(const std::string& path) override;
  bool is_directory(const std::string& path) override;
  FsStatus write_file(const std::string& path, std::string_view bytes) override;
  FsStatus rename_replace(const std::string& from, const std::string& to) override;
  FsStatus rename_by_handle(const std::string& from, const std::string& to) override;

 private:
  struct Entry {
    bool directory = false;
    std::string content;
  };
  std::optional<FsError> injected(Op op, const std::string& path) const;
  bool parent_exists(const std::string& path) const;
  FsStatus rename(const std::string& from, const std::string& to);

  std::map<std::string, std::optional<std::string>> env_;
  std::map<std::string, Entry> entries_;
  std::map<std::pair<Op, std::string>, FsError> failures_;
  std::vector<std::string> log_;
};

// Whether `m` is locked, as another thread finds it: for the tests that a save runs under
// AppState's lock (a thread must not try a lock that it may hold itself).
bool is_locked(std::mutex& m);

}  // namespace corvella
