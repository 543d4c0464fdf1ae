/*
 * Finds a module's path by fitting GetModuleFileNameW to the loop of read_growing.
 */
#include "win/base/module_path.hpp"

#include "win/base/buffer.hpp"

namespace corvella::win {

std::optional<std::wstring> module_path(HMODULE module, std::size_t initial_units) {
  return read_growing(
      [module](wchar_t* buffer, std::size_t capacity) {
        const DWORD n = GetModuleFileNameW(module, buffer, static_cast<DWORD>(capacity));
        if (n == 0) return Fill{Fill::Failed, 0};
        // The call never says how much it needs, so 0 leaves the loop to double the buffer: 4, 8,
        // 16.
        if (n >= capacity) return Fill{Fill::TooSmall, 0};  // truncated
        return Fill{Fill::Done, n};
      },
      initial_units);
}

}  // namespace corvella::win
