// The page asks for the icon of every item at once when a workspace opens. This program runs
// the real bridge, command handler, worker pool and icon body in one process, connects as the
// page over loopback, and times 30 `program_icon` calls sent together against the same 30
// sent one after another. Prints both totals and their ratio (the pool should overlap them:
// together at most half the serial time).

// clang-format off
#include "page_on_loopback.hpp"  // Asio first: it brings winsock2.h, which must come before windows.h

#include <windows.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "commands/commands.hpp"
#include "model/json_writer.hpp"
#include "runtime/runtime.hpp"
#include "store/memory_file_system.hpp"
#include "store/store.hpp"
#include "win/base/text.hpp"
#include "win/commands/icon_source.hpp"
#include "win/icon/icon.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

using namespace corvella;

// Up to `count` programs of the system folder that have an icon, so that every call makes a
// whole PNG and reads another file; when there are fewer, the list is repeated.
std::vector<std::string> system_programs(std::size_t count) {
  wchar_t folder[MAX_PATH + 1] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  std::vector<std::string> out;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((std::wstring(folder) + L"\\*.exe").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    std::string path = win::to_utf8(std::wstring(folder) + L"\\" + found.cFileName);
    if (win::program_icon(path)) out.push_back(std::move(path));
  } while (out.size() < count && FindNextFileW(find, &found));
  FindClose(find);
  for (std::size_t i = 0; !out.empty() && out.size() < count; ++i) out.push_back(out[i]);
  return out;
}

struct Page {
  websocket::stream<tcp::socket>& ws;
  int next_id = 1;
  int icons = 0;

  void send_icon_call(const std::string& path) {
    const std::string m = "{\"id\":" + std::to_string(next_id++) +
                          ",\"invoke\":\"program_icon\",\"args\":{\"path\":" + json_string(path) +
                          "}}";
    ws.write(net::buffer(m));
  }
  void read_answer() {
    beast::flat_buffer b;
    ws.read(b);
    const std::string text = beast::buffers_to_string(b.data());
    if (text.find("\"ok\":\"data:image/png;base64,") != std::string::npos) ++icons;
  }
};

double time_ms(const std::function<void()>& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int wmain() {
  constexpr std::size_t kCalls = 30;
  constexpr int kRounds = 5;
  const std::vector<std::string> paths = system_programs(kCalls);
  if (paths.size() < kCalls) {
    std::fprintf(stderr, "found only %zu programs\n", paths.size());
    return 1;
  }

  runtime::Runtime rt;
  MemoryFileSystem files;
  AppState state(files, "C:\\bench\\workspaces.json", Config{}, true);
  std::atomic<bool> startup_capture{false};
  bench::NoServices unused;
  win::WinIconSource icons;
  commands::CommandContext context{state, startup_capture, unused, unused, icons,
                                   rt,    "0.1.0",         "bench"};
  commands::Commands handler(context);
  const auto loop = bench::PageOnLoopback::start(handler);
  if (!loop) return 1;
  Page page{loop->page};

  // One warm-up round of each, so that the file cache and the icon code are loaded.
  for (const std::string& p : paths) {
    page.send_icon_call(p);
    page.read_answer();
  }
  page.icons = 0;

  std::vector<double> serial, together;
  for (int round = 0; round < kRounds; ++round) {
    serial.push_back(time_ms([&] {
      for (const std::string& p : paths) {
        page.send_icon_call(p);
        page.read_answer();
      }
    }));
    together.push_back(time_ms([&] {
      for (const std::string& p : paths) page.send_icon_call(p);
      for (std::size_t i = 0; i < paths.size(); ++i) page.read_answer();
    }));
  }
  // The body alone, called one after another on this thread: what the bridge adds to each call.
  std::vector<double> direct;
  for (int round = 0; round < kRounds; ++round) {
    direct.push_back(time_ms([&] {
      for (const std::string& p : paths) (void)win::program_icon(p);
    }));
  }
  std::sort(direct.begin(), direct.end());
  std::sort(serial.begin(), serial.end());
  std::sort(together.begin(), together.end());
  const double s = serial[serial.size() / 2];
  const double t = together[together.size() / 2];
  std::printf("program_icon x%zu through the bridge, median of %d rounds, %zu workers\n", kCalls,
              kRounds, static_cast<std::size_t>(std::thread::hardware_concurrency()));
  std::printf("  one after another: %.1f ms\n", s);
  std::printf("  issued together:   %.1f ms\n", t);
  std::printf("  the body alone, one after another, no bridge: %.1f ms\n",
              direct[direct.size() / 2]);
  std::printf("  ratio together/serial: %.2f (target at most 0.50)\n", t / s);
  std::printf("  answers with an icon: %d of %zu\n", page.icons, kCalls * 2 * kRounds);
  return 0;
}
