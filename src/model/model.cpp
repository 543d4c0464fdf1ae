/*
 * Maps the model's enumerations to their JSON strings and finds the optional title text inside an
 * item's variant. The strings are literals, so the returned views stay valid for the whole run.
 */
#include "model/model.hpp"

#include <utility>

namespace corvella {

std::string_view to_string(ShellKind v) {
  switch (v) {
    case ShellKind::Cmd:
      return "cmd";
    case ShellKind::PowerShell:
      return "powershell";
    case ShellKind::Pwsh:
      return "pwsh";
    case ShellKind::Wsl:
      return "wsl";
  }
  // Reached only by a value outside the enumerators, which reads as the default shell.
  return "cmd";
}

std::string_view to_string(WindowState v) {
  switch (v) {
    case WindowState::Normal:
      return "normal";
    case WindowState::Maximized:
      return "maximized";
    case WindowState::Minimized:
      return "minimized";
  }
  return "normal";
}

std::string_view to_string(LaunchOrder v) {
  return v == LaunchOrder::OneByOne ? "oneByOne" : "together";
}

std::string_view to_string(CloseAction v) { return v == CloseAction::Quit ? "quit" : "tray"; }

std::string_view to_string(ItemKind v) {
  // Indexed by the enum value, which Item::type() takes from the variant index: this list,
  // ItemKind and Item::Kind must keep the same order.
  static constexpr std::string_view tags[] = {"app",     "file",     "url",  "folder",
                                              "console", "terminal", "store"};
  return tags[static_cast<unsigned>(v)];
}

// A null pointer means the kind has no such member; a pointer to an empty optional means none is
// set. The pointer goes stale once kind takes another alternative.
const std::optional<std::string>* Item::title_match() const {
  if (auto* a = std::get_if<App>(&kind)) return &a->title_match;
  if (auto* f = std::get_if<File>(&kind)) return &f->title_match;
  if (auto* s = std::get_if<Store>(&kind)) return &s->title_match;
  return nullptr;
}

std::optional<std::string>* Item::title_match() {
  // as_const selects the const overload; without it this would call itself forever. Casting const
  // away is valid because the item is not const here.
  return const_cast<std::optional<std::string>*>(std::as_const(*this).title_match());
}

}  // namespace corvella
