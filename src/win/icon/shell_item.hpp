#pragma once
// The shell item of an installed Store app, by its AppUserModelID: what the shell parses from
// "shell:AppsFolder\{app id}". Used for the app's icon, and by the desktop probe for the
// app's display name.
//
// The caller has COM initialised on its thread. An empty app id gives none (it would name the
// apps folder itself). Under Wine the parse succeeds even for apps that do not exist.

// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

#include <string_view>

#include "win/base/owners.hpp"

namespace corvella::win {

com_ptr<IShellItem> store_app_shell_item(std::string_view app_id);

}  // namespace corvella::win
