// Where the time of a large answer goes under Wine: `list_workspaces` of 200 workspaces of
// 30 app items (about 1.3 MB of compact JSON), taken apart in one process: its JSON, the
// whole command body, the whole call through the real bridge to a client on loopback, and
// the same bytes sent once over a bare loopback socket (the floor). Medians of 9 rounds.
// scripts/bench-figures measures the same call against the real program and its page.

// clang-format off
#include <utility>  // before Asio, which needs std::exchange under C++20

#include "runtime/asio.hpp"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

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

#include "bridge/bridge.hpp"
#include "commands/commands.hpp"
#include "config/assets.hpp"
#include "model/json_write.hpp"
#include "runtime/main_thread.hpp"
#include "runtime/runtime.hpp"
#include "store/memory_file_system.hpp"
#include "store/store.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

using namespace corvella;

constexpr int kRounds = 9;

// Nothing but list_workspaces is called here.
class Unused final : public commands::Platform,
                     public commands::DesktopWork,
                     public commands::IconSource {
 public:
  void refresh_tray_menu() override {}
  bool relaunch_elevated(std::string_view) override { return false; }
  void request_exit(int) override {}
  Result<bool> autostart_enabled() override { return false; }
  Status set_autostart(bool) override { return {}; }
  Status open_display_settings() override { return {}; }
  Result<bool> is_elevated() override { return false; }
  CaptureResult capture_desktop() override { return {}; }
  Workspace update_workspace_from_screen(const Workspace& w) override { return w; }
  Result<LaunchSummary> launch_workspace(const std::string&) override { return LaunchSummary{}; }
  std::vector<Monitor> enum_monitors() override { return {}; }
  std::optional<std::string> store_icon(const std::string&) override { return std::nullopt; }
  std::optional<std::string> program_icon(const std::string&) override { return std::nullopt; }
  std::optional<std::string> program_name(const std::string&) override { return std::nullopt; }
};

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
  runtime::TaskQueue main;
  std::thread main_thread([&] { main.run(); });
  runtime::Runtime rt;
  MemoryFileSystem files;
  AppState state(files, "C:\\bench\\workspaces.json", seeded(200), true);
  std::atomic<bool> startup_capture{false};
  Unused unused;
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

  bridge::BridgeOptions options;
  const std::string index = "<!doctype html><title>bench</title>";
  config::StaticAssetTable assets(
      {{"/index.html",
        "text/html",
        "",
        {reinterpret_cast<const unsigned char*>(index.data()), index.size()},
        index.size()}});
  options.assets = &assets;
  options.main = &main;
  options.commands = &handler;
  options.token = std::string(64, 'b');
  auto started = bridge::Bridge::start(std::move(options));
  if (!started) {
    std::fprintf(stderr, "bridge: %s\n", started.error().message.c_str());
    main.quit();
    main_thread.join();
    return 1;
  }
  std::unique_ptr<bridge::Bridge> bridge = std::move(*started);
  const std::string host = "127.0.0.1:" + std::to_string(bridge->port());

  net::io_context io;
  websocket::stream<tcp::socket> page{io};
  page.next_layer().connect({net::ip::make_address("127.0.0.1"), bridge->port()});
  page.next_layer().set_option(tcp::no_delay(true));
  page.set_option(websocket::stream_base::decorator(
      [&](websocket::request_type& r) { r.set(http::field::origin, "http://" + host); }));
  page.handshake(host, "/bridge");
  page.write(net::buffer("{\"token\":\"" + std::string(64, 'b') + "\"}"));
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

  beast::error_code closed;
  page.close(websocket::close_code::normal, closed);
  bridge.reset();
  main.quit();
  main_thread.join();
  return 0;
}
