// The HTTP service against the loopback peer: what reaches the peer, how exchanges end, redirects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/net/http.hpp"
#include "tests/engine/net/net_test_util.hpp"
#include "tests/support/peer_server.hpp"

namespace {

using eng::net::Bytes;
using eng::net::HttpHandle;
using eng::net::HttpRequest;
using eng::net::HttpService;
using eng::net::HttpSettings;
using wwtest::bytesOf;
using wwtest::finish;
using wwtest::Json;
using wwtest::PeerServer;

class HttpTransport : public wwtest::PeerTest {
 protected:
  std::string echo() const { return peer.origin() + "/echo"; }
  HttpService http;
};

// Sends five requests together, then picks each one out of the peer's journal by its content, as
// they may arrive in any order.
TEST_F(HttpTransport, EveryBodyKindAndTheHeadersReachThePeerIntact) {
  std::string binary;
  // All 256 byte values, with zero, CR and LF among them, so a step that handled the body as text
  // would change it.
  for (int i = 0; i < 256; ++i) binary += char(i);
  HttpHandle get = http.send(HttpRequest::get(echo() + "?a=1&b=x+y").header("X-API-KEY", "k 1:2").header("X-Empty", ""));
  // A POST without a body, made by changing the method of a GET. It must still announce a length
  // of 0, which the last check of this test reads.
  HttpHandle none = http.send([&] {
    HttpRequest r = HttpRequest::get(echo());
    r.method = eng::net::HttpMethod::Post;
    return r;
  }());
  HttpHandle raw = http.send(HttpRequest::postRaw(echo(), "application/octet-stream", bytesOf(binary)));
  HttpHandle form = http.send(HttpRequest::postForm(echo(), {{"map_key", "a b&c=d"}, {"second", "ä"}}));
  HttpHandle file = http.send(HttpRequest::postMultipart(echo(), {"thumbnail", "thumbnail.jpg", "image/jpeg", bytesOf(binary)}));
  ASSERT_TRUE(wwtest::finishAll(http, {&get, &none, &raw, &form, &file}));
  for (const HttpHandle* h : {&get, &none, &raw, &form, &file}) {
    EXPECT_TRUE(h->succeeded()) << h->error();
    EXPECT_EQ(h->status(), 200);
    EXPECT_EQ(h->text(), "ok");
  }

  std::vector<Json> journal = peer.journal();
  ASSERT_EQ(journal.size(), 5u);
  // Returns a copy of the first entry that matches. The iterator is dereferenced directly, so each
  // predicate must fit an entry that the journal holds.
  auto byBody = [&](auto pred) {
    return *std::find_if(journal.begin(), journal.end(), pred);
  };
  const Json g = byBody([](const Json& e) { return e["method"] == "GET"; });
  // The query goes out as written: the plus sign is neither escaped nor turned into a space.
  EXPECT_EQ(g["query"], "a=1&b=x+y");
  EXPECT_EQ(PeerServer::header(g, "X-API-KEY"), "k 1:2");
  EXPECT_TRUE(g["headers"].contains("X-Empty"));
  for (const Json& e : journal) EXPECT_EQ(PeerServer::header(e, "Expect"), "") << e["method"];

  const Json r = byBody([](const Json& e) { return PeerServer::header(e, "Content-Type") == "application/octet-stream"; });
  EXPECT_EQ(PeerServer::body(r), binary);
  const Json f = byBody([](const Json& e) { return e.contains("form"); });
  // The peer's decoded value equals the original, so the space, & and = were escaped on the way
  // out and did not split the pair.
  EXPECT_EQ(f["form"]["map_key"], "a b&c=d");
  EXPECT_EQ(f["form"]["second"], "ä");
  EXPECT_EQ(PeerServer::header(f, "Content-Type"), "application/x-www-form-urlencoded");
  const Json m = byBody([](const Json& e) { return e.contains("files"); });
  ASSERT_EQ(m["files"].size(), 1u);
  EXPECT_EQ(m["files"][0]["field"], "thumbnail");
  EXPECT_EQ(m["files"][0]["name"], "thumbnail.jpg");
  EXPECT_EQ(m["files"][0]["type"], "image/jpeg");
  EXPECT_EQ(wwtest::decodeBase64(m["files"][0]["content"]), binary);
  // The multipart upload is a POST too, so it is ruled out by its files entry in case its recorded
  // body is empty.
  const Json n = byBody([](const Json& e) { return e["method"] == "POST" && PeerServer::body(e).empty() && !e.contains("files"); });
  EXPECT_EQ(PeerServer::header(n, "Content-Length"), "0");
}

TEST_F(HttpTransport, ALargePostArrivesWhole) {
  // 8 << 20 is 8,388,608 bytes, 8 MiB.
  std::string big(8u << 20, '\0');
  // The product is taken before the shift, so bytes 0, 1 and 2 are 0, 247 and 238 (494 modulo
  // 256). The pattern repeats only after 8192 bytes, so most misplaced pieces show up in the
  // comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7919 >> 5);
  HttpHandle h = http.send(HttpRequest::postRaw(echo(), "application/octet-stream", bytesOf(big)));
  ASSERT_TRUE(finish(http, h));
  ASSERT_TRUE(h.succeeded()) << h.error();
  const auto journal = peer.journal();
  ASSERT_EQ(journal.size(), 1u);
  // No "Expect: 100-continue": the built-in server never answers it, so each large POST would stall first.
  EXPECT_EQ(PeerServer::header(journal[0], "Expect"), "");
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both 8 MiB strings on a mismatch.
  EXPECT_TRUE(PeerServer::body(journal[0]) == big);
}

TEST_F(HttpTransport, ManyInFlightFinishInAnyOrder) {
  // The first requests are answered last, each half a second after the next: wide enough for a busy machine.
  Json script = Json::object();
  constexpr int kCount = 6;
  // The script is keyed by the request's number on that path. Request 1 waits 0.3 + 0.5 * 5 = 2.8
  // s and request 6 only 0.3 s.
  for (int i = 1; i <= kCount; ++i) script["/echo"][std::to_string(i)] = Json{{"delay", 0.3 + 0.5 * (kCount - i)}, {"body", std::to_string(i)}};
  peer.script(script);
  std::vector<HttpHandle> handles;
  for (int i = 0; i < kCount; ++i) {
    handles.push_back(http.send(HttpRequest::get(echo())));
    // The peer counts in arrival order: let each request arrive before the next.
    wwtest::waitFor([&] { http.poll(); return peer.journal().size() == size_t(i + 1); }, std::chrono::seconds(5));
  }
  // Even the shortest delay is meant to outlast the sending loop, so none has ended yet.
  EXPECT_EQ(http.inFlight(), size_t(kCount));
  std::vector<std::string> finished;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (finished.size() < handles.size() && std::chrono::steady_clock::now() < end) {
    http.waitForActivity(std::chrono::milliseconds(50));
    http.poll();
    // Handles are scanned in sending order, so two that end within one pass would be recorded in
    // that order. The half-second gaps between answers keep them in separate passes.
    for (auto& h : handles)
      if (h.valid() && h.done()) {
        EXPECT_TRUE(h.succeeded()) << h.error();
        finished.emplace_back(h.text());
        // An emptied handle is no longer valid, so later passes skip it and no answer is counted
        // twice. The text has to be copied before this.
        h.reset();
      }
  }
  ASSERT_EQ(finished.size(), size_t(kCount));
  // Only the two ends of the order are checked: the last request sent finishes first, and the
  // first one sent finishes last.
  EXPECT_EQ(finished.front(), std::to_string(kCount));
  EXPECT_EQ(finished.back(), "1");
  EXPECT_EQ(http.inFlight(), 0u);
}

// Five exchanges fail in five different ways on one service, and each handle must report its own
// cause.
TEST_F(HttpTransport, FailuresEndWithTheirErrors) {
  peer.script(Json{{"/e500", {{"*", {{"status", 500}, {"body", "{\"ok\":true}"}}}}},
                   {"/big", {{"*", {{"body_size", 5000}}}}},
                   {"/cut", {{"*", {{"body", "half"}, {"cut", true}}}}},
                   {"/hang", {{"*", {{"hang", 20}}}}}});
  HttpSettings s;
  // Far below the 20 s that the peer hangs, so the time-out ends that exchange. The error text
  // gives the same 700 ms as 0.7 s.
  s.stallTimeout = std::chrono::milliseconds(700);
  http.setSettings(s);
  // The port was free a moment ago, so nothing should be listening there and the connection fails
  // without an HTTP status.
  const int closed = wwtest::freeLoopbackPort();

  HttpHandle unreachable = http.send(HttpRequest::get("http://127.0.0.1:" + std::to_string(closed) + "/"));
  HttpHandle e500 = http.send(HttpRequest::get(peer.origin() + "/e500"));
  HttpRequest capped = HttpRequest::get(peer.origin() + "/big");
  // The body is 5000 bytes, 904 over this limit. The limit belongs to the request, so the other
  // exchanges keep their own.
  capped.maxResponseBytes = 4096;
  HttpHandle big = http.send(capped);
  HttpHandle cut = http.send(HttpRequest::get(peer.origin() + "/cut"));
  HttpHandle hang = http.send(HttpRequest::get(peer.origin() + "/hang"));
  ASSERT_TRUE(wwtest::finishAll(http, {&unreachable, &e500, &big, &cut, &hang}));

  EXPECT_FALSE(unreachable.succeeded());
  EXPECT_EQ(unreachable.status(), 0);
  EXPECT_FALSE(unreachable.error().empty());
  EXPECT_EQ(e500.error(), "HTTP 500");  // an error status is an error even with a JSON record in the body
  EXPECT_EQ(e500.status(), 500);
  EXPECT_EQ(big.error(), "response too large (over 4096 bytes)");
  // A response that fails part-way leaves no partial body behind, so a caller cannot mistake a
  // fragment for the whole. The cut response below follows the same rule.
  EXPECT_TRUE(big.body().empty());
  EXPECT_TRUE(cut.error().starts_with("response cut short")) << cut.error();
  EXPECT_TRUE(cut.body().empty());
  EXPECT_EQ(hang.error(), "stall time-out: no data for 0.7 s");
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTransport, ABodyWithoutALengthIsCappedAsItArrives) {
  // Without a declared length there is nothing to compare with the limit beforehand, so the 100
  // bytes must be counted as they come in.
  peer.script(Json{{"/nolen", {{"*", {{"body_size", 100}, {"no_length", true}}}}}});
  HttpRequest r = HttpRequest::get(peer.origin() + "/nolen");
  r.maxResponseBytes = 8;
  HttpHandle h = http.send(r);
  ASSERT_TRUE(finish(http, h));
  EXPECT_EQ(h.error(), "response too large (over 8 bytes)");
}

// A handle owns its transfer: its destruction or reset() cancels the exchange.
TEST_F(HttpTransport, ADroppedHandleCancelsItsTransfer) {
  peer.script(Json{{"/hang", {{"*", {{"hang", 20}}}}}});
  {
    HttpHandle h = http.send(HttpRequest::postRaw(peer.origin() + "/hang", "text/plain", bytesOf("abc")));
    // Waits until the peer has recorded the request, so the handle is dropped in the middle of a
    // real exchange and not before it was sent.
    ASSERT_TRUE(wwtest::waitFor([&] { http.poll(); return peer.journal().size() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(http.inFlight(), 1u);
  }
  // Checked before the next poll: the destructor itself takes the transfer off the count.
  EXPECT_EQ(http.inFlight(), 0u);
  // Polling must also cope with a transfer that was removed since the last poll.
  http.poll();
  // A moved-from and a reset handle are empty and read as failed.
  HttpHandle a = http.send(HttpRequest::get(echo()));
  HttpHandle b = std::move(a);
  EXPECT_FALSE(a.valid());
  b.reset();
  // An empty handle counts as done, so a loop that waits for done() ends on it too.
  EXPECT_TRUE(b.done());
  EXPECT_FALSE(b.succeeded());
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTransport, RedirectsStayWithinTheOrigin) {
  const std::string api = "/gamedata/tavel/api/";
  // "1" scripts only the first request to a path, while "*" answers every one. A 307 repeats the
  // method and body at the new address; a 303 turns the POST into a GET without a body.
  peer.script(Json{{"/a", {{"1", {{"redirect", "/b"}, {"status", 307}}}}},
                   {"/b", {{"*", {{"body", "at b"}}}}},
                   {"/c", {{"1", {{"redirect", peer.origin() + "/b"}, {"status", 303}}}}},
                   {"/loop", {{"*", {{"redirect", "/loop"}, {"status", 302}}}}},
                   {"/other", {{"*", {{"redirect", "/b"}, {"status", 300}}}}}});
  HttpHandle kept = http.send(HttpRequest::postRaw(peer.origin() + "/a", "application/json", bytesOf("{\"x\":1}")).header("X-API-KEY", "secret"));
  HttpHandle asGet = http.send(HttpRequest::postRaw(peer.origin() + "/c", "application/json", bytesOf("{\"y\":2}")));
  HttpHandle loop = http.send(HttpRequest::get(peer.origin() + "/loop"));
  HttpHandle other = http.send(HttpRequest::get(peer.origin() + "/other"));
  ASSERT_TRUE(wwtest::finishAll(http, {&kept, &asGet, &loop, &other}));

  EXPECT_TRUE(kept.succeeded()) << kept.error();
  EXPECT_EQ(kept.text(), "at b");
  EXPECT_EQ(kept.redirects(), 1);
  EXPECT_TRUE(asGet.succeeded()) << asGet.error();
  EXPECT_EQ(loop.error(), "redirect refused (HTTP 302): more than 5 redirects");
  EXPECT_EQ(other.error(), "redirect refused (HTTP 300): no address to follow");

  std::vector<Json> toB;
  int loops = 0;
  for (const Json& e : peer.journal()) {
    if (e["path"] == "/b") toB.push_back(e);
    if (e["path"] == "/loop") ++loops;
  }
  // The first request and the five redirects that are followed make six. The sixth answer is the
  // one refused.
  EXPECT_EQ(loops, 6);
  ASSERT_EQ(toB.size(), 2u);
  // Both exchanges end at /b and may arrive in either order, so the method tells them apart.
  const Json& post = toB[0]["method"] == "POST" ? toB[0] : toB[1];
  const Json& get = toB[0]["method"] == "POST" ? toB[1] : toB[0];
  EXPECT_EQ(post["method"], "POST");
  EXPECT_EQ(PeerServer::body(post), "{\"x\":1}");
  EXPECT_EQ(PeerServer::header(post, "Content-Type"), "application/json");
  // The key header is carried along because the target has the same origin.
  EXPECT_EQ(PeerServer::header(post, "X-API-KEY"), "secret");
  EXPECT_EQ(get["method"], "GET");
  EXPECT_EQ(PeerServer::body(get), "");
}

// An origin is scheme, host and port together. The first redirect changes the port, the second
// only the scheme.
TEST_F(HttpTransport, ARedirectToAnotherOriginIsRefusedAndNothingReachesIt) {
  PeerServer second;
  ASSERT_EQ(second.start(), "");
  peer.script(Json{{"/a", {{"*", {{"redirect", second.origin() + "/echo"}, {"status", 307}}}}},
                   {"/h", {{"*", {{"redirect", "https://127.0.0.1:" + std::to_string(peer.port()) + "/echo"}, {"status", 308}}}}}});
  // A followed 307 would repeat both the header and the body, so the second peer's empty journal
  // shows that neither was passed on.
  HttpHandle h = http.send(HttpRequest::postRaw(peer.origin() + "/a", "text/plain", bytesOf("key inside")).header("X-API-KEY", "secret"));
  HttpHandle scheme = http.send(HttpRequest::get(peer.origin() + "/h"));
  ASSERT_TRUE(wwtest::finishAll(http, {&h, &scheme}));
  EXPECT_EQ(h.error(), "redirect refused (HTTP 307): it leads to another origin");
  EXPECT_EQ(scheme.error(), "redirect refused (HTTP 308): it leads to another origin");
  EXPECT_TRUE(second.journal().empty());
}

// The peer speaks plain HTTP, so the TLS handshake cannot complete and no status is ever read.
TEST_F(HttpTransport, HttpsToAPlainServerFails) {
  HttpHandle h = http.send(HttpRequest::get("https://127.0.0.1:" + std::to_string(peer.port()) + "/echo"));
  ASSERT_TRUE(finish(http, h));
  EXPECT_FALSE(h.succeeded());
  EXPECT_FALSE(h.error().empty());
  EXPECT_EQ(h.status(), 0);
}

// Requests that break a rule are finished inside send(): the handle is done without a single poll,
// and nothing is in flight afterwards.
TEST(HttpRefusals, RefusedRequestsAreDoneAtOnceAndSendNothing) {
  HttpService http;
  struct Case {
    HttpRequest request;
    std::string error;
  };
  HttpRequest getWithBody = HttpRequest::postRaw("http://127.0.0.1:9/", "text/plain", bytesOf("x"));
  // Turning a POST into a GET leaves its body in place, which is the combination to be refused.
  getWithBody.method = eng::net::HttpMethod::Get;
  // The line breaks in a header value, a content type and a file name would each start a new
  // header line if written out as they are.
  const std::vector<Case> cases = {
      {HttpRequest::get("http://example.org/"), "URL refused: plain http is allowed only to this machine; use https"},
      {HttpRequest::get("ftp://127.0.0.1/"), "URL refused: not an absolute http or https address"},
      {HttpRequest::get("http://127.0.0.1:9/").header("X-API-KEY", "a\r\nHost: evil"), "request refused: a header name or value is malformed"},
      {HttpRequest::get("http://127.0.0.1:9/").header("Bad Name", "x"), "request refused: a header name or value is malformed"},
      {getWithBody, "request refused: a GET carries no body"},
      {HttpRequest::postRaw("http://127.0.0.1:9/", "text/plain\r\nX-Evil: 1", {}), "request refused: a header name or value is malformed"},
      {HttpRequest::postMultipart("http://127.0.0.1:9/", {"f", "a\r\nb.jpg", "image/jpeg", {}}), "request refused: a header name or value is malformed"},
  };
  for (const Case& c : cases) {
    HttpHandle h = http.send(c.request);
    EXPECT_TRUE(h.done()) << c.request.url;
    EXPECT_FALSE(h.succeeded());
    EXPECT_EQ(h.error(), c.error) << c.request.url;
  }
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST(HttpSettingsTest, EnvironmentOverridesDefaults) {
  // Values come from this function and not from the process environment, so the result does not
  // depend on the machine that runs the test.
  auto env = [](const char* name) -> std::optional<std::string> {
    const std::string n = name;
    if (n == "WW_HTTP_CA_BUNDLE") return "/etc/ca.pem";
    if (n == "WW_HTTP_STALL_TIMEOUT_MS") return "1500";
    // A negative number and one with trailing letters are both ignored. Each falls back to its
    // default and logs one warning, which makes the two lines expected below. An unset name, such
    // as the connect time-out, logs nothing.
    if (n == "WW_HTTP_TIMEOUT_MS") return "-3";
    if (n == "WW_HTTP_MAX_RESPONSE_BYTES") return "12x";
    return std::nullopt;
  };
  eng::LogCapture log;
  const HttpSettings s = HttpSettings::fromEnvironment(env);
  EXPECT_EQ(s.caBundle, "/etc/ca.pem");
  EXPECT_EQ(s.stallTimeout, std::chrono::milliseconds(1500));
  EXPECT_EQ(s.overallTimeout, HttpSettings{}.overallTimeout);
  EXPECT_EQ(s.maxResponseBytes, HttpSettings{}.maxResponseBytes);
  EXPECT_EQ(s.connectTimeout, HttpSettings{}.connectTimeout);
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "HTTP setting WW_HTTP_TIMEOUT_MS ignored: not a positive number"));
  EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
