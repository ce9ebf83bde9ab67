#pragma once
// The one JSON type of the content system. Ordered, because records and saved scenes keep their keys in
// declaration order; the default nlohmann::json would sort them.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::ordered_json;

namespace json {

// A float as the JSON number with the fewest digits that reads back to the same single-precision value
// (0.1f is written 0.1, not 0.100000001490116). Non-finite values become null.
Json number(float v);

// Compact text (no spaces). Invalid UTF-8 in strings is replaced by U+FFFD instead of failing, because names
// and texts come from typing and downloads.
std::string dump(const Json& j);

// Indented text for files people read and edit: two spaces per level; an array or object whose one-line form
// ({"ref": 4}, [0.0, 1.5, 0.0]) fits in 72 characters stays on one line. Ends without a newline.
std::string pretty(const Json& j);

// Arrays and objects nested deeper than this are refused before parsing: everything that walks a document
// (dumps, comparisons, the content loader's children) recurses once per level. Shipped files nest under 20.
inline constexpr int kMaxDepth = 256;

// Parses text; on failure returns nothing and, when error is given, stores a one-line reason there.
std::optional<Json> parse(std::string_view text, std::string* error = nullptr);

// The JSON kind in words, for messages ("a string", "an array", ...).
const char* kindName(const Json& j);

}  // namespace json
}  // namespace eng
