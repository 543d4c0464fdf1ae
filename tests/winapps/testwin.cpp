// testwin.exe: top-level windows on demand for the Windows tests (see README.md).
//
//   testwin.exe [--cwd DIR] (--window [--class C] [--title T] [--style HEX] [--exstyle HEX]
//                [--owner N] [--show normal|max|min|hide|noactivate] [--rect X,Y,W,H]
//                [--ignore-close])... [--user-data-dir=FOLDER]
//
// Prints "pid P", then "hwnd N H" for each window N (0-based, H in decimal), then "ready",
// each on its own line, flushed. Then it runs until a line "quit" (or end of input after
// any line) arrives on stdin, or until its last window is destroyed by WM_CLOSE.
// Other commands on stdin, answered with "ok" or "error ...":
//   cwd DIR                changes the current folder
//   title N TEXT           sets window N's title
//   pos N X Y W H          SetWindowPos of window N (no z change)
//   show N max|min|normal  ShowWindow of window N
//   front N                SetForegroundWindow of window N (from this process)

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Spec {
  std::wstring klass = L"CorvellaTestWindow";
  std::wstring title = L"Corvella test window";
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD exstyle = 0;
  int owner = -1;
  int show = SW_SHOWNORMAL;
  int x = 100, y = 100, w = 640, h = 480;
  bool ignore_close = false;
};

std::vector<HWND> g_windows;
std::map<HWND, bool> g_ignores_close;
int g_alive = 0;
DWORD g_main_thread = 0;
constexpr UINT kCommand = WM_APP + 1;

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      if (g_ignores_close[hwnd]) return 0;
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      if (--g_alive == 0) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

int show_of(const std::wstring& s) {
  if (s == L"max") return SW_SHOWMAXIMIZED;
  if (s == L"min") return SW_SHOWMINIMIZED;
  if (s == L"hide") return SW_HIDE;
  if (s == L"noactivate") return SW_SHOWNOACTIVATE;
  return SW_SHOWNORMAL;
}

void say(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::wstring widen(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// Runs one stdin command on the main thread (windows belong to it).
void run_command(const std::string& line) {
  char verb[16] = {};
  int n = -1;
  int consumed = 0;
  std::sscanf(line.c_str(), "%15s%n", verb, &consumed);
  std::string rest = line.substr(consumed);
  while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  std::string v = verb;
  if (v == "cwd") {
    say(SetCurrentDirectoryW(widen(rest).c_str()) ? "ok" : "error cwd");
    return;
  }
  int off = 0;
  if (std::sscanf(rest.c_str(), "%d%n", &n, &off) != 1 || n < 0 ||
      n >= static_cast<int>(g_windows.size())) {
    say("error window");
    return;
  }
  std::string args = rest.substr(off);
  while (!args.empty() && args.front() == ' ') args.erase(0, 1);
  HWND hwnd = g_windows[n];
  if (v == "title") {
    say(SetWindowTextW(hwnd, widen(args).c_str()) ? "ok" : "error title");
  } else if (v == "pos") {
    int x, y, w, h;
    if (std::sscanf(args.c_str(), "%d %d %d %d", &x, &y, &w, &h) != 4) return say("error args");
    say(SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE) ? "ok"
                                                                               : "error pos");
  } else if (v == "front") {
    say(SetForegroundWindow(hwnd) ? "ok" : "error front");
  } else if (v == "show") {
    ShowWindow(hwnd, show_of(widen(args)));
    say("ok");
  } else {
    say("error verb");
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  g_main_thread = GetCurrentThreadId();
  std::vector<Spec> specs;
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    auto next = [&]() -> std::wstring { return i + 1 < argc ? argv[++i] : L""; };
    if (a == L"--cwd") {
      if (!SetCurrentDirectoryW(next().c_str())) say("error cwd");
    } else if (a.rfind(L"--user-data-dir=", 0) == 0) {
      // Only read by whoever looks at this process's command line: it stands in for a
      // browser of that profile.
    } else if (a == L"--window") {
      specs.emplace_back();
    } else if (specs.empty()) {
      std::fprintf(stderr, "testwin: --window must come before %ls\n", a.c_str());
      return 2;
    } else if (a == L"--class") {
      specs.back().klass = next();
    } else if (a == L"--title") {
      specs.back().title = next();
    } else if (a == L"--style") {
      specs.back().style = std::wcstoul(next().c_str(), nullptr, 16);
    } else if (a == L"--exstyle") {
      specs.back().exstyle = std::wcstoul(next().c_str(), nullptr, 16);
    } else if (a == L"--owner") {
      specs.back().owner = std::wcstol(next().c_str(), nullptr, 10);
    } else if (a == L"--show") {
      specs.back().show = show_of(next());
    } else if (a == L"--rect") {
      std::swscanf(next().c_str(), L"%d,%d,%d,%d", &specs.back().x, &specs.back().y,
                   &specs.back().w, &specs.back().h);
    } else if (a == L"--ignore-close") {
      specs.back().ignore_close = true;
    } else {
      std::fprintf(stderr, "testwin: unknown argument %ls\n", a.c_str());
      return 2;
    }
  }

  std::printf("pid %lu\n", GetCurrentProcessId());
  std::map<std::wstring, bool> registered;
  for (std::size_t n = 0; n < specs.size(); ++n) {
    const Spec& s = specs[n];
    if (!registered[s.klass]) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = s.klass.c_str();
      RegisterClassExW(&wc);
      registered[s.klass] = true;
    }
    HWND owner = s.owner >= 0 && s.owner < static_cast<int>(n) ? g_windows[s.owner] : nullptr;
    HWND hwnd = CreateWindowExW(s.exstyle, s.klass.c_str(), s.title.c_str(), s.style, s.x, s.y, s.w,
                                s.h, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) {
      std::printf("error window %zu %lu\n", n, GetLastError());
      std::fflush(stdout);
      return 1;
    }
    g_windows.push_back(hwnd);
    g_ignores_close[hwnd] = s.ignore_close;
    ++g_alive;
    ShowWindow(hwnd, s.show);
    UpdateWindow(hwnd);
    std::printf("hwnd %zu %llu\n", n,
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hwnd)));
  }
  say("ready");

  // Lines of stdin are handed to the main thread one at a time.
  static std::string pending;
  static HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::thread([] {
    char buf[4096];
    bool any = false;
    while (std::fgets(buf, sizeof buf, stdin)) {
      any = true;
      std::string line = buf;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (line == "quit") break;
      pending = line;
      PostThreadMessageW(g_main_thread, kCommand, 0, 0);
      WaitForSingleObject(done, INFINITE);
    }
    // With no stdin at all (end of input at once) only WM_CLOSE ends the program.
    if (any || !std::feof(stdin)) PostThreadMessageW(g_main_thread, WM_QUIT, 0, 0);
  }).detach();

  if (g_alive == 0) return 0;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == nullptr && msg.message == kCommand) {
      run_command(pending);
      SetEvent(done);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
