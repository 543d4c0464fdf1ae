#pragma once
// What the Windows benchmarks share: services of the program that they never call, and the
// real bridge over a command handler with a page connected to it on loopback.
//
//   auto loop = bench::PageOnLoopback::start(handler);   // null when the bridge cannot start
//   loop->page.write(...); loop->page.read(buffer);

// clang-format off
#include <utility>  // before Asio, which needs std::exchange under C++20

#include "runtime/asio.hpp"  // Asio first: it brings winsock2.h, which must come before windows.h

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bridge/bridge.hpp"
#include "commands/services.hpp"
#include "config/assets.hpp"
#include "runtime/main_thread.hpp"

namespace corvella::bench {

// Nothing of these is called by the benchmarks that pass them.
class NoServices final : public commands::AppControl,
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

// The real bridge over `handler`, its calls delivered on a thread that stands in for the
// main thread, and `page`: a socket of the page's origin, connected and past the token.
class PageOnLoopback {
 public:
  static std::unique_ptr<PageOnLoopback> start(bridge::CommandHandler& handler) {
    std::unique_ptr<PageOnLoopback> loop(new PageOnLoopback);
    bridge::BridgeOptions options;
    options.assets = &loop->assets_;
    options.main = &loop->main_;
    options.commands = &handler;
    options.token = std::string(64, 'b');
    auto started = bridge::Bridge::start(std::move(options));
    if (!started) {
      std::fprintf(stderr, "bridge: %s\n", started.error().message.c_str());
      return nullptr;
    }
    loop->bridge_ = std::move(*started);
    namespace net = boost::asio;
    using tcp = net::ip::tcp;
    const std::string host = "127.0.0.1:" + std::to_string(loop->bridge_->port());
    loop->page.next_layer().connect({net::ip::make_address("127.0.0.1"), loop->bridge_->port()});
    loop->page.next_layer().set_option(tcp::no_delay(true));
    loop->page.set_option(boost::beast::websocket::stream_base::decorator(
        [host](boost::beast::websocket::request_type& r) {
          r.set(boost::beast::http::field::origin, "http://" + host);
        }));
    loop->page.handshake(host, "/bridge");
    loop->page.write(net::buffer("{\"token\":\"" + std::string(64, 'b') + "\"}"));
    return loop;
  }

  boost::asio::io_context io;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> page{io};

  ~PageOnLoopback() {
    boost::beast::error_code ignored;
    if (bridge_) page.close(boost::beast::websocket::close_code::normal, ignored);
    bridge_.reset();
    main_.quit();
    main_thread_.join();
  }

 private:
  PageOnLoopback() : main_thread_([this] { main_.run(); }) {}

  runtime::TaskQueue main_;
  std::thread main_thread_;
  const std::string index_ = "<!doctype html><title>bench</title>";
  config::StaticAssetTable assets_{
      {{"/index.html",
        "text/html",
        "",
        {reinterpret_cast<const unsigned char*>(index_.data()), index_.size()},
        index_.size()}}};
  std::unique_ptr<bridge::Bridge> bridge_;
};

}  // namespace corvella::bench
