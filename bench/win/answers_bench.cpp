// Where the time of a large answer goes under Wine: `list_workspaces` of 200 workspaces of
// 30 app items (about 1.3 MB of compact JSON), taken apart in one process: its JSON, the
// whole command body, the whole call through the real bridge to a client on loopback, and
// the same bytes sent once over a bare loopback socket (the floor). Medians of 9 rounds.
// scripts/bench-figures measures the same call against the real program and its page.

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
#include "model/json_write.hpp"
#include "runtime/runtime.hpp"
#include "store/memory_file_system.hpp"
#include "store/store.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

using namespace corvella;

constexpr int kRounds = 9;

// As scripts/bench-figures seeds its file: 30 app items a workspace on one monitor.
Config seeded(int count) {
  Config c;
  const Monitor screen{"m1", "Screen", true, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
  for (int w = 0; w < count; ++w) {
    Workspace ws;
    ws.id = "seeded-" + std::to_string(w);
    ws.name = "Seeded workspace " + std::to_string(w);
    ws.monitors = {screen};
    for (int i = 0; i < 30; ++i) {
      Item item;
      item.kind = Item::App{"C:\\Tools\\tool" + std::to_string(i) + ".exe",
                            "--window " + std::to_string(i), "Window number " + std::to_string(i)};
      item.placement.monitor = "m1";
      item.placement.rect = {i, i, 800, 600};
      item.placement.z = static_cast<std::uint32_t>(i);
      ws.items.push_back(std::move(item));
    }
    c.workspaces.push_back(std::move(ws));
  }
  return c;
}

double median_ms(const std::function<void()>& f) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int wmain() {
  runtime::Runtime rt;
  MemoryFileSystem files;
  AppState state(files, "C:\\bench\\workspaces.json", seeded(200), true);
  std::atomic<bool> startup_capture{false};
  bench::NoServices unused;
  commands::CommandContext context{state, startup_capture, unused, unused, unused,
                                   rt,    "0.1.0",         "bench"};
  commands::Commands handler(context);

  const std::shared_ptr<const Config> stored = state.snapshot();
  const double write = median_ms([&] { (void)workspaces_to_json(stored->workspaces); });
  const double body = median_ms([&] {
    (void)commands::dispatch_command(context, "list_workspaces", "{}",
                                     [](Result<std::string> r) { (void)r; });
  });
  // What the body took besides before the stored Config was shared: a deep copy of the list.
  const double copy = median_ms([&] {
    auto copies = state.read([](const Config& config) { return config.workspaces; });
    (void)copies;
  });

  const auto loop = bench::PageOnLoopback::start(handler);
  if (!loop) return 1;
  auto& page = loop->page;
  const std::string request = R"({"id":1,"invoke":"list_workspaces","args":{}})";
  std::size_t message_size = 0;
  const double call = median_ms([&] {
    page.write(net::buffer(request));
    beast::flat_buffer b;
    page.read(b);
    message_size = b.size();
  });

  // The floor: as many bytes, one send on a bare loopback socket, asked for by one byte as
  // the call is asked for by one message.
  net::io_context io;
  tcp::acceptor acceptor(io, {net::ip::make_address("127.0.0.1"), 0});
  tcp::socket reader(io), sender(io);
  reader.connect(acceptor.local_endpoint());
  acceptor.accept(sender);
  reader.set_option(tcp::no_delay(true));
  sender.set_option(tcp::no_delay(true));
  const std::string bytes(message_size, 'x');
  std::thread echo([&] {
    char c;
    beast::error_code ec;
    while (net::read(sender, net::buffer(&c, 1), ec) == 1) {
      ::send(sender.native_handle(), bytes.data(), static_cast<int>(bytes.size()), 0);
    }
  });
  std::string got(message_size, '\0');
  const double floor = median_ms([&] {
    net::write(reader, net::buffer("g", 1));
    net::read(reader, net::buffer(got));
  });
  reader.close();
  echo.join();

  std::printf("list_workspaces, 200 workspaces of 30 items (%zu bytes answered), median of %d\n",
              message_size, kRounds);
  std::printf("  its JSON:                    %6.2f ms\n", write);
  std::printf("  the command body:            %6.2f ms\n", body);
  std::printf("  the call through the bridge: %6.2f ms (%.1fx the floor)\n", call, call / floor);
  std::printf("  floor, one send of the same bytes on loopback: %.2f ms\n", floor);
  std::printf("  for reference, a deep copy of the stored list: %.2f ms\n", copy);

  return 0;
}
