#pragma once
// The file a module of this process was loaded from.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

namespace corvella::win {

// GetModuleFileNameW with a buffer grown until the path fits (the call truncates silently
// and says so only by filling the buffer); none when it fails. Null: the program file.
std::optional<std::wstring> module_path(HMODULE module = nullptr, std::size_t initial_units = 260);

}  // namespace corvella::win
