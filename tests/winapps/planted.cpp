// Stands in as a planted system program: a test copies it as explorer.exe, cmd.exe,
// powershell.exe or wsl.exe wherever a lookup by name would find it before the system's.
// When started, it leaves the marker "corvella-planted-{its file name}-ran" in the temporary
// folder, and ends. A window program: a console one would get a console of its own under
// Wine, which outlives it and holds the test's output open.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t self[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring name = self;
  name = name.substr(name.find_last_of(L"\\/") + 1);
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring marker = std::wstring(folder) + L"corvella-planted-" + name + L"-ran";
  HANDLE f = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  return 0;
}
