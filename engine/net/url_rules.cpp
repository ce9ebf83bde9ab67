/*
 * Parses a URL with libcurl into a lower-case scheme, a lower-case host and a numeric port, and
 * decides from these whether a request may go out. refusalOf calls originOf first and asks
 * isLoopbackHost only for plain http, so the host tested there is already in lower case. A URL
 * that fails a step gives an empty optional, which refusalOf turns into an error text. escapeQuery
 * stands apart and takes no part in that decision.
 */
#include "engine/net/url_rules.hpp"

#include <curl/curl.h>

#include <cctype>
#include <charconv>
#include <memory>

namespace eng::net {

namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlTextDeleter {
  void operator()(char* p) const { curl_free(p); }
};

// The buffer belongs to curl's allocator, so it is copied and then given back through curl_free. A
// part the URL lacks and a failed read look the same to the caller.
std::optional<std::string> part(CURLU* u, CURLUPart which, unsigned flags) {
  char* raw = nullptr;
  if (curl_url_get(u, which, &raw, flags) != CURLUE_OK || !raw) return std::nullopt;
  std::unique_ptr<char, CurlTextDeleter> owned(raw);
  return std::string(raw);
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One decimal number 0..255 with no sign and no leading zeros to be read as octal elsewhere.
bool octet(std::string_view s, int& value) {
  // At most three digits means at most 999, so the conversion below cannot overflow.
  if (s.empty() || s.size() > 3) return false;
  if (s.size() > 1 && s[0] == '0') return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && p == s.data() + s.size() && value <= 255;
}

}  // namespace

std::optional<Origin> originOf(std::string_view url) {
  // The parser wants a terminated string; a NUL inside the text would cut it short unseen.
  if (url.find('\0') != std::string_view::npos) return std::nullopt;
  // Without the cast, UTF-8 bytes would be negative where char is signed and would be refused as
  // control bytes.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 32 || c == 127) return std::nullopt;
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u) return std::nullopt;
  const std::string text(url);
  // No guessing of a missing scheme, nothing but what http and https allow.
  if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = part(u.get(), CURLUPART_SCHEME, 0);
  auto host = part(u.get(), CURLUPART_HOST, 0);
  // The flag fills in the scheme's port when the URL names none, so an https URL with :443 and one
  // without a port give equal origins.
  auto port = part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port || host->empty()) return std::nullopt;
  Origin o{lower(*scheme), lower(*host), 0};
  if (o.scheme != "http" && o.scheme != "https") return std::nullopt;
  auto [p, ec] = std::from_chars(port->data(), port->data() + port->size(), o.port);
  if (ec != std::errc() || p != port->data() + port->size() || o.port <= 0 || o.port > 65535) return std::nullopt;
  return o;
}

bool isLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  int values[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The fourth part runs to the end of the host, so anything extra stays in it: 127.0.0.1.5
    // leaves "1.5", which octet refuses for its dot.
    const size_t dot = i < 3 ? host.find('.', start) : host.size();
    if (dot == std::string_view::npos) return false;
    if (!octet(host.substr(start, dot - start), values[i])) return false;
    start = dot + 1;
  }
  return values[0] == 127;
}

std::string refusalOf(std::string_view url) {
  const auto origin = originOf(url);
  if (!origin) return "URL refused: not an absolute http or https address";
  if (origin->scheme == "http" && !isLoopbackHost(origin->host))
    return "URL refused: plain http is allowed only to this machine; use https";
  return {};
}

std::string escapeQuery(std::string_view text) {
  static constexpr std::string_view kReserved = "&;:<>=?'/\\!#%+$,{}|^[]@\"`";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, so the shift below stays within 0..15 for bytes above 127. A slash is 0x2f, giving
    // digits 2 and f, hence %2f.
    const auto b = static_cast<unsigned char>(ch);
    if (b == ' ') {
      out += '+';
    } else if (b < 32 || b > 126 || kReserved.find(ch) != std::string_view::npos) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace eng::net
