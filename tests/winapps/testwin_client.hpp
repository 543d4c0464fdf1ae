#pragma once
// Starts testwin.exe from a Windows test and talks to it over pipes (see README.md).
// Header-only; Windows tree only.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/quote.hpp"

namespace corvella::testing {

class TestWin {
 public:
  // testwin.exe of this build: found by walking up from the running test program to the
  // folder that holds tests\winapps\testwin.exe.
  static std::wstring exe_path() {
    wchar_t buffer[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    std::wstring dir = buffer;
    for (;;) {
      const auto slash = dir.find_last_of(L"\\/");
      if (slash == std::wstring::npos) return L"testwin.exe";
      dir.resize(slash);
      std::wstring candidate = dir + L"\\tests\\winapps\\testwin.exe";
      if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
    }
  }

  // Starts it with these arguments (UTF-8, quoted here) and waits for "ready". On failure
  // returns none and puts the reason in *error.
  static std::optional<TestWin> start(const std::vector<std::string>& args,
                                      std::string* error = nullptr) {
    TestWin t;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE child_out = nullptr, child_in = nullptr;
    if (!CreatePipe(&t.out_, &child_out, &sa, 0) || !CreatePipe(&child_in, &t.in_, &sa, 0)) {
      if (error) *error = "CreatePipe failed";
      return std::nullopt;
    }
    SetHandleInformation(t.out_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(t.in_, HANDLE_FLAG_INHERIT, 0);
    std::string line = "testwin.exe";
    for (const auto& a : args) line += " " + quote_arg(a);
    std::wstring cmd = widen(line);
    const std::wstring exe = exe_path();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = child_in;
    si.hStdOutput = child_out;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL ok = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &si, &pi);
    CloseHandle(child_out);
    CloseHandle(child_in);
    if (!ok) {
      if (error) *error = "CreateProcessW failed: " + std::to_string(GetLastError());
      return std::nullopt;
    }
    CloseHandle(pi.hThread);
    t.process_ = pi.hProcess;
    for (;;) {
      std::optional<std::string> l = t.read_line();
      if (!l) {
        if (error) *error = "testwin ended before ready";
        return std::nullopt;
      }
      if (*l == "ready") break;
      unsigned long long a = 0, b = 0;
      if (std::sscanf(l->c_str(), "pid %llu", &a) == 1) t.pid = static_cast<DWORD>(a);
      if (std::sscanf(l->c_str(), "hwnd %llu %llu", &a, &b) == 2) {
        t.windows.push_back(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(b)));
      }
      if (l->rfind("error", 0) == 0) {
        if (error) *error = *l;
        return std::nullopt;
      }
    }
    return t;
  }

  TestWin(TestWin&& o) noexcept
      : pid(o.pid), windows(std::move(o.windows)), process_(o.process_), in_(o.in_), out_(o.out_) {
    o.process_ = o.in_ = o.out_ = nullptr;
  }
  TestWin& operator=(TestWin&&) = delete;
  ~TestWin() { stop(); }

  // Sends one command line and returns its answer line ("ok", "error ...").
  std::string command(const std::string& line) {
    write(line + "\n");
    return read_line().value_or("error no answer");
  }
  // Asks it to quit and waits; terminates it after 5 s.
  void stop() {
    if (!process_) return;
    write("quit\n");
    if (WaitForSingleObject(process_, 5000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
    CloseHandle(in_);
    CloseHandle(out_);
    process_ = in_ = out_ = nullptr;
  }
  // Waits for it to exit on its own (after WM_CLOSE); true when it did within ms.
  bool wait_exit(DWORD ms) {
    return process_ && WaitForSingleObject(process_, ms) == WAIT_OBJECT_0;
  }
  HANDLE process() const { return process_; }

  DWORD pid = 0;
  std::vector<HWND> windows;

 private:
  TestWin() = default;
  static std::wstring widen(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
  }
  void write(const std::string& s) {
    DWORD written = 0;
    if (in_) WriteFile(in_, s.data(), static_cast<DWORD>(s.size()), &written, nullptr);
  }
  // One line of its output; none when it ended or said nothing for 20 s (so a stuck
  // program fails the test instead of hanging it).
  std::optional<std::string> read_line() {
    std::string line;
    const ULONGLONG deadline = GetTickCount64() + 20000;
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &available, nullptr)) return std::nullopt;
      if (available == 0) {
        if (GetTickCount64() > deadline) return std::nullopt;
        if (WaitForSingleObject(process_, 5) == WAIT_OBJECT_0) {
          // Ended: what it wrote before ending is still in the pipe.
          if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &available, nullptr) || available == 0) {
            return std::nullopt;
          }
        }
        continue;
      }
      char c;
      DWORD n = 0;
      if (!ReadFile(out_, &c, 1, &n, nullptr) || n != 1) return std::nullopt;
      if (c == '\n') return line;
      if (c != '\r') line += c;
    }
  }

  HANDLE process_ = nullptr;
  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
};

}  // namespace corvella::testing
