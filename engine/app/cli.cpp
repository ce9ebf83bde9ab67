/*
 * Strict parsing and option scanning for command lines, plus log output: bad input comes back as
 * false or an error text, and the caller decides what to do with it.
 */
#include "engine/app/cli.hpp"

#include <cmath>

#include "engine/runtime/runtime.hpp"

namespace eng::cli {

bool parseReal(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // from_chars accepts "inf" and "nan", hence the finite test; the end test refuses "1.5x".
  return ec == std::errc() && p == end && std::isfinite(out);
}

std::optional<std::string> scanOptions(const std::vector<std::string>& args,
                                       std::initializer_list<std::string_view> taking, bool& help,
                                       const std::function<std::string(const std::string& name,
                                                                       const std::string& value)>& take) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      help = true;
      // The scan goes on after help, so a later bad option still gives an error.
      continue;
    }
    bool known = false;
    for (std::string_view k : taking) known = known || a == k;
    if (!known) return "unknown option '" + a + "'";
    if (i + 1 >= args.size()) return a + " needs a value";
    // The next word is taken whatever it looks like: in "--data --help" the value is "--help" and
    // help stays unset.
    std::string why = take(a, args[++i]);
    if (!why.empty()) return why;
  }
  return std::nullopt;
}

void writeLogLine(std::ostream& out, LogLevel level, std::string_view text) {
  const Runtime* rt = Runtime::current();
  out << '[' << (rt ? rt->timeState().frameCount : 0) << "] " << logLevelName(level) << ' ' << text << '\n';
  out.flush();
}

}  // namespace eng::cli
