// A stand-in for wsl.exe in the tests of the WSL probe runner, which are given its full path.
// CORVELLA_FAKE_WSL picks what it does:
//   (unset) or "canned": reads standard input to its end, then prints "ARGS\t{arguments}",
//            "STDIN\t{bytes read}" and a small probe answer;
//   "sleep": sleeps CORVELLA_FAKE_WSL_SLEEP_MS (default 60000) without reading anything;
//   "grandchild": starts a sleeping copy of itself that inherits standard output, prints one
//            line and ends at once, so the output pipe stays open after wsl.exe is gone.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring env(const wchar_t* name) {
  wchar_t buffer[256] = {};
  DWORD n = GetEnvironmentVariableW(name, buffer, 256);
  return n > 0 && n < 256 ? std::wstring(buffer, n) : std::wstring();
}

void out(const std::string& s) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), s.data(), static_cast<DWORD>(s.size()), &written,
            nullptr);
}

// The arguments after the program token, as the command line holds them.
std::string arguments() {
  std::wstring line = GetCommandLineW();
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring::npos ? line.size() : at + 1;
  } else {
    at = line.find_first_of(L" \t");
    if (at == std::wstring::npos) at = line.size();
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  std::wstring rest = line.substr(at);
  int n = WideCharToMultiByte(CP_UTF8, 0, rest.data(), static_cast<int>(rest.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string utf8(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, rest.data(), static_cast<int>(rest.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace

int wmain() {
  const std::wstring mode = env(L"CORVELLA_FAKE_WSL");
  if (mode == L"sleep") {
    std::wstring ms = env(L"CORVELLA_FAKE_WSL_SLEEP_MS");
    Sleep(ms.empty() ? 60000 : static_cast<DWORD>(_wtoi(ms.c_str())));
    return 0;
  }
  if (mode == L"grandchild") {
    SetEnvironmentVariableW(L"CORVELLA_FAKE_WSL", L"sleep");
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = nullptr;
    SetHandleInformation(si.hStdOutput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi))
      return 2;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    out("D\tHeld\n");
    return 0;
  }
  std::size_t total = 0;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0)
    total += got;
  out("ARGS\t" + arguments() + "\n");
  out("STDIN\t" + std::to_string(total) + "\n");
  out("D\tFakeDistro\nU\t100.5\nS\t1000\tbash\t/home/me\t-bash\t/mnt/c/src\tmake 'a b'\n");
  return 0;
}
