// The probe script under the host's /bin/sh, against a /proc tree made by the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "wsl/wsl.hpp"

#ifndef _WIN32
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace corvella {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Nothing is special inside single quotes, but they cannot hold a single quote. Each one therefore
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(std::string_view s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs `command` under /bin/sh with `input` on standard input; gives standard output.
std::string run_sh(const std::string& command, std::string_view input) {
  // The name is the same for every call in this process, which works because each call removes the
  // file before the next one starts.
  fs::path in = fs::temp_directory_path() / ("corvella-sh-" + std::to_string(getpid()));
  // The unnamed stream is destroyed at the end of this statement, so the input is flushed and
  // closed before the shell opens it.
  std::ofstream(in, std::ios::binary) << input;
  // The redirection binds to the last simple command, so `command` has to end with the program
  // that reads the input.
  std::string line = command + " <" + shell_quote(in.string());
  FILE* pipe = popen(line.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  // Bytes are appended by count because the output may hold NULs, on which sh_words depends.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // pclose waits for the shell to end, so the input file is no longer in use when it is removed.
  EXPECT_EQ(pclose(pipe), 0) << out;
  fs::remove(in);
  return out;
}

// The layout of /proc/<pid>/cmdline: every argument ends with a NUL, the last one too, so a
// trailing empty argument is not lost.
std::string nul_join(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) out += a + '\0';
  return out;
}

// A fake /proc: processes with comm, stat, cmdline, cwd (a link to a real folder), children.
class FakeProc {
 public:
  FakeProc() {
    root_ = fs::temp_directory_path() /
            ("corvella-proc-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    // Clears what a killed run with the same process id may have left behind.
    fs::remove_all(root_);
    fs::create_directories(root_ / "proc");
    // The script reports folders through pwd -P, which resolves links. Where the temporary folder
    // is itself a link, the expected paths would not match without this. It needs an existing
    // path, so it follows the creation.
    root_ = fs::canonical(root_);
    write("proc/uptime", "1234.56 4000.00\n");
  }
  ~FakeProc() { fs::remove_all(root_); }

  const fs::path& root() const { return root_; }

  void write(const fs::path& rel, std::string_view content) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << content;
  }

  // A folder of the fake file system; gives its absolute path.
  std::string folder(const std::string& rel) {
    fs::create_directories(root_ / "fs" / rel);
    return (root_ / "fs" / rel).string();
  }

  void process(int pid, const std::string& comm, int ppid, long start,
               const std::vector<std::string>& args = {}, const std::string& cwd = {}) {
    fs::path dir = fs::path("proc") / std::to_string(pid);
    write(dir / "comm", comm + "\n");
    std::string stat = std::to_string(pid) + " (" + comm + ") S " + std::to_string(ppid);
    // Seventeen zeros fill fields 5 to 21, which puts `start` in field 22. The script drops
    // everything up to the last ") ", so it sees the parent id as its 2nd word and the start as
    // its 20th.
    for (int field = 5; field <= 21; ++field) stat += " 0";
    stat += " " + std::to_string(start) + " 0 0 0\n";
    write(dir / "stat", stat);
    write(dir / "cmdline", nul_join(args));
    // Without a folder there is no link, and the script then reports an empty directory.
    if (!cwd.empty()) fs::create_directory_symlink(cwd, root_ / dir / "cwd");
  }
  void children(int pid, const std::string& list) {
    write(fs::path("proc") / std::to_string(pid) / "task" / std::to_string(pid) / "children",
          list + "\n");
  }

  // Runs the script under each shell a distribution may have (dash, and bash when present);
  // all must print the same, which is returned.
  std::string run(std::string_view distro) {
    std::string first;
    for (const char* shell : {"/bin/sh", "/bin/dash", "/bin/bash"}) {
      if (access(shell, X_OK) != 0) continue;
      // The assignments before the shell's name put both variables in its environment, and -s
      // makes it read the script from standard input.
      std::string out = run_sh("PROC_ROOT=" + shell_quote((root_ / "proc").string()) +
                                   " WSL_DISTRO_NAME=" + shell_quote(distro) + " " + shell + " -s",
                               kWslProbeScript);
      if (first.empty()) first = out;
      EXPECT_EQ(out, first) << shell;
    }
    return first;
  }

 private:
  fs::path root_;
  static inline int counter_ = 0;
};

// The shell words of one command field, as sh itself reads them back.
std::vector<std::string> sh_words(const std::string& source) {
  // eval parses the source as sh would, and set -- turns the words into arguments even when one
  // begins with a dash. Each is printed with a NUL after it, since a word may hold spaces or
  // newlines.
  std::string out =
      run_sh("/bin/sh -c " + shell_quote("eval \"set -- $(cat)\"; printf '%s\\0' \"$@\""), source);
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t at; (at = out.find('\0', start)) != std::string::npos; start = at + 1)
    words.push_back(out.substr(start, at - start));
  return words;
}

TEST(ProbeScript, ListsRelaySessionsWithNewestChild) {
  FakeProc proc;
  std::string home = proc.folder("home/me/my dir");
  std::string src = proc.folder("src/it's");
  proc.process(1, "init", 0, 1);
  proc.process(100, "SessionLeader", 1, 10);
  proc.process(101, "Relay(102)", 100, 5000);
  proc.process(102, "bash", 101, 5001, {"-bash"}, home);
  // The order matters: 103 (6000) is taken first, 104 (5500) is older and passed over, and 105
  // (6000) replaces 103 because the script compares with -ge.
  proc.children(102, "103 104 105");
  proc.process(103, "vim", 102, 6000, {"vim", "my file.txt", "it's", ""}, src);
  proc.process(104, "less", 102, 5500, {"less"}, home);
  proc.process(105, "sleep", 102, 6000, {"sleep", "9"}, src);  // same start, later: it wins
  // A relay whose parent is no session leader, and an ordinary process: both left out.
  proc.process(200, "Relay(201)", 1, 7000);
  proc.process(201, "bash", 200, 7001, {"bash"}, home);
  proc.process(300, "cron", 1, 20, {"cron", "-f"}, home);

  std::string out = proc.run("Ubuntu");
  // The start is that of the relay, 5000, not 5001 of the shell it serves.
  EXPECT_EQ(out,
            "D\tUbuntu\nU\t1234.56\nS\t5000\tbash\t" + home + "\t-bash\t" + src + "\tsleep 9\n");
}

TEST(ProbeScript, FieldsCannotForgeLinesAndSessionWithoutChildren) {
  FakeProc proc;
  std::string odd = proc.folder("we\tird\nname");
  proc.process(100, "SessionLeader", 1, 10);
  proc.process(101, "Relay(102)", 100, 42);
  // The script turns tabs and line breaks inside an argument into spaces before it turns the NULs
  // into line ends, so the second argument stays one word.
  proc.process(102, "py\tthon", 101, 43, {"python3", "a\tb\nc\rd", "x y"}, odd);
  std::string out = proc.run("Deb\nian");
  std::string cwd = odd;
  for (char& c : cwd)
    if (c == '\t' || c == '\n') c = ' ';
  // No children file was written, so the last two fields are empty, but their tabs remain and the
  // parser still counts seven fields.
  EXPECT_EQ(out,
            "D\tDeb ian\nU\t1234.56\nS\t42\tpy thon\t" + cwd + "\tpython3 'a b c d' 'x y'\t\t\n");
  WslSnapshot snapshot = parse_wsl_probe(out);
  EXPECT_EQ(snapshot.distro, "Deb ian");
  ASSERT_EQ(snapshot.sessions.size(), 1u);
  EXPECT_EQ(snapshot.sessions[0].command, "python3 'a b c d' 'x y'");
}

TEST(ProbeScript, UnreadableProcessesAreSkipped) {
  FakeProc proc;
  std::string home = proc.folder("h");
  proc.process(100, "SessionLeader", 1, 10);
  proc.process(101, "Relay(102)", 100, 50);
  proc.process(102, "bash", 101, 51, {"bash"}, home);
  proc.children(102, "999 103");  // 999 has no stat
  proc.process(103, "top", 102, 60, {"top"}, home);
  // This relay passes the parent check and is dropped when the comm file of 111 cannot be read.
  proc.process(110, "Relay(111)", 100, 70);  // its session process has vanished
  proc.process(120, "Relay(x)", 100, 80);
  // It names the same session as 101, so without the skip at the missing stat file, 102 could be
  // listed twice.
  proc.write("proc/130/comm", "Relay(102)\n");  // no stat file
  EXPECT_EQ(proc.run("A"),
            "D\tA\nU\t1234.56\nS\t50\tbash\t" + home + "\tbash\t" + home + "\ttop\n");
}

TEST(ProbeScript, CommandsRoundTripThroughSh) {
  const std::vector<std::vector<std::string>> cases = {
      {"plain", "a-b_c.d/e:f=g@h%i+j,k"},
      {"spaces", "a b", "  lead", "trail  "},
      {"quotes", "it's", "'", "''", "\"dq\""},
      {"expansions", "$HOME", "`id`", "$(id)", "*", "?", "[a]", "~", "a\\b", "\\"},
      {"operators", ";", "&&", "|", ">out", "<in", "#comment", "!"},
      {"empty", "", "x", ""},
      {"unicode", "caf\xC3\xA9", "\xE2\x82\xAC 5"},
      {"dashes", "--opt=1", "-"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    FakeProc proc;
    std::string dir = proc.folder("d");
    proc.process(100, "SessionLeader", 1, 10);
    proc.process(101, "Relay(102)", 100, 5);
    proc.process(102, "prog", 101, 6, args, dir);
    // "prog" is not a shell name and no case begins with a dash, so the parser keeps the relay's
    // own command instead of looking for a child's.
    WslSnapshot snapshot = parse_wsl_probe(proc.run("A"));
    ASSERT_EQ(snapshot.sessions.size(), 1u);
    EXPECT_EQ(sh_words(snapshot.sessions[0].command), args) << snapshot.sessions[0].command;
  }
}

}  // namespace
}  // namespace corvella
#endif
