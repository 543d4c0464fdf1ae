#pragma once
// One argument made safe for a Windows command line.

#include <string>
#include <string_view>

namespace corvella {

// The text such that the C run-time's argument parsing (CommandLineToArgvW and the CRT's
// argv) gives `arg` back: unchanged when non-empty and free of space, tab and double quote;
// otherwise quoted, with backslashes doubled only before a double quote or the closing quote.
std::string quote_arg(std::string_view arg);

}  // namespace corvella
