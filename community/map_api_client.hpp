#pragma once
// MapApiClient: the one client of the community-map web service, and the records that cross its boundary.
//
// Each operation returns a routine; calling it sends nothing. Run it on a component of the caller's
// (owner->startRoutine(client->ListMaps(...))): its first step runs the pre-checks and sends the request,
// it waits frame by frame for the exchange, and it calls back exactly once, on the main thread. When the
// owner goes away first the routine ends with it, its transfer is cancelled and nothing is called back.
// The routine keeps its own copy of the address, the key and the limits taken when the operation was
// called, so it does not need the client any more.
//
// The address and the access key are deployment settings (engine/io/service_settings.hpp), taken when the
// client is created; they are not content, so no scene holds them. Without both, or with plain http to a
// host other than this machine, every operation fails its pre-check with "Community service not
// configured" and sends nothing. The key goes into the "X-API-KEY" header and nowhere else: the client
// logs nothing, and no error text quotes it.
//
// Answers are outside data. An answer that is not a JSON object fails with "Server error: " and the body;
// a key of the wrong kind keeps its default, so an `ok` that is absent or not a boolean reads as false.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/service_settings.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/runtime/routine.hpp"

namespace eng {
template <class T>
class Binder;
class Texture;
namespace net {
struct HttpRequest;
}
}  // namespace eng

namespace game {

struct MapUploadRequest {
  std::string map_key;
  std::string name;
  std::string author;
  std::string app_version;
  std::string json_layout;
  std::string scene_item;
  std::string player_id;
  static void describe(eng::Binder<MapUploadRequest>& b);
};

struct SaveMapResponse {
  bool ok = false;
  std::string error;
  static void describe(eng::Binder<SaveMapResponse>& b);
};

struct RateMapResponse {
  bool ok = false;
  std::string error;
  static void describe(eng::Binder<RateMapResponse>& b);
};

struct MapSummary {
  std::string map_key;
  std::string name;
  std::string author;
  int downloads = 0;
  int rating_sum = 0;
  int rating_count = 0;
  std::string created_at;
  static void describe(eng::Binder<MapSummary>& b);
};

struct MapListResponse {
  bool ok = false;
  int page = 0;
  int total_pages = 0;
  std::vector<MapSummary> maps;
  std::string error;
  static void describe(eng::Binder<MapListResponse>& b);
};

struct MapFull {
  std::string json_layout;
  std::string scene_item;
  static void describe(eng::Binder<MapFull>& b);
};

struct GetMapResponse {
  bool ok = false;
  std::string error;
  MapFull map;
  static void describe(eng::Binder<GetMapResponse>& b);
};

struct MyMapStatsResponse {
  bool ok = false;
  int total_downloads = 0;
  std::string error;
  static void describe(eng::Binder<MyMapStatsResponse>& b);
};

class MapApiClient : public eng::Component {
 public:
  enum class MapListSort { Newest = 0, MostDownloaded = 1, Recommended = 2, MyMaps = 3 };

  struct RateRequest {
    std::string map_key;
    int rating = 0;
    static void describe(eng::Binder<RateRequest>& b);
  };

  struct SimpleOkResponse {
    bool ok = false;
    std::string error;
    static void describe(eng::Binder<SimpleOkResponse>& b);
  };

  // The scene's client; empty when there is none or it is being destroyed.
  static inline eng::Ref<MapApiClient> Instance;

  // Deployment values, not content (see above); tests set them in code.
  std::string baseUrl;
  std::string apiKey;

  // The error text is empty on success.
  using Callback = std::function<void(bool ok, const std::string& error)>;
  using ListCallback = std::function<void(bool ok, std::optional<MapListResponse> response, const std::string& error)>;
  using MapCallback = std::function<void(bool ok, std::optional<MapFull> map, const std::string& error)>;
  using BytesCallback =
      std::function<void(bool ok, std::optional<std::vector<std::uint8_t>> bytes, const std::string& error)>;
  using TextureCallback = std::function<void(bool ok, std::shared_ptr<eng::Texture> texture, const std::string& error)>;
  using StatsCallback =
      std::function<void(bool ok, std::optional<MyMapStatsResponse> stats, const std::string& error)>;

  eng::Routine UploadMapMetadata(std::string mapKey, std::string name, std::string author, std::string appVersion,
                                 std::string layoutJson, std::string sceneItemJson, Callback callback) const;
  eng::Routine UploadTerrain(std::string mapKey, std::vector<std::uint8_t> terrainBytes, Callback callback) const;
  // The texture is encoded in the routine's first step.
  eng::Routine UploadThumbnail(std::string mapKey, std::shared_ptr<const eng::Texture> texture, int jpgQuality,
                               Callback callback) const;
  eng::Routine MarkMapReady(std::string mapKey, Callback callback) const;
  eng::Routine ListMaps(int page, MapListSort sort, std::string searchText, ListCallback callback) const;
  eng::Routine ListMaps(int page, ListCallback callback) const;
  eng::Routine GetMap(std::string mapKey, MapCallback callback) const;
  eng::Routine DownloadTerrain(std::string mapKey, BytesCallback callback) const;
  eng::Routine DownloadThumbnail(std::string mapKey, TextureCallback callback) const;
  eng::Routine RateMap(std::string mapKey, int rating, Callback callback) const;
  eng::Routine GetMyMapStats(StatsCallback callback) const;

  // baseUrl and the endpoint name with one "/" between them.
  std::string JoinUrl(std::string_view endpoint) const;
  // Puts the access key on the request.
  void SetAuth(eng::net::HttpRequest& request) const;
  // The query escaping of every value the client puts into an address.
  static std::string Escape(std::string_view text);
  // The sort word ("newest", "most_downloaded", "recommended"); any other value reads as Newest.
  static const char* SortWord(MapListSort sort);

  // Answer limits (sizes, picture dimension) in force; set from the deployment settings at creation.
  const eng::io::ServiceSettings& settings() const { return settings_; }
  // Takes the address, the key and the limits of `settings`.
  void configure(const eng::io::ServiceSettings& settings);

  void onCreate() override;
  void onDestroy() override;

  static void describe(eng::Binder<MapApiClient>& b);

  struct Endpoint;

 private:
  Endpoint endpoint(std::size_t maxResponseBytes) const;

  eng::io::ServiceSettings settings_;
};

}  // namespace game
