// The download of a shared map into a local save against the loopback peer: the advert gate and its wait,
// the download lock, the files, index entry and count a download leaves, opening the save, and every
// refusal and write failure leaving the saves exactly as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "community/community_level_button.hpp"
#include "community/community_maps_manager.hpp"
#include "community/map_api_client.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/content/records.hpp"
#include "engine/io/files.hpp"
#include "engine/io/preferences.hpp"
#include "engine/net/http.hpp"
#include "engine/platform/adverts.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/localization_text.hpp"
#include "sandbox/community_map_download.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_default_level_objects.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "terrain/serialization.hpp"
#include "terrain/terrain_file_data.hpp"
#include "terrain/terrain_saving.hpp"
#include "tests/support/peer_server.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using SV = SavedValues;
using wwtest::Json;

const std::string kPlayer = "5e6f7a8b-1c2d-4e3f-9a0b-1c2d3e4f5a6b";
const std::string kUploader = "11111111-2222-4333-8444-555555555555";
const std::string kKey = "00000000-0000-4000-8000-000000000007";

std::string terrainBlob() {
  const auto blob = Vellacraft::Serialization::SerializeCompressed(Vellacraft::TerrainFileData{});
  return blob ? std::string(blob->begin(), blob->end()) : std::string();
}

std::string layoutText() {
  return JsonHelper::ToJson(std::vector<ItemData>{ItemData(0, {1, 2, 3}, {1, 1, 1}, {0, 90, 0}, 2, "")});
}

std::string sceneItem(const std::string& name, const std::string& extra = "") {
  return Json{{"_NameOfSave", name}, {"_SceneToLoad", "Scene_Sandbox"}, {"_FactionSandbox", 1},
              {"_CameraPositionX", 12.5}, {"_CameraPositionZ", -40}, {"_DayTime", 2}, {"_OwnerId", kUploader}}
             .dump()
             .insert(1, extra);
}

// Every file under the data folder with its bytes.
std::map<std::string, std::string> snapshot() {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(testing::sharedDataFolder(), ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      out[it->path().string()] = s.str();
    }
  return out;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MapDownloadTest : public wwtest::PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    SV::restoreStartValues();
    SV::pId = kPlayer;
    MapApiClient::Instance = nullptr;
    GameController::_I = nullptr;
    fs::remove_all(saves());
    fs::remove(index());
    eng::AppConfig cfg;
    cfg.contentRoot = WW_SOURCE_DIR "/content";
    cfg.dataFolder = testing::sharedDataFolder();
    app = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app->start());
    eng::Runtime& r = app->runtime();
    client = r.createObject("MapApiClient")->addComponent<MapApiClient>();
    eng::io::ServiceSettings s;
    s.baseUrl = peer.apiUrl();
    s.apiKey = peer.options().apiKey;
    client->configure(s);

    fake = &app->services().provide<eng::AdvertService>(std::make_unique<eng::FakeAdvertService>());
    ads = r.createObject("Ads")->addComponent<AdManager>();
    hub = r.createObject("Hub")->addComponent<GameController>();
    sandbox = r.createObject("Sandbox")->addComponent<SandboxController>();
    sandbox->_IsMenu = true;
    hub->_SandboxController = sandbox;
    scenes = r.createObject("Scenes")->addComponent<ScenesController>();
    hub->_ScenesController = scenes;
    app->step();
    fake->completeInitialization(eng::ConsentGeography::Other, 21);
    app->step();

    eng::Object* root = r.createObject("Map Browser");
    root->setActive(false);
    manager = root->addComponent<CommunityMapsManager>();
    manager->_LoadingAdOverlay = r.createObject("Overlay", root);
    eng::Object* o = r.createObject("Slot", root);
    slot = o->addComponent<CommunityLevelButton>();
    slot->nameText = o->addComponent<eng::UiText>();
    slot->_DownloadOrPlayButtonText = r.createObject("Caption", o)->addComponent<eng::UiText>();
    slot->_DownloadLocalizedText = word("Download", o);
    slot->_PlayLocalizedText = word("Play", o);
    manager->levelButtons.push_back(slot);
  }
  void TearDown() override {
    eng::io::setAtomicWriteFault({});
    app.reset();
    MapApiClient::Instance = nullptr;
    GameController::_I = nullptr;
    SV::restoreStartValues();
    fs::remove_all(saves());
    fs::remove(index());
    fs::remove(terrainFile("Ridge"));
  }

  static fs::path saves() { return testing::sharedDataFolder() / "Saves"; }
  static fs::path index() { return testing::sharedDataFolder() / "SceneData.txt"; }
  static fs::path terrainFile(const std::string& name) { return testing::sharedDataFolder() / (name + "TERRAIN.txt"); }

  LocalizationText* word(const std::string& english, eng::Object* parent) {
    auto* w = app->runtime().createObject("Word", parent)->addComponent<LocalizationText>();
    w->_EnglishText = english;
    return w;
  }

  void seedMap(const std::string& scene, const std::string& layout = layoutText(),
               const std::string& terrain = terrainBlob()) {
    wwtest::SeedMap m;
    m.mapKey = kKey;
    m.name = "Ridge";
    m.playerId = kUploader;
    m.sceneItem = scene;
    m.jsonLayout = layout;
    m.terrain = terrain;
    peer.seed(m);
  }

  // Opens the browser on its (seeded) first page.
  void open() {
    manager->object().setActive(true);
    app->step();
    ASSERT_TRUE(runUntil([&] { return !manager->isLoading; }));
  }

  bool runUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      eng::net::httpService()->waitForActivity(std::chrono::milliseconds(20));
      app->step();
    }
    return true;
  }
  // Runs the download routine itself to its end.
  void download() {
    if (!manager->object().activeSelf()) open();
    const eng::RoutineId id = manager->startRoutine(sandbox->DownloadCommunityMap(kKey));
    ASSERT_TRUE(runUntil([&] { return !manager->isRoutineRunning(id); }));
  }
  size_t requests(const std::string& endpoint) const {
    size_t n = 0;
    for (const Json& e : peer.journal())
      if (e.value("path", "") == "/gamedata/tavel/api/" + endpoint) ++n;
    return n;
  }
  std::vector<std::string> infoLines() const {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
      if (line.level == eng::LogLevel::Info && line.text.rfind("CESTA", 0) != 0) out.push_back(line.text);
    return out;
  }
  bool loggedError(const std::string& start) const {
    for (const auto& line : log.lines())
      if (line.level == eng::LogLevel::Error && line.text.rfind(start, 0) == 0) return true;
    return false;
  }

  eng::LogCapture log;
  std::unique_ptr<eng::App> app;
  MapApiClient* client = nullptr;
  eng::FakeAdvertService* fake = nullptr;
  AdManager* ads = nullptr;
  GameController* hub = nullptr;
  SandboxController* sandbox = nullptr;
  ScenesController* scenes = nullptr;
  CommunityMapsManager* manager = nullptr;
  CommunityLevelButton* slot = nullptr;
};

TEST_F(MapDownloadTest, ADownloadWritesBothFilesTheIndexAndTheCountAndPlayOpensIt) {
  const std::string terrain = terrainBlob();
  ASSERT_FALSE(terrain.empty());
  seedMap(sceneItem("Ridge"));
  fake->setLoaded(eng::AdKind::Interstitial, true);
  open();
  ASSERT_EQ(slot->nameText->text, "Ridge");
  EXPECT_EQ(slot->_DownloadOrPlayButtonText->text, "Download");
  log.clear();

  slot->OnDownloadClicked();
  slot->OnDownloadClicked();  // inside the lock: ignored
  EXPECT_EQ(fake->shows(eng::AdKind::Interstitial), 1);
  const float from = eng::Time::unscaledTime();
  ASSERT_TRUE(runUntil([&] { return SV::_SandboxMapsDownloaded == 1; }));
  ASSERT_TRUE(runUntil([&] { return slot->_DownloadOrPlayButtonText->text == "Play"; }));
  EXPECT_LT(eng::Time::unscaledTime() - from, 1.2f) << "the caption turns within about a second";
  EXPECT_EQ(requests("get_map.php"), 1u) << "two presses inside the lock start one download";

  const fs::path layoutPath = saves() / "Ridge.txt";
  EXPECT_EQ(readFile(layoutPath), layoutText());
  EXPECT_EQ(readFile(terrainFile("Ridge")), terrain);
  ASSERT_EQ(sandbox->_SceneDataList.size(), 1u);
  EXPECT_EQ(sandbox->_SceneDataList[0]._OwnerId, kUploader);
  const auto stored = ReadSceneIndex(readFile(index()));
  ASSERT_TRUE(stored && stored->size() == 1u);
  EXPECT_EQ((*stored)[0]._NameOfSave, "Ridge");
  EXPECT_EQ(infoLines(), (std::vector<std::string>{
                             "Stahuji komunitní mapu: " + kKey,
                             "Stahuji mapu pod jménem savu: Ridge",
                             "Terrain stažen (" + std::to_string(terrain.size()) + " B)",
                             "Uložen layout: " + layoutPath.string(),
                             "Terrain uložen jako: RidgeTERRAIN",
                             "🎉 Komunitní mapa stažena a přidána mezi savy: Ridge",
                         }));

  // Play opens the save with what it was shared with; it stays the uploader's.
  for (int i = 0; i < 120; ++i) app->step();  // the lock frees
  slot->OnDownloadClicked();
  EXPECT_EQ(requests("get_map.php"), 1u) << "a local save of the name opens, no second download";
  EXPECT_EQ(scenes->_SceneIwillLoad, "Scene_Sandbox");
  EXPECT_EQ(SV::_LoadSandboxScene, "Ridge");
  EXPECT_EQ(SV::ActualOpenedLevelOwnerId, kUploader);
  EXPECT_EQ(SV::_FactionSandbox, 1);
  EXPECT_FLOAT_EQ(SV::_CameraPositionX, 12.5f);
  EXPECT_FLOAT_EQ(SV::_CameraPositionZ, -40.0f);

  eng::Object* publish = app->runtime().createObject("Publish");
  manager->_PublishButton = publish;
  manager->object().setActive(false);
  manager->object().setActive(true);
  EXPECT_FALSE(publish->activeSelf()) << "a downloaded map is not the player's to publish";
}

TEST_F(MapDownloadTest, WithoutAReadyAdvertTheBrowserWaitsChecksTwiceASecondAndGivesUpAfterTenSeconds) {
  seedMap(sceneItem("Ridge"));
  open();
  slot->OnDownloadClicked();
  EXPECT_TRUE(manager->_LoadingAd);
  EXPECT_TRUE(manager->_LoadingAdOverlay->activeSelf());
  EXPECT_EQ(manager->_actualLoadingMapKey, kKey);
  EXPECT_GE(fake->loads(eng::AdKind::Interstitial), 1);

  // Ready after 1.2 s: the next check, within half a second, starts the download.
  const float start = eng::Time::unscaledTime();
  while (eng::Time::unscaledTime() - start < 1.2f) app->step();
  EXPECT_EQ(requests("get_map.php"), 0u);
  fake->setLoaded(eng::AdKind::Interstitial, true);
  while (manager->_LoadingAd) app->step();
  EXPECT_LE(eng::Time::unscaledTime() - start, 1.75f);
  EXPECT_FALSE(manager->_LoadingAdOverlay->activeSelf());
  EXPECT_EQ(fake->shows(eng::AdKind::Interstitial), 1);
  ASSERT_TRUE(runUntil([&] { return SV::_SandboxMapsDownloaded == 1; }));

  // No advert at all: the wait ends after 10 s with nothing.
  fs::remove_all(saves());
  sandbox->_SceneDataList.clear();
  while (manager->_DownloadButtonsNotWorkingTimer > 0) app->step();
  const size_t asked = requests("get_map.php");
  slot->OnDownloadClicked();
  ASSERT_TRUE(manager->_LoadingAd);
  const float waitFrom = eng::Time::unscaledTime();
  while (manager->_LoadingAd && eng::Time::unscaledTime() - waitFrom < 12) app->step();
  EXPECT_FALSE(manager->_LoadingAd);
  EXPECT_NEAR(eng::Time::unscaledTime() - waitFrom, 10.0f, 0.1f);
  EXPECT_FALSE(manager->_LoadingAdOverlay->activeSelf());
  for (int i = 0; i < 30; ++i) app->step();
  EXPECT_EQ(requests("get_map.php"), asked);
  EXPECT_EQ(SV::_SandboxMapsDownloaded, 1);
}

// Each refusal leaves the saves byte-identical, an earlier download of the same name included.
TEST_F(MapDownloadTest, EveryRefusalLeavesTheSavesAsTheyWereAndCountsNothing) {
  seedMap(sceneItem("Ridge"));
  download();
  ASSERT_EQ(SV::_SandboxMapsDownloaded, 1);

  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"a slash", [&] { seedMap(sceneItem("../Ridge")); }, "DownloadCommunityMap refused: "},
      {"a backslash", [&] { seedMap(sceneItem("a\\b")); }, "DownloadCommunityMap refused: "},
      {"the auto-save's name", [&] { seedMap(sceneItem("AutoSave")); }, "DownloadCommunityMap refused: "},
      {"a blank name", [&] { seedMap(sceneItem("  ")); }, "DownloadCommunityMap refused: "},
      {"a control character", [&] { seedMap(sceneItem("Ri\ndge")); }, "DownloadCommunityMap refused: "},
      {"a name too long for its files", [&] { seedMap(sceneItem(std::string(250, 'r'))); },
       "DownloadCommunityMap refused: "},
      {"an unknown scene",
       [&] {
         Json s = Json::parse(sceneItem("Ridge"));
         s["_SceneToLoad"] = "Scene_Menu";
         seedMap(s.dump());
       },
       "DownloadCommunityMap refused: "},
      {"a scene record that is not one", [&] { seedMap("[1,2]"); }, "DownloadCommunityMap refused: "},
      {"GetMap failing",
       [&] { peer.script(Json{{"get_map.php", {{"*", {{"status", 500}, {"body", "oops"}}}}}}); }, "GetMap failed: "},
      {"GetMap without a map",
       [&] { peer.script(Json{{"get_map.php", {{"*", {{"body", R"({"ok":true,"error":""})"}}}}}}); },
       "GetMap failed: "},
      {"the terrain failing",
       [&] { peer.script(Json{{"get_terrain.php", {{"*", {{"status", 404}, {"body", "{}"}}}}}}); },
       "DownloadTerrain failed: "},
      {"an empty terrain",
       [&] {
         peer.script(Json{{"get_terrain.php", {{"*", {{"body", ""}, {"content_type", "application/octet-stream"}}}}}});
       },
       "DownloadTerrain failed: "},
      {"a terrain that does not decode", [&] { seedMap(sceneItem("Ridge"), layoutText(), "not a terrain"); },
       "DownloadTerrain failed: "},
      {"a layout that does not parse", [&] { seedMap(sceneItem("Ridge"), "{\"Items\":[{]"); },
       "DownloadCommunityMap refused: the layout"},
      {"the player's own save of the name",
       [&] {
         sandbox->_SceneDataList[0]._OwnerId = kPlayer;
         seedMap(sceneItem("Ridge"));
       },
       "DownloadCommunityMap refused: the player's own save"},
      {"a save of the name with no owner",
       [&] {
         sandbox->_SceneDataList[0]._OwnerId = " ";
         seedMap(sceneItem("Ridge"));
       },
       "DownloadCommunityMap refused: the player's own save"},
  };
  const std::vector<SceneData> list = sandbox->_SceneDataList;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer.script(Json::object());
    sandbox->_SceneDataList = list;
    const auto before = snapshot();
    seedMap(sceneItem("Ridge"));  // a map that would pass, unless the case changes it
    c.arrange();
    log.clear();
    download();
    EXPECT_TRUE(loggedError(c.logged));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(SV::_SandboxMapsDownloaded, 1);
    EXPECT_FALSE(sandbox->NameExistsInSceneData("a\\b"));
  }
  // An earlier download of the name by someone else is replaced.
  peer.script(Json::object());
  sandbox->_SceneDataList = list;
  seedMap(sceneItem("Ridge", R"("_BriefingText":"second",)"));
  download();
  EXPECT_EQ(SV::_SandboxMapsDownloaded, 2);
  EXPECT_EQ(sandbox->ReturnFromSceneDataManagerBySaveName("Ridge")._BriefingText, "second");
  EXPECT_EQ(sandbox->_SceneDataList.size(), 1u);
}

TEST_F(MapDownloadTest, OutOfRangeValuesArriveClampedInTheIndexAndInPlaysHandOver) {
  seedMap(Json{{"_NameOfSave", "Ridge"}, {"_SceneToLoad", "Scene_Sandbox"}, {"_FactionSandbox", 7},
               {"_CameraPositionX", 1e9}, {"_CameraPositionZ", -50000}, {"_DayTime", 9}, {"_RainLevel", -3},
               {"_FogLevel", 40}, {"_SnowLevel", 5}, {"_EnemyAICommand", -1}, {"_OwnerId", kUploader}}
              .dump());
  download();
  const auto stored = ReadSceneIndex(readFile(index()));
  ASSERT_TRUE(stored && stored->size() == 1u);
  const SceneData& d = (*stored)[0];
  EXPECT_EQ(d._FactionSandbox, 1);
  EXPECT_EQ(d._DayTime, 3);
  EXPECT_EQ(d._RainLevel, 0);
  EXPECT_EQ(d._FogLevel, 4);
  EXPECT_EQ(d._SnowLevel, 4);
  EXPECT_EQ(d._EnemyAICommand, 0);
  EXPECT_FLOAT_EQ(d._CameraPositionX, 10000);
  EXPECT_FLOAT_EQ(d._CameraPositionZ, -10000);

  // A record that reached the index some other way is clamped when handed over too, non-finite included.
  sandbox->_SceneDataList[0]._CameraPositionX = std::numeric_limits<float>::quiet_NaN();
  sandbox->_SceneDataList[0]._CameraPositionZ = -std::numeric_limits<float>::infinity();
  sandbox->_SceneDataList[0]._FactionSandbox = -4;
  slot->LoadPress("Ridge");
  EXPECT_EQ(SV::_FactionSandbox, 0);
  EXPECT_EQ(SV::_CameraPositionX, 0);
  EXPECT_EQ(SV::_CameraPositionZ, 0);
  EXPECT_EQ(scenes->_SceneIwillLoad, "Scene_Sandbox");

  // Play refuses a save whose scene is not a sandbox map scene, or one the index does not hold.
  scenes->_SceneIwillLoad.clear();
  SV::_LoadSandboxScene.clear();
  sandbox->_SceneDataList[0]._SceneToLoad = "Scene_Menu";
  slot->LoadPress("Ridge");
  slot->LoadPress("Nowhere");
  EXPECT_EQ(scenes->_SceneIwillLoad, "");
  EXPECT_EQ(SV::_LoadSandboxScene, "");
}

// A write failing at any step leaves no half-replaced save: the earlier download stays whole.
TEST_F(MapDownloadTest, AWriteFailureAtAnyStepLeavesTheEarlierSaveWhole) {
  seedMap(sceneItem("Ridge", R"("_BriefingText":"first",)"), layoutText(), terrainBlob());
  download();
  ASSERT_EQ(SV::_SandboxMapsDownloaded, 1);
  const std::vector<SceneData> list = sandbox->_SceneDataList;
  const std::string otherLayout = JsonHelper::ToJson(std::vector<ItemData>{});
  seedMap(sceneItem("Ridge", R"("_BriefingText":"second",)"), otherLayout, terrainBlob());

  struct Case {
    const char* what;
    std::string target;  // file name the fault hits
    eng::io::AtomicWriteStep step;
  };
  const std::vector<Case> cases = {
      {"the terrain's temporary", "RidgeTERRAIN.txt", eng::io::AtomicWriteStep::Write},
      {"the layout's temporary", "Ridge.txt", eng::io::AtomicWriteStep::Open},
      {"the layout's rename, after the terrain's", "Ridge.txt", eng::io::AtomicWriteStep::Rename},
      {"the index", "SceneData.txt", eng::io::AtomicWriteStep::Rename},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = snapshot();
    eng::io::setAtomicWriteFault([&](eng::io::AtomicWriteStep step, const eng::io::Path& target) {
      return step == c.step && target.filename() == c.target;
    });
    log.clear();
    download();
    eng::io::setAtomicWriteFault({});
    EXPECT_TRUE(loggedError("DownloadCommunityMap failed: "));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(SV::_SandboxMapsDownloaded, 1);
    EXPECT_EQ(sandbox->ReturnFromSceneDataManagerBySaveName("Ridge")._BriefingText, "first");
  }
}

TEST(CommunityDownloadChecks, NamesAndClamps) {
  using namespace community_download;
  EXPECT_TRUE(IsDownloadableSaveName("Ridge 2"));
  EXPECT_TRUE(IsDownloadableSaveName(std::string(244, 'x')));
  for (const std::string& bad : {std::string(), std::string(" \t"), std::string("a/b"), std::string("a\\b"),
                                std::string("AutoSave"), std::string("a\x7f"), std::string("a\0b", 3),
                                std::string(245, 'x')})
    EXPECT_FALSE(IsDownloadableSaveName(bad)) << bad;

  SceneData r;
  r._CameraPositionX = std::numeric_limits<float>::infinity();
  r._CameraPositionZ = 9999.5f;
  r._RainLevel = 4;
  const SceneData c = Clamped(r);
  EXPECT_EQ(c._CameraPositionX, 0);
  EXPECT_EQ(c._CameraPositionZ, 9999.5f);
  EXPECT_EQ(c._RainLevel, 4);
}

// The shipped sandbox scene: its browser downloads a map behind the desktop's advert, Play opens the save
// in the sandbox scene with its terrain and its items (a record naming no catalogue entry and one with a
// position no float holds skipped), and the opened save is not the player's to publish.
TEST(MapDownloadContent, TheSandboxDownloadsAMapAndPlayOpensItWithItsTerrain) {
  wwtest::PeerServer peer;
  ASSERT_EQ(peer.start(), "");
  registerGameTypes();
  SV::restoreStartValues();
  SV::pId = kPlayer;
  MapApiClient::Instance = nullptr;
  GameController::_I = nullptr;
  const std::string name = "Shared Ridge";
  fs::remove(testing::sharedDataFolder() / "SceneData.txt");
  eng::LogCapture log;
  eng::AppConfig cfg;
  cfg.contentRoot = WW_SOURCE_DIR "/content";
  cfg.contentOptions.strict = true;
  cfg.firstScene = "Scene_Sandbox";
  cfg.dataFolder = testing::sharedDataFolder();
  cfg.playServices = true;
  eng::App app(cfg);
  ASSERT_TRUE(app.start());
  for (int i = 0; i < 5; ++i) app.step();
  ASSERT_TRUE(MapApiClient::Instance && GameController::_I && GameController::_I->_SandboxController);
  eng::io::ServiceSettings settings;
  settings.baseUrl = peer.apiUrl();
  settings.apiKey = peer.options().apiKey;
  MapApiClient::Instance->configure(settings);
  // The map's own objects are there in the fresh scene and do not come back when a save is opened.
  size_t freshItems = 0;
  for (const Item* item : eng::findObjectsOfType<Item>())
    if (!item->object().parent() || !item->object().parent()->getComponent<SandboxDefaultLevelObjects>()) ++freshItems;

  // The scene's own terrain, as an uploader's would be.
  SandboxController* sandbox = GameController::_I->_SandboxController.get();
  ASSERT_TRUE(sandbox->_TerrainSaving);
  ASSERT_TRUE(sandbox->_TerrainSaving->OnSave("Seed"));
  const std::string terrain = readFile(testing::sharedDataFolder() / "SeedTERRAIN.txt");
  fs::remove(testing::sharedDataFolder() / "SeedTERRAIN.txt");
  ASSERT_FALSE(terrain.empty());
  const std::string crate = R"({"_IndexOfSandboxItem":0,"_PositionX":3,"_PositionY":1,"_PositionZ":4,)"
                            R"("_ScaleX":1,"_ScaleY":1,"_ScaleZ":1,"_Faction":2})";
  const std::string layout = R"({"Items":[{"_IndexOfSandboxItem":99999,"_Faction":2},)"
                             R"({"_IndexOfSandboxItem":0,"_PositionX":1e300,"_ScaleX":1,"_Faction":2},)" +
                             crate + "]}";
  wwtest::SeedMap m;
  m.mapKey = kKey;
  m.name = name;
  m.playerId = kUploader;
  m.sceneItem = Json{{"_NameOfSave", name}, {"_SceneToLoad", "Scene_Sandbox"}, {"_FactionSandbox", 1},
                     {"_CameraPositionX", 30}, {"_CameraPositionZ", -20}, {"_OwnerId", kUploader}}
                    .dump();
  m.jsonLayout = layout;
  m.terrain = terrain;
  peer.seed(m);

  const auto runUntil = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      eng::net::httpService()->waitForActivity(std::chrono::milliseconds(10));
      app.step();
    }
    return true;
  };
  const auto pressIn = [&](eng::Object* root, const char* button) {
    eng::Object* found = nullptr;
    std::function<void(eng::Object*)> walk = [&](eng::Object* o) {
      if (!found && o->name() == button && o->getComponent<eng::UiButton>()) found = o;
      for (size_t i = 0; i < o->childCount(); ++i) walk(o->child(i));
    };
    walk(root);
    ASSERT_TRUE(found && found->activeInHierarchy()) << button;
    found->getComponent<eng::UiButton>()->click();
  };

  eng::findByName("Maps Button")->getComponent<eng::UiButton>()->click();
  CommunityMapsManager* browser = eng::findObjectOfType<CommunityMapsManager>();
  ASSERT_TRUE(browser && browser->_AdManager) << "the scene has an advert manager";
  app.step();  // the first page is asked for on the browser's first frame
  ASSERT_TRUE(runUntil([&] { return !browser->isLoading; }));
  CommunityLevelButton* slot = browser->levelButtons[0].get();
  ASSERT_EQ(slot->nameText->text, name);
  ASSERT_TRUE(runUntil([&] { return browser->_AdManager->CanShowInterstitialAd(); }));
  pressIn(&slot->object(), "Download Button");
  ASSERT_TRUE(runUntil([&] { return SV::_SandboxMapsDownloaded == 1; }));
  EXPECT_EQ(readFile(testing::sharedDataFolder() / "Saves" / (name + ".txt")), layout);
  EXPECT_EQ(readFile(testing::sharedDataFolder() / (name + "TERRAIN.txt")), terrain);
  ASSERT_TRUE(runUntil([&] { return slot->_DownloadOrPlayButtonText->text == slot->_PlayLocalizedText->GetLocalizedWord(); }));

  // Play: the scene loads again with the save.
  for (int i = 0; i < 100; ++i) app.step();  // the download lock frees
  pressIn(&slot->object(), "Download Button");
  EXPECT_EQ(SV::_LoadSandboxScene, name);
  EXPECT_EQ(SV::_FactionSandbox, 1);
  EXPECT_EQ(SV::_CameraPositionX, 30);
  ASSERT_TRUE(runUntil([&] { return log.contains("Actual Loaded level ownership : " + kUploader); }));
  for (int i = 0; i < 5; ++i) app.step();
  EXPECT_EQ(SV::ActualOpenedLevelOwnerId, kUploader);
  EXPECT_TRUE(log.contains("CESTA : " + (testing::sharedDataFolder() / (name + "TERRAIN.txt")).string()));
  for (const auto& line : log.lines()) EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
  const auto warned = [&](const std::string& part) {
    for (const auto& line : log.lines())
      if (line.level == eng::LogLevel::Warning && line.text.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(warned("names catalogue entry 99999"));
  EXPECT_TRUE(warned("record 1 of"));
  EXPECT_EQ(eng::findObjectsOfType<Item>().size(), freshItems + 1) << "only the whole record is placed";

  eng::findByName("Maps Button")->getComponent<eng::UiButton>()->click();
  CommunityMapsManager* again = eng::findObjectOfType<CommunityMapsManager>();
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->_PublishButton->activeSelf()) << "a downloaded map is not the player's to publish";

  fs::remove_all(testing::sharedDataFolder() / "Saves");
  fs::remove(testing::sharedDataFolder() / "SceneData.txt");
  fs::remove(testing::sharedDataFolder() / (name + "TERRAIN.txt"));
  MapApiClient::Instance = nullptr;
  GameController::_I = nullptr;
  SV::restoreStartValues();
}

}  // namespace
}  // namespace game
