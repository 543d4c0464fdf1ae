#pragma once
// The file operations the store needs, as one small seam: the Windows layer implements them
// with the Win32 calls (src/win/store), tests with MemoryFileSystem. Paths are Windows paths
// in UTF-8. Every failure carries the system's code, so that the store can tell "not there"
// from "not readable" and retry a refused rename.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace corvella {

// Codes of the system that the store's rules name.
namespace os_code {
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kInvalidDrive = 15;
inline constexpr std::uint32_t kBadNetworkPath = 53;
inline constexpr std::uint32_t kBadNetworkName = 67;
inline constexpr std::uint32_t kDirectoryNotEmpty = 145;
inline constexpr std::uint32_t kAlreadyExists = 183;
}  // namespace os_code

struct FsError {
  std::uint32_t code =
      0;             // 0 for failures that are not the system's ("failed to write whole buffer")
  std::string text;  // as the user sees it: "{system message} (os error {code})"
  friend bool operator==(const FsError&, const FsError&) = default;
};

template <class T>
using FsResult = Result<T, FsError>;
using FsStatus = Result<void, FsError>;

inline Unexpected<FsError> fs_fail(FsError e) { return {std::move(e)}; }

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The value of an environment variable; none when it is not set.
  virtual std::optional<std::string> environment(std::string_view name) = 0;
  // The whole file, opened for reading while others may read, write and delete it.
  virtual FsResult<std::string> read_file(const std::string& path) = 0;
  // Copies a file, replacing an existing target.
  virtual FsStatus copy_file(const std::string& from, const std::string& to) = 0;
  // Creates one folder; fails (with kAlreadyExists) when something has that name already.
  virtual FsStatus create_directory(const std::string& path) = 0;
  virtual bool is_directory(const std::string& path) = 0;
  // Creates or truncates the file, writes every byte, flushes it to the disk and closes it.
  virtual FsStatus write_file(const std::string& path, std::string_view bytes) = 0;
  // Renames, replacing an existing target (a move by name).
  virtual FsStatus rename_replace(const std::string& from, const std::string& to) = 0;
  // Renames through a handle of `from` opened for deletion, replacing the target with POSIX
  // semantics: the second attempt when the first was denied.
  virtual FsStatus rename_by_handle(const std::string& from, const std::string& to) = 0;
};

}  // namespace corvella
