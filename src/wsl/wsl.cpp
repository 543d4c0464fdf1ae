/*
 * Turns WSL sessions into terminal tabs, and a tab's folder and command back into wsl arguments.
 * probe_wsl takes the distribution from a process's command line, runs the probe script unless the
 * cache already has a result for that name, and picks the unused session whose age is closest to
 * that of the process. wsl_windows_path then makes the session's folder a Windows path, which
 * wsl_args can take apart again. A session handed out is marked in the cache, so the result of a
 * call depends on the calls before it.
 */
#include "wsl/wsl.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/text.hpp"
#include "desktop/quote.hpp"
#include "wsl/strings.hpp"

namespace corvella {
namespace {

using text::split_white_space;
using text::utf8_sanitized;

// Empty fields are kept: "a\t\tb" gives three, and an empty text gives one. The parser's field
// counts rely on this. The views point into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// strtod is locale-bound and from_chars for double is missing in some run-times; the probe
// prints plain decimals, so a C-locale parse of the whole field is what is wanted.
std::optional<double> parse_double(std::string_view field) {
  if (field.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The whole field must be a number, so "12x" is refused instead of read as 12.
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// By convention a login shell's command starts with a dash, as in "-bash". Otherwise the process
// name must match a listed shell exactly, case included.
bool is_login_shell_or_shell_name(std::string_view relay_command, std::string_view name) {
  if (!relay_command.empty() && relay_command.front() == '-') return true;
  static constexpr std::string_view kShells[] = {"sh",   "nu",   "zsh",  "ksh",  "csh",   "bash",
                                                 "fish", "dash", "mksh", "tcsh", "elvish"};
  return std::find(std::begin(kShells), std::end(kShells), name) != std::end(kShells);
}

std::string replace_all(std::string_view text, char from, char to) {
  std::string out(text);
  std::replace(out.begin(), out.end(), from, to);
  return out;
}

std::optional<WslSnapshot> run_probe(WslHost& host, const std::optional<std::string>& distro) {
  auto output = host.run_probe(distro, kWslProbeScript);
  if (!output) return std::nullopt;
  // The bytes are repaired before parsing, so the strings kept in the snapshot are valid UTF-8.
  WslSnapshot snapshot = parse_wsl_probe(utf8_sanitized(*output));
  // Without a distribution name no share path could be built, so such output counts as a failed
  // probe.
  if (snapshot.distro.empty()) return std::nullopt;
  return snapshot;
}

}  // namespace

// The U line has to come before the S lines, as the script prints it, because each age is computed
// when its S line is read. Lines with another tag or field count are ignored.
WslSnapshot parse_wsl_probe(std::string_view text) {
  WslSnapshot snapshot;
  double uptime = 0;
  for (std::string_view line : split(text, '\n')) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fields = split(line, '\t');
    if (fields.size() == 2 && fields[0] == "U") {
      uptime = parse_double(fields[1]).value_or(0);
    } else if (fields.size() == 2 && fields[0] == "D") {
      snapshot.distro = std::string(fields[1]);
    } else if (fields.size() == 7 && fields[0] == "S") {
      auto start = parse_double(fields[1]);
      if (!start) continue;
      std::string_view relay_command = trim_white_space(fields[4]);
      std::string_view child_command = trim_white_space(fields[6]);
      WslSession session;
      // Fields 3 and 4 are the folder and command of the relay's process, 5 and 6 those of its
      // newest child. For "-bash" running "sleep 9" the child describes the tab. An idle shell
      // gives only its folder, and a program that is no shell stands for itself.
      if (is_login_shell_or_shell_name(relay_command, fields[2])) {
        if (!child_command.empty()) {
          session.cwd = std::string(fields[5]);
          session.command = std::string(child_command);
        } else {
          session.cwd = std::string(fields[3]);
        }
      } else {
        session.cwd = std::string(fields[3]);
        session.command = std::string(relay_command);
      }
      // Start times count hundredths of a second since boot: uptime 1234.56 and start 5000 give an
      // age of 1184.56 seconds.
      session.age = uptime - *start / 100;
      snapshot.sessions.push_back(std::move(session));
    }
  }
  return snapshot;
}

std::optional<std::string> wsl_command_line_distro(std::string_view command_line) {
  std::vector<std::string_view> tokens = split_white_space(command_line);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string_view t = tokens[i];
    if (t == "-d" || t == "--distribution") {
      if (i + 1 == tokens.size()) return std::nullopt;
      std::string_view name = tokens[i + 1];
      while (!name.empty() && name.front() == '"') name.remove_prefix(1);
      while (!name.empty() && name.back() == '"') name.remove_suffix(1);
      return std::string(name);
    }
    // What follows belongs to the Linux command, so the -d in "wsl -- ls -d x" must not be taken
    // for a distribution.
    if (t == "--" || t == "-e" || t == "--exec") return std::nullopt;
  }
  return std::nullopt;
}

// A drive mount becomes a drive path: /mnt/c/work/a gives C:\work\a, and /mnt/c gives C:\. All
// else goes to the share, including /mnt/cdrom, whose second part is longer than one letter.
std::string wsl_windows_path(std::string_view linux_path, std::string_view distro) {
  std::string path = linux_path.empty() ? std::string("/") : std::string(linux_path);
  std::string_view rest = path;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // At most three parts: "mnt", the drive letter, and everything after it.
  std::size_t first = rest.find('/');
  std::string_view part1 = rest.substr(0, first);
  if (part1 == "mnt" && first != std::string_view::npos) {
    std::string_view after = rest.substr(first + 1);
    std::size_t second = after.find('/');
    std::string_view part2 = after.substr(0, second);
    std::string_view part3 =
        second == std::string_view::npos ? std::string_view() : after.substr(second + 1);
    if (part2.size() == 1 &&
        ((part2[0] >= 'a' && part2[0] <= 'z') || (part2[0] >= 'A' && part2[0] <= 'Z'))) {
      char letter = part2[0] >= 'a' ? static_cast<char>(part2[0] - 'a' + 'A') : part2[0];
      return std::string(1, letter) + ":\\" + replace_all(part3, '/', '\\');
    }
  }
  // `path` still has its leading slash here, which becomes the separator after the distribution
  // name.
  return "\\\\" + std::string(kWslShareServer) + "\\" + std::string(distro) +
         replace_all(path, '/', '\\');
}

std::optional<TerminalTab> probe_wsl(WslProbeCache& cache, std::uint64_t created, std::uint32_t pid,
                                     WslHost& host) {
  // Without a creation time there is no age to compare, so nothing is probed or cached.
  if (created == 0) return std::nullopt;
  std::optional<std::string> distro;
  if (auto line = host.command_line(pid)) distro = wsl_command_line_distro(*line);
  // Names that differ only in ASCII case share one probe, and a command line naming no
  // distribution uses the empty key.
  std::string key = distro ? ascii_lower(*distro) : std::string();

  auto found = cache.snapshots.find(key);
  if (found == cache.snapshots.end()) {
    WslProbeCache::Entry entry;
    // A failed probe is stored as well, so later calls with this cache do not repeat it.
    entry.snapshot = run_probe(host, distro);
    entry.probe_time = host.system_time();  // after parsing, as the ages were computed then
    found = cache.snapshots.emplace(key, std::move(entry)).first;
  }
  const WslProbeCache::Entry& entry = found->second;
  if (!entry.snapshot) return std::nullopt;
  const WslSnapshot& snapshot = *entry.snapshot;

  // Both times count units of 100 ns, so a difference of 30,000,000 is 3 seconds. They are
  // unsigned, and without the comparison a later creation time would wrap to a huge age.
  double process_age = entry.probe_time > created
                           ? static_cast<double>(entry.probe_time - created) / 10'000'000.0
                           : 0.0;
  // Keyed by the name the distribution reports, not by `key`, so a process that names its
  // distribution and one that relies on the default share the same marks.
  std::vector<std::size_t>& used = cache.used[ascii_lower(snapshot.distro)];
  if (snapshot.sessions.empty()) return std::nullopt;

  std::optional<std::size_t> best;
  double best_distance = 0;
  for (std::size_t i = 0; i < snapshot.sessions.size(); ++i) {
    if (std::find(used.begin(), used.end(), i) != used.end()) continue;
    double distance = std::fabs(snapshot.sessions[i].age - process_age);
    // Written as a negation so that a NaN distance is rejected too. Exactly 5 seconds still
    // matches.
    if (!(distance <= 5.0)) continue;
    // On equal distances the earlier session in the snapshot wins.
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  if (!best) return std::nullopt;
  // Two processes started close together would otherwise both get the same session.
  used.push_back(*best);

  const WslSession& session = snapshot.sessions[*best];
  return TerminalTab{ShellKind::Wsl, wsl_windows_path(session.cwd, snapshot.distro),
                     session.command};
}

std::string wsl_args(std::string_view cwd, std::string_view command) {
  std::vector<std::string> pieces;
  std::string_view dir = trim_white_space(cwd);
  // Only the comparison uses the lowered copy. The pieces are cut from `dir`, which keeps the case
  // of Linux folder names. `start` is not lowered, so the server names have to be lower case to
  // match.
  std::string lower = ascii_lower(dir);
  std::size_t prefix = 0;
  for (std::string_view server : {kWslShareServer, kWslOlderShareServer}) {
    std::string start = "\\\\" + std::string(server) + "\\";
    if (lower.starts_with(start)) {
      prefix = start.size();
      break;
    }
  }
  if (prefix != 0) {
    std::string_view rest = dir.substr(prefix);
    std::size_t slash = rest.find('\\');
    std::string_view distro = rest.substr(0, slash);
    // A path that ends at the distribution leaves this empty, and the folder becomes "/".
    std::string_view remainder =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    pieces.push_back("-d " + quote_arg(distro));
    pieces.push_back("--cd " + quote_arg("/" + replace_all(remainder, '\\', '/')));
  } else if (!dir.empty()) {
    pieces.push_back("--cd " + quote_arg(dir));
  }
  std::string_view cmd = trim_white_space(command);
  // This piece must be last, as all that follows "--" goes to Linux. The command is added unquoted
  // because it is shell source already. When it ends, exec starts a login shell in its place, so
  // the tab stays open.
  if (!cmd.empty()) pieces.push_back("-- " + std::string(cmd) + "; exec ${SHELL:-sh} -l");

  std::string out;
  for (const std::string& piece : pieces) {
    if (!out.empty()) out += ' ';
    out += piece;
  }
  return out;
}

}  // namespace corvella
