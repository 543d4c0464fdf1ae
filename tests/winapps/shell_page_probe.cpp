// Stands in for the program that shows the page: appends the arguments it was given (the page
// address, then the window's size and place) as one line to pages.txt beside its own program
// file, and the program file of the process that started it as a line to parents.txt. A test
// copies it into a folder of its own: started through the desktop shell, it gets the
// shell's environment, not the program's, so nothing reaches it through variables.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <cstdio>
#include <string>

namespace {

std::wstring beside_me(const wchar_t* name) {
  wchar_t path[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L"\\/") + 1) + name;
}

std::wstring parent_image() {
  DWORD parent = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return L"?";
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32FirstW(snapshot, &e); ok; ok = Process32NextW(snapshot, &e)) {
    if (e.th32ProcessID == GetCurrentProcessId()) parent = e.th32ParentProcessID;
  }
  CloseHandle(snapshot);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent);
  if (!process) return L"?";
  wchar_t image[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  if (!QueryFullProcessImageNameW(process, 0, image, &size)) image[0] = L'?';
  CloseHandle(process);
  return image;
}

bool append_line(const std::wstring& file, const std::wstring& line) {
  FILE* f = _wfopen(file.c_str(), L"a");
  if (!f) return false;
  std::fprintf(f, "%ls\n", line.c_str());
  std::fclose(f);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring line = argv[1];
  for (int i = 2; i < argc; ++i) line += std::wstring(L" ") + argv[i];
  append_line(beside_me(L"parents.txt"), parent_image());
  return append_line(beside_me(L"pages.txt"), line) ? 0 : 3;
}
