#pragma once
// The page's file and folder picker: IFileOpenDialog, modal, on the main thread (which is
// apartment-threaded).

#include <windows.h>

#include <optional>
#include <string>

#include "bridge/command_handler.hpp"
#include "win/base/error.hpp"

namespace corvella::win {

// The chosen file-system path; nothing when the user cancelled; the error of the step that
// failed otherwise (no dialog, a dialog that could not be shown, no result). The dialog is
// owned by `owner`: it stays in front of that window and keeps input from it while it is up.
WinResult<std::optional<std::string>> pick_path(HWND owner, const bridge::PickRequest& request);

}  // namespace corvella::win
