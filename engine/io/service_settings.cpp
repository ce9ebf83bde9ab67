/*
 * Builds the settings in layers: the struct's defaults, then the JSON file, then environment
 * variables on top. The two sources differ in strictness: one bad key in the file discards
 * everything and skips the environment, while a bad number in a variable is only warned about and
 * leaves the earlier value. All variables are read through the EnvLookup passed in, including
 * those that locate the file.
 */
#include "engine/io/service_settings.hpp"

#include <charconv>
#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"
#include "engine/io/files.hpp"

namespace eng::io {

namespace {

// An empty variable counts as unset, so it cannot blank out a value from the file.
std::optional<std::string> nonEmpty(const EnvLookup& env, const char* name) {
  if (!env) return std::nullopt;
  auto value = env(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// Accepts plain digits only: "15000" gives 15000, while "15s", "+5", "0" and a number too large
// for long long give nothing.
std::optional<long long> positiveNumber(std::string_view text) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v <= 0) return std::nullopt;
  return v;
}

// Reads the file's keys into `s`; the reason on failure.
std::string readFile(const std::string& content, ServiceSettings& s) {
  nlohmann::json j = nlohmann::json::parse(content, nullptr, false);
  if (j.is_discarded()) return "not JSON";
  if (!j.is_object()) return "not a JSON object";
  // Keys are stored as they are met, so `s` may be half filled when an error is returned; the
  // caller must then discard it.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const nlohmann::json& v = it.value();
    auto textOf = [&](std::string& out) {
      if (!v.is_string()) return false;
      out = v.get<std::string>();
      return true;
    };
    // Zero, negatives and floating-point forms such as 15000.0 are refused. `store` runs only for
    // accepted values.
    auto number = [&](auto&& store) {
      if (!v.is_number_integer() || v.get<long long>() <= 0) return false;
      store(v.get<long long>());
      return true;
    };
    bool ok = true;
    if (k == "base_url") ok = textOf(s.baseUrl);
    else if (k == "api_key") ok = textOf(s.apiKey);
    else if (k == "ca_bundle") {
      // Read into a local first, so the optional stays unset when the value is not a string.
      std::string bundle;
      ok = textOf(bundle);
      if (ok) s.caBundle = bundle;
    }
    else if (k == "connect_timeout_ms") ok = number([&](long long n) { s.connectTimeoutMs = n; });
    else if (k == "stall_timeout_ms") ok = number([&](long long n) { s.stallTimeoutMs = n; });
    else if (k == "timeout_ms") ok = number([&](long long n) { s.timeoutMs = n; });
    else if (k == "max_json_bytes") ok = number([&](long long n) { s.maxJsonBytes = static_cast<std::size_t>(n); });
    else if (k == "max_terrain_bytes") ok = number([&](long long n) { s.maxTerrainBytes = static_cast<std::size_t>(n); });
    else if (k == "max_thumbnail_bytes") ok = number([&](long long n) { s.maxThumbnailBytes = static_cast<std::size_t>(n); });
    else if (k == "max_thumbnail_dimension")
      ok = number([&](long long n) { s.maxThumbnailDimension = static_cast<int>(std::min<long long>(n, 1 << 16)); });
    else return "unknown key \"" + k + "\"";
    // Names the key but not its value, because this text is logged and the value could be the
    // access key.
    if (!ok) return "key \"" + k + "\" has a value of the wrong kind";
  }
  return {};
}

void readEnvironment(const EnvLookup& env, ServiceSettings& s) {
  if (auto v = nonEmpty(env, "WW_MAP_SERVICE_URL")) s.baseUrl = *v;
  if (auto v = nonEmpty(env, "WW_MAP_SERVICE_KEY")) s.apiKey = *v;
  if (auto v = nonEmpty(env, "WW_HTTP_CA_BUNDLE")) s.caBundle = *v;
  auto number = [&](const char* name, auto&& store) {
    auto v = nonEmpty(env, name);
    // An unset variable is passed over silently; only one with unusable text earns the warning.
    if (!v) return;
    if (auto n = positiveNumber(*v)) store(*n);
    else log::warn(std::string("Ignoring ") + name + ": not a positive number");
  };
  number("WW_HTTP_CONNECT_TIMEOUT_MS", [&](long long n) { s.connectTimeoutMs = n; });
  number("WW_HTTP_STALL_TIMEOUT_MS", [&](long long n) { s.stallTimeoutMs = n; });
  number("WW_HTTP_TIMEOUT_MS", [&](long long n) { s.timeoutMs = n; });
  number("WW_MAP_MAX_JSON_BYTES", [&](long long n) { s.maxJsonBytes = static_cast<std::size_t>(n); });
  number("WW_MAP_MAX_TERRAIN_BYTES", [&](long long n) { s.maxTerrainBytes = static_cast<std::size_t>(n); });
  number("WW_MAP_MAX_THUMBNAIL_BYTES", [&](long long n) { s.maxThumbnailBytes = static_cast<std::size_t>(n); });
  // Capped while still a long long, so the cast to int cannot overflow: 100000 becomes 65536. The
  // file's key has the same cap.
  number("WW_MAP_MAX_THUMBNAIL_DIMENSION",
         [&](long long n) { s.maxThumbnailDimension = static_cast<int>(std::min<long long>(n, 1 << 16)); });
}

}  // namespace

std::optional<Path> serviceSettingsPath(const EnvLookup& env) {
  // A relative XDG_CONFIG_HOME is ignored and the lookup falls through to HOME.
  if (auto xdg = nonEmpty(env, "XDG_CONFIG_HOME"); xdg && Path(*xdg).is_absolute())
    return (Path(*xdg) / kDataFolderName / kServiceSettingsFile).lexically_normal();
  if (auto home = nonEmpty(env, "HOME"))
    return (Path(*home) / ".config" / kDataFolderName / kServiceSettingsFile).lexically_normal();
  return std::nullopt;
}

ServiceSettings loadServiceSettings(const EnvLookup& env) {
  ServiceSettings s;
  if (auto path = serviceSettingsPath(env); path && isFile(*path)) {
    // Empty means success. A failed read leaves its reason here, and otherwise readFile() supplies
    // the result.
    std::string why;
    auto text = readText(*path, &why);
    if (text) why = readFile(*text, s);
    if (!why.empty()) {
      log::error("Map service settings '" + path->string() + "' not used: " + why +
                 "; the community service is not configured");
      // A fresh object drops whatever readFile() had already stored, and `valid` keeps
      // configured() false.
      ServiceSettings off;
      off.valid = false;
      return off;
    }
  }
  readEnvironment(env, s);
  return s;
}

}  // namespace eng::io
