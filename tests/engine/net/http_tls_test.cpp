// https against a local TLS server whose self-signed certificate only the CA-bundle setting can vouch for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/net/http.hpp"
#include "tests/engine/net/net_test_util.hpp"
#include "tests/support/peer_server.hpp"

namespace {

using eng::net::HttpHandle;
using eng::net::HttpRequest;
using eng::net::HttpService;
using eng::net::HttpSettings;

class HttpTls : public ::testing::Test {
 protected:
  // Makes a fresh key and a self-signed certificate valid for one day, then serves them with
  // openssl s_server.
  void SetUp() override {
    const auto openssl = wwtest::findOnPath("openssl");
    ASSERT_TRUE(openssl) << "openssl is not on PATH: the TLS test needs it (tools/packages.txt)";
    // mkdtemp replaces the X's in place, so the pattern needs a writable string, which then holds
    // the real path.
    std::string pattern = (wwtest::fs::path(::testing::TempDir()) / "ww-tls-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    dir_ = pattern;
    cert_ = dir_ / "cert.pem";
    // -nodes leaves the key unencrypted, so the server can start without asking for a passphrase.
    const std::string make = "'" + *openssl + "' req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
                             " -addext subjectAltName=DNS:localhost -keyout '" + (dir_ / "key.pem").string() +
                             "' -out '" + cert_.string() + "' >'" + (dir_ / "req.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
    // A free port may be taken by another process before the server binds it, hence up to five
    // tries. A non-zero port_ ends the loop.
    for (int attempt = 0; attempt < 5 && !port_; ++attempt) {
      const int port = wwtest::freeLoopbackPort();
      ASSERT_TRUE(server_.start({*openssl, "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert", cert_.string(),
                                 "-key", (dir_ / "key.pem").string(), "-www", "-quiet"},
                                {}, dir_ / "server.log"));
      // The wait also ends when the server dies, so running() is asked again before the port is
      // accepted.
      if (wwtest::waitFor([&] { return !server_.running() || wwtest::loopbackAccepts(port); }, std::chrono::seconds(10)) &&
          server_.running())
        port_ = port;
      else
        server_.stop();
    }
    ASSERT_NE(port_, 0) << "openssl s_server did not start";
  }
  void TearDown() override {
    server_.stop();
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of tear-down.
    wwtest::fs::remove_all(dir_, ec);
  }

  std::string url() const { return "https://localhost:" + std::to_string(port_) + "/"; }

  wwtest::fs::path dir_;
  wwtest::fs::path cert_;
  wwtest::ServerProcess server_;
  int port_ = 0;
};

TEST_F(HttpTls, AnUnknownCertificateIsRefusedUntilTheBundleNamesIt) {
  {
    // With default settings the self-signed certificate has no known issuer. The handshake fails
    // before any HTTP answer, so the status stays 0.
    HttpService http(HttpSettings{});
    HttpHandle h = http.send(HttpRequest::get(url()));
    ASSERT_TRUE(wwtest::finish(http, h));
    EXPECT_FALSE(h.succeeded());
    EXPECT_EQ(h.status(), 0);
    EXPECT_NE(h.error().find("certificate"), std::string::npos) << h.error();
  }
  HttpSettings trusted;
  // A self-signed certificate is its own issuer, so the file itself can serve as the bundle.
  trusted.caBundle = cert_.string();
  HttpService http(trusted);
  HttpHandle h = http.send(HttpRequest::get(url()));
  ASSERT_TRUE(wwtest::finish(http, h));
  EXPECT_TRUE(h.succeeded()) << h.error();
  EXPECT_EQ(h.status(), 200);
  // The certificate names localhost, not this other name of the same server: host verification stays on.
  HttpHandle wrongName = http.send(HttpRequest::get("https://127.0.0.1:" + std::to_string(port_) + "/"));
  ASSERT_TRUE(wwtest::finish(http, wrongName));
  EXPECT_FALSE(wrongName.succeeded());
  EXPECT_EQ(wrongName.status(), 0);
}

}  // namespace
