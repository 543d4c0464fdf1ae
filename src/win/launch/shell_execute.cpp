#include "win/launch/shell_execute.hpp"

#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <utility>

#include "restore/launch_spec.hpp"
#include "win/base/buffer.hpp"
#include "win/base/owners.hpp"
#include "win/base/system_folders.hpp"
#include "win/base/text.hpp"
#include "win/process/probes.hpp"

namespace corvella::win {
namespace {

unique_bstr make_bstr(std::wstring_view s) {
  return unique_bstr(SysAllocStringLen(s.data(), static_cast<UINT>(s.size())));
}

// A failing step that still answered S_OK without an interface counts as E_NOINTERFACE.
HRESULT checked(HRESULT hr, const void* p) {
  return FAILED(hr) ? hr : (p == nullptr ? E_NOINTERFACE : hr);
}

// What the shell is given to open: a system program by its full path; empty when its folder
// cannot be read (never the bare name).
std::wstring file_of(const LaunchSpec& launch) {
  if (launch.folder == ProgramFolder::Named) return to_wide(launch.file);
  return to_wide(program_path(launch, system_folders()));
}

// ASSOCSTR_EXECUTABLE of an association: the text up to the first NUL, none on failure or
// when it is empty.
std::optional<std::string> associated_executable(ASSOCF flags, const wchar_t* what,
                                                 std::size_t initial_units = 260) {
  const auto text = read_growing(
      [&](wchar_t* buffer, std::size_t capacity) {
        DWORD size = static_cast<DWORD>(capacity);
        const HRESULT hr =
            AssocQueryStringW(flags, ASSOCSTR_EXECUTABLE, what, nullptr, buffer, &size);
        // Too small: the text is cut (or, with ASSOCF_NOTRUNCATE, left out) and `size` is the
        // size needed, its NUL included.
        if (hr == E_POINTER || hr == HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)) {
          return Fill{Fill::TooSmall, size};
        }
        if (FAILED(hr)) return Fill{Fill::Failed, 0};
        return Fill{Fill::Done, wcsnlen(buffer, capacity)};
      },
      initial_units);
  if (!text) return std::nullopt;
  std::string path = to_utf8(*text);
  if (path.empty()) return std::nullopt;
  return path;
}

// A string VARIANT that borrows the text: its holder keeps owning the BSTR.
VARIANT borrowing(const unique_bstr& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text.get();
  return v;
}

}  // namespace

corvella::Status shell_execute(const LaunchSpec& launch, Elevation elevation) {
  const bool runas = elevation == Elevation::Required;
  const std::wstring file = file_of(launch);
  if (file.empty() && launch.folder != ProgramFolder::Named) {
    return fail(shell_execute_error_text(SE_ERR_FNF, runas));
  }
  const std::wstring params = to_wide(launch.params);
  const std::wstring dir = launch.cwd ? to_wide(*launch.cwd) : std::wstring();
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, runas ? L"runas" : L"open", file.c_str(), params.c_str(),
                    dir.empty() ? nullptr : dir.c_str(), SW_SHOWNORMAL));
  if (result > 32) return {};
  return fail(shell_execute_error_text(static_cast<long long>(result), runas));
}

HRESULT shell_execute_unelevated(const LaunchSpec& launch) {
  const std::wstring program = file_of(launch);
  if (program.empty() && launch.folder != ProgramFolder::Named) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  com_ptr<IShellWindows> windows;
  HRESULT hr = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                windows.put_void());
  if (FAILED(hr = checked(hr, windows.get()))) return hr;

  VARIANT location;
  VariantInit(&location);
  location.vt = VT_I4;
  location.lVal = 0;  // CSIDL_DESKTOP
  VARIANT root;
  VariantInit(&root);
  long hwnd = 0;  // not used further
  com_ptr<IDispatch> desktop_browser;
  hr = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH,
                             desktop_browser.put());
  // S_FALSE means no window was found.
  if (hr == S_FALSE) hr = E_FAIL;
  if (FAILED(hr = checked(hr, desktop_browser.get()))) return hr;

  com_ptr<IServiceProvider> provider;
  hr = desktop_browser->QueryInterface(IID_IServiceProvider, provider.put_void());
  if (FAILED(hr = checked(hr, provider.get()))) return hr;
  com_ptr<IShellBrowser> browser;
  hr = provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.put_void());
  if (FAILED(hr = checked(hr, browser.get()))) return hr;
  com_ptr<IShellView> view;
  hr = browser->QueryActiveShellView(view.put());
  if (FAILED(hr = checked(hr, view.get()))) return hr;
  com_ptr<IDispatch> background;
  hr = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.put_void());
  if (FAILED(hr = checked(hr, background.get()))) return hr;
  com_ptr<IShellFolderViewDual> folder_view;
  hr = background->QueryInterface(IID_IShellFolderViewDual, folder_view.put_void());
  if (FAILED(hr = checked(hr, folder_view.get()))) return hr;
  com_ptr<IDispatch> application;
  hr = folder_view->get_Application(application.put());
  if (FAILED(hr = checked(hr, application.get()))) return hr;
  com_ptr<IShellDispatch2> shell;
  hr = application->QueryInterface(IID_IShellDispatch2, shell.put_void());
  if (FAILED(hr = checked(hr, shell.get()))) return hr;

  const unique_bstr file = make_bstr(program);
  const unique_bstr args_text = make_bstr(to_wide(launch.params));
  const unique_bstr dir_text = make_bstr(launch.cwd ? to_wide(*launch.cwd) : std::wstring());
  const unique_bstr operation_text = make_bstr(L"open");
  if (!file || !args_text || !dir_text || !operation_text) return E_OUTOFMEMORY;
  VARIANT show;
  VariantInit(&show);
  show.vt = VT_I4;
  show.lVal = SW_SHOWNORMAL;
  return shell->ShellExecute(file.get(), borrowing(args_text), borrowing(dir_text),
                             borrowing(operation_text), show);
}

corvella::Status start_spec(const LaunchSpec& launch, Elevation elevation) {
  if (elevation == Elevation::Required) return shell_execute(launch, Elevation::Required);
  // Asked afresh for every start. An elevated program must not hand its rights to what it
  // starts; only when the desktop shell cannot start it does the plain road run (elevated).
  if (own_process_elevated().value_or(false) && SUCCEEDED(shell_execute_unelevated(launch))) {
    return {};
  }
  return shell_execute(launch, Elevation::Ordinary);
}

std::optional<std::string> default_browser(std::size_t initial_units) {
  return associated_executable(ASSOCF_IS_PROTOCOL, L"http", initial_units);
}

std::optional<std::string> associated_program(std::string_view extension) {
  // Without IGNOREUNKNOWN an extension that nothing opens would answer the "Open with" program.
  return associated_executable(ASSOCF_INIT_IGNOREUNKNOWN, to_wide(extension).c_str());
}

}  // namespace corvella::win
