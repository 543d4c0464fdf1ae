/*
 * Turns a stored item into a program, its arguments and a working folder for the shell to start.
 * launch_spec chooses by the item's kind and builds its text with folder_arg, shell_args and
 * terminal_params; urls go through browser_launch_specs instead. Several programs parse one text
 * in turn, so order matters: quoting for the inner program comes first, escaping for wt.exe after
 * it. is_folder_path and web_address only judge their input and are not called here, so the caller
 * must ask them first.
 */
#include "restore/launch_spec.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "base/text.hpp"
#include "capture/matching.hpp"
#include "desktop/quote.hpp"
#include "wsl/wsl.hpp"

namespace corvella {
namespace {

// One code point of UTF-8 text at `i`, advancing `i`; a malformed sequence gives U+FFFD and
// skips one byte, so every input has a defined encoding.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const Utf8Char c = decode_utf8_char(s, i);
  i += c.valid ? c.length : 1;
  return c.code_point;
}

std::string_view trim_start(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // `next` looks ahead, and `i` follows only past white space, so it stops at the first code
    // point to keep.
    std::size_t next = i;
    if (!is_white_space(next_code_point(s, next))) break;
    i = next;
  }
  return s.substr(i);
}

// Text of white space alone gives an empty view. Inner spaces stay, because `end` jumps past them
// at the next visible code point.
std::string_view trim_end(std::string_view s) {
  // Walk forwards, remembering where the last non-space code point ended.
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = next_code_point(s, i);
    if (!is_white_space(c)) end = i;
  }
  return s.substr(0, end);
}

// Lays out UTF-16 with the low byte first, then encodes groups of three bytes: "A" becomes 41 00
// and gives "QQA=".
std::string utf16le_base64(std::string_view text) {
  std::string bytes;
  auto put = [&](std::uint16_t u) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  };
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = next_code_point(text, i);
    if (cp >= 0x10000) {
      // A code point above U+FFFF takes two units of ten bits each: U+1F600 leaves 0xF600, which
      // gives 0xD83D and 0xDE00.
      const char32_t v = cp - 0x10000;
      put(static_cast<std::uint16_t>(0xD800 + (v >> 10)));
      put(static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      put(static_cast<std::uint16_t>(cp));
    }
  }
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // Bytes missing from the last group count as zero; '=' stands in for the characters they
      // would fill.
      v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back(n > 2 ? kAlphabet[v & 63] : '=');
  }
  return out;
}

std::string_view shell_program(ShellKind shell) {
  switch (shell) {
    case ShellKind::Cmd:
      return "cmd.exe";
    case ShellKind::PowerShell:
      return "powershell.exe";
    case ShellKind::Pwsh:
      return "pwsh.exe";
    case ShellKind::Wsl:
      return "wsl.exe";
  }
  // Reached only by a value outside the enumeration. As the switch has no default label, compilers
  // can warn when a new ShellKind is left out.
  return "cmd.exe";
}

// cmd.exe and Windows PowerShell come with Windows; pwsh.exe is installed apart and is
// found by its name.
ProgramFolder shell_folder(ShellKind shell) {
  switch (shell) {
    case ShellKind::Cmd:
    case ShellKind::Wsl:
      return ProgramFolder::System;
    case ShellKind::PowerShell:
      return ProgramFolder::WindowsPowerShell;
    case ShellKind::Pwsh:
      return ProgramFolder::Named;
  }
  return ProgramFolder::Named;
}

// A WSL tab hands its folder to wsl_args and gets no -d. The other shells carry the folder in -d
// even when it is empty, as -d "".
std::string terminal_tab_piece(const TerminalTab& tab) {
  if (tab.shell == ShellKind::Wsl) {
    const std::string piece =
        fmt::format("new-tab wsl.exe {}", escape_wt_semicolons(wsl_args(tab.cwd, tab.command)));
    // A bare WSL tab leaves a blank after wsl.exe, which goes before the tabs are joined.
    return std::string(trim_end(piece));
  }
  // Quoting comes before the escape, so quote_arg never sees the backslashes meant for wt.exe:
  // C:\a;b stays unquoted and becomes C:\a\;b.
  const std::string dir = escape_wt_semicolons(quote_arg(folder_arg(tab.cwd)));
  std::string args;
  if (tab.shell == ShellKind::Cmd) {
    if (tab.command.empty()) {
      args = "/k";
    } else {
      const std::string q = quote_arg(tab.command);
      // quote_arg adds quotes only where the text needs them. "echo a" comes back quoted, "dir"
      // does not and gets its pair here, so /s has an outer pair to strip either way.
      args = q.starts_with('"') ? fmt::format("/s /k {}", q) : fmt::format("/s /k \"{}\"", q);
    }
  } else {
    args = shell_args(tab.shell, tab.command);
  }
  return fmt::format("new-tab -d {} {} {}", dir, shell_program(tab.shell),
                     escape_wt_semicolons(args));
}

struct BrowserFlag {
  std::string_view file;
  std::string_view flag;
};
// Names must be lower case, since the browser's file name is lowered before it is compared.
constexpr std::array<BrowserFlag, 6> kNewWindowBrowsers = {{
    {"chrome.exe", "--new-window"},
    {"msedge.exe", "--new-window"},
    {"brave.exe", "--new-window"},
    {"vivaldi.exe", "--new-window"},
    {"opera.exe", "--new-window"},
    {"firefox.exe", "-new-window"},
}};

}  // namespace

std::string folder_arg(std::string_view path) {
  std::string_view rest = path;
  while (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  const bool removed = rest.size() != path.size();
  if (rest.empty()) return removed ? "\\." : "";
  if (removed && rest.back() == ':') return fmt::format("{}\\.", rest);
  return std::string(rest);
}

bool is_folder_path(std::string_view path) {
  return !path.starts_with('/') && path.find('"') == std::string_view::npos;
}

std::string shell_args(ShellKind shell, std::string_view command) {
  if (shell == ShellKind::Cmd) {
    if (command.empty()) return "/k";
    // With /s cmd.exe strips the first and last quote and runs what lies between, so quotes inside
    // the command need no escaping.
    return fmt::format("/s /k \"{}\"", command);
  }
  if (command.empty()) return "-NoExit";
  const std::string_view t = trim_start(command);
  // PowerShell takes a leading quoted string as a value and prints it; the & operator makes it
  // run. Leading white space is dropped only in this case.
  const std::string text = !t.empty() && (t.front() == '"' || t.front() == '\'')
                               ? fmt::format("& {}", t)
                               : std::string(command);
  return fmt::format("-NoExit -EncodedCommand {}", utf16le_base64(text));
}

std::string escape_wt_semicolons(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Going byte by byte is enough for UTF-8, where ';' never occurs inside a longer sequence.
  for (char c : text) {
    if (c == ';') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string terminal_params(const std::vector<TerminalTab>& tabs) {
  if (tabs.empty()) return "-w new";
  std::vector<std::string> pieces;
  pieces.reserve(tabs.size());
  for (const TerminalTab& tab : tabs) pieces.push_back(terminal_tab_piece(tab));
  // The separators are added after each tab has been escaped, so they are the only bare semicolons
  // wt.exe sees.
  return fmt::format("-w new {}", fmt::join(pieces, " ; "));
}

std::optional<LaunchSpec> launch_spec(const Item& item) {
  return std::visit(
      [](const auto& k) -> std::optional<LaunchSpec> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Item::App>) {
          return LaunchSpec{k.exe, k.args, std::nullopt};
        } else if constexpr (std::is_same_v<K, Item::File>) {
          return LaunchSpec{k.path, "", std::nullopt};
        } else if constexpr (std::is_same_v<K, Item::Url>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<K, Item::Folder>) {
          // Always in double quotes: Explorer splits an unquoted argument at commas, so
          // C:\Users\me\Smith,John would reach it as two. A path that is_folder_path
          // refuses never gets here.
          return LaunchSpec{"explorer.exe", fmt::format("\"{}\"", folder_arg(k.path)), std::nullopt,
                            ProgramFolder::Windows};
        } else if constexpr (std::is_same_v<K, Item::Console>) {
          // The folder goes into the arguments because it can be a Linux path such as /home/me,
          // which cannot serve as a Windows working folder.
          if (k.shell == ShellKind::Wsl) {
            return LaunchSpec{"wsl.exe", wsl_args(k.cwd, k.command), std::nullopt,
                              ProgramFolder::System};
          }
          return LaunchSpec{std::string(shell_program(k.shell)), shell_args(k.shell, k.command),
                            k.cwd.empty() ? std::nullopt : std::optional<std::string>(k.cwd),
                            shell_folder(k.shell)};
        } else if constexpr (std::is_same_v<K, Item::Terminal>) {
          return LaunchSpec{"wt.exe", terminal_params(k.tabs), std::nullopt};
        } else {
          // Takes the kind left over. A new kind would also land here, and compiles only if it has
          // an app_id.
          return LaunchSpec{"explorer.exe", fmt::format("shell:AppsFolder\\{}", k.app_id),
                            std::nullopt, ProgramFolder::Windows};
        }
      },
      item.kind);
}

// With an empty list a known browser would still start, with its flag alone, while any other gives
// no launches.
std::vector<LaunchSpec> browser_launch_specs(std::string_view browser,
                                             const std::vector<std::string>& urls) {
  const std::string name = ascii_lower(file_name(browser));
  for (const BrowserFlag& b : kNewWindowBrowsers) {
    if (name != b.file) continue;
    std::string params(b.flag);
    for (const std::string& url : urls) {
      params += ' ';
      params += quote_arg(url);
    }
    return {LaunchSpec{std::string(browser), std::move(params), std::nullopt}};
  }
  std::vector<LaunchSpec> launches;
  launches.reserve(urls.size());
  // The URL itself is the file to open, which leaves the choice of program to the shell.
  for (const std::string& url : urls) launches.push_back(LaunchSpec{url, "", std::nullopt});
  return launches;
}

std::optional<std::string> web_address(std::string_view url) {
  // Trimmed before the test, so the text that is checked is also the text returned.
  const std::string_view t = trim_end(trim_start(url));
  if (starts_with_ascii_ci(t, "http://") || starts_with_ascii_ci(t, "https://")) {
    return std::string(t);
  }
  return std::nullopt;
}

std::string shell_execute_error_text(long long value, bool runas) {
  // Under runas, code 5 is what a refused elevation prompt gives; the other codes read the same
  // with or without it.
  if (runas && value == 5) return "administrator access was declined";
  switch (value) {
    case 0:
      return "out of memory";
    case 2:
      return "not found";
    case 3:
      return "path not found";
    case 5:
      return "access denied";
    case 8:
      return "out of memory";
    case 11:
      return "invalid executable";
    case 26:
      return "sharing violation";
    case 27:
      return "incomplete association";
    case 28:
      return "DDE timeout";
    case 29:
      return "DDE failed";
    case 30:
      return "DDE busy";
    case 31:
      return "no application associated";
    case 32:
      return "DLL not found";
    default:
      return fmt::format("ShellExecute error {}", value);
  }
}

}  // namespace corvella
