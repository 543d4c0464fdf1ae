/*
 * Turns UTF-8 paths into wide strings and carries out each file operation with direct Win32 calls.
 * No state is kept between calls, and opened handles belong to unique_hfile, so they close on
 * every return. Failed operations come back as FsError values, while environment and is_directory
 * fold failure into their plain results. A replacing save takes two calls: write_file flushes the
 * bytes under a temporary name, then a rename moves that file over the target.
 */
#include "win/store/win32_file_system.hpp"

#include <windows.h>

#include <cstring>
#include <vector>

#include "win/base/error.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"

namespace corvella::win {
namespace {

FsError fs_error(DWORD code) { return FsError{code, error_from_code(code).text()}; }
// Must run right after the failed call, before another API call changes the thread's last error.
// In a return statement it is evaluated before a local unique_hfile closes its handle.
Unexpected<FsError> last_fs_error() { return fs_fail(fs_error(GetLastError())); }

}  // namespace

std::optional<std::string> Win32FileSystem::environment(std::string_view name) {
  const std::wstring wname = to_wide(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    // A zero length can mean an empty value or a failure, so the error is cleared first to tell
    // them apart.
    SetLastError(0);
    const DWORD n =
        GetEnvironmentVariableW(wname.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // On success n leaves out the terminator; when the buffer is too small it is the needed size
    // with the terminator. A value of 300 units gives 301, the buffer grows to 301, and the next
    // pass returns 300. Looping also covers a value that grows between calls.
    if (n < buffer.size()) return to_utf8(std::wstring_view(buffer.data(), n));
    buffer.resize(n);
  }
}

FsResult<std::string> Win32FileSystem::read_file(const std::string& path) {
  unique_hfile file(CreateFileW(to_wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return last_fs_error();
  std::string bytes;
  // The size only reserves memory. The loop reads until a read returns nothing, so a file that
  // changes length meanwhile is still read to its end.
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0)
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char chunk[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return last_fs_error();
    if (got == 0) return bytes;
    bytes.append(chunk, got);
  }
}

FsStatus Win32FileSystem::copy_file(const std::string& from, const std::string& to) {
  // No COPY_FILE_FAIL_IF_EXISTS: an older backup is replaced.
  if (!CopyFileExW(to_wide(from).c_str(), to_wide(to).c_str(), nullptr, nullptr, nullptr, 0))
    return last_fs_error();
  return {};
}

FsStatus Win32FileSystem::create_directory(const std::string& path) {
  if (!CreateDirectoryW(to_wide(path).c_str(), nullptr)) return last_fs_error();
  return {};
}

bool Win32FileSystem::is_directory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FsStatus Win32FileSystem::write_file(const std::string& path, std::string_view bytes) {
  unique_hfile file(CreateFileW(to_wide(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return last_fs_error();
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so larger buffers go out in pieces of at most 1 GiB.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (!WriteFile(file.get(), bytes.data(), want, &put, nullptr)) return last_fs_error();
    // A successful write of zero bytes would otherwise loop forever. Code 0 marks that no system
    // error lies behind it.
    if (put == 0) return fs_fail(FsError{0, "failed to write whole buffer"});
    bytes.remove_prefix(put);
  }
  // On the disk before the rename makes it the workspaces file.
  if (!FlushFileBuffers(file.get())) return last_fs_error();
  return {};
}

FsStatus Win32FileSystem::rename_replace(const std::string& from, const std::string& to) {
  if (!MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    return last_fs_error();
  return {};
}

FsStatus Win32FileSystem::rename_by_handle(const std::string& from, const std::string& to) {
  // Renaming through a handle needs DELETE access. The flags let the handle open a directory, and
  // open a link itself rather than what it points to.
  unique_hfile file(CreateFileW(
      to_wide(from).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return last_fs_error();
  const std::wstring target = to_wide(to);
  const std::size_t name_bytes = target.size() * sizeof(wchar_t);
  // The structure already holds one name unit, so the zeroed buffer leaves room for a terminator.
  // FileNameLength counts bytes without it: a 9-unit target gives 18.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, target.data(), name_bytes);
  // FileRenameInfoEx (22): the mingw headers declare it only for newer targets.
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  if (!SetFileInformationByHandle(file.get(), kFileRenameInfoEx, info,
                                  static_cast<DWORD>(buffer.size())))
    return last_fs_error();
  return {};
}

}  // namespace corvella::win
