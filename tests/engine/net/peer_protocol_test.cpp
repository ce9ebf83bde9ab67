// The community-map protocol spoken through the HTTP service to the loopback peer: an upload's four
// requests, the listings, the downloads, a rating and the stats, and the checks a real service makes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/net/http.hpp"
#include "engine/net/url_rules.hpp"
#include "tests/engine/net/net_test_util.hpp"
#include "tests/support/peer_server.hpp"

namespace {

using eng::net::Bytes;
using eng::net::escapeQuery;
using eng::net::HttpHandle;
using eng::net::HttpRequest;
using eng::net::HttpService;
using wwtest::bytesOf;
using wwtest::Json;
using wwtest::PeerServer;

// The smallest picture the peer's image check reads as a 400 x 200 JPEG.
const std::string kJpeg("\xff\xd8\xff\xc0\x00\x0b\x08\x00\xc8\x01\x90\x01\x01\x11\x00\xff\xd9", 17);
const std::string kPlayer = "5d0f4f4e-6a3b-4c1e-9d55-2f6b1f3c9a10";
const std::string kJsonType = "application/json; charset=utf-8";

// Each test starts its own peer and talks to it through one service. exchange() adds the key and
// blocks until the answer is in, so requests made through it reach the peer one after another.
class PeerProtocol : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(peer.start(), ""); }

  // Sends with the access key and waits for the end.
  HttpHandle exchange(HttpRequest r, const std::string& key) {
    r.header("X-API-KEY", key);
    HttpHandle h = http.send(std::move(r));
    EXPECT_TRUE(wwtest::finish(http, h)) << "no answer in time";
    return h;
  }
  HttpHandle exchange(HttpRequest r) { return exchange(std::move(r), peer.options().apiKey); }
  std::string url(const std::string& endpoint) const { return peer.apiUrl() + endpoint; }

  // With exceptions turned off, text that is not JSON gives a discarded value and the test goes on
  // to its own checks.
  static Json record(const HttpHandle& h) { return Json::parse(h.text(), nullptr, false); }
  static std::string metadata(const std::string& key, const std::string& name) {
    // The order of insertion matters: the peer answers 400 when the same fields come in another
    // order.
    Json m = Json::object();
    m["map_key"] = key;
    m["name"] = name;
    m["author"] = "Tester";
    m["app_version"] = "0.1.0";
    // This field and scene_item are strings that contain JSON, so dump() escapes their quotes once
    // more and a reader has to parse them a second time.
    m["json_layout"] = "{\"Items\":[{\"_Index\":3}]}";
    m["scene_item"] = "{\"_NameOfSave\":\"" + name + "\",\"_OwnerId\":\"" + kPlayer + "\"}";
    m["player_id"] = kPlayer;
    return m.dump();
  }
  HttpHandle list(const std::string& query) { return exchange(HttpRequest::get(url("list_maps.php?" + query))); }

  PeerServer peer{wwtest::PeerOptions{"key-" + std::to_string(::getpid()), 2, 8}};
  HttpService http;
};

// Follows one map through its whole life. The upload takes metadata, terrain, thumbnail and the
// ready mark, and the map is listed only after the last of these.
TEST_F(PeerProtocol, AnUploadedMapIsListedDownloadedRatedAndCounted) {
  const std::string key = "3f2b8c1e-7d4a-4e9b-8c21-0a1b2c3d4e5f";
  // The length is given because the string holds zero bytes: without it the text would stop at the
  // first one, after 3 bytes.
  std::string terrain("\x1f\x8b\x08\x00\x00\x00", 6);
  // The long run of zeros with a marker behind it makes 3009 bytes in all. A copy that stopped at
  // a zero byte or lost its tail would differ.
  terrain += std::string(3000, '\0') + "end";

  HttpHandle saved = exchange(HttpRequest::postRaw(url("save_map.php"), kJsonType, bytesOf(metadata(key, "Tank Hill"))));
  ASSERT_TRUE(saved.succeeded()) << saved.error() << " " << saved.text();
  EXPECT_EQ(record(saved)["ok"], true);
  HttpHandle t = exchange(HttpRequest::postRaw(url("upload_terrain.php?map_key=" + escapeQuery(key)), "application/octet-stream", bytesOf(terrain)));
  ASSERT_TRUE(t.succeeded()) << t.text();
  HttpHandle early = exchange(HttpRequest::postForm(url("mark_map_ready.php"), {{"map_key", key}}));
  EXPECT_EQ(early.status(), 409);  // the thumbnail is still missing
  HttpHandle th = exchange(HttpRequest::postMultipart(url("upload_thumbnail.php?map_key=" + key), {"thumbnail", "thumbnail.jpg", "image/jpeg", bytesOf(kJpeg)}));
  ASSERT_TRUE(th.succeeded()) << th.text();
  EXPECT_EQ(record(list("page=1&sort=newest"))["maps"].size(), 0u);  // not ready yet
  HttpHandle ready = exchange(HttpRequest::postForm(url("mark_map_ready.php"), {{"map_key", key}}));
  ASSERT_TRUE(ready.succeeded()) << ready.text();

  // The search text is lower case and only part of the name "Tank Hill". Its space has to be
  // escaped to be valid in a query.
  HttpHandle listed = list("page=1&sort=newest&client_version=0.1.0&search=" + escapeQuery("tank h"));
  ASSERT_TRUE(listed.succeeded()) << listed.text();
  Json page = record(listed);
  EXPECT_EQ(page["page"], 1);
  EXPECT_EQ(page["total_pages"], 1);
  ASSERT_EQ(page["maps"].size(), 1u);
  const Json& entry = page["maps"][0];
  EXPECT_EQ(entry["map_key"], key);
  EXPECT_EQ(entry["name"], "Tank Hill");
  EXPECT_EQ(entry["author"], "Tester");
  // The count must be a JSON number, not a number written as text.
  EXPECT_TRUE(entry["downloads"].is_number_integer());
  EXPECT_TRUE(std::regex_match(entry["created_at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));

  HttpHandle got = exchange(HttpRequest::get(url("get_map.php?map_key=" + key)));
  ASSERT_TRUE(got.succeeded());
  const Json full = record(got);
  EXPECT_EQ(full["map"]["json_layout"], "{\"Items\":[{\"_Index\":3}]}");
  // scene_item comes back as the string that was sent, so it is parsed here to reach the owner
  // inside.
  EXPECT_EQ(Json::parse(full["map"]["scene_item"].get<std::string>())["_OwnerId"], kPlayer);
  // The terrain must return byte for byte, zeros included, as must the thumbnail below.
  HttpHandle terrainBack = exchange(HttpRequest::get(url("get_terrain.php?map_key=" + key)));
  EXPECT_EQ(terrainBack.text(), terrain);
  HttpHandle thumbBack = exchange(HttpRequest::get(url("get_thumbnail.php?map_key=" + key)));
  EXPECT_EQ(thumbBack.text(), kJpeg);

  Json rate = Json::object();
  rate["map_key"] = key;
  rate["rating"] = 4;
  HttpHandle rated = exchange(HttpRequest::postRaw(url("rate_map.php"), kJsonType, bytesOf(rate.dump())));
  ASSERT_TRUE(rated.succeeded()) << rated.text();
  HttpHandle stats = exchange(HttpRequest::get(url("get_my_map_stats.php?player_id=" + escapeQuery(kPlayer))));
  ASSERT_TRUE(stats.succeeded());
  // The record, the terrain and the thumbnail were each fetched once, yet together they count as
  // one download.
  EXPECT_EQ(record(stats)["total_downloads"], 1);

  const Json after = record(list("page=1&sort=newest&player_id=" + kPlayer))["maps"][0];
  EXPECT_EQ(after["downloads"], 1);
  // The service keeps the sum and the number of ratings, so one rating of 4 gives 4 and 1.
  EXPECT_EQ(after["rating_sum"], 4);
  EXPECT_EQ(after["rating_count"], 1);
}

// Four ready maps with different dates, downloads and ratings give each sort its own order, so a
// sort that was ignored would show.
TEST_F(PeerProtocol, ListingsOrderFilterAndPage) {
  struct Seed {
    std::string key, name, player;
    int downloads, sum, count;
    std::string created;
  };
  const std::vector<Seed> seeds = {
      {"00000000-0000-4000-8000-000000000001", "Desert Tank Battle", kPlayer, 5, 9, 2, "2024-03-01 10:00:00"},
      {"00000000-0000-4000-8000-000000000002", "River crossing", "other", 50, 5, 5, "2024-02-01 10:00:00"},
      {"00000000-0000-4000-8000-000000000003", "TANK hill", "other", 1, 0, 0, "2024-04-01 10:00:00"},
      {"00000000-0000-4000-8000-000000000004", "Forest", kPlayer, 7, 10, 2, "2024-01-01 10:00:00"},
  };
  for (const Seed& s : seeds) {
    wwtest::SeedMap m;
    m.mapKey = s.key;
    m.name = s.name;
    m.playerId = s.player;
    m.downloads = s.downloads;
    m.ratingSum = s.sum;
    m.ratingCount = s.count;
    m.createdAt = s.created;
    m.thumbnail = kJpeg;
    peer.seed(m);
  }
  wwtest::SeedMap hidden;
  hidden.mapKey = "00000000-0000-4000-8000-000000000009";
  // The name matches the search for "tank", but the map is not ready, so it must be missing from
  // every listing and from the page counts.
  hidden.name = "Unfinished tank";
  hidden.ready = false;
  peer.seed(hidden);

  struct Case {
    std::string query;
    int page, totalPages;
    std::vector<std::string> names;
  };
  // Two maps fit on a page, so four make two pages. Page 9 falls back to the last page and page 0
  // to the first, and an empty result still counts as one page. Recommended puts Forest first (10
  // from 2 ratings), then Desert Tank Battle (9 from 2), River crossing (5 from 5) and the unrated
  // TANK hill. Without a sort the order is newest first.
  const std::vector<Case> cases = {
      {"page=1&sort=newest", 1, 2, {"TANK hill", "Desert Tank Battle"}},
      {"page=2&sort=newest", 2, 2, {"River crossing", "Forest"}},
      {"page=9&sort=newest", 2, 2, {"River crossing", "Forest"}},
      {"page=0&sort=most_downloaded", 1, 2, {"River crossing", "Forest"}},
      {"page=1&sort=recommended", 1, 2, {"Forest", "Desert Tank Battle"}},
      {"page=2&sort=recommended", 2, 2, {"River crossing", "TANK hill"}},
      {"page=1&sort=newest&search=tank", 1, 1, {"TANK hill", "Desert Tank Battle"}},
      {"page=1&sort=newest&search=" + escapeQuery("nothing like it"), 1, 1, {}},
      {"page=1&sort=most_downloaded&player_id=" + kPlayer, 1, 1, {"Forest", "Desert Tank Battle"}},
      {"page=1", 1, 2, {"TANK hill", "Desert Tank Battle"}},
  };
  for (const Case& c : cases) {
    HttpHandle h = list(c.query);
    ASSERT_TRUE(h.succeeded()) << c.query << ": " << h.text();
    const Json page = record(h);
    EXPECT_EQ(page["page"], c.page) << c.query;
    EXPECT_EQ(page["total_pages"], c.totalPages) << c.query;
    std::vector<std::string> names;
    for (const Json& m : page["maps"]) names.push_back(m["name"]);
    // Compares the whole page, so order, missing names and extra names are all checked at once.
    EXPECT_EQ(names, c.names) << c.query;
  }
}

// Each case is built to break one rule, so the expected status points to the check that refused
// it.
TEST_F(PeerProtocol, TheServiceChecksWhatARealOneChecks) {
  const std::string key = "11111111-2222-4333-8444-555555555555";
  wwtest::SeedMap m;
  m.mapKey = key;
  m.name = "Seeded";
  m.thumbnail = kJpeg;
  // The map exists from the start, so saving under its key again gives 409, and the thumbnail and
  // rating cases concern a real map.
  peer.seed(m);
  Json unordered = Json::parse(metadata("aaaaaaaa-2222-4333-8444-555555555555", "x"));
  // Erasing the name and adding it again moves it to the end. The content stays the same and the
  // key is unused, so only the order can be the reason for refusal.
  unordered.erase("name");
  unordered["name"] = "x";
  Json number = Json::parse(metadata("aaaaaaaa-2222-4333-8444-555555555555", "x"));
  number["app_version"] = 14;
  // Takes any JSON value, so the same helper sends the number 6, which is out of range, and the
  // text "3", which has the wrong type.
  auto rating = [&](Json value) {
    Json r = Json::object();
    r["map_key"] = key;
    r["rating"] = value;
    return bytesOf(r.dump());
  };
  struct Case {
    const char* what;
    HttpRequest request;
    int status;
    std::string key;
  };
  const std::string good = peer.options().apiKey;
  const std::vector<Case> cases = {
      {"wrong key", HttpRequest::get(url("list_maps.php?page=1")), 401, "wrong"},
      {"no key", HttpRequest::get(url("get_map.php?map_key=" + key)), 401, ""},
      {"method", HttpRequest::get(url("save_map.php")), 405, good},
      {"content type", HttpRequest::postRaw(url("save_map.php"), "text/plain", bytesOf(metadata(key, "x"))), 415, good},
      {"not JSON", HttpRequest::postRaw(url("save_map.php"), kJsonType, bytesOf("{\"map_key\":")), 400, good},
      {"keys out of order", HttpRequest::postRaw(url("save_map.php"), kJsonType, bytesOf(unordered.dump())), 400, good},
      {"a number", HttpRequest::postRaw(url("save_map.php"), kJsonType, bytesOf(number.dump())), 400, good},
      {"not a UUID", HttpRequest::postRaw(url("save_map.php"), kJsonType, bytesOf(metadata("../../etc", "x"))), 400, good},
      {"key taken", HttpRequest::postRaw(url("save_map.php"), kJsonType, bytesOf(metadata(key, "x"))), 409, good},
      {"empty terrain", HttpRequest::postRaw(url("upload_terrain.php?map_key=" + key), "application/octet-stream", {}), 400, good},
      {"thumbnail name", HttpRequest::postMultipart(url("upload_thumbnail.php?map_key=" + key), {"thumbnail", "t.jpg", "image/jpeg", bytesOf(kJpeg)}), 400, good},
      {"thumbnail not JPEG", HttpRequest::postMultipart(url("upload_thumbnail.php?map_key=" + key), {"thumbnail", "thumbnail.jpg", "image/jpeg", bytesOf("GIF89a")}), 400, good},
      {"rating 6", HttpRequest::postRaw(url("rate_map.php"), kJsonType, rating(6)), 400, good},
      {"rating as text", HttpRequest::postRaw(url("rate_map.php"), kJsonType, rating("3")), 400, good},
      {"unknown map", HttpRequest::get(url("get_terrain.php?map_key=99999999-2222-4333-8444-555555555555")), 404, good},
      {"unknown sort", HttpRequest::get(url("list_maps.php?page=1&sort=best")), 400, good},
      {"no such endpoint", HttpRequest::get(url("delete_map.php")), 404, good},
  };
  for (const Case& c : cases) {
    // A copy, because the table is constant and exchange() adds a header to the request it is
    // given.
    HttpRequest r = c.request;
    // An empty key means sending no key header at all. exchange() would add one with an empty
    // value, which is a different request.
    HttpHandle h = c.key.empty() ? [&] {
      HttpHandle x = http.send(r);
      wwtest::finish(http, x);
      return x;
    }()
                                 : exchange(r, c.key);
    EXPECT_EQ(h.status(), c.status) << c.what << ": " << h.text();
    EXPECT_EQ(h.error(), "HTTP " + std::to_string(c.status)) << c.what;
    // A refusal carries a JSON record as well, and the handle keeps its body although the exchange
    // counts as failed.
    const Json answer = record(h);
    EXPECT_EQ(answer["ok"], false) << c.what;
    EXPECT_TRUE(answer["error"].is_string()) << c.what;
  }
  // The key "../../etc" was refused above, so no folder of that name may have appeared here.
  EXPECT_FALSE(wwtest::fs::exists(peer.folder() / "etc"));
}

}  // namespace
