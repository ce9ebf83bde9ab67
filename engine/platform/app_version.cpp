/*
 * Keeps the build's WW_VERSION text in one string, made on the first call.
 */
#include "engine/platform/app_version.hpp"

#ifndef WW_VERSION
#error "WW_VERSION must name the application version (the top-level build sets it)"
#endif

namespace eng {

const std::string& applicationVersion() {
  static const std::string version = WW_VERSION;
  return version;
}

}  // namespace eng
