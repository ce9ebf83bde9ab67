#pragma once
// What the HTTP layer lets a URL do, decided on the URL alone before any transfer: https to anywhere, plain
// http only to this machine. Redirects are judged by their origin. Both read URLs with libcurl's own parser,
// the same one the transfer uses, so what is checked is what is dialled.
#include <optional>
#include <string>
#include <string_view>

namespace eng::net {

// Scheme, host and port of a URL, normalised: lower-case scheme and host, the scheme's default port filled in.
struct Origin {
  std::string scheme;
  std::string host;
  int port = 0;
  bool operator==(const Origin&) const = default;
};

// The origin of an absolute http or https URL; nothing for anything else (other schemes, relative or
// malformed URLs, URLs with spaces or control bytes).
std::optional<Origin> originOf(std::string_view url);

// True for the loopback hosts plain http may reach: "localhost", an IPv4 address in 127.0.0.0/8 written as
// four decimal numbers, and "[::1]". Nothing that merely starts like one ("127.0.0.1.example.org").
bool isLoopbackHost(std::string_view host);

// Empty when the layer may send a request to `url`; else why not, as an error text.
std::string refusalOf(std::string_view url);

// Query escaping: each UTF-8 byte as is, but the space as "+", and bytes below 32 or above 126 and the
// reserved characters & ; : < > = ? ' / \ ! # % + $ , { } | ^ [ ] @ " ` as "%" and two lower-case hex digits.
std::string escapeQuery(std::string_view text);

}  // namespace eng::net
