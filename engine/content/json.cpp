#include "engine/content/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace eng::json {

Json number(float v) {
  if (!std::isfinite(v)) return Json();
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof(buf) - 1, v);
  *res.ptr = '\0';
  // The double nearest the shortest float text prints back as that same text.
  return Json(std::strtod(buf, nullptr));
}

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

namespace {
// One line with a space after each comma and colon.
void inlineText(const Json& j, std::string& out) {
  if (j.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [k, v] : j.items()) {
      if (!first) out += ", ";
      first = false;
      out += dump(Json(k));
      out += ": ";
      inlineText(v, out);
    }
    out += '}';
  } else if (j.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (i) out += ", ";
      inlineText(j[i], out);
    }
    out += ']';
  } else {
    out += dump(j);
  }
}

void prettyText(const Json& j, int depth, std::string& out) {
  std::string one;
  inlineText(j, one);
  if (!j.is_structured() || j.empty() || one.size() <= 72) {
    out += one;
    return;
  }
  const std::string pad(static_cast<std::size_t>(depth + 1) * 2, ' ');
  const bool object = j.is_object();
  out += object ? "{\n" : "[\n";
  std::size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    out += pad;
    if (object) {
      out += dump(Json(it.key()));
      out += ": ";
    }
    prettyText(*it, depth + 1, out);
    if (i + 1 < j.size()) out += ',';
    out += '\n';
  }
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
  out += object ? '}' : ']';
}
}  // namespace

std::string pretty(const Json& j) {
  std::string out;
  prettyText(j, 0, out);
  return out;
}

namespace {
// The deepest nesting of brackets outside strings, given up once past kMaxDepth; the parser checks the rest.
int nesting(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size() && deepest <= kMaxDepth; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}
}  // namespace

std::optional<Json> parse(std::string_view text, std::string* error) {
  if (nesting(text) > kMaxDepth) {
    if (error) *error = "arrays and objects nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::nullopt;
  }
  // The non-throwing parser only says "discarded"; a parse callback would not give the position either, so
  // ask the throwing parser inside this boundary for the reason.
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    if (error) *error = e.what();
  }
  return std::nullopt;
}

const char* kindName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::binary: return "binary data";
    case Json::value_t::discarded: return "nothing";
  }
  return "?";
}

}  // namespace eng::json
