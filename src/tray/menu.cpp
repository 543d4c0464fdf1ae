/*
 * Turns workspaces into the entries of the tray menu, and the user's choice back into a request.
 * tray_menu_entries sorts and lists the entries, CommandMenu numbers them, MenuSlot holds the
 * numbered menu while it is shown, and the number chosen comes back as an id that tray_request
 * reads. The id strings tie the two ends together: an entry added in tray_menu_entries does
 * nothing until tray_request knows its id.
 */
#include "tray/menu.hpp"

#include <algorithm>
#include <iterator>

#include "base/text.hpp"
#include "base/unicode.hpp"

namespace corvella::tray {

namespace {

// UTF-8 decoding that turns every malformed sequence into U+FFFD, one a byte.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  // The high bits of the lead byte give the length: 0xE2 >> 4 is 14, so three bytes. A stray
  // continuation byte such as 0x80 matches no pattern and gets 0.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    // Only the lead byte is skipped, so in C3 41 the 0x41 is then decoded as "A".
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += len;
  return cp;
}

constexpr char32_t kCapitalSigma = 0x3A3;

}  // namespace

std::string unicode_lower(std::string_view s) {
  // Decoded in full first, because a sigma needs the code points on both sides.
  std::vector<char32_t> cps;
  for (std::size_t i = 0; i < s.size();) cps.push_back(next_code_point(s, i));
  std::string out;
  out.reserve(s.size());
  for (std::size_t k = 0; k < cps.size(); ++k) {
    const char32_t cp = cps[k];
    if (cp == kCapitalSigma) {
      // Final sigma: a capital sigma that ends a word lower-cases to ς, elsewhere to σ.
      const bool after_letter = k > 0 && is_letter_or_digit(cps[k - 1]);
      const bool before_letter = k + 1 < cps.size() && is_letter_or_digit(cps[k + 1]);
      append_utf8(out, after_letter && !before_letter ? 0x3C2 : 0x3C3);
      continue;
    }
    append_lower_case(out, cp);
  }
  return out;
}

bool tray_menu_less(const Workspace& a, const Workspace& b) {
  if (a.favorite != b.favorite) return a.favorite;
  const std::string la = unicode_lower(a.name), lb = unicode_lower(b.name);
  // Byte order of UTF-8: compare as unsigned bytes.
  return std::lexicographical_compare(
      la.begin(), la.end(), lb.begin(), lb.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

std::vector<MenuEntry> tray_menu_entries(std::span<const Workspace> workspaces, bool autostart) {
  std::vector<const Workspace*> ordered;
  for (const Workspace& w : workspaces) ordered.push_back(&w);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Workspace* a, const Workspace* b) { return tray_menu_less(*a, *b); });
  std::vector<MenuEntry> entries;
  // The prefix keeps a workspace whose id is "quit" apart from the fixed entry: it becomes
  // "ws:quit" and launches.
  for (const Workspace* w : ordered) entries.push_back({EntryKind::Item, "ws:" + w->id, w->name});
  if (ordered.empty()) entries.push_back({EntryKind::Item, "none", "No workspaces yet", false});
  entries.push_back({EntryKind::Separator, {}, {}});
  entries.push_back({EntryKind::Item, "capture", "Capture new workspace\u2026"});
  entries.push_back({EntryKind::Item, "open", "Open editor"});
  entries.push_back({EntryKind::Check, "autostart", "Start with Windows", true, autostart});
  entries.push_back({EntryKind::Separator, {}, {}});
  entries.push_back({EntryKind::Item, "quit", "Quit"});
  return entries;
}

std::string menu_label(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') out.push_back('&');
    out.push_back(c == '\t' ? ' ' : c);
  }
  return out;
}

CommandMenu::CommandMenu(const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& e : entries) {
    // A separator takes no number: with one workspace, "quit" is entries[6] but has number 5.
    if (e.kind != EntryKind::Separator) ids_.push_back(e.id);
  }
}

std::optional<std::string> CommandMenu::id_of(unsigned command) const {
  // Zero must be refused before the subtraction, which would wrap round to the largest unsigned
  // value.
  if (command < 1 || command > ids_.size()) return std::nullopt;
  return ids_[command - 1];
}

std::optional<std::string> MenuSlot::show(
    const std::function<unsigned(const CommandMenu&)>& track) {
  // This hold keeps the shown menu alive however often the slot is set while it is open.
  const std::shared_ptr<const CommandMenu> shown = current_;
  if (!shown) return std::nullopt;
  // The id is copied out, as a rebuild during track can leave shown the last owner, and the menu
  // then dies on return.
  return shown->id_of(track(*shown));
}

TrayRequest tray_request(std::string_view id) {
  using K = TrayRequest::Kind;
  if (id == "capture") return {K::Capture, {}};
  if (id == "open") return {K::Open, {}};
  if (id == "quit") return {K::Quit, {}};
  if (id == "autostart") return {K::Autostart, {}};
  // substr(0, 3) accepts an id shorter than three characters; a match then guarantees that
  // substr(3) is in range.
  if (id.substr(0, 3) == "ws:") return {K::Launch, std::string(id.substr(3))};
  return {K::Nothing, {}};
}

}  // namespace corvella::tray
