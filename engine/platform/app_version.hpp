#pragma once
// The application's version text, as the build names it (the project version in CMake).
#include <string>

namespace eng {

const std::string& applicationVersion();

}  // namespace eng
