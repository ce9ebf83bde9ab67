// The community-map client against the loopback peer: the request each operation sends (address, headers,
// body), how every kind of answer becomes its one callback, the pre-checks that send nothing, the
// deployment gate, the key staying out of every log line and saved scene, and the routine's lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "community/map_api_client.hpp"
#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/content/content.hpp"
#include "engine/net/http.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/render/jpeg.hpp"
#include "engine/render/texture.hpp"
#include "tests/support/peer_server.hpp"

namespace game {
namespace {

using wwtest::Json;

// Both ids use only hex digits and hyphens, which Escape leaves as they are, so the expected query
// strings below can join them in raw.
const std::string kKey = "3f2b8c1e-7d4a-4e9b-8c21-0a1b2c3d4e5f";
const std::string kPlayer = "0c9d3f4e-1a2b-4c5d-8e6f-7a8b9c0d1e2f";

// Encodes bytes for the peer's "body_base64" answers, since a script is JSON and JPEG bytes are
// not valid text. Three bytes become four characters, and a shorter tail is padded: "Ma" is
// 0x4D6100 after shifting, its 6-bit groups are 19, 22 and 4, and the result is "TWE=".
std::string base64(const std::string& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap round for inputs shorter than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    // The casts matter: a plain char may be signed, and a byte from 0x80 up would then sign-extend
    // and set the bits of its neighbours.
    const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    for (int k = 18; k >= 0; k -= 6) out += abc[(v >> k) & 63];
  }
  // One or two bytes are left here; a length divisible by three, zero included, adds no padding.
  if (i < in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    if (i + 1 < in.size()) v |= (unsigned char)in[i + 1] << 8;
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The component the callers run their routines on.
struct Owner : eng::Component {};

// What one callback brought.
struct Outcome {
  // Counted rather than flagged, so a second callback for the same operation shows up.
  int calls = 0;
  bool ok = false;
  std::string error;
  // Stays false for operations whose callback carries no result.
  bool hasResult = false;
};

// Gives each test a running app with one client pointed at the peer. Routines run on a separate
// Owner, not on the client, so a test can destroy either one while a request is open and see what
// the other does.
class MapApiClientTest : public wwtest::PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    // Instance is static and may still hold a client from an earlier test. A new client that finds
    // a live one destroys its own object, so the slot has to be empty before addComponent.
    MapApiClient::Instance = nullptr;
    // Static as well. The client sends this id as player_id for the MyMaps sort, for GetMyMapStats
    // and in the metadata body.
    SavedValues::pId = kPlayer;
    ASSERT_TRUE(app.start());
    client = app.runtime().createObject("MapApiClient")->addComponent<MapApiClient>();
    eng::io::ServiceSettings s;
    s.baseUrl = peer.apiUrl();
    s.apiKey = peer.options().apiKey;
    client->configure(s);
    owner = app.runtime().createObject("Owner")->addComponent<Owner>();
  }
  void TearDown() override {
    // Over every operation and failure the key shows in no log line.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(peer.options().apiKey), std::string::npos) << line.text;
    // The app is a member and is destroyed after TearDown, so the static is cleared first and does
    // not carry this client into the next test.
    MapApiClient::Instance = nullptr;
  }

  // Frames until `done`, waiting on the service's sockets between them, at most 20 s of real time.
  template <class F>
  bool runUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      // Looked at only after done() has said no, so a condition met by the last frame still counts
      // as success.
      if (std::chrono::steady_clock::now() > end) return false;
      eng::net::httpService()->waitForActivity(std::chrono::milliseconds(20));
      app.step();
    }
    return true;
  }
  // Runs the routine to its callback, then a few frames more to see that no second one comes.
  void finish(eng::Routine routine, const Outcome& out) {
    // startRoutine runs the routine's first step at once, so a refused operation may have called
    // back before the wait below begins; runUntil then returns without a frame.
    owner->startRoutine(std::move(routine));
    // A fatal assertion leaves only this helper, not the test that called it. That is why callers
    // check ok again before they dereference a result.
    ASSERT_TRUE(runUntil([&] { return out.calls > 0; }));
    for (int i = 0; i < 3; ++i) app.step();
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.error.find(peer.options().apiKey), std::string::npos) << out.error;
  }

  // The callback keeps a reference to `out`, so the Outcome has to outlive the routine.
  MapApiClient::Callback done(Outcome& out) {
    return [&out](bool ok, const std::string& error) {
      ++out.calls;
      out.ok = ok;
      out.error = error;
    };
  }
  // Serves the operations that bring a record or bytes; R is deduced from the variable passed in.
  // The result is assigned on failures too, so an empty answer overwrites what an earlier call
  // left there.
  template <class R>
  auto with(Outcome& out, std::optional<R>& result) {
    return [&out, &result](bool ok, std::optional<R> r, const std::string& error) {
      ++out.calls;
      out.ok = ok;
      out.error = error;
      out.hasResult = r.has_value();
      result = std::move(r);
    };
  }
  auto withTexture(Outcome& out, std::shared_ptr<eng::Texture>& result) {
    return [&out, &result](bool ok, std::shared_ptr<eng::Texture> t, const std::string& error) {
      ++out.calls;
      out.ok = ok;
      out.error = error;
      // Read before the move below, because a moved-from shared_ptr is null and would report no
      // result.
      out.hasResult = bool(t);
      result = std::move(t);
    };
  }

  // One flat colour is enough, since the tests look at the size and at whether it encodes, not at
  // the pixels.
  static std::shared_ptr<eng::Texture> picture(int w, int h) {
    return std::make_shared<eng::Texture>(w, h, eng::Color(0.2f, 0.4f, 0.6f, 1));
  }

  // Every operation once, with the given answer outcome per call collected in `outs`.
  void runEveryOperation(std::vector<Outcome>& outs) {
    // Sized once before any callback is made: the callbacks hold references to the elements, and a
    // later resize would leave them dangling.
    outs.assign(14, Outcome{});
    // The journal keeps growing over a test, so "nothing sent" is measured against its size at
    // this point.
    const std::size_t sentBefore = peer.journal().size();
    // The five ListMaps calls share one result variable. That does no harm, because these checks
    // read only the Outcomes and drop the records.
    std::optional<MapListResponse> list;
    std::optional<MapFull> map;
    std::optional<std::vector<std::uint8_t>> bytes;
    std::optional<MyMapStatsResponse> stats;
    std::shared_ptr<eng::Texture> texture;
    using Sort = MapApiClient::MapListSort;
    std::vector<eng::Routine> rs;
    rs.push_back(client->UploadMapMetadata(kKey, "Tank Hill", "Tester", "1.4", R"({"Items":[]})", R"({"_NameOfSave":"Tank Hill"})", done(outs[0])));
    rs.push_back(client->UploadTerrain(kKey, {1, 2, 3}, done(outs[1])));
    rs.push_back(client->UploadThumbnail(kKey, picture(40, 20), 75, done(outs[2])));
    rs.push_back(client->MarkMapReady(kKey, done(outs[3])));
    rs.push_back(client->ListMaps(2, Sort::MostDownloaded, "tank hill", with(outs[4], list)));
    // A search of blanks only counts as no search, so no search parameter is sent. This sort sends
    // the player id and leaves out the client version.
    rs.push_back(client->ListMaps(1, Sort::MyMaps, "   ", with(outs[5], list)));
    // A search with some text keeps its outer spaces: " ä " goes out as "+a%c3%a4+", untrimmed.
    rs.push_back(client->ListMaps(3, Sort::Recommended, " a\xc3\xa4 ", with(outs[6], list)));
    // A value outside the enum, which must fall back to newest instead of sending an unknown sort
    // name.
    rs.push_back(client->ListMaps(4, static_cast<Sort>(7), "", with(outs[7], list)));
    // The overload without a sort sends the page number alone.
    rs.push_back(client->ListMaps(5, with(outs[8], list)));
    rs.push_back(client->GetMap(kKey, with(outs[9], map)));
    rs.push_back(client->DownloadTerrain(kKey, with(outs[10], bytes)));
    rs.push_back(client->DownloadThumbnail(kKey, withTexture(outs[11], texture)));
    rs.push_back(client->RateMap(kKey, 4, done(outs[12])));
    rs.push_back(client->GetMyMapStats(with(outs[13], stats)));
    EXPECT_EQ(peer.journal().size(), sentBefore);  // calling an operation sends nothing
    // They are started together and overlap, so the peer may journal them in another order than
    // this one. Tests that compare requests have to sort them or match by path.
    for (auto& r : rs) owner->startRoutine(std::move(r));
    ASSERT_TRUE(runUntil([&] { return std::all_of(outs.begin(), outs.end(), [](const Outcome& o) { return o.calls > 0; }); }));
    for (int i = 0; i < 3; ++i) app.step();
    for (const Outcome& o : outs) EXPECT_EQ(o.calls, 1);
  }

  // Declared before the app, so it is built first and destroyed last and the app lives wholly
  // within the capture.
  eng::LogCapture log;
  eng::App app;
  // Both pointers belong to the runtime's objects and are not deleted here. After a test destroys
  // one of those objects, its pointer must not be used again.
  MapApiClient* client = nullptr;
  Owner* owner = nullptr;
};

TEST_F(MapApiClientTest, RequestLinesOfEveryOperationWithAndWithoutATrailingSlash) {
  // Put through the client's own Escape so that the rows hold for whatever the version string
  // contains; Escape itself is checked against fixed text in the next test.
  const std::string v = MapApiClient::Escape(eng::applicationVersion());
  using Line = std::tuple<std::string, std::string, std::string>;
  std::vector<Line> expected = {
      {"POST", "save_map.php", ""},
      {"POST", "upload_terrain.php", "map_key=" + kKey},
      {"POST", "upload_thumbnail.php", "map_key=" + kKey},
      {"POST", "mark_map_ready.php", ""},
      {"GET", "list_maps.php", "page=2&sort=most_downloaded&client_version=" + v + "&search=tank+hill"},
      {"GET", "list_maps.php", "page=1&sort=newest&player_id=" + kPlayer},
      {"GET", "list_maps.php", "page=3&sort=recommended&client_version=" + v + "&search=+a%c3%a4+"},
      {"GET", "list_maps.php", "page=4&sort=newest&client_version=" + v},
      {"GET", "list_maps.php", "page=5"},
      {"GET", "get_map.php", "map_key=" + kKey},
      {"GET", "get_terrain.php", "map_key=" + kKey},
      {"GET", "get_thumbnail.php", "map_key=" + kKey},
      {"POST", "rate_map.php", ""},
      {"GET", "get_my_map_stats.php", "player_id=" + kPlayer},
  };
  // The requests overlap, so both lists are sorted and compared as sets of lines rather than in
  // order of arrival.
  std::sort(expected.begin(), expected.end());
  std::string base = peer.apiUrl();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(base);
    client->baseUrl = base;
    std::vector<Outcome> outs;
    runEveryOperation(outs);
    std::vector<Line> seen;
    const std::vector<Json> journal = peer.journal();
    // The journal is not cleared between passes. The second pass starts reading at index 14, which
    // relies on the first having sent exactly one request per expected row.
    for (std::size_t i = pass * expected.size(); i < journal.size(); ++i) {
      const Json& e = journal[i];
      std::string path = e["path"];
      // Fatal, because the substr below cuts off exactly the 20 characters of this prefix and
      // would throw on a shorter path.
      ASSERT_EQ(path.rfind("/gamedata/tavel/api/", 0), 0u) << path;
      seen.emplace_back(e["method"], path.substr(20), e["query"]);
      EXPECT_EQ(wwtest::PeerServer::header(e, "X-API-KEY"), peer.options().apiKey) << path;
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected);
    base.pop_back();  // the same requests from a base without the trailing "/"
  }
}

TEST_F(MapApiClientTest, EscapingOfQueryValues) {
  // Escaping works byte by byte with lower-case hex: the two UTF-8 bytes of "ä" become "%c3%a4",
  // and a space becomes "+". The strings with control characters are given explicit lengths, since
  // a plain literal would end at the NUL in "a\0b".
  const std::pair<std::string, std::string> cases[] = {
      {kKey, kKey},
      {"a b", "a+b"},
      {"\xc3\xa4", "%c3%a4"},
      {"&;:<>=?'/\\!#%+$,{}|^[]@\"`", "%26%3b%3a%3c%3e%3d%3f%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%40%22%60"},
      {std::string("\x01\x1f\x7f\n", 4), "%01%1f%7f%0a"},
      {std::string("a\0b", 3), "a%00b"},
      {"~-_.*()AZaz09", "~-_.*()AZaz09"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MapApiClient::Escape(in), out) << in;
  EXPECT_EQ(client->JoinUrl("get_map.php"), peer.apiUrl() + "get_map.php");
  // Drops the trailing "/" of the address; JoinUrl has to put one in, and exactly one, in both
  // cases.
  client->baseUrl.pop_back();
  EXPECT_EQ(client->JoinUrl("get_map.php"), peer.apiUrl() + "get_map.php");
}

TEST_F(MapApiClientTest, BodiesAndHeaders) {
  SavedValues::pId = kPlayer;
  // Holds quotes and escaped quotes on purpose. The layout travels as a JSON string inside the
  // body, not as a nested object, so its quotes must be escaped once more.
  const std::string layout = R"({"Items":[{"_IndexOfSandboxItem":3,"_CheckPointText":"a \"b\""}]})";
  const std::string sceneItem = R"({"_NameOfSave":"Tank Hill","_OwnerId":")" + kPlayer + "\"}";
  Outcome meta, terrain, thumb, ready, rate;
  finish(client->UploadMapMetadata(kKey, "Tank Hill", "Tester", "1.4", layout, sceneItem, done(meta)), meta);
  // A NUL, a byte above 0x7f and a CR LF pair would be cut or altered if the body were handled as
  // text.
  std::vector<std::uint8_t> blob = {0x1f, 0x8b, 0x08, 0, 0, 0xff, '\r', '\n', 0};
  finish(client->UploadTerrain(kKey, blob, done(terrain)), terrain);
  finish(client->UploadThumbnail(kKey, picture(400, 200), 80, done(thumb)), thumb);
  finish(client->MarkMapReady(kKey, done(ready)), ready);
  finish(client->RateMap(kKey, 5, done(rate)), rate);
  for (const Outcome* o : {&meta, &terrain, &thumb, &ready, &rate}) {
    EXPECT_TRUE(o->ok) << o->error;
    EXPECT_EQ(o->error, "");
  }

  // finish waits for each callback before the next operation starts, so here the journal is in
  // call order and can be indexed directly.
  const std::vector<Json> j = peer.journal();
  ASSERT_EQ(j.size(), 5u);
  EXPECT_EQ(wwtest::PeerServer::header(j[0], "Content-Type"), "application/json; charset=utf-8");
  // Compared as raw text, which fixes the field order and spacing as well as the values. Dumping
  // the two JSON texts as strings produces the extra level of escaping.
  EXPECT_EQ(wwtest::PeerServer::body(j[0]),
            R"({"map_key":")" + kKey + R"(","name":"Tank Hill","author":"Tester","app_version":"1.4","json_layout":)" +
                Json(layout).dump() + R"(,"scene_item":)" + Json(sceneItem).dump() + R"(,"player_id":")" + kPlayer +
                "\"}");
  EXPECT_EQ(wwtest::PeerServer::header(j[1], "Content-Type"), "application/octet-stream");
  EXPECT_EQ(wwtest::PeerServer::body(j[1]), std::string(blob.begin(), blob.end()));
  ASSERT_EQ(j[2]["files"].size(), 1u);
  const Json& part = j[2]["files"][0];
  EXPECT_EQ(part["field"], "thumbnail");
  EXPECT_EQ(part["name"], "thumbnail.jpg");
  EXPECT_EQ(part["type"], "image/jpeg");
  // JPEG is lossy, so the upload is decoded and judged by its dimensions rather than by comparing
  // bytes or pixels.
  const std::string jpeg = wwtest::decodeBase64(part["content"]);
  auto back = eng::jpeg::decode(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 400);
  EXPECT_EQ(back->height(), 200);
  EXPECT_EQ(wwtest::PeerServer::header(j[3], "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(j[3]["form"], (Json{{"map_key", kKey}}));
  EXPECT_EQ(wwtest::PeerServer::body(j[4]), R"({"map_key":")" + kKey + R"(","rating":5})");
  for (const Json& e : j) EXPECT_EQ(wwtest::PeerServer::header(e, "X-API-KEY"), peer.options().apiKey);
  // Shows that the ready call reached the map stored under the same key by the metadata upload,
  // not merely that it was answered.
  EXPECT_EQ(peer.stored(kKey)["ready"], true);
}

TEST_F(MapApiClientTest, SuccessesCarryTheirRecordsBytesAndTexture) {
  auto jpeg = eng::jpeg::encode(*picture(400, 200), 80);
  ASSERT_TRUE(jpeg);
  wwtest::SeedMap m;
  m.mapKey = kKey;
  m.name = "Tank Hill";
  m.playerId = kPlayer;
  m.jsonLayout = R"({"Items":[]})";
  m.sceneItem = R"({"_NameOfSave":"Tank Hill"})";
  m.downloads = 6;
  m.ratingSum = 9;
  m.ratingCount = 2;
  // Length given, because the NUL in the middle would end a plain literal after two bytes.
  m.terrain = std::string("\x1f\x8b\0\x01", 4);
  m.thumbnail.assign(jpeg->begin(), jpeg->end());
  peer.seed(m);

  Outcome lo, go, to, tho, so;
  std::optional<MapListResponse> list;
  std::optional<MapFull> map;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::shared_ptr<eng::Texture> texture;
  std::optional<MyMapStatsResponse> stats;
  finish(client->ListMaps(1, MapApiClient::MapListSort::Newest, "tank", with(lo, list)), lo);
  ASSERT_TRUE(lo.ok) << lo.error;
  ASSERT_TRUE(list);
  EXPECT_EQ(list->page, 1);
  EXPECT_EQ(list->total_pages, 1);
  ASSERT_EQ(list->maps.size(), 1u);
  EXPECT_EQ(list->maps[0].map_key, kKey);
  EXPECT_EQ(list->maps[0].name, "Tank Hill");
  EXPECT_EQ(list->maps[0].downloads, 6);
  EXPECT_EQ(list->maps[0].rating_sum, 9);
  EXPECT_EQ(list->maps[0].rating_count, 2);
  EXPECT_EQ(list->maps[0].created_at, "2024-01-01 00:00:00");
  finish(client->GetMap(kKey, with(go, map)), go);
  // Fatal, since the lines below dereference the optional, which is empty after a failure.
  ASSERT_TRUE(go.ok) << go.error;
  EXPECT_EQ(map->json_layout, m.jsonLayout);
  EXPECT_EQ(map->scene_item, m.sceneItem);
  finish(client->DownloadTerrain(kKey, with(to, bytes)), to);
  ASSERT_TRUE(to.ok) << to.error;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), m.terrain);
  finish(client->DownloadThumbnail(kKey, withTexture(tho, texture)), tho);
  ASSERT_TRUE(tho.ok) << tho.error;
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 400);
  EXPECT_EQ(texture->height(), 200);
  // Has to come after GetMap: the peer counts that fetch as a download, so the seeded 6 has become
  // 7 by now. Asked earlier, it would still be 6.
  finish(client->GetMyMapStats(with(so, stats)), so);
  ASSERT_TRUE(so.ok) << so.error;
  EXPECT_EQ(stats->total_downloads, 7);  // get_map counted one
  EXPECT_EQ(so.error, "");
}

// Each scripted answer of a JSON operation and the text it must give.
TEST_F(MapApiClientTest, EveryFailureRowGivesItsTextAndNoResult) {
  struct Case {
    const char* what;
    Json answer;
    // Compared exactly. An empty string marks the one row whose message is checked by its
    // beginning only.
    std::string error;
  };
  // The status is judged first, so a 500 fails even with an ok record in its body. After that only
  // a boolean true counts as ok; "true" and 1 do not. A JSON object then gives its error field, or
  // nothing if it has none, while an array or plain text is quoted whole.
  const std::vector<Case> cases = {
      {"error status with a JSON record", {{"status", 500}, {"body", R"({"ok":true,"maps":[]})"}}, "Network error: HTTP 500"},
      {"not found", {{"status", 404}, {"body", ""}}, "Network error: HTTP 404"},
      {"empty 200", {{"body", ""}}, "Server error: "},
      {"ok false", {{"body", R"({"ok":false,"error":"no such map"})"}}, "Server error: no such map"},
      {"ok absent", {{"body", R"({"error":"who knows","page":2})"}}, "Server error: who knows"},
      {"ok not a boolean", {{"body", R"({"ok":"true","error":"text ok"})"}}, "Server error: text ok"},
      {"ok a number", {{"body", R"({"ok":1})"}}, "Server error: "},
      {"an array", {{"body", "[1,2]"}}, "Server error: [1,2]"},
      {"not JSON", {{"body", "<html>busy</html>"}}, "Server error: <html>busy</html>"},
      {"over the cap", {{"body_size", 5000}}, "Network error: response too large"},
      {"cut short", {{"body", R"({"ok":true})"}, {"cut", true}}, ""},
  };
  eng::io::ServiceSettings s = client->settings();
  // Below the 5000-byte answer of the "over the cap" row and far above the others, so that row
  // alone meets the limit.
  s.maxJsonBytes = 4000;
  client->configure(s);
  for (const char* endpoint : {"list_maps.php", "get_map.php", "get_my_map_stats.php", "save_map.php", "rate_map.php",
                               "mark_map_ready.php", "upload_terrain.php"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(endpoint) + ": " + c.what);
      // "*" gives the same answer to each request for the endpoint; a number as key, as in the
      // next test, picks out one request by its turn.
      peer.script(Json{{endpoint, {{"*", c.answer}}}});
      Outcome out;
      std::optional<MapListResponse> list;
      std::optional<MapFull> map;
      std::optional<MyMapStatsResponse> stats;
      // A std::string, because == between two char pointers would compare addresses.
      const std::string e = endpoint;
      if (e == "list_maps.php") finish(client->ListMaps(1, MapApiClient::MapListSort::Newest, "", with(out, list)), out);
      else if (e == "get_map.php") finish(client->GetMap(kKey, with(out, map)), out);
      else if (e == "get_my_map_stats.php") finish(client->GetMyMapStats(with(out, stats)), out);
      else if (e == "save_map.php") finish(client->UploadMapMetadata(kKey, "n", "a", "1", "{}", "{}", done(out)), out);
      else if (e == "rate_map.php") finish(client->RateMap(kKey, 3, done(out)), out);
      else if (e == "mark_map_ready.php") finish(client->MarkMapReady(kKey, done(out)), out);
      else finish(client->UploadTerrain(kKey, {1}, done(out)), out);
      EXPECT_FALSE(out.ok);
      EXPECT_FALSE(out.hasResult);
      // The cut answer holds a complete ok record, so a client that parsed whatever had arrived
      // would wrongly report success. The message must name the transport failure instead.
      if (c.error.empty()) EXPECT_EQ(out.error.rfind("Network error: response cut short", 0), 0u) << out.error;
      else EXPECT_EQ(out.error, c.error);
    }
  }
}

TEST_F(MapApiClientTest, WrongKindsReadAsDefaultsAndAMissingMapFails) {
  Outcome lo, go, go2;
  std::optional<MapListResponse> list;
  std::optional<MapFull> map;
  // Known fields of the wrong kind read as defaults and unknown fields are skipped. Numbers beyond
  // int are clamped: 1e12 gives INT_MAX and -99999999999 gives INT_MIN. The page "2" is a string,
  // so it reads as 0, not 2.
  peer.script(Json{{"list_maps.php", {{"*", {{"body", R"({"page":"2","ok":true,"total_pages":1e12,"surprise":{"a":1},
      "maps":[{"name":5,"map_key":"k","downloads":-99999999999,"rating_sum":2.7}, 7]})"}}}}},
                   {"get_map.php", {{"1", {{"body", R"({"ok":true,"error":""})"}}}, {"2", {{"body", R"({"ok":true,"map":"text"})"}}}}}});
  finish(client->ListMaps(1, MapApiClient::MapListSort::Newest, "", with(lo, list)), lo);
  ASSERT_TRUE(lo.ok) << lo.error;
  EXPECT_EQ(list->page, 0);
  EXPECT_EQ(list->total_pages, INT_MAX);
  // A lower bound only: the second entry, 7, is no record, and the test leaves open whether it is
  // dropped or kept.
  ASSERT_GE(list->maps.size(), 1u);
  EXPECT_EQ(list->maps[0].name, "");
  EXPECT_EQ(list->maps[0].map_key, "k");
  EXPECT_EQ(list->maps[0].downloads, INT_MIN);
  finish(client->GetMap(kKey, with(go, map)), go);
  EXPECT_FALSE(go.ok);
  EXPECT_FALSE(go.hasResult);
  // With ok true but no map object, the whole body is quoted, unlike a plain refusal, which shows
  // the error field even when that is empty.
  EXPECT_EQ(go.error, R"(Server error: {"ok":true,"error":""})");
  finish(client->GetMap(kKey, with(go2, map)), go2);
  EXPECT_FALSE(go2.ok);
  EXPECT_EQ(go2.error, R"(Server error: {"ok":true,"map":"text"})");
}

TEST_F(MapApiClientTest, DeploymentTimeOutsReachTheTransport) {
  eng::io::ServiceSettings s = client->settings();
  // Far shorter than the 20 s that runUntil allows, so the stall limit ends the hanging request
  // before the test's own wait runs out.
  s.stallTimeoutMs = 700;
  client->configure(s);
  // The limit is held by the shared HTTP service, so configure has to pass it on rather than just
  // keep it in the client.
  EXPECT_EQ(eng::net::httpService()->settings().stallTimeout, std::chrono::milliseconds(700));
  peer.script(Json{{"get_map.php", {{"*", {{"hang", 20}}}}}});
  Outcome out;
  std::optional<MapFull> map;
  finish(client->GetMap(kKey, with(out, map)), out);
  EXPECT_FALSE(out.ok);
  EXPECT_FALSE(out.hasResult);
  EXPECT_EQ(out.error.rfind("Network error: stall time-out", 0), 0u) << out.error;
}

TEST_F(MapApiClientTest, ThumbnailsThatAreNoPictureOrTooLargeFail) {
  auto big = eng::jpeg::encode(*picture(300, 20), 60);
  ASSERT_TRUE(big);
  const std::string bigJpeg(big->begin(), big->end());
  // Two separate limits. The 5000-byte answer breaks the byte cap and fails as a network error;
  // the 300-pixel picture breaks the dimension cap and fails as an invalid image.
  eng::io::ServiceSettings s = client->settings();
  s.maxThumbnailDimension = 256;
  s.maxThumbnailBytes = 3000;
  client->configure(s);
  struct Case {
    Json answer;
    std::string error;
  };
  const Case cases[] = {
      {{{"body", "not a picture"}}, "Server error: invalid image"},
      {{{"body", ""}}, "Server error: invalid image"},
      {{{"body_base64", base64(bigJpeg.substr(0, 200))}}, "Server error: invalid image"},
      {{{"body_size", 5000}}, "Network error: response too large"},
      {{{"status", 500}}, "Network error: HTTP 500"},
  };
  for (const Case& c : cases) {
    // The bodies that arrive in full but do not decode, the empty one included, must give the
    // image error. An over-long answer or an error status fails earlier, with the transport's
    // text.
    peer.script(Json{{"get_thumbnail.php", {{"*", c.answer}}}});
    Outcome out;
    std::shared_ptr<eng::Texture> t;
    finish(client->DownloadThumbnail(kKey, withTexture(out, t)), out);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(t);
    EXPECT_EQ(out.error, c.error) << c.answer.dump();
  }
  // 300 pixels wide is over the 256 cap, though its bytes are within theirs.
  wwtest::SeedMap m;
  m.mapKey = kKey;
  m.name = "Wide";
  m.thumbnail = bigJpeg;
  peer.seed(m);
  // Removes the scripted answer, so the peer serves the seeded thumbnail again.
  peer.script(Json::object());
  // Makes sure the byte cap cannot be the cause of the failure below, which leaves only the width
  // of 300 against 256.
  ASSERT_LT(bigJpeg.size(), 3000u);
  Outcome out;
  std::shared_ptr<eng::Texture> t;
  finish(client->DownloadThumbnail(kKey, withTexture(out, t)), out);
  EXPECT_EQ(out.error, "Server error: invalid image");
}

TEST_F(MapApiClientTest, PreChecksSendNothing) {
  struct Case {
    const char* what;
    // A function rather than a finished routine, so that each run binds its callback to the
    // Outcome made inside the loop.
    std::function<eng::Routine(Outcome&)> op;
    std::string error;
  };
  // The ratings sit just outside both ends of 1 to 5. A null texture and one without pixels are
  // refused with different texts, the second only when encoding fails.
  const std::vector<Case> cases = {
      {"rating 0", [&](Outcome& o) { return client->RateMap(kKey, 0, done(o)); }, "Rating must be 1-5"},
      {"rating 6", [&](Outcome& o) { return client->RateMap(kKey, 6, done(o)); }, "Rating must be 1-5"},
      {"no terrain", [&](Outcome& o) { return client->UploadTerrain(kKey, {}, done(o)); }, "Terrain is empty"},
      {"no texture", [&](Outcome& o) { return client->UploadThumbnail(kKey, nullptr, 75, done(o)); }, "Texture is null"},
      {"empty texture",
       [&](Outcome& o) { return client->UploadThumbnail(kKey, std::make_shared<eng::Texture>(), 75, done(o)); },
       "Failed to encode texture to JPG"},
  };
  for (const Case& c : cases) {
    Outcome out;
    owner->startRoutine(c.op(out));
    // The pre-check runs in the first step and calls back at once.
    EXPECT_EQ(out.calls, 1) << c.what;
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, c.error) << c.what;
  }
  // Gives a stray request frames in which to go out before the journal is read.
  for (int i = 0; i < 3; ++i) app.step();
  EXPECT_EQ(peer.journal().size(), 0u);
  // A refused routine must also finish, not linger on its owner.
  EXPECT_EQ(owner->routineCount(), 0);
}

TEST_F(MapApiClientTest, NotConfiguredSendsNothing) {
  const std::string plainRemote = "http://maps.example.org/gamedata/tavel/api/";
  // No address, no key, a plain http address on a remote host, and neither value. The third has
  // both parts and is still refused, so the key is not sent in the clear to another machine.
  const std::pair<std::string, std::string> configs[] = {
      {"", peer.options().apiKey}, {peer.apiUrl(), ""}, {plainRemote, peer.options().apiKey}, {"", ""}};
  for (const auto& [url, key] : configs) {
    // Set on the fields directly, past configure, which shows that the gate is applied when an
    // operation runs and not only when settings are loaded.
    client->baseUrl = url;
    client->apiKey = key;
    std::vector<Outcome> outs;
    runEveryOperation(outs);
    for (const Outcome& o : outs) {
      EXPECT_FALSE(o.ok);
      EXPECT_FALSE(o.hasResult);
      EXPECT_EQ(o.error, "Community service not configured") << url;
    }
  }
  EXPECT_EQ(peer.journal().size(), 0u);
  // A settings record that is not complete configures nothing either.
  eng::io::ServiceSettings s;
  s.baseUrl = peer.apiUrl();
  client->configure(s);
  // The last pass left baseUrl empty, so this shows that configure did not take over the address
  // of a record that lacks its key.
  EXPECT_EQ(client->baseUrl, "");
}

TEST_F(MapApiClientTest, ASecondClientDestroysItsObject) {
  EXPECT_EQ(MapApiClient::Instance.get(), client);
  eng::Object* second = app.runtime().createObject("Second");
  // A second component on the object, to show that the whole object goes and not just the surplus
  // client.
  second->addComponent<Owner>();
  second->addComponent<MapApiClient>();
  app.step();
  EXPECT_EQ(app.runtime().findByName("Second"), nullptr);
  EXPECT_EQ(MapApiClient::Instance.get(), client);
  // A destroyed client counts as absent, and the next one takes over.
  app.runtime().destroy(&client->object());
  // Created before another frame runs, so Instance must already treat the destroyed client as
  // gone; otherwise this one would give way to it.
  MapApiClient* third = app.runtime().createObject("Third")->addComponent<MapApiClient>();
  EXPECT_EQ(MapApiClient::Instance.get(), third);
  app.step();
  // The frame that follows the old client's destruction must not clear the slot its successor now
  // holds.
  EXPECT_EQ(MapApiClient::Instance.get(), third);
}

TEST_F(MapApiClientTest, DestroyingTheOwnerMidRequestCancelsWithoutCallback) {
  peer.script(Json{{"list_maps.php", {{"*", {{"hang", 20}}}}}});
  Outcome out;
  std::optional<MapListResponse> list;
  owner->startRoutine(client->ListMaps(1, MapApiClient::MapListSort::Newest, "", with(out, list)));
  // Waits until the peer has seen the request, so that the destruction below hits one that is
  // really open rather than one not yet sent.
  ASSERT_TRUE(runUntil([&] { return peer.journal().size() == 1; }));
  EXPECT_EQ(eng::net::httpService()->inFlight(), 1u);
  app.runtime().destroy(&owner->object());
  app.step();
  // The request itself must be dropped along with the routine, not left running with nobody to
  // receive it.
  EXPECT_EQ(eng::net::httpService()->inFlight(), 0u);
  for (int i = 0; i < 5; ++i) app.step();
  // Silence is the rule here: the callback may refer to things that died with the owner, so it is
  // not told of the cancellation.
  EXPECT_EQ(out.calls, 0);
}

TEST_F(MapApiClientTest, TheRoutineOutlivesItsClient) {
  // The delay holds the answer back until the client is gone.
  peer.script(Json{{"get_my_map_stats.php", {{"*", {{"delay", 0.2}, {"body", R"({"ok":true,"total_downloads":3})"}}}}}});
  Outcome out;
  std::optional<MyMapStatsResponse> stats;
  owner->startRoutine(client->GetMyMapStats(with(out, stats)));
  // The first step has already run inside startRoutine. From here on the routine must not touch
  // the client, so whatever it still needs has to be held by the routine itself.
  app.runtime().destroy(&client->object());
  ASSERT_TRUE(runUntil([&] { return out.calls > 0; }));
  EXPECT_TRUE(out.ok) << out.error;
  EXPECT_EQ(stats->total_downloads, 3);
}

// --- Content ---------------------------------------------------------------------------------------------

namespace fs = std::filesystem;

TEST(MapApiClientContent, ShippedScenesHoldAClientAndNoSceneHoldsItsSettings) {
  registerGameTypes();
  {
    // The client in the scene must find the slot empty, or it would destroy its own object as a
    // duplicate.
    MapApiClient::Instance = nullptr;
    eng::AppConfig cfg;
    cfg.contentRoot = WW_SOURCE_DIR "/content";
    cfg.contentOptions.strict = true;
    cfg.firstScene = "Scene_Menu";
    eng::App app(cfg);
    ASSERT_TRUE(app.start());
    MapApiClient* client = MapApiClient::Instance.get();
    ASSERT_NE(client, nullptr);
    // Distinctive values, so that finding neither in the saved text means something. The search
    // for "MapApiClient" is the counterpart: it proves the component was saved at all.
    client->baseUrl = "https://maps.example/gamedata/tavel/api";
    client->apiKey = "scene-secret-key";
    const std::string saved = app.content()->saveSceneText();
    EXPECT_NE(saved.find("\"MapApiClient\""), std::string::npos);
    EXPECT_EQ(saved.find("maps.example"), std::string::npos);
    EXPECT_EQ(saved.find("scene-secret-key"), std::string::npos);
    MapApiClient::Instance = nullptr;
  }

  // The strict check refuses a scene that tries to set either.
  fs::path dir = fs::temp_directory_path() / ("ww-mapclient-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  {
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete on disk before Content reads them.
    std::ofstream(dir / "project.json") << R"({"tags": ["Untagged"]})";
    std::ofstream(dir / "scenes" / "Scene_X.scene.json")
        << R"({"name":"Scene_X","objects":[{"id":1,"name":"Client","components":{"MapApiClient":{"baseUrl":"https://x/gamedata/tavel/api","apiKey":"k"}}}]})";
  }
  eng::Runtime r;
  eng::Content c(r, dir, eng::ContentOptions{true, true});
  // One finding for each of the two refused fields.
  EXPECT_EQ(c.checkAll(), 2);
  std::string all;
  for (const auto& line : c.diagnostics().lines()) all += line + "\n";
  EXPECT_NE(all.find("unknown field \"baseUrl\" of MapApiClient"), std::string::npos) << all;
  EXPECT_NE(all.find("unknown field \"apiKey\" of MapApiClient"), std::string::npos) << all;
  // The checks above are non-fatal, so a failed one still reaches this clean-up.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace game
