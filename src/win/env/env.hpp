#pragma once
// Snapshots of the desktop around the windows: processes, Explorer folders, the owners of
// pseudo-console windows, and the foreground tracker. The ProbeCache (desktop/desktop.hpp)
// decides when a snapshot is taken; these take one each time they are called.

// clang-format off
#include <windows.h>
#include <exdisp.h>
// clang-format on

#include <optional>
#include <vector>

#include "desktop/desktop.hpp"
#include "win/base/owners.hpp"

namespace corvella::win {

// Toolhelp snapshot with full image paths and creation times; empty when it cannot be made.
std::vector<ProcessEntry> snapshot_processes();

// One entry per Explorer tab showing a file-system folder (IShellWindows); empty when the
// collection cannot be made (as under Wine). Needs COM on the calling thread.
std::vector<ExplorerWindow> snapshot_explorer_windows();
// The entry of one index of the collection, or none for a skipped index.
std::optional<ExplorerWindow> explorer_window_at(IShellWindows* windows, long index);

// Every PseudoConsoleWindow with an owner and a process id, in EnumWindows order.
std::vector<ConsoleOwner> console_owners();

// The WINEVENTPROC of the foreground hook: gathers the window's facts, calls
// record_foreground. Never throws.
void CALLBACK foreground_hook_proc(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object,
                                   LONG child, DWORD thread, DWORD time);
// Feeds one window through the same gathering as the hook.
void record_foreground_window(HWND hwnd);
// Installs the hook (EVENT_SYSTEM_FOREGROUND, out of context, skipping this process) on the
// calling thread, whose message loop then delivers the events, and records the current
// foreground window once. The hook stays while its owner lives; empty on failure (the
// caller reports it with GetLastError).
unique_hwineventhook install_foreground_hook();

}  // namespace corvella::win
