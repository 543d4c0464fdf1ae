#include "win/capture/wsl_runner.hpp"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "desktop/quote.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"

namespace corvella::win {
namespace {

// What the reader thread fills. Shared with the thread, which may outlive a timed-out run.
struct ReadState {
  unique_handle pipe;
  std::string bytes;
  bool ok = false;
};

DWORD WINAPI read_all(void* param) {
  std::unique_ptr<std::shared_ptr<ReadState>> holder(
      static_cast<std::shared_ptr<ReadState>*>(param));
  ReadState& state = **holder;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(state.pipe.get(), buffer, sizeof buffer, &got, nullptr)) {
      // The writer closing its end is the normal end of the output.
      state.ok = GetLastError() == ERROR_BROKEN_PIPE;
      break;
    }
    if (got == 0) {
      state.ok = true;
      break;
    }
    state.bytes.append(buffer, got);
  }
  state.pipe.reset();
  return 0;
}

std::uint64_t now_ms() { return GetTickCount64(); }

}  // namespace

std::uint64_t WinWslRunner::system_time() {
  FILETIME ft{};
  GetSystemTimePreciseAsFileTime(&ft);
  return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::optional<std::string> WinWslRunner::run(const std::optional<std::string>& distro,
                                             std::string_view script) {
  if (program_.empty()) return std::nullopt;  // System32 could not be read
  std::wstring command = L"\"" + program_ + L"\"";
  if (distro) command += L" -d " + to_wide(quote_arg(*distro));
  command += L" -- sh -s";

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  unique_handle in_read, in_write, out_read, out_write;
  // The input pipe holds the whole script, so writing it never waits for the child to read.
  const DWORD in_size = static_cast<DWORD>(script.size() + 4096);
  if (!CreatePipe(in_read.put(), in_write.put(), &inherit, in_size)) return std::nullopt;
  if (!CreatePipe(out_read.put(), out_write.put(), &inherit, 0)) return std::nullopt;
  if (!SetHandleInformation(in_write.get(), HANDLE_FLAG_INHERIT, 0) ||
      !SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0))
    return std::nullopt;
  unique_handle null_device(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherit, OPEN_EXISTING, 0, nullptr));
  if (null_device.get() == INVALID_HANDLE_VALUE) {
    null_device.release();
    return std::nullopt;
  }

  // Exactly these three handles reach the child: no other inheritable handle of this process
  // (another run's pipe, say) can keep a pipe open behind our back.
  HANDLE handles[] = {in_read.get(), out_write.get(), null_device.get()};
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_memory(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return std::nullopt;
  scope_exit delete_list([&] { DeleteProcThreadAttributeList(list); });
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                 sizeof handles, nullptr, nullptr))
    return std::nullopt;

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = in_read.get();
  startup.StartupInfo.hStdOutput = out_write.get();
  startup.StartupInfo.hStdError = null_device.get();
  startup.lpAttributeList = list;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program_.c_str(), command.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                      &startup.StartupInfo, &info))
    return std::nullopt;
  unique_handle process(info.hProcess);
  unique_handle thread(info.hThread);
  // The child's ends are the child's now: with our copies closed, its exit ends the output.
  in_read.reset();
  out_write.reset();
  null_device.reset();
  thread.reset();

  for (std::size_t written = 0; written < script.size();) {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(script.size() - written, 1 << 20));
    if (!WriteFile(in_write.get(), script.data() + written, chunk, &n, nullptr) || n == 0)
      return std::nullopt;  // the child is neither waited for nor stopped
    written += n;
  }
  in_write.reset();

  auto state = std::make_shared<ReadState>();
  state->pipe = std::move(out_read);
  auto* param = new std::shared_ptr<ReadState>(state);
  unique_handle reader(CreateThread(nullptr, 0, read_all, param, 0, nullptr));
  if (!reader) std::abort();  // no thread to read with: nothing sensible is left to do

  const std::uint64_t start = now_ms();
  const std::uint64_t deadline = start + timing_.limit_ms;
  for (;;) {
    DWORD wait = WaitForSingleObject(process.get(), 0);
    if (wait == WAIT_OBJECT_0) break;
    if (wait != WAIT_TIMEOUT || now_ms() >= deadline) {
      TerminateProcess(process.get(), 1);
      CancelSynchronousIo(reader.get());
      return std::nullopt;  // the reader ends when the pipe closes; its bytes are dropped
    }
    Sleep(timing_.poll_ms);
  }
  DWORD exit_code = 0;
  if (!GetExitCodeProcess(process.get(), &exit_code)) return std::nullopt;

  // A grandchild that inherited the output keeps the pipe open after wsl.exe ended: the join
  // is held to the same deadline, and an overrun fails the probe.
  const std::uint64_t now = now_ms();
  DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
  if (WaitForSingleObject(reader.get(), left) != WAIT_OBJECT_0) {
    CancelSynchronousIo(reader.get());
    return std::nullopt;
  }
  if (!state->ok) return std::nullopt;
  return std::move(state->bytes);
}

}  // namespace corvella::win
