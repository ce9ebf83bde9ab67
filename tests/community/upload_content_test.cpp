// The shipped sandbox scene's upload dialog against the loopback peer: opened from the browser's publish
// button, a thumbnail framed with the snapshot camera, the map shared, and the shared map downloaded back
// through the browser with the same layout and terrain.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "community/community_level_button.hpp"
#include "community/community_maps_manager.hpp"
#include "community/map_api_client.hpp"
#include "community/take_snapshot_controller.hpp"
#include "community/upload_community_map_menu_manager.hpp"
#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input.hpp"
#include "engine/net/http.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/localization_text.hpp"
#include "tests/support/peer_server.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using SV = SavedValues;
using wwtest::Json;
using wwtest::PeerServer;

// Serves as both the signed-in player id and the owner id expected of the fresh scene, so it has
// to be stored in the saved values before the app starts.
const std::string kPlayer = "5e6f7a8b-1c2d-4e3f-9a0b-1c2d3e4f5a6b";

// Reads in binary so line endings are kept and the comparison with the uploaded bytes is exact. A
// file that can't be opened gives an empty string, not a failure.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Notes where the camera stood at each capture.
class CaptureRecorder : public eng::Renderer {
 public:
  // Values are copied at the moment of capture, because the camera is moved back and its far clip
  // reduced before the test gets to look.
  struct Shot {
    eng::Vec3 position;
    float farClip;
    int width, height;
  };
  std::vector<Shot> shots;
  void draw(const eng::RenderView&) override {}
  // Nothing is rendered: the caller gets a plain one-coloured image of the size it asked for,
  // enough for the dialog to carry on with a thumbnail.
  eng::Rgba8Image captureCamera(const eng::Camera& camera, int width, int height) override {
    shots.push_back({camera.transform().position(), camera.farClip, width, height});
    return eng::Rgba8Image(width, height, eng::Color(0.3f, 0.5f, 0.2f, 1));
  }
};

TEST(UploadContent, FramedThumbnailUploadAndTheSameMapDownloadedBack) {
  PeerServer peer;
  ASSERT_EQ(peer.start(), "");
  registerGameTypes();
  // Saved values and the two instance pointers are static and outlive an app. Clearing them before
  // the start means that the later non-null check proves this app set them, and that the upload
  // and download counters can be compared with exactly 1.
  SV::restoreStartValues();
  SV::pId = kPlayer;
  MapApiClient::Instance = nullptr;
  GameController::_I = nullptr;
  const std::string name = "Ridge Run";
  // A scene file left by an earlier run would get in the way of the fresh scene that the owner
  // check below relies on.
  fs::remove(testing::sharedDataFolder() / "SceneData.txt");
  // Capturing begins before the app is created, so errors logged during start-up also fail the
  // check at the end.
  eng::LogCapture log;
  eng::App app(testing::sandboxSceneConfig());
  ASSERT_TRUE(app.start());
  CaptureRecorder recorder;
  eng::RenderSystem::of(app.runtime()).setRenderer(&recorder);
  for (int i = 0; i < 20; ++i) app.step();
  ASSERT_TRUE(MapApiClient::Instance && GameController::_I);
  eng::io::ServiceSettings settings;
  settings.baseUrl = peer.apiUrl();
  settings.apiKey = peer.options().apiKey;
  // The client exists once the scene has run, and must point at the peer before the browser opens,
  // since the peer's journal is expected to hold that first page request.
  MapApiClient::Instance->configure(settings);
  ASSERT_EQ(SV::ActualOpenedLevelOwnerId, kPlayer) << "a fresh sandbox scene is the player's own";

  // Alternates a network wait of up to 10 ms with one app frame, so replies can arrive and be
  // handled. The limit is 30 s of real time, not of frames; on timeout it returns false, which
  // callers must assert.
  const auto runUntil = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      eng::net::httpService()->waitForActivity(std::chrono::milliseconds(10));
      app.step();
    }
    return true;
  };
  eng::Object* canvas = eng::findByName("Community Canvas");
  ASSERT_TRUE(canvas);
  // Searches depth first and includes inactive objects, so hidden panels can be found too. The
  // first match wins; null means no match.
  const auto find = [&](eng::Object* root, const char* wanted) {
    eng::Object* found = nullptr;
    std::function<void(eng::Object*)> walk = [&](eng::Object* o) {
      if (!found && o->name() == wanted) found = o;
      for (size_t i = 0; i < o->childCount(); ++i) walk(o->child(i));
    };
    walk(root);
    return found;
  };
  // The shown button of that name.
  const auto press = [&](const char* button) {
    // Unlike the search above, this skips hidden objects, so an inactive button of the same name
    // can't be clicked. A failed assertion leaves just this lambda.
    eng::Object* o = nullptr;
    std::function<void(eng::Object*)> walk = [&](eng::Object* at) {
      if (!o && at->name() == button && at->activeInHierarchy()) o = at;
      for (size_t i = 0; i < at->childCount(); ++i) walk(at->child(i));
    };
    walk(canvas);
    ASSERT_TRUE(o && o->activeInHierarchy() && o->getComponent<eng::UiButton>()) << button;
    ASSERT_TRUE(o->getComponent<eng::UiButton>()->isInteractable()) << button;
    o->getComponent<eng::UiButton>()->click();
  };

  press("Maps Button");
  CommunityMapsManager* browser = eng::findObjectOfType<CommunityMapsManager>();
  ASSERT_TRUE(browser);
  app.step();
  ASSERT_TRUE(runUntil([&] { return !browser->isLoading; }));
  press("Publish Button");
  UploadCommunityMapMenuManager* dialog = eng::findObjectOfType<UploadCommunityMapMenuManager>();
  ASSERT_TRUE(dialog);
  ASSERT_EQ(recorder.shots.size(), 1u) << "opening the dialog captures a thumbnail";
  EXPECT_EQ(recorder.shots[0].width, 400);
  EXPECT_EQ(recorder.shots[0].height, 200);
  EXPECT_FALSE(dialog->_UploadButton->isInteractable()) << "no name or author yet";
  EXPECT_TRUE(dialog->_UploadButtonBlocker->activeSelf());

  // Framing: the strategy camera's own steering steps aside while the snapshot camera flies it.
  CameraControls* strategy = GameController::_I->CameraControls();
  TakeSnapshotController* snapshot = dialog->_TakeSnapshotController.get();
  ASSERT_TRUE(strategy && snapshot);
  eng::Camera* camera = strategy->_Camera.get();
  press("Frame Button");
  EXPECT_FALSE(dialog->object().activeSelf());
  EXPECT_FALSE(browser->object().activeSelf()) << "nothing covers the view while framing";
  EXPECT_TRUE(snapshot->isActiveAndEnabled());
  EXPECT_FALSE(strategy->enabled());
  EXPECT_EQ(camera->farClip, 2000);
  const eng::Vec3 start = snapshot->_CamStartingPosition;
  eng::Input::current()->scripted().keyDown(eng::Key::W);
  for (int i = 0; i < 40; ++i) app.step();
  eng::Input::current()->scripted().keyUp(eng::Key::W);
  // One more frame with the key released, so the position read next is where the camera rests when
  // Done is pressed.
  app.step();
  const eng::Vec3 framed = camera->transform().position();
  // Without real movement, the framed and the starting position would be equal and the two
  // position checks below would prove nothing.
  ASSERT_GT(glm::length(framed - start), 1.0f);

  press("Done Button");
  ASSERT_EQ(recorder.shots.size(), 2u);
  EXPECT_EQ(recorder.shots[1].position, framed) << "the thumbnail shows the framed view";
  EXPECT_EQ(recorder.shots[1].farClip, 2000);
  EXPECT_EQ(camera->transform().position(), start) << "then the camera goes back";
  EXPECT_EQ(camera->farClip, 500);
  EXPECT_FALSE(snapshot->enabled());
  EXPECT_TRUE(strategy->enabled());
  EXPECT_TRUE(dialog->object().activeSelf());
  EXPECT_TRUE(browser->object().activeSelf());

  // Typing the name and the author frees the upload button.
  find(canvas, "Name Field")->getComponent<eng::UiInputField>()->setText(name);
  EXPECT_FALSE(dialog->_UploadButton->isInteractable());
  find(canvas, "Author Field")->getComponent<eng::UiInputField>()->setText("Tom");
  EXPECT_TRUE(dialog->_UploadButton->isInteractable());
  EXPECT_FALSE(dialog->_UploadButtonBlocker->activeSelf());
  press("Upload Button");
  eng::Object* done = find(canvas, "Upload Done Panel");
  // Waiting for either panel lets a refused upload fail at once instead of after the full 30 s.
  ASSERT_TRUE(runUntil([&] { return done->activeSelf() || find(canvas, "Upload Failed Panel")->activeSelf(); }));
  ASSERT_TRUE(done->activeSelf());
  EXPECT_EQ(SV::_SandboxMapsUploaded, 1);
  // Copied before the browser loads a page again, which would add requests. Index 0 is the first
  // page, 1 carries the layout inside JSON and 2 the raw terrain.
  const std::vector<Json> journal = peer.journal();
  ASSERT_EQ(journal.size(), 5u);  // the first page, then the upload's four
  const std::string layout = Json::parse(PeerServer::body(journal[1]))["json_layout"].get<std::string>();
  const std::string terrain = PeerServer::body(journal[2]);
  // A missing download also reads as empty, so an empty terrain here would make the later
  // comparison pass without a file.
  ASSERT_FALSE(terrain.empty());

  // Back in the browser the shared map is listed, and downloads into a save with the same parts.
  press("OK Button");
  EXPECT_FALSE(dialog->object().activeSelf());
  browser->LoadPage(1);
  ASSERT_TRUE(runUntil([&] { return !browser->isLoading; }));
  CommunityLevelButton* slot = browser->levelButtons[0].get();
  ASSERT_EQ(slot->nameText->text, name);
  // The manager pointer may still be null, so it is tested on each pass; the click waits until an
  // interstitial can be shown.
  ASSERT_TRUE(runUntil([&] { return browser->_AdManager && browser->_AdManager->CanShowInterstitialAd(); }));
  slot->OnDownloadClicked();
  ASSERT_TRUE(runUntil([&] { return SV::_SandboxMapsDownloaded == 1; }));
  // For "Ridge Run" the layout is expected in "Saves/Ridge Run.txt" and the terrain in "Ridge
  // RunTERRAIN.txt", directly in the data folder.
  EXPECT_EQ(readFile(testing::sharedDataFolder() / "Saves" / (name + ".txt")), layout);
  EXPECT_EQ(readFile(testing::sharedDataFolder() / (name + "TERRAIN.txt")), terrain);
  for (const auto& line : log.lines()) EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;

  // The recorder was declared after the app and is destroyed before it, so the render system must
  // let go of it first.
  eng::RenderSystem::of(app.runtime()).setRenderer(nullptr);
  fs::remove_all(testing::sharedDataFolder() / "Saves");
  fs::remove(testing::sharedDataFolder() / "SceneData.txt");
  fs::remove(testing::sharedDataFolder() / (name + "TERRAIN.txt"));
  MapApiClient::Instance = nullptr;
  GameController::_I = nullptr;
  SV::restoreStartValues();
}

}  // namespace
}  // namespace game
