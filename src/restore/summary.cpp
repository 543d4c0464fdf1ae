/*
 * Turns an item or the outcome of a launch into text for the user. Both functions only read their
 * argument and build a new string. Neither calls the other: the lines in a summary arrive already
 * worded and are joined as they stand.
 */
#include "restore/summary.hpp"

#include <fmt/format.h>

#include <type_traits>

#include "capture/matching.hpp"

namespace corvella {

std::string item_display_name(const Item& item) {
  return std::visit(
      [](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Item::App>) {
          return std::string(file_name(k.exe));
        } else if constexpr (std::is_same_v<K, Item::File>) {
          return std::string(file_name(k.path));
        } else if constexpr (std::is_same_v<K, Item::Url>) {
          return k.url;
        } else if constexpr (std::is_same_v<K, Item::Folder>) {
          return k.path;
        } else if constexpr (std::is_same_v<K, Item::Console>) {
          return fmt::format("{} in {}", to_string(k.shell), k.cwd);
        } else if constexpr (std::is_same_v<K, Item::Terminal>) {
          if (k.tabs.size() == 1) return "Terminal (1 tab)";
          return fmt::format("Terminal ({} tabs)", k.tabs.size());
        } else {
          // Takes whatever kind is left, so a new kind without `name` and `app_id` fails to
          // compile here.
          return k.name.empty() ? k.app_id : k.name;
        }
      },
      item.kind);
}

std::string summary_text(const LaunchSummary& s) {
  if (s.placed == 0 && s.launched == 0 && s.skipped.empty() && s.failed.empty() &&
      s.monitor_notes.empty()) {
    return "Nothing to launch";
  }
  std::string text = fmt::format("{} placed ({} launched)", s.placed, s.launched);
  if (!s.failed.empty()) {
    text += fmt::format(", {} failed: {}", s.failed.size(), fmt::join(s.failed, "; "));
  }
  // Pointers spare a copy of both vectors; their order here is the order in the text.
  for (const auto* list : {&s.monitor_notes, &s.skipped}) {
    for (const std::string& line : *list) {
      text += '\n';
      text += line;
    }
  }
  return text;
}

}  // namespace corvella
