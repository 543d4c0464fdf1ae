#pragma once
// Probes that look into one other process or window. Stateless; any thread. The rules they
// apply live in desktop/process_rules.hpp; here are only the calls.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "desktop/desktop.hpp"
#include "win/base/error.hpp"

namespace corvella::win {

// QueryFullProcessImageNameW (Win32 form), with a buffer grown until the path fits; empty on
// any other failure.
std::string process_image_path(HANDLE process, std::size_t initial_units = 260);

// Whether the process's token is elevated; the HRESULT error of OpenProcessToken or
// GetTokenInformation otherwise (E_ACCESSDENIED for an elevated process seen from below).
WinResult<bool> is_elevated(HANDLE process);
// is_elevated of this process; none when its token cannot be read.
std::optional<bool> own_process_elevated();

// OpenProcess for query, then is_elevated: the raw outcome for capture's admin flag.
ProcessElevation process_elevation(DWORD pid);

// The AppUserModelID of a window, trimmed of white space; none when the window has no
// property store, no such property, or a blank one. Needs COM on the calling thread.
std::optional<std::string> window_app_id(HWND window);

// The current directory of another 64-bit process, read from its PEB.
ProbeResult<std::string> process_cwd(DWORD pid);
// The full command line of another process (ProcessCommandLineInformation).
ProbeResult<std::string> process_command_line(DWORD pid);
// The command line as another 64-bit process keeps it in its PEB, where the information
// class above is missing (Wine answers it with STATUS_INVALID_INFO_CLASS).
ProbeResult<std::string> process_command_line_from_peb(DWORD pid);
// The first of the two that can be read; none when neither can.
std::optional<std::string> any_command_line(DWORD pid);

// The shared error rules of the probes above.
ProbeError classify_process_error(HANDLE process, std::uint32_t hresult);
ProbeResult<void> query_process_information(HANDLE process, ULONG information_class, void* buffer,
                                            ULONG length);
ProbeResult<void> read_process_memory(HANDLE process, std::uint64_t address,
                                      std::span<std::byte> buffer);

}  // namespace corvella::win
