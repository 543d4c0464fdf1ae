#pragma once
// One argument made safe for a Windows command line, and a command line split back into its
// arguments.

#include <string>
#include <string_view>
#include <vector>

namespace corvella {

// The text such that the C run-time's argument parsing (CommandLineToArgvW and the CRT's
// argv) gives `arg` back: unchanged when non-empty and free of space, tab and double quote;
// otherwise quoted, with backslashes doubled only before a double quote or the closing quote.
std::string quote_arg(std::string_view arg);

// Splits a Windows command line by the C run-time's rules (the first token by the program
// name rule: quotes group, backslashes are plain).
std::vector<std::string> split_command_line(std::string_view line);

}  // namespace corvella
