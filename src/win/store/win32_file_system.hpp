#pragma once
// The store's FileSystem over the Win32 file API. Errors carry the last-error code and read
// "{system message} (os error {code})".

#include "store/file_system.hpp"

namespace corvella::win {

class Win32FileSystem : public FileSystem {
 public:
  std::optional<std::string> environment(std::string_view name) override;
  FsResult<std::string> read_file(const std::string& path) override;
  FsStatus copy_file(const std::string& from, const std::string& to) override;
  FsStatus create_directory(const std::string& path) override;
  bool is_directory(const std::string& path) override;
  FsStatus write_file(const std::string& path, std::string_view bytes) override;
  FsStatus rename_replace(const std::string& from, const std::string& to) override;
  FsStatus rename_by_handle(const std::string& from, const std::string& to) override;
};

}  // namespace corvella::win
