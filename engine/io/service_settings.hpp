#pragma once
// Deployment settings of the community-map service: where it lives, its access key, and the transport
// limits a deployment may tune. They belong to the installation, not to the game's content, so they are
// read from a settings file beside the user's configuration and from the environment, which wins:
//
//   $XDG_CONFIG_HOME/wwbattle/map_service.json  (else $HOME/.config/wwbattle/map_service.json)
//   { "base_url": "https://…/gamedata/tavel/api", "api_key": "…", "ca_bundle": "…",
//     "connect_timeout_ms": 15000, "stall_timeout_ms": 30000, "timeout_ms": 300000,
//     "max_json_bytes": 16777216, "max_terrain_bytes": 67108864, "max_thumbnail_bytes": 4194304,
//     "max_thumbnail_dimension": 2048 }
//
//   WW_MAP_SERVICE_URL, WW_MAP_SERVICE_KEY, WW_HTTP_CA_BUNDLE, WW_HTTP_CONNECT_TIMEOUT_MS,
//   WW_HTTP_STALL_TIMEOUT_MS, WW_HTTP_TIMEOUT_MS, WW_MAP_MAX_JSON_BYTES, WW_MAP_MAX_TERRAIN_BYTES,
//   WW_MAP_MAX_THUMBNAIL_BYTES, WW_MAP_MAX_THUMBNAIL_DIMENSION
//
// Every key is optional. A file that is not a JSON object of these keys with values of the right kind is
// an error logged with the file's name, and then the service counts as not configured (no address, no
// key), whatever the environment says: a half-read installation must not talk to a service. The key is
// never logged.
#include <cstddef>
#include <optional>
#include <string>

#include "engine/io/data_folder.hpp"

namespace eng::io {

inline constexpr const char* kServiceSettingsFile = "map_service.json";

struct ServiceSettings {
  std::string baseUrl;
  std::string apiKey;
  // Transport settings; unset ones keep the HTTP layer's own.
  std::optional<std::string> caBundle;
  std::optional<long long> connectTimeoutMs;
  std::optional<long long> stallTimeoutMs;
  std::optional<long long> timeoutMs;
  // Largest answers accepted, per kind of answer.
  std::size_t maxJsonBytes = 16u << 20;
  std::size_t maxTerrainBytes = 64u << 20;
  std::size_t maxThumbnailBytes = 4u << 20;
  int maxThumbnailDimension = 2048;
  // False after a malformed settings file.
  bool valid = true;

  bool configured() const { return valid && !baseUrl.empty() && !apiKey.empty(); }
};

// The settings file's path by the rules above; nothing without XDG_CONFIG_HOME (absolute) or HOME.
std::optional<Path> serviceSettingsPath(const EnvLookup& env = processEnv);

// Reads the file (when there is one) and the environment.
ServiceSettings loadServiceSettings(const EnvLookup& env = processEnv);

}  // namespace eng::io
