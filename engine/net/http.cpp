/*
 * Runs HTTP exchanges on one libcurl multi handle. send() checks a request, starts its transfer
 * and lists it as active; poll() lets libcurl move data through onBody and onProgress, then hands
 * each ended transfer to Impl::complete, which finishes it or starts the next attempt after a
 * redirect. An Exchange is shared by the active list and the sender's handle, so a result stays
 * readable after the service has let go of it. Impl::finish is the one place where an exchange
 * becomes done, and it clears the owner so that the handle no longer calls back. Nothing here
 * locks, so service and handles belong on one thread.
 */
#include "engine/net/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <mutex>

#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/net/url_rules.hpp"

namespace eng::net {

using Clock = std::chrono::steady_clock;

namespace detail {

// The state of one request across all its attempts. libcurl holds raw pointers to this object and
// to its buffers while a transfer runs, so it must stay at one address until the transfer is
// detached.
struct Exchange {
  HttpService* owner = nullptr;  // null once the exchange ended or was cancelled
  HttpRequest request;
  Origin origin;
  std::size_t cap = 0;

  // The transfer of the current attempt (a redirect starts another).
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  // libcurl reads the encoded form from here without copying it, so the string must stay unchanged
  // until the transfer is released.
  std::string formBody;
  char errorText[CURL_ERROR_SIZE] = {};
  bool overCap = false;
  // The byte counts at the last progress call; onProgress compares against them to tell real
  // movement from an idle call.
  curl_off_t seenDown = 0;
  curl_off_t seenUp = 0;

  // Set once by send(), so the overall time limit spans every redirect, while lastActivity starts
  // afresh with each attempt and moves with the data.
  Clock::time_point started;
  Clock::time_point lastActivity;

  bool done = false;
  int status = 0;
  int redirects = 0;
  std::string error;
  Bytes body;

  // The easy handle goes first because it still refers to the mime parts, the header list and the
  // form text. A handle that was added to the multi handle must be removed from it before this;
  // Impl::detach does so. Pointers are nulled, so a second call, such as the destructor's after
  // finish(), frees nothing twice.
  void release() {
    if (easy) {
      curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (mime) curl_mime_free(mime);
    mime = nullptr;
    if (headers) curl_slist_free_all(headers);
    headers = nullptr;
    formBody.clear();
    formBody.shrink_to_fit();
  }
  ~Exchange() { release(); }
};

}  // namespace detail

using detail::Exchange;

namespace {

void globalInit() {
  // libcurl's global state must be set up before the first handle is made, and once serves all
  // services in the process.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Cuts to tenths without rounding: 15000 ms gives "15 s", 1550 ms gives "1.5 s" and 50 ms gives "0
// s".
std::string seconds(std::chrono::milliseconds ms) {
  const long long whole = ms.count() / 1000;
  const long long tenths = (ms.count() % 1000) / 100;
  return tenths ? std::to_string(whole) + "." + std::to_string(tenths) + " s" : std::to_string(whole) + " s";
}

// A name must be non-empty and free of control characters, spaces, colons and DEL. The cast to
// unsigned keeps bytes from 128 up from comparing as negative and being refused where char is
// signed. A value may be empty; the explicit length 3 makes the NUL part of the searched set.
bool headerSafe(const HttpHeader& h) {
  if (h.name.empty()) return false;
  for (char c : h.name)
    if (static_cast<unsigned char>(c) <= 32 || c == ':' || c == 127) return false;
  return h.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

bool valueSafe(const std::string& v) { return v.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos; }

// What goes into a header line or a part header must not be able to start another line.
bool requestSafe(const HttpRequest& r) {
  return std::all_of(r.headers.begin(), r.headers.end(), headerSafe) && valueSafe(r.contentType) &&
         valueSafe(r.file.field) && valueSafe(r.file.fileName) && valueSafe(r.file.contentType);
}

// Covers every 3xx status, also ones such as 304 that followRedirect does not follow and ends as
// an error.
bool isRedirect(int status) { return status >= 300 && status < 400; }

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const size_t n = size * count;
  // The cap itself is still allowed: with a cap of 10 and 8 bytes held, a chunk of 2 is taken and
  // one of 3 ends the transfer. This catches bodies whose size was not announced; overCap lets
  // complete() tell this from other write errors.
  if (ex.body.size() + n > ex.cap) {
    ex.overCap = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  ex.body.insert(ex.body.end(), data, data + n);
  ex.lastActivity = Clock::now();
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& ex = *static_cast<Exchange*>(user);
  // libcurl also calls this when nothing has moved, so only a changed count may refresh
  // lastActivity; otherwise the stall time-out would never fire. A non-zero return would abort the
  // transfer.
  if (down != ex.seenDown || up != ex.seenUp) {
    ex.seenDown = down;
    ex.seenUp = up;
    ex.lastActivity = Clock::now();
  }
  return 0;
}

std::optional<long long> positiveNumber(const io::EnvLookup& env, const char* name) {
  const auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  long long n = 0;
  // The parse must use up the whole text: "15000" passes, while "15s", " 5", "0", "-1" and a
  // number too large for long long are ignored with a warning. Unset and empty variables are
  // skipped silently.
  auto [p, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
  if (ec != std::errc() || p != value->data() + value->size() || n <= 0) {
    log::warn(std::string("HTTP setting ") + name + " ignored: not a positive number");
    return std::nullopt;
  }
  return n;
}

}  // namespace

// --- Settings and requests -------------------------------------------------------------------------------

HttpSettings HttpSettings::fromEnvironment(const io::EnvLookup& env) {
  // maxRedirects has no variable and keeps its default.
  HttpSettings s;
  if (auto ca = env("WW_HTTP_CA_BUNDLE"); ca && !ca->empty()) s.caBundle = *ca;
  if (auto v = positiveNumber(env, "WW_HTTP_CONNECT_TIMEOUT_MS")) s.connectTimeout = std::chrono::milliseconds(*v);
  if (auto v = positiveNumber(env, "WW_HTTP_STALL_TIMEOUT_MS")) s.stallTimeout = std::chrono::milliseconds(*v);
  if (auto v = positiveNumber(env, "WW_HTTP_TIMEOUT_MS")) s.overallTimeout = std::chrono::milliseconds(*v);
  if (auto v = positiveNumber(env, "WW_HTTP_MAX_RESPONSE_BYTES")) s.maxResponseBytes = std::size_t(*v);
  return s;
}

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

HttpRequest HttpRequest::postRaw(std::string url, std::string contentType, Bytes body) {
  HttpRequest r;
  r.method = HttpMethod::Post;
  r.url = std::move(url);
  r.bodyKind = HttpBodyKind::Raw;
  r.contentType = std::move(contentType);
  r.body = std::move(body);
  return r;
}

HttpRequest HttpRequest::postForm(std::string url, std::vector<HttpFormField> fields) {
  HttpRequest r;
  r.method = HttpMethod::Post;
  r.url = std::move(url);
  r.bodyKind = HttpBodyKind::Form;
  r.form = std::move(fields);
  return r;
}

HttpRequest HttpRequest::postMultipart(std::string url, HttpFilePart file) {
  HttpRequest r;
  r.method = HttpMethod::Post;
  r.url = std::move(url);
  r.bodyKind = HttpBodyKind::Multipart;
  r.file = std::move(file);
  return r;
}

HttpRequest& HttpRequest::header(std::string name, std::string value) {
  // Names are not merged, so adding the same one twice sends two lines. Validity is checked later,
  // in send().
  headers.push_back(HttpHeader{std::move(name), std::move(value)});
  return *this;
}

// --- Handle ----------------------------------------------------------------------------------------------

namespace {
// error() and body() return references, so the answers for an empty or unfinished handle need
// objects that outlive the call.
const std::string kNoError;
const std::string kEmptyHandle = "no request";
const Bytes kNoBody;
}  // namespace

HttpHandle::~HttpHandle() { reset(); }

HttpHandle::HttpHandle(HttpHandle&& other) noexcept : exchange_(std::move(other.exchange_)) {}

HttpHandle& HttpHandle::operator=(HttpHandle&& other) noexcept {
  if (this != &other) {
    // The old transfer has to be cancelled before its pointer is overwritten, or it would run on
    // in the active list without a handle.
    reset();
    exchange_ = std::move(other.exchange_);
  }
  return *this;
}

void HttpHandle::reset() {
  // finish() clears the owner, also when the service is destroyed, so a handle that outlives its
  // service skips this call.
  if (exchange_ && exchange_->owner && !exchange_->done) exchange_->owner->cancel(*exchange_);
  exchange_.reset();
}

bool HttpHandle::done() const { return !exchange_ || exchange_->done; }
bool HttpHandle::succeeded() const { return exchange_ && exchange_->done && exchange_->error.empty(); }
// Written when an attempt ends, so it can be non-zero before done(): while a followed 302 is being
// fetched it still reads 302.
int HttpHandle::status() const { return exchange_ ? exchange_->status : 0; }
const std::string& HttpHandle::error() const {
  if (!exchange_) return kEmptyHandle;
  return exchange_->done ? exchange_->error : kNoError;
}
// A partly received body stays hidden until the exchange is done.
const Bytes& HttpHandle::body() const { return exchange_ && exchange_->done ? exchange_->body : kNoBody; }
std::string_view HttpHandle::text() const {
  // The view points into the exchange's own bytes and ends with reset() or the handle's
  // destruction.
  const Bytes& b = body();
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}
int HttpHandle::redirects() const { return exchange_ ? exchange_->redirects : 0; }

// --- Service ---------------------------------------------------------------------------------------------

struct HttpService::Impl {
  CURLM* multi = nullptr;
  // Holds exchanges whose transfer was started; refused requests never enter. finish() leaves
  // entries in place, and poll() or cancel() erases them.
  std::vector<std::shared_ptr<Exchange>> active;

  // Ends the current attempt's transfer and frees what it held.
  void detach(Exchange& ex) {
    // libcurl requires an easy handle to leave the multi handle before it is cleaned up, so this
    // comes before release().
    if (ex.easy && multi) curl_multi_remove_handle(multi, ex.easy);
    ex.release();
  }

  // An empty error means success. On failure the body's memory is given back unless keepBody is
  // set, as for an HTTP error status whose body may explain it. The active list is left alone so
  // that callers can finish entries while looping over it.
  void finish(Exchange& ex, std::string error, bool keepBody = false) {
    detach(ex);
    ex.done = true;
    ex.error = std::move(error);
    if (!ex.error.empty() && !keepBody) Bytes().swap(ex.body);
    ex.owner = nullptr;
  }

  // Sets up and adds the transfer of ex.request; an error text when that failed.
  std::string start(Exchange& ex, const HttpSettings& settings) {
    ex.easy = curl_easy_init();
    if (!ex.easy) return "HTTP set-up failed: no transfer handle";
    CURL* e = ex.easy;
    const HttpRequest& r = ex.request;
    // Clears what the previous attempt left, so a redirect's own body and byte counts do not leak
    // into the next response.
    ex.body.clear();
    ex.overCap = false;
    ex.seenDown = ex.seenUp = 0;
    ex.errorText[0] = 0;
    ex.lastActivity = Clock::now();

    // One failed option keeps ok false; the remaining options are still set and the result is
    // checked once at the end. Early returns leave a half-built transfer in ex, which the caller
    // frees through finish().
    bool ok = true;
    auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(e, CURLOPT_VERBOSE, 0L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!settings.caBundle.empty()) set(curl_easy_setopt(e, CURLOPT_CAINFO, settings.caBundle.c_str()));
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeout.count())));
    set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(ex.cap)));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &ex));
    set(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));
    set(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress));
    set(curl_easy_setopt(e, CURLOPT_XFERINFODATA, &ex));
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, ex.errorText));
    set(curl_easy_setopt(e, CURLOPT_PRIVATE, &ex));
    // This machine is never reached through a proxy the environment may name.
    if (isLoopbackHost(ex.origin.host)) set(curl_easy_setopt(e, CURLOPT_PROXY, ""));

    for (const HttpHeader& h : r.headers) {
      // libcurl sends a header with an empty value only when it is written "Name;", since "Name:"
      // would mean leaving that header out.
      const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
      ex.headers = curl_slist_append(ex.headers, line.c_str());
    }
    // A large POST would otherwise wait for a "100 Continue" that some servers never send.
    ex.headers = curl_slist_append(ex.headers, "Expect:");
    // Only a raw body needs its type given here; libcurl supplies the one for forms and the
    // multipart boundary itself.
    if (r.bodyKind == HttpBodyKind::Raw && !r.contentType.empty())
      ex.headers = curl_slist_append(ex.headers, ("Content-Type: " + r.contentType).c_str());
    if (!ex.headers) return "HTTP set-up failed: out of memory";
    set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, ex.headers));

    if (r.method == HttpMethod::Get) {
      set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
    } else {
      // Setting POSTFIELDS also turns the transfer into a POST. The explicit size lets a body
      // contain NUL bytes, and "" stands in for an empty body because a null pointer would make
      // libcurl ask a read callback for data. The bytes are not copied, so ex.request must not
      // change while the transfer runs.
      switch (r.bodyKind) {
        case HttpBodyKind::None:
          set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0)));
          set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, ""));
          break;
        case HttpBodyKind::Raw:
          set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size())));
          set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.empty() ? "" : reinterpret_cast<const char*>(r.body.data())));
          break;
        case HttpBodyKind::Form: {
          // Fields a = "1 2" and b = "&" become "a=1%202&b=%26". The text must be complete before
          // its pointer goes to libcurl. release() empties it, so a repeated POST after a 307
          // builds it anew.
          for (const HttpFormField& f : r.form) {
            char* name = curl_easy_escape(e, f.name.data(), int(f.name.size()));
            char* value = curl_easy_escape(e, f.value.data(), int(f.value.size()));
            if (name && value) {
              if (!ex.formBody.empty()) ex.formBody += '&';
              ex.formBody += name;
              ex.formBody += '=';
              ex.formBody += value;
            } else {
              ok = false;
            }
            curl_free(name);
            curl_free(value);
          }
          set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(ex.formBody.size())));
          set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, ex.formBody.c_str()));
          break;
        }
        case HttpBodyKind::Multipart: {
          ex.mime = curl_mime_init(e);
          curl_mimepart* part = ex.mime ? curl_mime_addpart(ex.mime) : nullptr;
          if (!part) return "HTTP set-up failed: out of memory";
          set(curl_mime_name(part, r.file.field.c_str()));
          set(curl_mime_filename(part, r.file.fileName.c_str()));
          set(curl_mime_type(part, r.file.contentType.empty() ? "application/octet-stream" : r.file.contentType.c_str()));
          set(curl_mime_data(part, r.file.content.empty() ? "" : reinterpret_cast<const char*>(r.file.content.data()),
                             r.file.content.size()));
          set(curl_easy_setopt(e, CURLOPT_MIMEPOST, ex.mime));
          break;
        }
      }
    }
    if (!ok) return "HTTP set-up failed: libcurl refused an option";
    // Adding only queues the transfer; data moves when poll() runs.
    if (curl_multi_add_handle(multi, e) != CURLM_OK) return "HTTP set-up failed: the transfer could not start";
    return {};
  }

  // The transfer of ex's current attempt ended with `result`.
  void complete(Exchange& ex, CURLcode result, const HttpSettings& settings) {
    // Everything needed from the easy handle is read here, before finish() or a redirect frees it.
    // The status stays 0 when no response arrived.
    long status = 0;
    curl_easy_getinfo(ex.easy, CURLINFO_RESPONSE_CODE, &status);
    ex.status = int(status);
    if (result != CURLE_OK) {
      // Only a connect limit is set on the transfer, so libcurl's time-out code means connecting
      // took too long; the stall and overall limits are checked in poll(). A body that is too
      // large shows up either as libcurl's own size error, from the announced length, or through
      // overCap.
      std::string why;
      if (ex.overCap || result == CURLE_FILESIZE_EXCEEDED)
        why = "response too large (over " + std::to_string(ex.cap) + " bytes)";
      else if (result == CURLE_OPERATION_TIMEDOUT)
        why = "connect time-out: no connection within " + seconds(settings.connectTimeout);
      else if (result == CURLE_PARTIAL_FILE)
        why = "response cut short: " + std::string(ex.errorText[0] ? ex.errorText : curl_easy_strerror(result));
      else
        why = ex.errorText[0] ? std::string(ex.errorText) : std::string(curl_easy_strerror(result));
      finish(ex, std::move(why));
      return;
    }
    if (isRedirect(ex.status)) {
      followRedirect(ex, settings);
      return;
    }
    if (ex.status < 200 || ex.status >= 300) {
      // The body is kept so that the sender can read the server's explanation.
      finish(ex, "HTTP " + std::to_string(ex.status), true);
      return;
    }
    finish(ex, {});
  }

  // Ends the exchange or starts its next attempt in the same Exchange, which is already in the
  // active list and needs no second entry.
  void followRedirect(Exchange& ex, const HttpSettings& settings) {
    const std::string refused = "redirect refused (HTTP " + std::to_string(ex.status) + "): ";
    const bool follows = ex.status == 301 || ex.status == 302 || ex.status == 303 || ex.status == 307 || ex.status == 308;
    char* location = nullptr;
    // libcurl gives the address already resolved to an absolute one. The string belongs to the
    // easy handle, hence the copy into target before detach().
    curl_easy_getinfo(ex.easy, CURLINFO_REDIRECT_URL, &location);
    if (!follows || !location) {
      finish(ex, refused + "no address to follow");
      return;
    }
    std::string target(location);
    const auto origin = originOf(target);
    // ex.origin is that of the first request and is not updated, so a chain of redirects cannot
    // drift away step by step.
    if (!origin || !(*origin == ex.origin) || !refusalOf(target).empty()) {
      finish(ex, refused + "it leads to another origin");
      return;
    }
    // With a limit of 5, five redirects are followed and the sixth ends the exchange.
    if (ex.redirects >= settings.maxRedirects) {
      finish(ex, refused + "more than " + std::to_string(settings.maxRedirects) + " redirects");
      return;
    }
    if (Clock::now() - ex.started > settings.overallTimeout) {
      finish(ex, "time-out: the exchange took longer than " + seconds(settings.overallTimeout));
      return;
    }
    ++ex.redirects;
    // The old transfer may still point into the request's body, so it is detached before the
    // request is changed.
    detach(ex);
    HttpRequest& r = ex.request;
    r.url = std::move(target);
    // 301, 302 and 303 drop the body in all its forms, while the added headers stay and are sent
    // again.
    if (ex.status != 307 && ex.status != 308) {
      r.method = HttpMethod::Get;
      r.bodyKind = HttpBodyKind::None;
      r.contentType.clear();
      Bytes().swap(r.body);
      r.form.clear();
      r.file = HttpFilePart{};
    }
    if (std::string error = start(ex, settings); !error.empty()) finish(ex, std::move(error));
  }
};

HttpService::HttpService(HttpSettings settings) : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
  // Must come before the multi handle is made. If that handle is null, send() refuses each request
  // and poll() does nothing.
  globalInit();
  impl_->multi = curl_multi_init();
}

HttpService::~HttpService() {
  // Finishing removes every easy handle before the multi handle is cleaned up, and leaves
  // surviving handles done with this error.
  for (auto& ex : impl_->active) impl_->finish(*ex, "cancelled: the HTTP service closed");
  impl_->active.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpHandle HttpService::send(HttpRequest request) {
  auto ex = std::make_shared<Exchange>();
  ex->owner = this;
  ex->request = std::move(request);
  ex->cap = ex->request.maxResponseBytes ? ex->request.maxResponseBytes : settings_.maxResponseBytes;
  ex->started = Clock::now();
  // Made before the checks, so that a refusal too comes back as a finished handle instead of an
  // exception or a null.
  HttpHandle handle(ex);

  std::string refusal = refusalOf(ex->request.url);
  if (refusal.empty() && !requestSafe(ex->request))
    refusal = "request refused: a header name or value is malformed";
  if (refusal.empty() && ex->request.method == HttpMethod::Get && ex->request.bodyKind != HttpBodyKind::None)
    refusal = "request refused: a GET carries no body";
  if (refusal.empty() && !impl_->multi) refusal = "HTTP set-up failed: no transfer pool";
  if (!refusal.empty()) {
    impl_->finish(*ex, std::move(refusal));
    return handle;
  }
  // Relies on refusalOf having accepted the URL above, as the optional is not tested here.
  ex->origin = *originOf(ex->request.url);
  if (std::string error = impl_->start(*ex, settings_); !error.empty()) {
    impl_->finish(*ex, std::move(error));
    return handle;
  }
  impl_->active.push_back(std::move(ex));
  return handle;
}

void HttpService::poll() {
  if (!impl_->multi || impl_->active.empty()) return;
  int running = 0;
  // onBody and onProgress run inside this call. Doing it before the time checks lets data that was
  // already waiting count as activity.
  curl_multi_perform(impl_->multi, &running);
  // Ended transfers are gathered first because complete() removes and adds handles, and a message
  // does not survive the removal of its handle. The raw pointers stay valid since nothing leaves
  // the active list until the end of poll().
  std::vector<std::pair<Exchange*, CURLcode>> ended;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Exchange* ex = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&ex));
    if (ex) ended.emplace_back(ex, msg->data.result);
  }
  for (auto [ex, result] : ended) impl_->complete(*ex, result, settings_);

  const auto now = Clock::now();
  for (auto& ex : impl_->active) {
    // complete() may just have finished this one, and its outcome must not be replaced by a
    // time-out. With the defaults a hanging connect ends at 15 s, before the 30 s stall limit is
    // reached.
    if (ex->done) continue;
    if (now - ex->started > settings_.overallTimeout)
      impl_->finish(*ex, "time-out: the exchange took longer than " + seconds(settings_.overallTimeout));
    else if (now - ex->lastActivity > settings_.stallTimeout)
      impl_->finish(*ex, "stall time-out: no data for " + seconds(settings_.stallTimeout));
  }
  // Drops the service's share only; a sender's handle still holds the result.
  std::erase_if(impl_->active, [](const std::shared_ptr<Exchange>& ex) { return ex->done; });
}

void HttpService::waitForActivity(std::chrono::milliseconds limit) {
  if (!impl_->multi) return;
  int fds = 0;
  // This only waits, so poll() must follow to move data. A negative limit counts as 0.
  curl_multi_poll(impl_->multi, nullptr, 0, int(std::max<long long>(0, limit.count())), &fds);
}

std::size_t HttpService::inFlight() const { return impl_->active.size(); }

void HttpService::cancel(Exchange& exchange) {
  // The calling handle still holds a reference, so the exchange outlives its removal from the list
  // below.
  impl_->finish(exchange, "cancelled");
  std::erase_if(impl_->active, [&](const std::shared_ptr<Exchange>& ex) { return ex.get() == &exchange; });
}

std::unique_ptr<HttpService> HttpService::makeNull() { return std::make_unique<HttpService>(); }

HttpService* httpService() { return service<HttpService>(); }

eng::detail::WaitAwaiter waitHttp(const HttpHandle& handle) {
  // The condition already holds for an empty or refused handle; for a running one it changes
  // through poll().
  return waitUntil([&handle] { return handle.done(); });
}

}  // namespace eng::net
