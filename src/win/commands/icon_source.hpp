#pragma once
// The icon and name bodies of the Windows layer behind the commands' IconSource.

#include "commands/services.hpp"

namespace corvella::win {

class WinIconSource final : public commands::IconSource {
 public:
  std::optional<std::string> store_icon(const std::string& app_id) override;
  std::optional<std::string> program_icon(const std::string& path) override;
  std::optional<std::string> program_name(const std::string& path) override;
};

}  // namespace corvella::win
