#pragma once
// The system folders of this Windows installation, where the programs that come with Windows
// lie (explorer.exe, cmd.exe, powershell.exe, wsl.exe). Those are started by their full path
// there, never by a name that the search would look for in the current folder or on PATH.

#include <string>
#include <string_view>

#include "desktop/desktop.hpp"

namespace corvella::win {

// GetSystemWindowsDirectoryW and GetSystemDirectoryW; a folder that cannot be read is empty.
SystemFolders system_folders();

// The full path of a system program in its folder; empty when that folder cannot be read.
std::wstring system_program(ProgramFolder folder, std::string_view file);

}  // namespace corvella::win
