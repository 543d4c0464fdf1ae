#pragma once
// What to start for an item, and the command lines handed to cmd.exe, PowerShell, wsl.exe,
// wt.exe, explorer.exe and the browsers. These texts are an external interface: each program's
// own argument conventions decide them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop.hpp"
#include "model/model.hpp"

namespace corvella {

// The start request of an item; none for url items (they go through browser_launch_specs).
std::optional<LaunchSpec> launch_spec(const Item& item);

// A folder path for a command line, before quoting: trailing backslashes go, a drive root keeps
// "\." (C:\ gives C:\.), a path of backslashes only gives "\.", an empty path stays empty.
std::string folder_arg(std::string_view path);

// Whether a folder item's path may reach Explorer's command line: not when it begins with
// "/" (Explorer would read it as a switch, /select,... or /root,...) or holds a double quote
// (it would end the quoted argument; no Windows path holds one). Such a path, which only a
// hand-edited file can hold, starts nothing.
bool is_folder_path(std::string_view path);

// The arguments of cmd, powershell or pwsh started for a console item. cmd gets the command
// unquoted inside /s /k "..."; PowerShell gets it base64-encoded as UTF-16LE, so no character
// of it is ever parsed by a command line.
std::string shell_args(ShellKind shell, std::string_view command);

// wt.exe reads ";" as its own command separator: each one becomes "\;".
std::string escape_wt_semicolons(std::string_view text);

// The wt.exe arguments of a terminal item: "-w new", then one new-tab per tab joined by " ; ".
std::string terminal_params(const std::vector<TerminalTab>& tabs);

// How to open these URLs (at least one) with the default browser at `browser`: one process with
// its new-window flag for the browsers that take several URLs, else one shell open per URL.
std::vector<LaunchSpec> browser_launch_specs(std::string_view browser,
                                             const std::vector<std::string>& urls);

// A url item may only start a web address: its trimmed text begins with "http://" or
// "https://" (ASCII case-insensitive). Anything else could become a browser switch or a
// program to run, so it is refused. Gives the address without its surrounding white space.
std::optional<std::string> web_address(std::string_view url);

// The text of a failing ShellExecuteW result (a value of 32 or less).
std::string shell_execute_error_text(long long value, bool runas);

}  // namespace corvella
