#pragma once
// The page's file and folder picker: IFileOpenDialog, modal, on the main thread (which is
// apartment-threaded).

#include <windows.h>

#include <optional>
#include <string>

#include "bridge/command_handler.hpp"

namespace corvella::win {

// The chosen file-system path, or nothing when cancelled or when the dialog fails.
std::optional<std::string> pick_path(HWND owner, const bridge::PickRequest& request);

}  // namespace corvella::win
