#pragma once
// Keyboard keys, with the names project.json and tools use for them.
#include <optional>
#include <string_view>

namespace eng {

enum class Key : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Escape, Return, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Minus, Equals, Comma, Period, Slash, Semicolon, Quote, LeftBracket, RightBracket, Backslash, BackQuote,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// "A", "Alpha1", "Space", "LeftArrow", ...; "" for an out-of-range value.
std::string_view keyName(Key key);
// The name from keyName, case-insensitive, or one of the short forms "left", "right", "up", "down",
// "enter", "esc", "0".."9". Nothing for an unknown name.
std::optional<Key> keyFromName(std::string_view name);

}  // namespace eng
