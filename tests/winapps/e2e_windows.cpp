// Looks at and moves top-level windows for the end-to-end tests, from the Windows side:
// where the page says a window went is not evidence, this program's answer is.
//
//   e2e_windows list                 one JSON object a line for every visible top-level
//                                    window, topmost first (z order)
//   e2e_windows move HWND X Y W H    SetWindowPos without activation
//   e2e_windows top HWND             raises the window to the top of the z order without
//                                    activation
//   e2e_windows show HWND S          ShowWindow with S = normal | max | min
//   e2e_windows close HWND           posts WM_CLOSE
//   e2e_windows front HWND           SetForegroundWindow
//   e2e_windows foreground           the foreground window's handle
//   e2e_windows instance             1 while an instance of Corvella runs (its show event
//                                    exists), else 0
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

BOOL CALLBACK print_window(HWND hwnd, LPARAM z) {
  auto* index = reinterpret_cast<int*>(z);
  if (!IsWindowVisible(hwnd)) return TRUE;
  wchar_t title[512] = L"", cls[256] = L"";
  GetWindowTextW(hwnd, title, 512);
  GetClassNameW(hwnd, cls, 256);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(hwnd, &wp);
  RECT r{};
  GetWindowRect(hwnd, &r);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  const char* state = IsIconic(hwnd) ? "minimized" : IsZoomed(hwnd) ? "maximized" : "normal";
  bool topmost = (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  const RECT& n = wp.rcNormalPosition;
  std::printf(
      "{\"hwnd\":%llu,\"z\":%d,\"pid\":%lu,\"title\":%s,\"class\":%s,\"state\":\"%s\","
      "\"topmost\":%s,\"rect\":[%ld,%ld,%ld,%ld],\"normal\":[%ld,%ld,%ld,%ld]}\n",
      static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)), (*index)++, pid,
      json_string(utf8(title)).c_str(), json_string(utf8(cls)).c_str(), state,
      topmost ? "true" : "false", r.left, r.top, r.right - r.left, r.bottom - r.top, n.left, n.top,
      n.right - n.left, n.bottom - n.top);
  return TRUE;
}

HWND parse_hwnd(const wchar_t* text) {
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(text, nullptr, 10)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring verb = argc > 1 ? argv[1] : L"";
  if (verb == L"list") {
    int z = 0;
    EnumWindows(print_window, reinterpret_cast<LPARAM>(&z));
    return 0;
  }
  if (verb == L"move" && argc == 7) {
    BOOL ok = SetWindowPos(parse_hwnd(argv[2]), nullptr, _wtoi(argv[3]), _wtoi(argv[4]),
                           _wtoi(argv[5]), _wtoi(argv[6]), SWP_NOZORDER | SWP_NOACTIVATE);
    return ok ? 0 : 1;
  }
  if (verb == L"top" && argc == 3) {
    return SetWindowPos(parse_hwnd(argv[2]), HWND_TOP, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  if (verb == L"show" && argc == 4) {
    const std::wstring s = argv[3];
    const int cmd = s == L"max" ? SW_MAXIMIZE : s == L"min" ? SW_MINIMIZE : SW_RESTORE;
    ShowWindow(parse_hwnd(argv[2]), cmd);
    return 0;
  }
  if (verb == L"close" && argc == 3) {
    return PostMessageW(parse_hwnd(argv[2]), WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (verb == L"front" && argc == 3) {
    return SetForegroundWindow(parse_hwnd(argv[2])) ? 0 : 1;
  }
  if (verb == L"foreground") {
    std::printf("%llu\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetForegroundWindow())));
    return 0;
  }
  if (verb == L"instance") {
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, L"Local\\Corvella.Show");
    std::printf("%d\n", event != nullptr ? 1 : 0);
    if (event) CloseHandle(event);
    return 0;
  }
  std::fprintf(stderr,
               "usage: e2e_windows list | move HWND X Y W H | top HWND | show HWND normal|max|min "
               "| close HWND | front HWND | foreground | instance\n");
  return 2;
}
