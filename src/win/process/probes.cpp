/*
 * Answers questions about a process or window through Win32 and NT calls: image path, elevation,
 * app id, current directory and command line. The probes that take a pid open their own handle and
 * release it on return; what outlives a call is the pair of function pointers window_app_id looks
 * up. In the probes that return a ProbeError, a system call that fails after the open is
 * classified together with the process's exit code, so a process that ended midway can be told
 * from one that refuses. A command line can come from a direct query or from the target's PEB, and
 * any_command_line tries them in that order.
 */
#include "win/process/probes.hpp"

#include <propidl.h>
#include <propsys.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <winternl.h>

#include <array>
#include <vector>

#include "base/text.hpp"
#include "desktop/process_rules.hpp"
#include "win/base/buffer.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"

namespace corvella::win {

namespace {

constexpr ULONG kProcessBasicInformation = 0;
// Missing from the mingw-w64 headers.
constexpr ULONG kProcessCommandLineInformation = 60;
// PKEY_AppUserModel_ID.
constexpr PROPERTYKEY kAppUserModelId = {
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 5};

// Both are looked up at run time: SHGetPropertyStoreForWindow is a shell32 export that the
// import libraries tie to propsys.dll (where Wine aborts the process on the call), and
// mingw-w64 does not declare PropVariantToBSTR. A missing export counts as a failing call.
using GetPropertyStoreForWindow = HRESULT(WINAPI*)(HWND, REFIID, void**);
using PropVariantToBstr = HRESULT(WINAPI*)(REFPROPVARIANT, BSTR*);

template <class F>
F export_of(const wchar_t* dll, const char* name) {
  // A module loaded here is not freed, because window_app_id keeps the pointers in statics for
  // later calls.
  HMODULE module = GetModuleHandleW(dll);
  if (!module) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

// A value does not mean the process has ended: a running one reports STILL_ACTIVE (259).
// has_exited and the classify rules judge the number.
std::optional<std::uint32_t> exit_code(HANDLE process) {
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return std::nullopt;
  return code;
}

// Call it straight after the failed OpenProcess, before another call can replace the thread's last
// error.
ProbeError open_failure() {
  const WinError e = last_error();
  return classify_open_failure(e.hresult, e.message);
}

}  // namespace

std::string process_image_path(HANDLE process, std::size_t initial_units) {
  const auto path = read_growing(
      [process](wchar_t* buffer, std::size_t capacity) {
        DWORD size = static_cast<DWORD>(capacity);
        // On input size is the buffer's capacity with room for the terminator; on success it is
        // the path's length without it.
        if (QueryFullProcessImageNameW(process, 0, buffer, &size)) return Fill{Fill::Done, size};
        // The needed size is not told.
        if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) return Fill{Fill::TooSmall, 0};
        return Fill{Fill::Failed, 0};
      },
      initial_units);
  return path ? to_utf8(*path) : std::string();
}

WinResult<bool> is_elevated(HANDLE process) {
  unique_handle token;
  if (!OpenProcessToken(process, TOKEN_QUERY, token.put())) return win_fail(last_error());
  TOKEN_ELEVATION elevation{};
  DWORD returned = 0;
  if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &returned)) {
    return win_fail(last_error());
  }
  return elevation.TokenIsElevated != 0;
}

std::optional<bool> own_process_elevated() {
  const WinResult<bool> elevated = is_elevated(GetCurrentProcess());
  if (!elevated.ok()) return std::nullopt;
  return *elevated;
}

ProcessElevation process_elevation(DWORD pid) {
  unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return ProcessElevation::NotOpened;
  auto r = is_elevated(process.get());
  if (r.ok()) return *r ? ProcessElevation::Elevated : ProcessElevation::NotElevated;
  // Only a denied token gets its own value, so callers can tell it from a token that failed to
  // open or read for another reason.
  return r.error().hresult == kEAccessDenied ? ProcessElevation::TokenAccessDenied
                                             : ProcessElevation::TokenError;
}

std::optional<std::string> window_app_id(HWND window) {
  // Looked up once, on the first call; a missing export is remembered as null too.
  static const auto get_store =
      export_of<GetPropertyStoreForWindow>(L"shell32.dll", "SHGetPropertyStoreForWindow");
  static const auto to_bstr = export_of<PropVariantToBstr>(L"propsys.dll", "PropVariantToBSTR");
  com_ptr<IPropertyStore> store;
  if (!get_store || FAILED(get_store(window, IID_IPropertyStore, store.put_void()))) {
    return std::nullopt;
  }
  PROPVARIANT value;
  PropVariantInit(&value);
  // Set up before GetValue so that each later return clears the value; after PropVariantInit,
  // clearing an unfilled one does nothing.
  scope_exit clear([&] { PropVariantClear(&value); });
  if (FAILED(store->GetValue(kAppUserModelId, &value))) return std::nullopt;
  unique_bstr text;
  if (!to_bstr || FAILED(to_bstr(value, text.put()))) text.reset();
  // The length comes from the BSTR itself, not from a search for a terminator. A failed conversion
  // ends up as an empty string here.
  const std::string decoded =
      text ? to_utf8(std::wstring_view(text.get(), SysStringLen(text.get()))) : std::string();
  return app_id_from_text(decoded);
}

ProbeError classify_process_error(HANDLE process, std::uint32_t hresult) {
  return corvella::classify_process_error(hresult, exit_code(process), hresult_message(hresult));
}

ProbeResult<void> query_process_information(HANDLE process, ULONG information_class, void* buffer,
                                            ULONG length) {
  ULONG returned = 0;
  const NTSTATUS status = NtQueryInformationProcess(
      process, static_cast<PROCESSINFOCLASS>(information_class), buffer, length, &returned);
  // NTSTATUS errors and warnings have the top bit set, so they are negative when signed:
  // 0xC0000004 fails, 0 succeeds.
  if (status >= 0) return {};
  return probe_fail(classify_ntstatus(static_cast<std::uint32_t>(status), exit_code(process)));
}

ProbeResult<void> read_process_memory(HANDLE process, std::uint64_t address,
                                      std::span<std::byte> buffer) {
  // process_parameters_text relies on this for an empty string, whose text pointer need not be
  // readable.
  if (buffer.empty()) return {};
  if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(address)),
                         buffer.data(), buffer.size(), nullptr)) {
    // The last error is taken as an argument, before classify_process_error asks for the exit code
    // and could overwrite it.
    return probe_fail(classify_process_error(process, hresult_from_last_error(GetLastError())));
  }
  return {};
}

namespace {

// One text of another 64-bit process's RTL_USER_PROCESS_PARAMETERS, read from its PEB.
ProbeResult<std::u16string> process_parameters_text(DWORD pid, std::uint64_t offset) {
  // Reading memory needs PROCESS_VM_READ on top of the query right, so this open can be refused
  // where process_command_line's succeeds.
  unique_handle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process) return probe_fail(open_failure());

  BOOL wow64 = FALSE;
  if (!IsWow64Process(process.get(), &wow64)) {
    return probe_fail(
        classify_process_error(process.get(), hresult_from_last_error(GetLastError())));
  }
  // The offsets used below fit the 64-bit layout only.
  if (wow64) return probe_fail(ProbeError::other("32-bit process"));

  std::array<std::byte, kBasicInformationSize> basic{};
  if (auto r = query_process_information(process.get(), kProcessBasicInformation, basic.data(),
                                         static_cast<ULONG>(basic.size()));
      !r.ok()) {
    return probe_fail(r.error());
  }
  // This address and the two read after it belong to the target's address space, so they are never
  // dereferenced here, only passed to read_process_memory. The chain is PEB, parameters block,
  // counted string, text.
  const std::uint64_t peb = read_u64(basic, kPebAddressOffset);

  std::array<std::byte, 8> parameters_bytes{};
  if (auto r = read_process_memory(process.get(), peb + kProcessParametersOffset, parameters_bytes);
      !r.ok()) {
    return probe_fail(r.error());
  }
  const std::uint64_t parameters = read_u64(parameters_bytes, 0);

  std::array<std::byte, 16> string_bytes{};
  if (auto r = read_process_memory(process.get(), parameters + offset, string_bytes); !r.ok()) {
    return probe_fail(r.error());
  }
  const UnicodeStringFacts text = parse_unicode_string(string_bytes);

  // The length is in bytes and a UTF-16 unit takes two: 22 bytes give the 11 units of
  // "C:\windows\". The vector holds exactly the counted text, with no terminator read.
  std::u16string units(text.length_bytes >> 1, u'\0');
  if (auto r =
          read_process_memory(process.get(), text.buffer, std::as_writable_bytes(std::span(units)));
      !r.ok()) {
    return probe_fail(r.error());
  }
  return units;
}

}  // namespace

ProbeResult<std::string> process_cwd(DWORD pid) {
  auto units = process_parameters_text(pid, kCurrentDirectoryOffset);
  if (!units.ok()) return probe_fail(units.error());
  // The stored folder may end in a backslash; trim_cwd drops it but keeps the one of a drive root
  // such as "C:\".
  return trim_cwd(utf16_to_utf8(*units));
}

ProbeResult<std::string> process_command_line_from_peb(DWORD pid) {
  auto units = process_parameters_text(pid, kCommandLineOffset);
  if (!units.ok()) return probe_fail(units.error());
  return utf16_to_utf8(*units);
}

ProbeResult<std::string> process_command_line(DWORD pid) {
  unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return probe_fail(open_failure());

  ULONG length = 0;
  const NTSTATUS status = NtQueryInformationProcess(
      process.get(), static_cast<PROCESSINFOCLASS>(kProcessCommandLineInformation), nullptr, 0,
      &length);
  const auto s = static_cast<std::uint32_t>(status);
  // With no buffer given, these two statuses are the expected answer and come with the needed
  // length; another failure ends the probe.
  if (status < 0 && s != kStatusBufferTooSmall && s != kStatusInfoLengthMismatch) {
    return probe_fail(classify_ntstatus(s, exit_code(process.get())));
  }
  if (length == 0) {
    if (has_exited(exit_code(process.get()))) return probe_fail(ProbeError::gone());
    return probe_fail(ProbeError::other("no command line"));
  }
  // Whole 8-byte words, so the counted string's pointer is aligned in the buffer.
  std::vector<std::uint64_t> words((length + 7) / 8, 0);
  // The size is rounded up, never down: a length of 50 gives 7 words, so 56 bytes are offered to
  // the second call.
  const auto bytes = std::as_writable_bytes(std::span(words));
  if (auto r = query_process_information(process.get(), kProcessCommandLineInformation,
                                         bytes.data(), static_cast<ULONG>(bytes.size()));
      !r.ok()) {
    return probe_fail(r.error());
  }
  // The counted string refers to its text by absolute address, so the buffer's own address is
  // passed along to place that text within the bytes.
  return command_line_from_buffer(bytes, reinterpret_cast<std::uintptr_t>(bytes.data()));
}

std::optional<std::string> any_command_line(DWORD pid) {
  // The direct query goes first as it needs fewer rights and is not limited to 64-bit targets.
  // Both errors are dropped, so none does not say why.
  if (auto line = process_command_line(pid); line.ok()) return std::move(*line);
  if (auto line = process_command_line_from_peb(pid); line.ok()) return std::move(*line);
  return std::nullopt;
}

}  // namespace corvella::win
