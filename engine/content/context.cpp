/*
 * Collects the problems of a load and builds the place text put before each one. Quiet mode
 * silences the log only, so the collected lines stay complete.
 */
#include "engine/content/context.hpp"

#include "engine/base/log.hpp"

namespace eng {

void Diagnostics::report(std::string line) {
  if (!quiet_) {
    if (strict_)
      log::error(line);
    else
      log::warn(line);
  }
  lines_.push_back(std::move(line));
}

// A field directly under a component starts a new part; one inside another field or an index
// continues it. Pushing "field a", "[2]" and then b gives "field a[2].b".
void Location::pushField(const std::string& name) {
  const bool inField = !parts_.empty() && (parts_.back().rfind("field ", 0) == 0 || parts_.back()[0] == '[' ||
                                           parts_.back()[0] == '.');
  parts_.push_back(inField ? "." + name : "field " + name);
}

std::string Location::text() const {
  std::string path;
  for (const std::string& p : parts_) {
    if (p.empty()) continue;
    if (p[0] == '[' || p[0] == '.' || path.empty())
      path += p;
    else
      path += ", " + p;
  }
  if (file_.empty()) return path;
  return path.empty() ? file_ : file_ + ": " + path;
}

void ReadContext::problem(std::string_view what) {
  std::string where = where_.text();
  diag_.report(where.empty() ? std::string(what) : where + ": " + std::string(what));
}

}  // namespace eng
