// The community service's deployment settings: the file under the configuration home, the environment
// over it, and a malformed file that turns the service off with an error naming the file but not the key.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/base/log.hpp"
#include "engine/io/service_settings.hpp"
#include "tests/engine/io/support.hpp"

namespace {

using eng::io::ServiceSettings;

// Replaces the process environment with a map, so the tests depend on no real variables. The
// lookup captures the fixture by pointer: it sees later changes to vars and must not outlive the
// test. A name that is not in the map reads as unset, which differs from set but empty.
class ServiceSettingsTest : public eng::io::test::TempFolder {
 protected:
  eng::io::EnvLookup env() {
    return [this](const char* name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
  // Writes where the loader looks when XDG_CONFIG_HOME is root/config, so a test must set that
  // variable for the file to be found. A failed ASSERT here leaves only this helper, not the
  // calling test.
  void writeSettings(const std::string& text) {
    const auto folder = root / "config" / "wwbattle";
    ASSERT_TRUE(eng::io::createFolder(folder));
    ASSERT_TRUE(eng::io::writeText(folder / "map_service.json", text));
  }
  std::map<std::string, std::string> vars;
};

TEST_F(ServiceSettingsTest, PathFollowsTheConfigurationHome) {
  vars = {{"HOME", "/home/player"}};
  EXPECT_EQ(eng::io::serviceSettingsPath(env()), eng::io::Path("/home/player/.config/wwbattle/map_service.json"));
  // A relative XDG_CONFIG_HOME is ignored and the path falls back to .config under HOME; an
  // absolute one wins over HOME.
  vars["XDG_CONFIG_HOME"] = "relative/ignored";
  EXPECT_EQ(eng::io::serviceSettingsPath(env()), eng::io::Path("/home/player/.config/wwbattle/map_service.json"));
  vars["XDG_CONFIG_HOME"] = "/etc/xdg-home";
  EXPECT_EQ(eng::io::serviceSettingsPath(env()), eng::io::Path("/etc/xdg-home/wwbattle/map_service.json"));
  vars.clear();
  // With neither variable there is no base folder, so the result is empty rather than a relative
  // path.
  EXPECT_FALSE(eng::io::serviceSettingsPath(env()));
}

TEST_F(ServiceSettingsTest, FileValuesAndEnvironmentOverThem) {
  vars = {{"XDG_CONFIG_HOME", (root / "config").string()}};
  writeSettings(R"({"base_url":"https://maps.example/gamedata/tavel/api","api_key":"file-key",
                    "stall_timeout_ms":5000,"max_thumbnail_bytes":1000,"max_thumbnail_dimension":512})");
  ServiceSettings s = eng::io::loadServiceSettings(env());
  EXPECT_TRUE(s.configured());
  EXPECT_EQ(s.baseUrl, "https://maps.example/gamedata/tavel/api");
  EXPECT_EQ(s.apiKey, "file-key");
  EXPECT_EQ(s.stallTimeoutMs, 5000);
  // Settings that the file leaves out keep their defaults: no connect timeout, and 16 << 20 =
  // 16777216 bytes for JSON.
  EXPECT_FALSE(s.connectTimeoutMs);
  EXPECT_EQ(s.maxThumbnailBytes, 1000u);
  EXPECT_EQ(s.maxThumbnailDimension, 512);
  EXPECT_EQ(s.maxJsonBytes, 16u << 20);

  vars["WW_MAP_SERVICE_KEY"] = "env-key";
  vars["WW_MAP_SERVICE_URL"] = "https://other.example/gamedata/tavel/api/";
  vars["WW_HTTP_STALL_TIMEOUT_MS"] = "700";
  // A bad variable costs only its own setting. The file gives no terrain limit either, so the
  // default of 64 << 20 = 67108864 bytes stays, while the other three variables still replace the
  // file's values or defaults.
  vars["WW_MAP_MAX_TERRAIN_BYTES"] = "-3";
  eng::LogCapture log;
  s = eng::io::loadServiceSettings(env());
  EXPECT_EQ(s.apiKey, "env-key");
  // The trailing slash is kept as given, so code that appends to the base URL has to cope with
  // both forms.
  EXPECT_EQ(s.baseUrl, "https://other.example/gamedata/tavel/api/");
  EXPECT_EQ(s.stallTimeoutMs, 700);
  EXPECT_EQ(s.maxTerrainBytes, 64u << 20);
  EXPECT_TRUE(log.contains("Ignoring WW_MAP_MAX_TERRAIN_BYTES: not a positive number"));
}

TEST_F(ServiceSettingsTest, NoFileAndNoEnvironmentIsNotConfigured) {
  vars = {{"XDG_CONFIG_HOME", (root / "config").string()}};
  EXPECT_FALSE(eng::io::loadServiceSettings(env()).configured());
  vars["WW_MAP_SERVICE_URL"] = "https://maps.example/gamedata/tavel/api";
  // A URL without a key is not enough; configured() turns true only once both are present.
  EXPECT_FALSE(eng::io::loadServiceSettings(env()).configured());
  vars["WW_MAP_SERVICE_KEY"] = "k";
  EXPECT_TRUE(eng::io::loadServiceSettings(env()).configured());
}

TEST_F(ServiceSettingsTest, MalformedFileTurnsTheServiceOff) {
  // The environment alone would configure the service, as the previous test shows. That makes the
  // empty result below meaningful: a malformed file also discards the variables instead of falling
  // back to them.
  vars = {{"XDG_CONFIG_HOME", (root / "config").string()},
          {"WW_MAP_SERVICE_URL", "https://maps.example/gamedata/tavel/api"},
          {"WW_MAP_SERVICE_KEY", "env-secret"}};
  const std::string file = (root / "config" / "wwbattle" / "map_service.json").string();
  // Each text is paired with the reason expected in the log. The last case is valid JSON with a
  // misspelt name, which is rejected rather than ignored so that the mistake gets noticed.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"api_key":"file-secret",)", "not JSON"},
      {R"(["api_key"])", "not a JSON object"},
      {R"({"api_key":"file-secret","base_url":7})", "key \"base_url\" has a value of the wrong kind"},
      {R"({"api_key":"file-secret","timeout_ms":-1})", "key \"timeout_ms\" has a value of the wrong kind"},
      {R"({"api_key":"file-secret","apikey":"x"})", "unknown key \"apikey\""},
  };
  for (const auto& [text, why] : cases) {
    writeSettings(text);
    eng::LogCapture log;
    ServiceSettings s = eng::io::loadServiceSettings(env());
    EXPECT_FALSE(s.configured()) << text;
    EXPECT_TRUE(s.baseUrl.empty() && s.apiKey.empty()) << text;
    ASSERT_EQ(log.lines().size(), 1u) << text;
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, "Map service settings '" + file + "' not used: " + why +
                                       "; the community service is not configured");
    // The file's key and the environment's key both contain "secret", so a single search proves
    // that neither leaked into the message.
    EXPECT_EQ(log.lines()[0].text.find("secret"), std::string::npos);
  }
}

}  // namespace
