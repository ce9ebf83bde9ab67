#pragma once
// HttpService: HTTP requests on libcurl's multi interface, run inside the frame without threads of ours.
// send() starts a transfer and gives its handle; the service moves every transfer on at the beginning of
// each frame (it is a System of the App's runtime) or whenever poll() is called, and a routine waits for
// the handle to be done:
//
//   eng::net::HttpHandle h = eng::net::httpService()->send(eng::net::HttpRequest::get(url));
//   co_await eng::net::waitHttp(h);
//   if (h.succeeded()) use(h.body()); else eng::log::error(h.error());
//
// Dropping the handle cancels its transfer and frees everything it held; nothing is delivered after that.
//
// Transport rules, the same for every request:
//  - https always verifies the peer's certificate and host name; only the CA bundle can be chosen. Plain
//    http goes only to this machine (see url_rules.hpp); no other scheme is spoken.
//  - A transfer ends with a time-out when connecting takes too long, when no byte moves for the stall
//    time, or when the whole exchange takes longer than its cap.
//  - Redirects are followed by the layer, not by libcurl, and only within the origin (scheme, host, port):
//    libcurl would send our headers, the access key among them, to whatever host a redirect names.
//    307 and 308 repeat the method and body; 301, 302 and 303 go on as GET without a body.
//  - A body larger than the request's cap, a body cut short and a status outside 2xx end as errors.
//  - Headers and bodies are never logged.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/data_folder.hpp"
#include "engine/runtime/routine.hpp"
#include "engine/runtime/system.hpp"

namespace eng::net {

using Bytes = std::vector<std::uint8_t>;

// Transport settings. Defaults suit the game; each can be set from the environment (fromEnvironment).
struct HttpSettings {
  // PEM file of the certificate authorities https trusts; empty: the system's.
  std::string caBundle;
  std::chrono::milliseconds connectTimeout{15000};
  // No byte in either direction for this long ends the exchange.
  std::chrono::milliseconds stallTimeout{30000};
  // The longest one exchange may take, redirects included.
  std::chrono::milliseconds overallTimeout{300000};
  // The largest response body a request accepts unless it sets its own cap.
  std::size_t maxResponseBytes = 64u << 20;
  int maxRedirects = 5;

  // Defaults, overridden by WW_HTTP_CA_BUNDLE, WW_HTTP_CONNECT_TIMEOUT_MS, WW_HTTP_STALL_TIMEOUT_MS,
  // WW_HTTP_TIMEOUT_MS and WW_HTTP_MAX_RESPONSE_BYTES where set. A value that is not a positive number is
  // ignored with a warning naming the variable.
  static HttpSettings fromEnvironment(const io::EnvLookup& env = io::processEnv);
};

enum class HttpMethod { Get, Post };

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpFormField {
  std::string name;
  std::string value;
};

// The one file part of a multipart body.
struct HttpFilePart {
  std::string field;
  std::string fileName;
  std::string contentType;
  Bytes content;
};

enum class HttpBodyKind { None, Raw, Form, Multipart };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<HttpHeader> headers;
  HttpBodyKind bodyKind = HttpBodyKind::None;
  std::string contentType;   // Raw: the body's "Content-Type"
  Bytes body;                // Raw
  std::vector<HttpFormField> form;  // Form: sent as application/x-www-form-urlencoded
  HttpFilePart file;         // Multipart
  // The largest body accepted for this request; 0: the settings' cap.
  std::size_t maxResponseBytes = 0;

  static HttpRequest get(std::string url);
  static HttpRequest postRaw(std::string url, std::string contentType, Bytes body);
  static HttpRequest postForm(std::string url, std::vector<HttpFormField> fields);
  static HttpRequest postMultipart(std::string url, HttpFilePart file);
  HttpRequest& header(std::string name, std::string value);
};

class HttpService;

namespace detail {
struct Exchange;
}

// One request's view for its sender. Move-only; destroying it cancels the transfer when still running.
class HttpHandle {
 public:
  HttpHandle() = default;
  ~HttpHandle();
  HttpHandle(HttpHandle&& other) noexcept;
  HttpHandle& operator=(HttpHandle&& other) noexcept;
  HttpHandle(const HttpHandle&) = delete;
  HttpHandle& operator=(const HttpHandle&) = delete;

  bool valid() const { return bool(exchange_); }
  // The exchange has ended, with success or not (an empty handle reads as done and failed).
  bool done() const;
  // Done, with a 2xx status and the whole body.
  bool succeeded() const;
  // The last response's status (0 when none came).
  int status() const;
  // Why it failed: "HTTP <status>", a time-out, a refusal, libcurl's description; empty on success.
  const std::string& error() const;
  const Bytes& body() const;
  std::string_view text() const;
  // Redirects followed so far.
  int redirects() const;
  // Cancels and frees the transfer now; the handle becomes empty.
  void reset();

 private:
  friend class HttpService;
  explicit HttpHandle(std::shared_ptr<detail::Exchange> exchange) : exchange_(std::move(exchange)) {}
  std::shared_ptr<detail::Exchange> exchange_;
};

class HttpService : public System {
 public:
  explicit HttpService(HttpSettings settings = HttpSettings::fromEnvironment());
  ~HttpService() override;
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  const HttpSettings& settings() const { return settings_; }
  // Applies to requests sent from now on.
  void setSettings(HttpSettings settings) { settings_ = std::move(settings); }

  // Starts the request. A request the rules refuse, or one libcurl cannot set up, gives a handle that is
  // already done with the reason; nothing was sent.
  HttpHandle send(HttpRequest request);

  // Moves every transfer on as far as it goes without waiting; ends those that finished or timed out.
  void poll();
  // Sleeps until a transfer's socket is ready or `limit` passes (for drivers and tests between frames).
  void waitForActivity(std::chrono::milliseconds limit);
  // Transfers still running.
  std::size_t inFlight() const;

  void onFrameBegin() override { poll(); }

  // The slot's default: the service with the environment's settings.
  static std::unique_ptr<HttpService> makeNull();

 private:
  friend class HttpHandle;
  struct Impl;
  void cancel(detail::Exchange& exchange);

  HttpSettings settings_;
  std::unique_ptr<Impl> impl_;
};

// The current App's HTTP service (made on first use); null without an App.
HttpService* httpService();

// A routine's wait for the handle's end; the handle must outlive the wait.
eng::detail::WaitAwaiter waitHttp(const HttpHandle& handle);

}  // namespace eng::net
