/*
 * Quotes one argument for a Windows command line and splits such a line into arguments again. Both
 * functions count runs of backslashes, because a backslash is special only when a double quote
 * follows the run. An argument quoted here reads back unchanged from any place after the program
 * name, which is split by simpler rules.
 */
#include "desktop/quote.hpp"

namespace corvella {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string quote_arg(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(arg);
  }
  std::string out;
  out.reserve(arg.size() + 2);
  out += '"';
  // Backslashes are held back until the next character shows whether they must be doubled.
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      // Two backslashes before a quote become five: four read back as two, and the fifth escapes
      // the quote.
      out.append(2 * backslashes + 1, '\\');
      out += '"';
      backslashes = 0;
    } else {
      out.append(backslashes, '\\');
      out += c;
      backslashes = 0;
    }
  }
  // Without the doubling, a final backslash would escape the closing quote.
  out.append(2 * backslashes, '\\');
  out += '"';
  return out;
}

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  // The program: quotes group, no escapes.
  std::string program;
  bool in_quotes = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      in_quotes = !in_quotes;
    } else if (is_blank(c) && !in_quotes) {
      break;
    } else {
      program += c;
    }
  }
  // A line that starts with a blank is not empty and gets an empty program name.
  if (line.empty()) return args;
  args.push_back(std::move(program));

  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string arg;
    in_quotes = false;
    while (i < line.size()) {
      char c = line[i];
      if (c == '\\') {
        std::size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          // An even run leaves the quote in place, and the next turn of the loop takes it as an
          // opening or closing one.
          if (n % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (in_quotes && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';  // "" inside quotes is one literal quote
          i += 2;
          continue;
        }
        in_quotes = !in_quotes;
        ++i;
        continue;
      }
      if (is_blank(c) && !in_quotes) break;
      arg += c;
      ++i;
    }
    // An argument is stored even when empty, so "" on the line still counts as one.
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace corvella
