#pragma once
// A captured console command as source text for the console's shell. Restore hands the text
// to cmd or PowerShell, so it must rebuild exactly the arguments that were running: raw
// command-line text would let a `&`, `|`, `%VAR%` or `$(...)` in an argument run as code.

#include <string>
#include <string_view>
#include <vector>

#include "model/model.hpp"

namespace corvella {

// `& 'program' 'arg' ...` with every single quote doubled.
std::string powershell_source(const std::vector<std::string>& args);
// A cmd command line whose arguments the C run-time gives back unchanged once cmd has read
// it: arguments with blanks or cmd metacharacters are quoted, metacharacters left outside
// cmd's quotes are escaped with ^, and every % is kept out of variable expansion.
std::string cmd_source(const std::vector<std::string>& args);

// The command line of a process that runs in a console of `shell`, as that shell's source.
// Empty for an empty line; wsl commands come from the WSL probe and are returned unchanged.
std::string shell_source(ShellKind shell, std::string_view command_line);

}  // namespace corvella
