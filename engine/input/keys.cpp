/*
 * Translates between Key values and text through one table whose positions match the enum. keyName
 * indexes the table, while keyFromName searches it, then tries a few aliases and single digits.
 * Both read constant data only and share no mutable state.
 */
#include "engine/input/keys.hpp"

#include <array>
#include <cctype>

namespace eng {

namespace {
// Entry i must name the Key whose value is i, so a new key goes in at the same place here and in
// the enum. With too few entries this still compiles and leaves empty names at the end.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Escape", "Return", "Backspace", "Tab", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "Comma", "Period", "Slash", "Semicolon", "Quote", "LeftBracket", "RightBracket",
    "Backslash", "BackQuote",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

std::string_view keyName(Key key) {
  const int i = static_cast<int>(key);
  return i >= 0 && i < kKeyCount ? kNames[size_t(i)] : std::string_view();
}

std::optional<Key> keyFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // Starts past None, so the text "None" gives nothing rather than Key::None.
  for (int i = 1; i < kKeyCount; ++i)
    if (equalsNoCase(name, kNames[size_t(i)])) return static_cast<Key>(i);
  struct Alias {
    std::string_view name;
    Key key;
  };
  static constexpr Alias kAliases[] = {{"left", Key::LeftArrow}, {"right", Key::RightArrow},
                                       {"up", Key::UpArrow},     {"down", Key::DownArrow},
                                       {"enter", Key::Return},   {"esc", Key::Escape}};
  for (const Alias& a : kAliases)
    if (equalsNoCase(name, a.name)) return a.key;
  // "7" becomes Alpha0 + 7 = Alpha7, which relies on the ten digit keys being consecutive in the
  // enum.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (name[0] - '0'));
  return std::nullopt;
}

}  // namespace eng
