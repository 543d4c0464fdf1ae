/*
 * Checks the path from stored workspaces to a tray request stage by stage: the order and content
 * of the entries, lower-casing, label escaping, command numbers, the slot that holds the menu, and
 * the reading of the chosen id. Table-driven tests name the failing case with SCOPED_TRACE. A
 * lambda passed to MenuSlot::show plays the platform's menu loop, so no window is needed and a
 * rebuild can happen in the middle of a choice.
 */
#include "tray/menu.hpp"

#include <gtest/gtest.h>

namespace corvella::tray {
namespace {

Workspace ws(std::string id, std::string name, bool favorite = false) {
  Workspace w;
  w.id = std::move(id);
  w.name = std::move(name);
  w.favorite = favorite;
  return w;
}

std::vector<std::string> workspace_ids(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> ids;
  // rfind with position 0 tests only the start of the id, so the fixed entries drop out.
  for (const auto& e : entries)
    if (e.id.rfind("ws:", 0) == 0) ids.push_back(e.id.substr(3));
  return ids;
}

TEST(TrayMenu, ListsWorkspacesThenTheFixedEntries) {
  const std::vector<Workspace> list = {ws("dev", "Dev"), ws("", "")};
  const auto entries = tray_menu_entries(list, true);
  const std::vector<MenuEntry> expected = {
      {EntryKind::Item, "ws:", ""},  // an empty name sorts first and still launches
      {EntryKind::Item, "ws:dev", "Dev"},
      {EntryKind::Separator, {}, {}},
      {EntryKind::Item, "capture", "Capture new workspace\u2026"},
      {EntryKind::Item, "open", "Open editor"},
      {EntryKind::Check, "autostart", "Start with Windows", true, true},
      {EntryKind::Separator, {}, {}},
      {EntryKind::Item, "quit", "Quit"},
  };
  EXPECT_EQ(entries, expected);
}

TEST(TrayMenu, WithoutWorkspacesBeginsWithADisabledPlaceholder) {
  const auto entries = tray_menu_entries({}, false);
  // Placeholder, separator, capture, open, autostart, separator, quit: seven entries, with the
  // check item at index 4.
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0], (MenuEntry{EntryKind::Item, "none", "No workspaces yet", false}));
  EXPECT_FALSE(entries[4].checked);
  EXPECT_EQ(tray_request("none").kind, TrayRequest::Kind::Nothing);
}

TEST(TrayMenu, OrdersFavouritesFirstThenByLowerCasedBytes) {
  struct Case {
    std::string_view name;
    std::vector<Workspace> stored;
    std::vector<std::string> expected;
  };
  // Ä lower-cases to ä, bytes C3 A4, and 0xC3 is above the 0x7A of z. Compared as signed char it
  // would be negative and sort first.
  const Case cases[] = {
      {"favourites first, case ignored",
       {ws("a", "a"), ws("B", "B"), ws("fb", "b", true), ws("fA", "A", true)},
       {"fA", "fb", "a", "B"}},
      {"names equal but for case keep their stored order",
       {ws("2", "work"), ws("1", "WORK"), ws("3", "Work")},
       {"2", "1", "3"}},
      {"bytes after lower-casing: z before Ä",
       {ws("umlaut", "Äpfel"), ws("z", "zebra")},
       {"z", "umlaut"}},
      {"a prefix comes first",
       {ws("long", "Mail and chat"), ws("short", "mail")},
       {"short", "long"}},
      {"not the locale's order: é after z", {ws("e", "été"), ws("z", "Zoo")}, {"z", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes through tray_menu_entries, not tray_menu_less, since keeping the stored order of equal
    // names is the work of its stable sort.
    EXPECT_EQ(workspace_ids(tray_menu_entries(c.stored, false)), c.expected);
  }
}

TEST(UnicodeLower, UsesTheFullDefaultMapping) {
  struct Case {
    std::string_view name, in, out;
  };
  // İ takes two bytes and its lower case three, so the result can outgrow the input. In ΟΔΟΣ ΣΑ
  // the first sigma has a letter before it and none after, giving ς; the second follows a space
  // and gives σ.
  const Case cases[] = {
      {"ascii", "Dev TOOLS", "dev tools"},
      {"latin", "ÄÖÜ Straße", "äöü straße"},
      {"dotted capital I grows", "İ", "i\u0307"},
      {"greek final sigma", "ΟΔΟΣ ΣΑ", "οδος σα"},
      {"cyrillic", "Работа", "работа"},
      {"no case", "日本 123", "日本 123"},
      {"broken UTF-8 stays ordered", "A\xff", "a\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unicode_lower(c.in), c.out);
  }
}

TEST(MenuLabel, ShowsAmpersandsAsWritten) {
  EXPECT_EQ(menu_label("R&D"), "R&&D");
  EXPECT_EQ(menu_label("&&"), "&&&&");
  EXPECT_EQ(menu_label("Plain"), "Plain");
  // A TAB would push the rest of the name into the accelerator column.
  EXPECT_EQ(menu_label("Mail\tChat\t&Co"), "Mail Chat &&Co");
}

TEST(CommandMenu, NumbersTheEntriesBetweenTheSeparators) {
  // One workspace gives seven entries, two of them separators, so the numbers run from 1 to 5.
  const CommandMenu menu(tray_menu_entries(std::vector<Workspace>{ws("a", "Alpha")}, false));
  EXPECT_EQ(menu.commands(), 5u);
  EXPECT_EQ(menu.id_of(1), std::optional<std::string>("ws:a"));
  EXPECT_EQ(menu.id_of(2), std::optional<std::string>("capture"));
  EXPECT_EQ(menu.id_of(5), std::optional<std::string>("quit"));
  EXPECT_EQ(menu.id_of(0), std::nullopt);  // the menu closed without a choice
  EXPECT_EQ(menu.id_of(6), std::nullopt);
}

// While the menu is open its loop runs page commands, and a save rebuilds the menu: here one
// that adds "Aardvark" before the "Alpha" and "Beta" the user sees. Each number chosen still
// names the entry that was shown.
TEST(MenuSlot, TheNumberChosenNamesAnEntryOfTheMenuShown) {
  const std::vector<Workspace> shown = {ws("alpha", "Alpha"), ws("beta", "Beta")};
  const std::vector<Workspace> saved = {ws("alpha", "Alpha"), ws("beta", "Beta"),
                                        ws("aardvark", "Aardvark")};
  struct Case {
    unsigned number;
    std::optional<std::string> id;
  };
  // In the rebuilt menu 4 would be "capture" and 6 "autostart", so a lookup in the wrong menu
  // fails these cases.
  const Case cases[] = {{1, "ws:alpha"}, {2, "ws:beta"}, {4, "open"}, {6, "quit"}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    MenuSlot slot;
    slot.set(std::make_shared<CommandMenu>(tray_menu_entries(shown, false)));
    const auto chosen = slot.show([&](const CommandMenu&) {
      // This drops the slot's own reference to the menu being shown; the copy held inside show
      // keeps it alive until the number is looked up.
      slot.set(std::make_shared<CommandMenu>(tray_menu_entries(saved, false)));
      return c.number;
    });
    EXPECT_EQ(chosen, c.id);
    // The next opening shows the rebuilt menu.
    EXPECT_EQ(slot.show([](const CommandMenu&) { return 1u; }),
              std::optional<std::string>("ws:aardvark"));
  }
  // An empty slot answers nothing without calling the lambda.
  EXPECT_EQ(MenuSlot().show([](const CommandMenu&) { return 1u; }), std::nullopt);
}

TEST(TrayRequest, ReadsTheChosenId) {
  using K = TrayRequest::Kind;
  struct Case {
    std::string_view id;
    TrayRequest expected;
  };
  // Ids match by exact case, and only the first "ws:" is cut off, so a workspace id may itself
  // begin with it.
  const Case cases[] = {
      {"capture", {K::Capture, {}}},
      {"open", {K::Open, {}}},
      {"quit", {K::Quit, {}}},
      {"autostart", {K::Autostart, {}}},
      {"ws:dev-2", {K::Launch, "dev-2"}},
      {"ws:", {K::Launch, ""}},
      {"ws:ws:x", {K::Launch, "ws:x"}},
      {"Quit", {K::Nothing, {}}},
      {"", {K::Nothing, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    EXPECT_EQ(tray_request(c.id), c.expected);
  }
}

}  // namespace
}  // namespace corvella::tray
