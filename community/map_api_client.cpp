/*
 * Turns each community-map operation into a coroutine that sends one HTTP request and reports the
 * outcome to a callback. An operation copies address, key and answer cap into an Endpoint, wraps
 * the making of its request and the reading of its answer in lambdas, and hands them to `run`,
 * which builds, sends, waits and finishes in that order. Uploads and MarkMapReady pass through
 * runSimple first, which adds the configuration check; the other operations make that check in
 * their own `build`. Address and key must be set before an operation is called, since later
 * changes do not reach a routine already made.
 */
#include "community/map_api_client.hpp"

#include <utility>
#include <variant>

#include "community/map_api_replies.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/records.hpp"
#include "engine/net/http.hpp"
#include "engine/net/url_rules.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/render/jpeg.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

using eng::net::HttpHandle;
using eng::net::HttpRequest;

namespace {

constexpr const char* kNotConfigured = "Community service not configured";
constexpr const char* kJsonType = "application/json; charset=utf-8";

}  // namespace

// What one routine needs of the client, copied when the operation is called.
struct MapApiClient::Endpoint {
  std::string baseUrl;
  std::string apiKey;
  std::size_t maxResponseBytes = 0;
  // Decided once in endpoint(). A `build` step has to see it true before it uses url() or
  // authed(), which do not test it themselves.
  bool usable = false;

  // A base of "x/api" and one of "x/api/" both give "x/api/get_map.php". An empty base would give
  // "/get_map.php", which is why `usable` is tested first.
  std::string url(std::string_view endpointName) const {
    std::string out = baseUrl;
    if (out.empty() || out.back() != '/') out += '/';
    out += endpointName;
    return out;
  }
  // Takes and returns the request by value so that a freshly built one can be wrapped in a single
  // expression. Key and answer cap are set together here, so a request that bypasses this step
  // carries neither.
  HttpRequest authed(HttpRequest r) const {
    r.header("X-API-KEY", apiKey);
    r.maxResponseBytes = maxResponseBytes;
    return r;
  }
};

namespace {

using Built = std::variant<HttpRequest, std::string>;

// "Network error: " and the layer's description; an answer over the cap says so without its figure.
std::string networkError(const HttpHandle& h) {
  const std::string& why = h.error();
  // rfind with start position 0 matches only at the beginning of the text, so this is a prefix
  // test; whatever follows the prefix is dropped.
  if (why.rfind("response too large", 0) == 0) return "Network error: response too large";
  return "Network error: " + why;
}

// The common course of every operation: `build` is the first step (pre-checks, then the request or the
// failure text), `fail` calls back a failure, `finish` reads a completed exchange and calls back. The
// handle lives in the routine's frame, so ending the routine in any way releases the transfer.
eng::Routine run(std::function<Built()> build, std::function<void(const std::string&)> fail,
                 std::function<void(const HttpHandle&)> finish) {
  // The three functions are taken by value and so live in the coroutine frame. As references they
  // would dangle, because the operation that made them has returned long before the wait below
  // ends.
  Built built = build();
  // The string alternative of Built means the request was never made; its text goes to the
  // callback as it stands and nothing is sent.
  if (const std::string* why = std::get_if<std::string>(&built)) {
    fail(*why);
    co_return;
  }
  // Looked up only after `build`, so a failed pre-check is reported with its own text even where
  // there is no HTTP service.
  eng::net::HttpService* http = eng::net::httpService();
  if (!http) {
    fail("Network error: no HTTP service");
    co_return;
  }
  // The string case has returned above, so the variant holds a request here and std::get cannot
  // throw.
  HttpHandle h = http->send(std::move(std::get<HttpRequest>(built)));
  co_await eng::net::waitHttp(h);
  if (!h.succeeded()) {
    fail(networkError(h));
    co_return;
  }
  // Reached only by an exchange that succeeded, so the `finish` functions deal with the body alone
  // and have no transport errors to handle.
  finish(h);
}

// A JSON operation whose callback takes (ok, error).
eng::Routine runSimple(MapApiClient::Endpoint ep, std::function<Built()> build, MapApiClient::Callback cb,
                       bool simpleOk) {
  // Calling an empty std::function throws, so each callback is tested first; a caller that does
  // not care about the outcome may pass an empty one.
  auto fail = [cb](const std::string& why) {
    if (cb) cb(false, why);
  };
  // `simpleOk` picks the record the answer is read into: true for MarkMapReady (SimpleOkResponse),
  // false for the three uploads (SaveMapResponse).
  auto finish = [cb, simpleOk](const HttpHandle& h) {
    std::string why;
    const bool ok = simpleOk ? map_api::readReadyAnswer(h.text(), why) : map_api::readSaveAnswer(h.text(), why);
    if (cb) cb(ok, why);
  };
  // The configuration check comes before the operation's own checks. An unconfigured client given
  // an empty terrain therefore reports kNotConfigured, and a thumbnail is not encoded for nothing.
  auto first = [ep = std::move(ep), build = std::move(build)]() -> Built {
    if (!ep.usable) return std::string(kNotConfigured);
    return build();
  };
  return run(std::move(first), std::move(fail), std::move(finish));
}

}  // namespace

// --- Records ---------------------------------------------------------------------------------------------

void MapUploadRequest::describe(eng::Binder<MapUploadRequest>& b) {
  // The strings are the JSON keys sent to the service, so a member can be renamed freely but a
  // string cannot. The same holds for the records below.
  b.field("map_key", &MapUploadRequest::map_key)
      .field("name", &MapUploadRequest::name)
      .field("author", &MapUploadRequest::author)
      .field("app_version", &MapUploadRequest::app_version)
      .field("json_layout", &MapUploadRequest::json_layout)
      .field("scene_item", &MapUploadRequest::scene_item)
      .field("player_id", &MapUploadRequest::player_id);
}

void MapApiClient::RateRequest::describe(eng::Binder<RateRequest>& b) {
  b.field("map_key", &RateRequest::map_key).field("rating", &RateRequest::rating);
}

// readAnswer tests `ok` and, when it is false, puts `error` after "Server error: ". Each answer
// record that goes through it needs both members.
void SaveMapResponse::describe(eng::Binder<SaveMapResponse>& b) {
  b.field("ok", &SaveMapResponse::ok).field("error", &SaveMapResponse::error);
}

void RateMapResponse::describe(eng::Binder<RateMapResponse>& b) {
  b.field("ok", &RateMapResponse::ok).field("error", &RateMapResponse::error);
}

void MapApiClient::SimpleOkResponse::describe(eng::Binder<SimpleOkResponse>& b) {
  b.field("ok", &SimpleOkResponse::ok).field("error", &SimpleOkResponse::error);
}

void MapSummary::describe(eng::Binder<MapSummary>& b) {
  b.field("map_key", &MapSummary::map_key)
      .field("name", &MapSummary::name)
      .field("author", &MapSummary::author)
      .field("downloads", &MapSummary::downloads)
      .field("rating_sum", &MapSummary::rating_sum)
      .field("rating_count", &MapSummary::rating_count)
      .field("created_at", &MapSummary::created_at);
}

// The elements of `maps` are MapSummary records, read through that type's own description above.
void MapListResponse::describe(eng::Binder<MapListResponse>& b) {
  b.field("ok", &MapListResponse::ok)
      .field("page", &MapListResponse::page)
      .field("total_pages", &MapListResponse::total_pages)
      .field("maps", &MapListResponse::maps)
      .field("error", &MapListResponse::error);
}

void MapFull::describe(eng::Binder<MapFull>& b) {
  b.field("json_layout", &MapFull::json_layout).field("scene_item", &MapFull::scene_item);
}

// A missing `map` key would leave a default MapFull with empty strings, which is why readMapAnswer
// looks for the key in the parsed JSON as well.
void GetMapResponse::describe(eng::Binder<GetMapResponse>& b) {
  b.field("ok", &GetMapResponse::ok).field("error", &GetMapResponse::error).field("map", &GetMapResponse::map);
}

void MyMapStatsResponse::describe(eng::Binder<MyMapStatsResponse>& b) {
  b.field("ok", &MyMapStatsResponse::ok)
      .field("total_downloads", &MyMapStatsResponse::total_downloads)
      .field("error", &MyMapStatsResponse::error);
}

// --- The client --------------------------------------------------------------------------------------------

void MapApiClient::describe(eng::Binder<MapApiClient>& b) { b.base<eng::Component>(); }

// Keeps one client registered. If another live one already is, this one destroys its object and
// returns before configure, so the deployment settings are not loaded twice. A registered client
// that is already being destroyed does not count and is replaced.
void MapApiClient::onCreate() {
  MapApiClient* current = Instance.get();
  if (current && current != this && !current->isDestroying()) {
    eng::destroy(&object());
    return;
  }
  Instance = this;
  configure(eng::io::loadServiceSettings());
}

void MapApiClient::onDestroy() {
  // A rejected duplicate also gets here, as does an old client whose successor has registered.
  // Clearing without the test would unregister the client that is in use.
  if (Instance.get() == this) Instance = nullptr;
}

void MapApiClient::configure(const eng::io::ServiceSettings& settings) {
  // Kept even when the settings are not configured, because the operations take their answer
  // limits from here.
  settings_ = settings;
  // Address and key are filled or blanked together, so reconfiguring with incomplete settings
  // leaves no old value behind and endpoint() reports the client as unusable.
  baseUrl = settings.configured() ? settings.baseUrl : std::string();
  apiKey = settings.configured() ? settings.apiKey : std::string();
  // The transport limits are the HTTP layer's, shared by every request; only those the deployment names
  // are changed, so a client without them leaves the layer as it was.
  const bool transport = settings.connectTimeoutMs || settings.stallTimeoutMs || settings.timeoutMs || settings.caBundle;
  // Without an HTTP service only the transport limits are skipped; address, key and answer limits
  // have been taken by then.
  eng::net::HttpService* http = transport ? eng::net::httpService() : nullptr;
  if (!http) return;
  // Starts from the limits in force and overwrites the named ones. With only timeoutMs = 5000,
  // overallTimeout becomes 5000 ms and the other values go back unchanged.
  eng::net::HttpSettings t = http->settings();
  if (settings.connectTimeoutMs) t.connectTimeout = std::chrono::milliseconds(*settings.connectTimeoutMs);
  if (settings.stallTimeoutMs) t.stallTimeout = std::chrono::milliseconds(*settings.stallTimeoutMs);
  if (settings.timeoutMs) t.overallTimeout = std::chrono::milliseconds(*settings.timeoutMs);
  if (settings.caBundle) t.caBundle = *settings.caBundle;
  http->setSettings(std::move(t));
}

// Has to give the same address as Endpoint::url, because endpoint() checks an address made here
// while the requests use the other.
std::string MapApiClient::JoinUrl(std::string_view endpointName) const {
  if (!baseUrl.empty() && baseUrl.back() == '/') return baseUrl + std::string(endpointName);
  return baseUrl + "/" + std::string(endpointName);
}

// Sets the header only; the answer cap is set by Endpoint::authed.
void MapApiClient::SetAuth(eng::net::HttpRequest& request) const { request.header("X-API-KEY", apiKey); }

// Without it a search for "a&b" would end at the "&" and start a new query parameter.
std::string MapApiClient::Escape(std::string_view text) { return eng::net::escapeQuery(text); }

const char* MapApiClient::SortWord(MapListSort sort) {
  switch (sort) {
    case MapListSort::MostDownloaded:
      return "most_downloaded";
    case MapListSort::Recommended:
      return "recommended";
    // Newest and MyMaps both end here; ListMaps tells MyMaps apart by adding the player id.
    default:
      return "newest";
  }
}

// Takes the snapshot a routine works from. The caller chooses the cap by the kind of answer it
// expects: JSON, terrain or thumbnail. The address of list_maps.php stands in for all endpoints in
// the check.
MapApiClient::Endpoint MapApiClient::endpoint(std::size_t maxResponseBytes) const {
  Endpoint ep;
  ep.baseUrl = baseUrl;
  ep.apiKey = apiKey;
  ep.maxResponseBytes = maxResponseBytes;
  // Plain http leaves this machine only with the key in clear: such a base counts as no base.
  ep.usable = !baseUrl.empty() && !apiKey.empty() && eng::net::refusalOf(JoinUrl("list_maps.php")).empty();
  return ep;
}

eng::Routine MapApiClient::UploadMapMetadata(std::string mapKey, std::string name, std::string author,
                                             std::string appVersion, std::string layoutJson,
                                             std::string sceneItemJson, Callback callback) const {
  // Filled by position, so the order must follow the members of MapUploadRequest; they are all
  // strings, and a swap would compile. The player id is read now, not when the routine starts.
  MapUploadRequest body{std::move(mapKey), std::move(name),          std::move(author),   std::move(appVersion),
                        std::move(layoutJson), std::move(sceneItemJson), SavedValues::pId};
  Endpoint ep = endpoint(settings_.maxJsonBytes);
  auto build = [ep, body = std::move(body)]() -> Built {
    const std::string text = eng::toJson(body);
    return ep.authed(HttpRequest::postRaw(ep.url("save_map.php"), kJsonType,
                                          eng::net::Bytes(text.begin(), text.end())));
  };
  return runSimple(std::move(ep), std::move(build), std::move(callback), false);
}

eng::Routine MapApiClient::UploadTerrain(std::string mapKey, std::vector<std::uint8_t> terrainBytes,
                                         Callback callback) const {
  // This cap applies to the JSON answer, not to the terrain being sent.
  Endpoint ep = endpoint(settings_.maxJsonBytes);
  // `mutable` lets the bytes be moved into the request instead of copied. That leaves the lambda
  // good for one call, which is all `run` makes.
  auto build = [ep, mapKey = std::move(mapKey), bytes = std::move(terrainBytes)]() mutable -> Built {
    if (bytes.empty()) return std::string("Terrain is empty");
    return ep.authed(HttpRequest::postRaw(ep.url("upload_terrain.php") + "?map_key=" + Escape(mapKey),
                                          "application/octet-stream", std::move(bytes)));
  };
  return runSimple(std::move(ep), std::move(build), std::move(callback), false);
}

eng::Routine MapApiClient::UploadThumbnail(std::string mapKey, std::shared_ptr<const eng::Texture> texture,
                                           int jpgQuality, Callback callback) const {
  Endpoint ep = endpoint(settings_.maxJsonBytes);
  // The captured shared_ptr keeps the texture alive until the routine has encoded it, even if the
  // caller lets go of it at once.
  auto build = [ep, mapKey = std::move(mapKey), texture = std::move(texture), jpgQuality]() -> Built {
    if (!texture) return std::string("Texture is null");
    auto jpeg = eng::jpeg::encode(*texture, jpgQuality);
    if (!jpeg || jpeg->empty()) return std::string("Failed to encode texture to JPG");
    eng::net::HttpFilePart part{"thumbnail", "thumbnail.jpg", "image/jpeg", std::move(*jpeg)};
    return ep.authed(
        HttpRequest::postMultipart(ep.url("upload_thumbnail.php") + "?map_key=" + Escape(mapKey), std::move(part)));
  };
  return runSimple(std::move(ep), std::move(build), std::move(callback), false);
}

eng::Routine MapApiClient::MarkMapReady(std::string mapKey, Callback callback) const {
  Endpoint ep = endpoint(settings_.maxJsonBytes);
  auto build = [ep, mapKey = std::move(mapKey)]() -> Built {
    // The map key travels in the form body here, not in the address as with the terrain and
    // thumbnail uploads.
    return ep.authed(HttpRequest::postForm(ep.url("mark_map_ready.php"), {{"map_key", mapKey}}));
  };
  return runSimple(std::move(ep), std::move(build), std::move(callback), true);
}

// Calls `run` directly because its answer has a reader of its own, and so it repeats the
// configuration check that runSimple would have made.
eng::Routine MapApiClient::RateMap(std::string mapKey, int rating, Callback callback) const {
  Endpoint ep = endpoint(settings_.maxJsonBytes);
  auto build = [ep, body = RateRequest{std::move(mapKey), rating}]() -> Built {
    if (!ep.usable) return std::string(kNotConfigured);
    // 1 and 5 pass; 0 and 6 fail here without a request being sent.
    if (body.rating < 1 || body.rating > 5) return std::string("Rating must be 1-5");
    const std::string text = eng::toJson(body);
    return ep.authed(HttpRequest::postRaw(ep.url("rate_map.php"), kJsonType, eng::net::Bytes(text.begin(), text.end())));
  };
  auto fail = [callback](const std::string& why) {
    if (callback) callback(false, why);
  };
  auto finish = [callback](const HttpHandle& h) {
    std::string why;
    const bool ok = map_api::readRateAnswer(h.text(), why);
    if (callback) callback(ok, why);
  };
  return run(std::move(build), std::move(fail), std::move(finish));
}

namespace {

// Makes the `fail` step for callbacks that also take a result. Result has to be named at the call,
// as it cannot be deduced; Result{} is an empty optional or a null pointer.
template <class Result, class Cb>
auto failWith(Cb cb) {
  return [cb](const std::string& why) {
    if (cb) cb(false, Result{}, why);
  };
}

}  // namespace

eng::Routine MapApiClient::ListMaps(int page, MapListSort sort, std::string searchText, ListCallback callback) const {
  Endpoint ep = endpoint(settings_.maxJsonBytes);
  // The query is put together at the call, so page, player id and version are those of that
  // moment. Page 2 with MostDownloaded starts as "?page=2&sort=most_downloaded".
  std::string query = "?page=" + std::to_string(page) + "&sort=" + Escape(SortWord(sort));
  // MyMaps sends "sort=newest" with the player id and no client version; the other sorts send the
  // version and no player id.
  if (sort == MapListSort::MyMaps)
    query += "&player_id=" + Escape(SavedValues::pId);
  else
    query += "&client_version=" + Escape(eng::applicationVersion());
  // A search of nothing but white space is left out. Any other is sent whole, including blanks at
  // its ends.
  if (searchText.find_first_not_of(" \t\n\v\f\r") != std::string::npos) query += "&search=" + Escape(searchText);
  auto build = [ep, query = std::move(query)]() -> Built {
    if (!ep.usable) return std::string(kNotConfigured);
    return ep.authed(HttpRequest::get(ep.url("list_maps.php") + query));
  };
  auto finish = [callback](const HttpHandle& h) {
    std::string why;
    auto answer = map_api::readListAnswer(h.text(), why);
    // Taken before the call because `answer` is moved into the arguments there, and their order of
    // evaluation is not fixed.
    const bool ok = answer.has_value();
    if (callback) callback(ok, std::move(answer), why);
  };
  return run(std::move(build), failWith<std::optional<MapListResponse>>(callback), std::move(finish));
}

// Sends the page number alone: no sort, client version or player id.
eng::Routine MapApiClient::ListMaps(int page, ListCallback callback) const {
  Endpoint ep = endpoint(settings_.maxJsonBytes);
  auto build = [ep, page]() -> Built {
    if (!ep.usable) return std::string(kNotConfigured);
    return ep.authed(HttpRequest::get(ep.url("list_maps.php") + "?page=" + std::to_string(page)));
  };
  auto finish = [callback](const HttpHandle& h) {
    std::string why;
    auto answer = map_api::readListAnswer(h.text(), why);
    const bool ok = answer.has_value();
    if (callback) callback(ok, std::move(answer), why);
  };
  return run(std::move(build), failWith<std::optional<MapListResponse>>(callback), std::move(finish));
}

eng::Routine MapApiClient::GetMap(std::string mapKey, MapCallback callback) const {
  Endpoint ep = endpoint(settings_.maxJsonBytes);
  auto build = [ep, mapKey = std::move(mapKey)]() -> Built {
    if (!ep.usable) return std::string(kNotConfigured);
    return ep.authed(HttpRequest::get(ep.url("get_map.php") + "?map_key=" + Escape(mapKey)));
  };
  auto finish = [callback](const HttpHandle& h) {
    std::string why;
    // The reader unwraps the `map` part of the answer, so the callback gets a MapFull and not the
    // whole GetMapResponse.
    std::optional<MapFull> map = map_api::readMapAnswer(h.text(), why);
    const bool ok = map.has_value();
    if (callback) callback(ok, std::move(map), why);
  };
  return run(std::move(build), failWith<std::optional<MapFull>>(callback), std::move(finish));
}

eng::Routine MapApiClient::DownloadTerrain(std::string mapKey, BytesCallback callback) const {
  Endpoint ep = endpoint(settings_.maxTerrainBytes);
  auto build = [ep, mapKey = std::move(mapKey)]() -> Built {
    if (!ep.usable) return std::string(kNotConfigured);
    return ep.authed(HttpRequest::get(ep.url("get_terrain.php") + "?map_key=" + Escape(mapKey)));
  };
  auto finish = [callback](const HttpHandle& h) {
    // The body is raw bytes and goes through no reader, so `ok` here means only that the exchange
    // succeeded; judging the content is left to the callback.
    if (callback) callback(true, h.body(), std::string());
  };
  return run(std::move(build), failWith<std::optional<std::vector<std::uint8_t>>>(callback), std::move(finish));
}

eng::Routine MapApiClient::DownloadThumbnail(std::string mapKey, TextureCallback callback) const {
  Endpoint ep = endpoint(settings_.maxThumbnailBytes);
  // The byte limit serves twice, as the cap on the answer and in the decoder. The dimension limit
  // covers what a byte count cannot: a small file that unpacks into a huge picture.
  eng::ImageLimits limits{settings_.maxThumbnailBytes, settings_.maxThumbnailDimension};
  auto build = [ep, mapKey = std::move(mapKey)]() -> Built {
    if (!ep.usable) return std::string(kNotConfigured);
    return ep.authed(HttpRequest::get(ep.url("get_thumbnail.php") + "?map_key=" + Escape(mapKey)));
  };
  auto finish = [callback, limits](const HttpHandle& h) {
    std::string why;
    std::shared_ptr<eng::Texture> texture = map_api::readThumbnail(h.body().data(), h.body().size(), limits, why);
    const bool ok = bool(texture);
    if (callback) callback(ok, std::move(texture), why);
  };
  return run(std::move(build), failWith<std::shared_ptr<eng::Texture>>(callback), std::move(finish));
}

eng::Routine MapApiClient::GetMyMapStats(StatsCallback callback) const {
  Endpoint ep = endpoint(settings_.maxJsonBytes);
  // The player id is copied at the call, so a change before the routine's first step has no effect
  // on it.
  auto build = [ep, playerId = SavedValues::pId]() -> Built {
    if (!ep.usable) return std::string(kNotConfigured);
    return ep.authed(HttpRequest::get(ep.url("get_my_map_stats.php") + "?player_id=" + Escape(playerId)));
  };
  auto finish = [callback](const HttpHandle& h) {
    std::string why;
    auto answer = map_api::readStatsAnswer(h.text(), why);
    const bool ok = answer.has_value();
    if (callback) callback(ok, std::move(answer), why);
  };
  return run(std::move(build), failWith<std::optional<MyMapStatsResponse>>(callback), std::move(finish));
}

}  // namespace game
