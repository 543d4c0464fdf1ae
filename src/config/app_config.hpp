#pragma once
// The built-in configuration: the product's identity and its one window. Constants only;
// nothing here is read from disk.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace corvella::config {

struct LogicalSize {
  std::uint32_t width;
  std::uint32_t height;
};

struct MainWindowConfig {
  std::string_view label = "main";
  std::string_view url = "index.html";
  std::string_view title = "Corvella";
  LogicalSize size{1100, 720};
  LogicalSize min_size{760, 520};
  bool visible = false;  // the setup step shows it unless started with --hidden
  bool resizable = true;
  bool decorations = true;
  bool skip_taskbar = false;
  bool always_on_top = false;
  bool maximized = false;
  bool fullscreen = false;
};

struct AppConfig {
  std::string_view product_name = "Corvella";
  std::string_view version = "0.1.0";
  std::string_view identifier = "app.corvella.desktop";
  std::string_view description = "Save and restore your window workspaces from the tray.";
  std::string_view dev_url = "http://localhost:5173";
  std::string_view frontend_dist = "../dist";
  std::array<std::string_view, 5> bundle_icons = {"icons/32x32.png", "icons/128x128.png",
                                                  "icons/128x128@2x.png", "icons/icon.icns",
                                                  "icons/icon.ico"};
  MainWindowConfig main_window{};
};

inline constexpr AppConfig kAppConfig{};

// The seven hexadecimal digits of the revision the program was built from.
std::string_view build_commit();

// The default window icon as 8-bit RGBA rows, top row first.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
};

// Icon pixels as the system hands them over: the colour bitmap's BGRA (absent for a
// monochrome icon) and the mask, one flag a pixel (set: transparent). When every alpha is
// 0 the alpha comes from the mask.
Result<RgbaImage> icon_to_rgba(std::uint32_t width, std::uint32_t height,
                               std::optional<std::span<const std::uint8_t>> bgra,
                               std::span<const bool> mask);

}  // namespace corvella::config
