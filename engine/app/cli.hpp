#pragma once
// What the command-line drivers (the headless runner, the window) share: strict number parsing, the scan of
// "--name value" options, and the console form of a log line.
#include <charconv>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.hpp"

namespace eng::cli {

// The whole text is one number of T (no sign tricks, spaces or trailing characters).
template <class T>
bool parseInteger(std::string_view text, T& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

// The whole text is one finite number.
bool parseReal(std::string_view text, double& out);

// Walks `args`: "--help" or "-h" sets `help`; every other word must be one of `taking` followed by its value,
// which goes to `take` (it answers an error text, empty when the value is good). Answers the first error.
std::optional<std::string> scanOptions(const std::vector<std::string>& args,
                                       std::initializer_list<std::string_view> taking, bool& help,
                                       const std::function<std::string(const std::string& name,
                                                                       const std::string& value)>& take);

// "[frame] LEVEL text", the frame of the current runtime (0 without one); flushed, so a run reads live.
void writeLogLine(std::ostream& out, LogLevel level, std::string_view text);

}  // namespace eng::cli
