#pragma once
// Plants copies of planted.exe under the names of system programs wherever a lookup by name
// would find them first: beside the running test program, in a folder of its own that becomes
// the current folder, and in that folder again as the first entry of PATH. Everything is
// undone when the object goes. Header-only; Windows tree only.

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <string>
#include <vector>

namespace corvella::testing {

// A program of tests\winapps of this build, found by walking up from the running test program.
inline std::wstring winapp_path(const std::wstring& file) {
  wchar_t buffer[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  std::wstring dir = buffer;
  for (;;) {
    const auto slash = dir.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    dir.resize(slash);
    std::wstring candidate = dir + L"\\tests\\winapps\\" + file;
    if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  }
}

// The processes this process started that still run: process id and image path.
struct ChildProcess {
  DWORD pid = 0;
  std::wstring image;
};
inline std::vector<ChildProcess> child_processes() {
  std::vector<ChildProcess> out;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return out;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
    if (e.th32ParentProcessID != GetCurrentProcessId()) continue;
    ChildProcess child{e.th32ProcessID, {}};
    if (HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.th32ProcessID)) {
      wchar_t path[MAX_PATH * 4] = {};
      DWORD size = static_cast<DWORD>(std::size(path));
      if (QueryFullProcessImageNameW(p, 0, path, &size)) child.image.assign(path, size);
      CloseHandle(p);
    }
    out.push_back(std::move(child));
  }
  CloseHandle(snap);
  return out;
}

class PlantedPrograms {
 public:
  explicit PlantedPrograms(std::vector<std::wstring> names) : names_(std::move(names)) {
    const std::wstring planted = winapp_path(L"planted.exe");
    if (planted.empty()) {
      error = "planted.exe is not built";
      return;
    }
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring beside = self;
    beside.resize(beside.find_last_of(L"\\/"));
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"corvella-planted-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    for (const std::wstring& name : names_) {
      DeleteFileW(marker(name).c_str());
      for (const std::wstring& dir : {beside, folder_}) {
        const std::wstring copy = dir + L"\\" + name;
        if (!CopyFileW(planted.c_str(), copy.c_str(), FALSE)) {
          error = "cannot plant a copy: error " + std::to_string(GetLastError());
          return;
        }
        copies_.push_back({name, copy});
      }
    }
    wchar_t cwd[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    old_cwd_ = cwd;
    SetCurrentDirectoryW(folder_.c_str());
    old_path_.assign(32767, L'\0');
    old_path_.resize(
        GetEnvironmentVariableW(L"PATH", old_path_.data(), static_cast<DWORD>(old_path_.size())));
    SetEnvironmentVariableW(L"PATH", (folder_ + L";" + old_path_).c_str());
    planted_ = true;
  }
  ~PlantedPrograms() {
    if (planted_) {
      SetEnvironmentVariableW(L"PATH", old_path_.c_str());
      SetCurrentDirectoryW(old_cwd_.c_str());
    }
    for (const Copy& copy : copies_) DeleteFileW(copy.path.c_str());
    for (const std::wstring& name : names_) DeleteFileW(marker(name).c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  PlantedPrograms(const PlantedPrograms&) = delete;
  PlantedPrograms& operator=(const PlantedPrograms&) = delete;

  // The planted names that were started: their marker is there, or a copy runs now as a child
  // of this process. A copy that ran has left its marker before it ended, so asking at once
  // after a start misses none.
  std::vector<std::wstring> started() const {
    std::vector<std::wstring> out;
    const std::vector<ChildProcess> children = child_processes();
    for (const std::wstring& name : names_) {
      bool ran = GetFileAttributesW(marker(name).c_str()) != INVALID_FILE_ATTRIBUTES;
      for (const ChildProcess& c : children) {
        for (const Copy& copy : copies_) {
          ran = ran ||
                (copy.name == name && CompareStringOrdinal(c.image.c_str(), -1, copy.path.c_str(),
                                                           -1, TRUE) == CSTR_EQUAL);
        }
      }
      if (ran) out.push_back(name);
    }
    return out;
  }

  std::string error;  // empty when everything was planted

 private:
  static std::wstring marker(const std::wstring& name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"corvella-planted-" + name + L"-ran";
  }

  struct Copy {
    std::wstring name;
    std::wstring path;
  };
  std::vector<std::wstring> names_;
  std::vector<Copy> copies_;
  std::wstring folder_;
  std::wstring old_cwd_;
  std::wstring old_path_;
  bool planted_ = false;
};

}  // namespace corvella::testing
