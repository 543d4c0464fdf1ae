#include "capture/shell_source.hpp"

#include "desktop/quote.hpp"

namespace corvella {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The characters cmd acts on outside quotes; % is expanded inside quotes too, so it is never
// quoted but always written outside cmd's quotes with a ^ before it.
bool is_cmd_meta(char c) {
  switch (c) {
    case '&':
    case '|':
    case '<':
    case '>':
    case '^':
    case '(':
    case ')':
    case '%':
      return true;
    default:
      return false;
  }
}

// Writes cmd source while tracking two quote states: the C run-time's (which decides how the
// program splits its arguments) and cmd's (which decides what cmd treats as an operator). A
// plain quote flips both; an escaped quote (\") is a literal to the run-time but still flips
// cmd's state. Every character is written in the states it needs.
class CmdWriter {
 public:
  // The program token: the run-time groups it by quotes alone (no escapes), and a path holds
  // no quote, so both quote states stay equal here.
  void program(std::string_view name) {
    bool quoted = name.empty();
    for (char c : name) quoted |= is_blank(c) || (is_cmd_meta(c) && c != '%');
    if (quoted) quote();
    for (char c : name) {
      bool want_crt_in = c == '%' ? false : quoted;
      if (want_crt_in != crt_in_) quote();
      put(c);
    }
    if (crt_in_) quote();
  }

  void argument(std::string_view arg) {
    out_ += ' ';
    bool quoted = arg.empty();
    for (char c : arg) quoted |= is_blank(c) || (is_cmd_meta(c) && c != '%');
    std::size_t backslashes = 0;
    if (quoted && !crt_in_) quote();
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      bool want_crt_in = crt_in_;
      if (c == '%') {
        want_crt_in = cmd_in_ ? !crt_in_ : crt_in_;  // % must be outside cmd's quotes
      } else if (is_blank(c)) {
        want_crt_in = true;
      } else if (quoted && !crt_in_) {
        want_crt_in = true;
      }
      if (want_crt_in != crt_in_) {
        out_.append(2 * backslashes, '\\');  // doubled: they now stand before a quote
        backslashes = 0;
        quote();
      }
      if (c == '"') {
        out_.append(2 * backslashes + 1, '\\');
        out_ += '"';
        cmd_in_ = !cmd_in_;
      } else {
        out_.append(backslashes, '\\');
        put(c);
      }
      backslashes = 0;
    }
    if (crt_in_) {
      out_.append(2 * backslashes, '\\');
      quote();
    } else {
      out_.append(backslashes, '\\');
    }
  }

  std::string take() { return std::move(out_); }

 private:
  void quote() {
    out_ += '"';
    crt_in_ = !crt_in_;
    cmd_in_ = !cmd_in_;
  }
  void put(char c) {
    if (!cmd_in_ && is_cmd_meta(c)) out_ += '^';
    out_ += c;
  }

  std::string out_;
  bool crt_in_ = false;
  bool cmd_in_ = false;
};

void append_powershell_quoted(std::string& out, std::string_view s) {
  out += '\'';
  for (std::size_t i = 0; i < s.size(); ++i) {
    // PowerShell also takes the typographic single quotes U+2018 to U+201B for quotes.
    if (s[i] == '\'') {
      out += "''";
    } else if (i + 2 < s.size() && s[i] == '\xE2' && s[i + 1] == '\x80' && s[i + 2] >= '\x98' &&
               s[i + 2] <= '\x9B') {
      out.append(s.substr(i, 3));
      out.append(s.substr(i, 3));
      i += 2;
    } else {
      out += s[i];
    }
  }
  out += '\'';
}

}  // namespace

std::string powershell_source(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  std::string out = "&";
  for (const std::string& a : args) {
    out += ' ';
    append_powershell_quoted(out, a);
  }
  return out;
}

std::string cmd_source(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  CmdWriter writer;
  writer.program(args[0]);
  for (std::size_t i = 1; i < args.size(); ++i) writer.argument(args[i]);
  return writer.take();
}

std::string shell_source(ShellKind shell, std::string_view command_line) {
  switch (shell) {
    case ShellKind::Cmd:
      return cmd_source(split_command_line(command_line));
    case ShellKind::PowerShell:
    case ShellKind::Pwsh:
      return powershell_source(split_command_line(command_line));
    case ShellKind::Wsl:
      break;
  }
  return std::string(command_line);
}

}  // namespace corvella
