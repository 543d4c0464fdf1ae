/*
 * Opens the display settings by starting explorer.exe from the Windows folder and waiting for that
 * process to end. The path is built and looked up on disk, the standard handles fit for
 * inheritance go into an attribute list, and then the process is created. The list and the vectors
 * behind it have to outlive the CreateProcessW call, which reads them.
 */
#include "win/commands/display_settings.hpp"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "win/base/error.hpp"
#include "win/base/owners.hpp"
#include "win/base/system_folders.hpp"

namespace corvella::win {
namespace {

// The standard handles that can be passed on: valid, and inheritable already.
std::vector<HANDLE> inheritable_std_handles() {
  std::vector<HANDLE> out;
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE h = GetStdHandle(which);
    DWORD flags = 0;
    if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
    // A handle list takes inheritable handles only; one without the flag would make the start
    // fail.
    if (!GetHandleInformation(h, &flags) || !(flags & HANDLE_FLAG_INHERIT)) continue;
    // Output and error often share one handle, and a repeated entry can make CreateProcessW fail:
    // {in, out, out} becomes {in, out}.
    if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
  }
  return out;
}

bool is_not_found(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::wstring system_explorer_path() {
  return system_program(ProgramFolder::Windows, "explorer.exe");
}

Status open_display_settings() {
  const std::wstring program = system_explorer_path();
  if (program.empty()) return fail(last_error());
  if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    // Other failures, such as denied access, are left for CreateProcessW to decide and report.
    if (is_not_found(code)) return fail("program not found");
  }
  std::wstring command_line = L"\"" + program + L"\" ms-settings:display";

  // Only the standard handles reach the started program, through an explicit handle list;
  // other inheritable handles of this process (sockets, pipes of the WSL probe) stay here.
  std::vector<HANDLE> handles = inheritable_std_handles();
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof(info);
  std::vector<unsigned char> attributes;
  DWORD flags = 0;
  if (!handles.empty()) {
    SIZE_T size = 0;
    // Expected to fail: it only reports the bytes needed for one attribute.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes.resize(size);
    info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size) ||
        !UpdateProcThreadAttribute(info.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   handles.data(), handles.size() * sizeof(HANDLE), nullptr,
                                   nullptr)) {
      return fail(last_error());
    }
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    info.StartupInfo.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    info.StartupInfo.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  // Declared after `attributes`, so the list is deleted before its memory is freed; the pointer is
  // null when no list was built.
  scope_exit free_attributes([&] {
    if (info.lpAttributeList) DeleteProcThreadAttributeList(info.lpAttributeList);
  });

  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                      handles.empty() ? FALSE : TRUE, flags, nullptr, nullptr, &info.StartupInfo,
                      &started)) {
    const DWORD code = GetLastError();
    if (is_not_found(code)) return fail("program not found");
    return fail(error_from_code(code));
  }
  unique_handle process(started.hProcess);
  unique_handle thread(started.hThread);
  if (WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED) {
    return fail(last_error());
  }
  DWORD exit_code = 0;
  if (!GetExitCodeProcess(process.get(), &exit_code)) return fail(last_error());
  return {};
}

}  // namespace corvella::win
