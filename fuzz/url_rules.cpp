// The URL rules read addresses a server sends back (redirect targets): any text must give an answer, and
// the answers must agree with each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/net/url_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const auto origin = eng::net::originOf(url);
  const bool allowed = eng::net::refusalOf(url).empty();
  if (allowed && !origin) std::abort();
  if (origin) {
    if (origin->scheme != "http" && origin->scheme != "https") std::abort();
    if (origin->port <= 0 || origin->port > 65535) std::abort();
    if (origin->scheme == "http" && allowed != eng::net::isLoopbackHost(origin->host)) std::abort();
  }
  for (char c : eng::net::escapeQuery(url))
    if (static_cast<unsigned char>(c) <= 32 || static_cast<unsigned char>(c) > 126) std::abort();
  return 0;
}
