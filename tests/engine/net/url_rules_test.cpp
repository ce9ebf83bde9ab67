// Which URLs the layer dials, which origin a URL has, and the query escaping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/url_rules.hpp"

namespace {

using eng::net::escapeQuery;
using eng::net::originOf;
using eng::net::refusalOf;

TEST(UrlRules, PlainHttpOnlyToThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // None of these is dialled: the table is decided on the text alone.
  const std::vector<Case> cases = {
      {"https://maps.example.org/gamedata/tavel/api/", true},
      {"HTTPS://Maps.Example.org:8443/x", true},
      {"http://127.0.0.1:8080/gamedata/tavel/api/", true},
      {"http://127.255.3.4/", true},
      {"http://localhost:1234/", true},
      {"http://LOCALHOST/", true},
      {"http://[::1]:5000/", true},
      {"http://example.org/", false},
      {"http://10.0.0.1/", false},
      {"http://128.0.0.1/", false},
      {"http://127.0.0.1.example.org/", false},
      {"http://localhost.example.org/", false},
      {"http://127.0.0.1@example.org/", false},
      {"http://[::2]/", false},
      {"http://[::ffff:127.0.0.1]/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"127.0.0.1/x", false},
      {"//127.0.0.1/x", false},
      {"http://127.0.0.1 /", false},
      {"http://127.0.0.1/a\r\nb", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(refusalOf(c.url).empty(), c.allowed) << c.url << ": " << refusalOf(c.url);
  // The explicit length keeps the zero byte: 17 characters of URL, the zero and the x make 19. The
  // table's const char* would end at the zero and leave an allowed URL.
  EXPECT_FALSE(refusalOf(std::string("http://127.0.0.1/\0x", 19)).empty());
}

TEST(UrlRules, OriginsCompareSchemeHostAndPort) {
  // Host case is folded and a missing port counts as the scheme's default, here 443.
  EXPECT_EQ(originOf("https://A.example.org/x?y"), originOf("https://a.example.org:443/z"));
  EXPECT_EQ(originOf("http://127.0.0.1/"), originOf("http://127.0.0.1:80/other"));
  EXPECT_NE(originOf("http://127.0.0.1:8080/"), originOf("http://127.0.0.1:8081/"));
  EXPECT_NE(originOf("http://localhost:8080/"), originOf("https://localhost:8080/"));
  // Hosts compare as text, so two names for the same machine are still different origins.
  EXPECT_NE(originOf("http://localhost:8080/"), originOf("http://127.0.0.1:8080/"));
  EXPECT_FALSE(originOf("/relative/path"));
}

TEST(UrlRules, QueryEscaping) {
  struct Case {
    std::string in, out;
  };
  // A space becomes +, so a literal + has to become %2b to stay distinct. Other escapes work byte
  // by byte in lowercase hex, which turns the two UTF-8 bytes of one letter into two escapes.
  const std::vector<Case> cases = {
      {"3f2b8c1e-7d4a-4e9b-8c21-0a1b2c3d4e5f", "3f2b8c1e-7d4a-4e9b-8c21-0a1b2c3d4e5f"},
      {"a b", "a+b"},
      {"tank hill", "tank+hill"},
      {"\xc3\xa4", "%c3%a4"},
      {"&;:<>=?'/\\!#%+$,{}|^[]@\"`", "%26%3b%3a%3c%3e%3d%3f%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%40%22%60"},
      {"~*()._-", "~*()._-"},
      {std::string("\x01\x1f\x7f", 3), "%01%1f%7f"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeQuery(c.in), c.out) << c.in;
}

}  // namespace
