// The upload of the opened sandbox scene against the loopback peer: the four requests and what each carries,
// every way an upload fails (and what it then leaves unsent), the owner check, the dialog's thumbnail and
// upload button, and the copy of the thumbnail picture.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "community/community_map_uploader.hpp"
#include "community/map_api_client.hpp"
#include "community/upload_community_map_menu_manager.hpp"
#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/net/http.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/jpeg.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/scene_data.hpp"
#include "terrain/serialization.hpp"
#include "terrain/terrain_setter.hpp"
#include "tests/support/peer_server.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game {
namespace {

using SV = SavedValues;
using wwtest::Json;
using wwtest::PeerServer;

// Stands both for the player and for the owner of the opened level in SetUp, so the owner check
// passes unless a test swaps in kUploader.
const std::string kPlayer = "5e6f7a8b-1c2d-4e3f-9a0b-1c2d3e4f5a6b";
const std::string kUploader = "11111111-2222-4333-8444-555555555555";
// The alpha of 0.5 is deliberate: captures are expected to come out with alpha 1, which an opaque
// sky could not show.
const eng::Color kSky{0.2f, 0.4f, 0.6f, 0.5f};

// Heights run from 0 at the origin to 0.01 * (16 + 32) = 0.48 at the far corner. x and z weigh
// differently, so the grid is not symmetric.
eng::TerrainData smallTerrain() {
  eng::TerrainData d;
  d.setHeightmapResolution(17);
  d.setSize({40, 10, 40});
  eng::HeightGrid h(17, 17);
  for (int z = 0; z < 17; ++z)
    for (int x = 0; x < 17; ++x) h.at(z, x) = 0.01f * static_cast<float>(x + 2 * z);
  d.setHeights(0, 0, h);
  return d;
}

// Wires a dialog and its uploader to a real App and to the loopback peer of the base class. The
// saved values and the two singletons are static and outlive a test, so they are reset both before
// and after each one.
class MapUploadTest : public wwtest::PeerTest {
 protected:
  // The base SetUp comes first because the service settings below read the peer's address and key.
  // The statics are reset before the app starts, so nothing created here sees a value from an
  // earlier test.
  void SetUp() override {
    PeerTest::SetUp();
    SV::restoreStartValues();
    SV::pId = kPlayer;
    SV::ActualOpenedLevelOwnerId = kPlayer;
    MapApiClient::Instance = nullptr;
    GameController::_I = nullptr;
    eng::AppConfig cfg;
    cfg.contentRoot = WW_SOURCE_DIR "/content";
    cfg.dataFolder = testing::sharedDataFolder();
    app = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app->start());
    eng::Runtime& r = app->runtime();
    eng::io::ServiceSettings s;
    s.baseUrl = peer.apiUrl();
    s.apiKey = peer.options().apiKey;
    r.createObject("MapApiClient")->addComponent<MapApiClient>()->configure(s);

    hub = r.createObject("Hub")->addComponent<GameController>();
    sandbox = r.createObject("Sandbox")->addComponent<SandboxController>();
    sandbox->_IsMenu = true;
    hub->_SandboxController = sandbox;
    eng::Object* cameraObject = r.createObject("RTS Camera");
    camera = cameraObject->addComponent<eng::Camera>();
    camera->background = kSky;
    hub->_CameraControls = cameraObject->addComponent<CameraControls>();

    eng::Object* ground = eng::createTerrainObject(r, smallTerrain(), 10, "Terrain", nullptr);
    setter = r.createObject("TerrainSetter")->addComponent<Vellacraft::TerrainSetter>();
    setter->_Terrain = ground->getComponent<eng::Terrain>();

    eng::Object* root = r.createObject("Upload Dialog");
    // The dialog stays inactive while its references are filled in. Its opening work therefore
    // runs first in open(), when the image, texts, button and panels are all set.
    root->setActive(false);
    dialog = root->addComponent<UploadCommunityMapMenuManager>();
    uploader = root->addComponent<CommunityMapUploader>();
    dialog->_CommunityMapUploader = uploader;
    // Dialog and uploader share one image here, and one name and one author text below. What the
    // dialog captures or a test types is therefore exactly what the uploader sends.
    dialog->_Thumbnail = uploader->_Thumbnail = r.createObject("Thumbnail", root)->addComponent<eng::UiImage>();
    dialog->_MapNameText = uploader->mapNameText = r.createObject("Name", root)->addComponent<eng::UiText>();
    dialog->_AuthorNameText = uploader->authorText = r.createObject("Author", root)->addComponent<eng::UiText>();
    dialog->_UploadButton = r.createObject("Upload Button", root)->addComponent<eng::UiButton>();
    dialog->_UploadButtonBlocker = r.createObject("Blocker", root);
    uploader->_UploadingMapCanvas = r.createObject("Uploading", root);
    uploader->_UploadingFailedCanvas = r.createObject("Failed", root);
    uploader->_UploadingSuccessfulCanvas = r.createObject("Done", root);
    app->step();
  }
  void TearDown() override {
    // The app goes first and takes its objects along; only then are the static pointers to them
    // cleared.
    app.reset();
    MapApiClient::Instance = nullptr;
    GameController::_I = nullptr;
    SV::restoreStartValues();
  }

  // Switching off before switching on makes each call a real opening, even when the dialog is
  // already open. The texts are set beforehand so that the opening already finds them.
  void open(const std::string& name = "Ridge", const std::string& author = "Tom") {
    dialog->_MapNameText->text = name;
    dialog->_AuthorNameText->text = author;
    dialog->object().setActive(false);
    dialog->object().setActive(true);
  }
  // Steps frames until the condition holds. The limit is wall-clock time because the requests
  // really travel over the loopback; each round waits up to 20 ms for network activity and then
  // runs one frame. A timeout only returns false, so callers have to assert the result.
  bool runUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      eng::net::httpService()->waitForActivity(std::chrono::milliseconds(20));
      app->step();
    }
    return true;
  }
  // Presses upload and runs until the upload ended.
  void upload() {
    // If the press is refused at once, isUploading() is already false and no frame is run. A
    // failed ASSERT here leaves only this helper, not the calling test.
    uploader->OnUploadMap();
    ASSERT_TRUE(runUntil([&] { return !uploader->isUploading(); }));
  }
  // Lists the script names of all requests journaled so far, not just those of the last upload.
  // The prefix is cut off by its length without being compared, so every journaled path must be at
  // least that long.
  std::vector<std::string> endpoints() const {
    std::vector<std::string> out;
    for (const Json& e : peer.journal()) out.push_back(e.value("path", "").substr(std::string("/gamedata/tavel/api/").size()));
    return out;
  }
  // The one panel shown, or "" (none) / "several".
  std::string panel() const {
    // The names returned are those given to the panel objects in SetUp: "Uploading", "Failed" and
    // "Done". Once a second active panel turns up the result stays "several", so comparing with
    // one name also proves the other two are hidden.
    std::string shown;
    for (const auto* p : {&uploader->_UploadingMapCanvas, &uploader->_UploadingFailedCanvas,
                          &uploader->_UploadingSuccessfulCanvas})
      if ((*p)->activeSelf()) shown = shown.empty() ? (*p)->name() : "several";
    return shown;
  }
  // Matches exactly this level, not this level and above, so a test can demand an empty error list
  // while info lines exist.
  std::vector<std::string> lines(eng::LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
      if (line.level == level) out.push_back(line.text);
    return out;
  }
  // Runs the same export and compression on the live terrain to get the bytes to expect. Both
  // results are dereferenced directly, so the setter must still have its terrain.
  std::vector<std::uint8_t> exported() const {
    return *Vellacraft::Serialization::SerializeCompressed(*setter->Export());
  }

  // Records from the fixture's construction on, which includes the lines written during SetUp.
  // Tests call clear() just before the part whose lines they compare.
  eng::LogCapture log;
  std::unique_ptr<eng::App> app;
  // This and the pointers below refer to objects owned by the app's runtime and are invalid once
  // TearDown has reset the app.
  GameController* hub = nullptr;
  SandboxController* sandbox = nullptr;
  eng::Camera* camera = nullptr;
  Vellacraft::TerrainSetter* setter = nullptr;
  UploadCommunityMapMenuManager* dialog = nullptr;
  CommunityMapUploader* uploader = nullptr;
};

TEST_F(MapUploadTest, FourRequestsInOrderUnderOneFreshKeyAndTheCountOnlyAfterTheReadyMark) {
  open("Ridge", "Tom");
  EXPECT_EQ(panel(), "");
  // Seeding, drawing one id and seeding again with the same number makes the uploader's next id
  // equal to key. This holds only while nothing else draws an id between the second seeding and
  // the press.
  eng::seedUuids(99);
  const std::string key = eng::uuid4();
  eng::seedUuids(99);
  // The ready mark is held back a while, so that what comes before it can be seen.
  peer.script(Json{{"mark_map_ready.php", {{"*", {{"delay", 0.6}}}}}});
  log.clear();
  uploader->OnUploadMap();
  uploader->OnUploadMap();  // a double tap: ignored while the first runs
  EXPECT_EQ(panel(), "Uploading");
  // The fourth request is in the journal while its answer is still held back for 0.6 seconds. In
  // that window the count must still be 0 and the progress panel still shown.
  ASSERT_TRUE(runUntil([&] { return endpoints().size() == 4; }));
  EXPECT_EQ(SV::_SandboxMapsUploaded, 0);
  EXPECT_EQ(panel(), "Uploading");
  ASSERT_TRUE(runUntil([&] { return !uploader->isUploading(); }));
  EXPECT_EQ(panel(), "Done");
  EXPECT_EQ(SV::_SandboxMapsUploaded, 1);

  ASSERT_EQ(endpoints(), (std::vector<std::string>{"save_map.php", "upload_terrain.php", "upload_thumbnail.php",
                                                    "mark_map_ready.php"}));
  const std::vector<Json> journal = peer.journal();
  // A key is 32 hex digits and 4 hyphens, with the letters in lower case.
  ASSERT_EQ(key.size(), 36u);
  EXPECT_EQ(key.find_first_of("ABCDEF"), std::string::npos);

  const Json metadata = Json::parse(PeerServer::body(journal[0]));
  std::vector<std::string> keys;
  for (const auto& [k, v] : metadata.items()) keys.push_back(k);
  // The list is not in alphabetical order, so the comparison covers the order of the fields as
  // well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"map_key", "name", "author", "app_version", "json_layout", "scene_item",
                                            "player_id"}));
  EXPECT_EQ(metadata["map_key"], key);
  EXPECT_EQ(metadata["name"], "Ridge");
  EXPECT_EQ(metadata["author"], "Tom");
  EXPECT_EQ(metadata["app_version"], eng::applicationVersion());
  EXPECT_EQ(metadata["json_layout"], sandbox->GetCommunityMapLayout());
  EXPECT_EQ(metadata["player_id"], kPlayer);
  // The scene travels as a string inside the JSON, so it needs a second parse of its own. The name
  // and owner inside it must agree with the outer fields.
  const auto scene = ReadSceneRecord(metadata["scene_item"].get<std::string>());
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->_NameOfSave, "Ridge");
  EXPECT_EQ(scene->_OwnerId, kPlayer);

  EXPECT_EQ(journal[1]["query"], "map_key=" + key);
  const std::string terrain = PeerServer::body(journal[1]);
  const std::vector<std::uint8_t> blob = exported();
  // The body is the bare compressed export, compared byte for byte; the key travels in the query
  // instead.
  EXPECT_EQ(terrain, std::string(blob.begin(), blob.end()));

  EXPECT_EQ(journal[2]["query"], "map_key=" + key);
  ASSERT_EQ(journal[2]["files"].size(), 1u);
  const Json& file = journal[2]["files"][0];
  EXPECT_EQ(file["field"], "thumbnail");
  EXPECT_EQ(file["name"], "thumbnail.jpg");
  EXPECT_EQ(file["type"], "image/jpeg");
  const std::string picture = wwtest::decodeBase64(file["content"].get<std::string>());
  const auto jpeg = eng::jpeg::decode(std::vector<std::uint8_t>(picture.begin(), picture.end()));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width(), 400);
  EXPECT_EQ(jpeg->height(), 200);
  // JPEG is lossy, hence the tolerance. The sky's blue is 0.6; had its alpha of 0.5 darkened the
  // picture, the value would be near 0.3 and fail.
  EXPECT_NEAR(jpeg->getPixel(200, 100).b, kSky.b, 0.03f) << "the strategy camera's view, opaque";

  EXPECT_EQ(journal[3]["form"], (Json{{"map_key", key}}));
  EXPECT_TRUE(peer.stored(key)["ready"].get<bool>());

  // The whole info log is compared, so an extra line fails too. The ready mark has no OK line of
  // its own; the closing line stands for the complete upload.
  EXPECT_EQ(lines(eng::LogLevel::Info),
            (std::vector<std::string>{"Test upload, mapKey = " + key, "UploadMapMetadata OK", "UploadTerrain OK",
                                      "UploadThumbnail OK",
                                      "✅ Testovací mapa úspěšně nahrána (metadata + terrain + thumbnail). mapKey = " +
                                          key}));
  EXPECT_TRUE(lines(eng::LogLevel::Warning).empty());
  EXPECT_TRUE(lines(eng::LogLevel::Error).empty());

  // A second upload shares the map again under a key of its own.
  upload();
  EXPECT_EQ(SV::_SandboxMapsUploaded, 2);
  const std::vector<Json> again = peer.journal();
  // The journal keeps the first upload's four requests, so index 4 is the save_map.php of the
  // second. The dialog was not reopened in between.
  ASSERT_EQ(again.size(), 8u);
  EXPECT_NE(Json::parse(PeerServer::body(again[4]))["map_key"], key);
}

// Each failure ends on the failed panel with its lines, sends nothing after the failing step and leaves the
// count as it was.
TEST_F(MapUploadTest, EveryFailureEndsOnTheFailedPanelAndSendsNothingAfterIt) {
  const std::vector<std::string> all = {"save_map.php", "upload_terrain.php", "upload_thumbnail.php",
                                        "mark_map_ready.php"};
  // The first n steps of a full upload. A request the peer refuses still counts as sent, while a
  // step that fails before sending does not: a refused terrain gives first(2), an empty export
  // first(1).
  const auto first = [&](size_t n) { return std::vector<std::string>(all.begin(), all.begin() + n); };
  // Expected only where the picture is missing or cannot be copied. The upload then passes over
  // the thumbnail step and withholds the ready mark, whereas a refused request leaves just its
  // error line.
  const std::string incomplete = "Mapa nebyla kompletně nahrána, něco selhalo (viz log výše).";
  // A refusal told in the answer's body, reported as "Server error". The metadata case sets status
  // 500 instead and is reported as "Network error".
  const Json refused = {{"*", {{"body", R"({"ok":false,"error":"refused"})"}}}};
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> sent;
    std::vector<std::string> errors;    // beginnings of the error lines, in order
    std::vector<std::string> warnings;  // beginnings of the warnings, in order
    std::string info;                   // a line the info log must hold
  };
  // The lambdas only run inside the loop, each after a fresh open(). In the last case the
  // rectangle spans 300 to 500 across a picture 400 wide, so it reaches past the edge and the copy
  // fails.
  const std::vector<Case> cases = {
      {"metadata rejected", [&] { peer.script(Json{{"save_map.php", {{"*", {{"status", 500}, {"body", "x"}}}}}}); },
       first(1), {"UploadMapMetadata failed: Network error: "}, {}, ""},
      {"terrain rejected", [&] { peer.script(Json{{"upload_terrain.php", refused}}); }, first(2),
       {"UploadTerrain failed: Server error: refused"}, {}, ""},
      {"an empty export", [&] { setter->_Terrain = nullptr; }, first(1), {"TerrainSetter: no live terrain", "UploadTerrain failed: Terrain is empty"},
       {}, ""},
      {"thumbnail rejected", [&] { peer.script(Json{{"upload_thumbnail.php", refused}}); }, first(3),
       {"UploadThumbnail failed: Server error: refused"}, {}, ""},
      {"ready mark rejected", [&] { peer.script(Json{{"mark_map_ready.php", refused}}); }, first(4),
       {"MarkMapReady failed: Server error: refused"}, {}, ""},
      {"no thumbnail picture", [&] { dialog->_Thumbnail->sprite.reset(); }, first(2), {}, {incomplete},
       "Žádný thumbnail obrázek (_Thumbnail) není nastavený – krok 3 přeskočen."},
      {"a picture that cannot be copied",
       [&] { dialog->_Thumbnail->sprite->rect = eng::Rect(300, 0, 200, 200); }, first(2),
       {"CreateTextureFromImageSprite failed: "}, {"Thumbnail obrázek je nastavený, ale", incomplete}, ""},
  };
  // Kept because the empty-export case clears the setter's reference; every round puts it back.
  const eng::Ref<eng::Terrain> terrain = setter->_Terrain;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters. Script and terrain are restored first, and open() captures a new
    // thumbnail, which repairs a sprite the previous case spoiled. Only then may arrange() do its
    // damage, since a later open() would undo it. Clearing the log last leaves just the lines of
    // the upload.
    peer.script(Json::object());
    setter->_Terrain = terrain;
    open();
    const size_t before = peer.journal().size();
    c.arrange();
    log.clear();
    upload();
    EXPECT_EQ(panel(), "Failed");
    EXPECT_EQ(SV::_SandboxMapsUploaded, 0);
    std::vector<std::string> sent = endpoints();
    // Drops the requests of earlier rounds, as the journal grows across all cases.
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(sent, c.sent);
    // Demands the same number of lines and that each begins with its expected text. An empty list
    // in a case therefore means that no line of that level may appear.
    const auto starts = [](const std::vector<std::string>& got, const std::vector<std::string>& want) {
      if (got.size() != want.size()) return false;
      for (size_t i = 0; i < got.size(); ++i)
        if (got[i].rfind(want[i], 0) != 0) return false;
      return true;
    };
    EXPECT_TRUE(starts(lines(eng::LogLevel::Error), c.errors)) << ::testing::PrintToString(lines(eng::LogLevel::Error));
    EXPECT_TRUE(starts(lines(eng::LogLevel::Warning), c.warnings))
        << ::testing::PrintToString(lines(eng::LogLevel::Warning));
    if (!c.info.empty()) {
      EXPECT_TRUE(log.contains(c.info));
    }
  }
}

TEST_F(MapUploadTest, AMapThePlayerDoesNotOwnSendsNoRequestAtAll) {
  SV::ActualOpenedLevelOwnerId = kUploader;
  open();
  log.clear();
  upload();
  EXPECT_EQ(panel(), "Failed");
  // Even the metadata stays unsent, so the owner check comes before the first request.
  EXPECT_TRUE(peer.journal().empty());
  EXPECT_TRUE(log.contains("CANNOT UPLOAD! you are not the owner! owner ID: " + kUploader + " /// my ID: " + kPlayer));
  EXPECT_EQ(SV::_SandboxMapsUploaded, 0);

  // Without a terrain setter in the scene the button does nothing.
  SV::ActualOpenedLevelOwnerId = kPlayer;
  // The uploader's own reference is cleared as well as the object destroyed, so neither a kept
  // pointer nor a search can supply a setter. The owner is valid again, so the owner check is not
  // what stops this press.
  uploader->_TerrainSetter = nullptr;
  eng::destroy(&setter->object());
  app->step();
  // Reopening hides the failed panel left by the first half. An empty panel() afterwards shows
  // that the press brought up nothing, not even a failure.
  open();
  uploader->OnUploadMap();
  EXPECT_FALSE(uploader->isUploading());
  EXPECT_EQ(panel(), "");
}

TEST_F(MapUploadTest, TheButtonWantsTwoCharactersOfNameAndAuthorAndANameDownloadsAccept) {
  open();
  // Length is counted in characters, not bytes: "ä" takes two bytes in UTF-8 and is still too
  // short, while "äb" passes. The later rows are long enough and are refused for their content: a
  // slash, a backslash, only spaces, and the name AutoSave.
  const struct {
    const char* name;
    const char* author;
    bool enabled;
  } cases[] = {
      {"R", "Tom", false}, {"Ri", "T", false}, {"Ri", "To", true}, {"", "", false},
      {"ä", "To", false},  // one character in two bytes
      {"äb", "To", true},  {"a/b", "Tom", false}, {"a\\b", "Tom", false}, {"  ", "Tom", false},
      {"AutoSave", "Tom", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.author);
    dialog->_MapNameText->text = c.name;
    dialog->_AuthorNameText->text = c.author;
    // Called directly, so each row is judged right after its texts change, without running a
    // frame.
    dialog->UpdateUploadButtonAvailability();
    EXPECT_EQ(dialog->_UploadButton->interactable, c.enabled);
    EXPECT_EQ(dialog->_UploadButtonBlocker->activeSelf(), !c.enabled);
  }
}

// Each opening shows a new capture of the strategy camera, hides the panels and lets the last one go.
TEST_F(MapUploadTest, EachOpeningCapturesAFreshThumbnailAndFreesTheLastOne) {
  // Put up beforehand so that the empty panel() after opening proves the dialog hid it.
  uploader->_UploadingFailedCanvas->setActive(true);
  open();
  EXPECT_EQ(panel(), "");
  // A weak pointer does not keep the texture alive, so it expires only when the dialog and its
  // sprite have both let go.
  const std::weak_ptr<eng::Texture> first = dialog->thumbnailTexture();
  ASSERT_FALSE(first.expired());
  const eng::Sprite* picture = dialog->_Thumbnail->sprite.get();
  ASSERT_TRUE(picture && picture->texture == first.lock());
  EXPECT_EQ(picture->pivot, eng::Vec2(0.5f, 0.5f));
  EXPECT_EQ(picture->rect, eng::Rect(0, 0, 400, 200));
  EXPECT_NEAR(first.lock()->getPixel(0, 0).g, kSky.g, 1e-2f);
  // Exactly 1 although the sky's alpha is 0.5: the capture is made opaque.
  EXPECT_EQ(first.lock()->getPixel(0, 0).a, 1.0f);

  camera->background = eng::Color(1, 0, 0, 1);
  // Taken while the first capture is alive. The second opening creates one texture and frees one,
  // so an equal count also rules out a leftover helper texture.
  const size_t live = eng::Texture::liveCount();
  open();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(eng::Texture::liveCount(), live);
  EXPECT_EQ(dialog->thumbnailTexture()->getPixel(10, 10).r, 1.0f);
}

TEST_F(MapUploadTest, ThePictureCopyIsItsRectangleCutToWholePixelsWithItsAlpha) {
  auto source = std::make_shared<eng::Texture>(8, 4);
  // Red encodes the column and green the row, so a copied pixel tells which source pixel it came
  // from.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) source->setPixel(x, y, eng::Color(x / 8.0f, y / 4.0f, 0.5f, 0.25f));
  eng::UiImage& image = *dialog->_Thumbnail;
  image.sprite = std::make_shared<eng::Sprite>();
  image.sprite->texture = source;
  // Each of the four numbers is cut on its own: x 1.7 to 1, y 1.2 to 1, width 5.9 to 5, height
  // 2.99 to 2. The copy covers columns 1 to 5 and rows 1 to 2, so its pixel (4, 1) is source pixel
  // (5, 2), with red 5/8 and green 2/4.
  image.sprite->rect = eng::Rect(1.7f, 1.2f, 5.9f, 2.99f);
  const auto copy = CommunityMapUploader::CreateTextureFromImageSprite(&image);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->width(), 5);
  EXPECT_EQ(copy->height(), 2);
  // One step of an 8-bit channel is allowed, since eighths do not fall exactly on such steps.
  EXPECT_NEAR(copy->getPixel(0, 0).r, 1 / 8.0f, 1 / 255.0f);
  EXPECT_NEAR(copy->getPixel(4, 1).r, 5 / 8.0f, 1 / 255.0f);
  EXPECT_NEAR(copy->getPixel(4, 1).g, 2 / 4.0f, 1 / 255.0f);
  EXPECT_NEAR(copy->getPixel(0, 0).a, 0.25f, 1 / 255.0f);

  // A sprite without a texture and a null image both give an empty result instead of failing hard.
  image.sprite->texture.reset();
  EXPECT_FALSE(CommunityMapUploader::CreateTextureFromImageSprite(&image));
  EXPECT_FALSE(CommunityMapUploader::CreateTextureFromImageSprite(nullptr));
}

}  // namespace
}  // namespace game
