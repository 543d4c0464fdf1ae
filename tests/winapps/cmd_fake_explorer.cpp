// Stands in as a planted "explorer.exe": when started, it leaves a marker file in the temporary
// folder, which tells a test that the program was found through the search path.
#include <windows.h>

#include <string>

int wmain() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + L"corvella-cmd-fake-explorer-ran";
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  return 0;
}
