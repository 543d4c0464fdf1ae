/*
 * Forwards the commands' icon and name lookups to the icon functions.
 */
#include "win/commands/icon_source.hpp"

#include "win/icon/icon.hpp"

namespace corvella::win {

std::optional<std::string> WinIconSource::store_icon(const std::string& app_id) {
  // Without `win::` the name would find this member and call itself for ever.
  return win::store_icon(app_id);
}
std::optional<std::string> WinIconSource::program_icon(const std::string& path) {
  return win::program_icon(path);
}
std::optional<std::string> WinIconSource::program_name(const std::string& path) {
  return win::program_name(path);
}

}  // namespace corvella::win
