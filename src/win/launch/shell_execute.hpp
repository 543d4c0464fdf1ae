#pragma once
// Starting programs, documents and URLs through the Windows shell.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "desktop/desktop.hpp"

namespace corvella::win {

// ShellExecuteW with the verb "runas" (Required) or "open", SW_SHOWNORMAL. A result of 32 or
// less becomes its text ("not found", "administrator access was declined", ...). Here and in
// the road through the desktop shell, a program of a system folder is given by its full path.
corvella::Status shell_execute(const LaunchSpec& launch, Elevation elevation);

// Asks the desktop shell (Explorer) to start the program, so that it runs with the desktop's
// rights instead of this process's. S_OK, or the HRESULT of the step that failed (Wine has no
// shell windows: REGDB_E_CLASSNOTREG at the first step).
HRESULT shell_execute_unelevated(const LaunchSpec& launch);

// The elevation rule of every start: Required (admin items) through "runas" only; otherwise,
// when this program runs elevated, first through the desktop shell, and on any failure of
// that road through a plain ShellExecuteW.
corvella::Status start_spec(const LaunchSpec& launch, Elevation elevation);

// The full path of the program registered for the "http" protocol, read into a buffer grown
// until it fits; none on any other failure.
std::optional<std::string> default_browser(std::size_t initial_units = 260);

// The full path of the program that opens files of this extension (".txt"); none when none is
// registered or on any failure.
std::optional<std::string> associated_program(std::string_view extension);

}  // namespace corvella::win
