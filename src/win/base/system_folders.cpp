#include "win/base/system_folders.hpp"

#include <windows.h>

#include "win/base/buffer.hpp"
#include "win/base/text.hpp"

namespace corvella::win {
namespace {

// Both calls answer the length without the NUL, or the size needed with it, or 0.
template <class Get>
std::string folder(Get get) {
  auto path = read_growing([&](wchar_t* buffer, std::size_t capacity) {
    const UINT n = get(buffer, static_cast<UINT>(capacity));
    if (n == 0) return Fill{Fill::Failed, 0};
    if (n >= capacity) return Fill{Fill::TooSmall, n};
    return Fill{Fill::Done, n};
  });
  return path ? to_utf8(*path) : std::string();
}

}  // namespace

SystemFolders system_folders() {
  return {folder(GetSystemWindowsDirectoryW), folder(GetSystemDirectoryW)};
}

std::wstring system_program(ProgramFolder folder, std::string_view file) {
  return to_wide(program_path({std::string(file), "", std::nullopt, folder}, system_folders()));
}

}  // namespace corvella::win
