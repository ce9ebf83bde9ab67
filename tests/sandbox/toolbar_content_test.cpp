// The shipped sandbox map's toolbar, text popups and editor markers: its buttons drive the controller, a
// sign dropped from the palette asks for its words, and a load hides the markers it brought back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "engine/ui/ui_pointer_down_events.hpp"
#include "sandbox/item.hpp"
#include "sandbox/player_cover_points_manager.hpp"
#include "sandbox/purchasable_sandbox_item_button.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/sandbox_text_trigger.hpp"
#include "sandbox/sign_text_controller.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game {
namespace {

using GlobalEnums::EditMode;

// Indices into the controller's _ListOfSandboxItem, so they must follow the order of the list in
// the shipped map.
constexpr int kCoverPoint = 8, kSign = 9, kScenarioText = 10;
const eng::Vec3 kGround{0, 5, 0};
// The second text of the popup test goes here, so that it is not dropped onto the sign already
// standing at kGround.
const eng::Vec3 kGround2{-12, 5, 8};
constexpr float kBelowBar = 400;

// Starts the shipped map afresh for each test and gives the tests two ways in: click() runs a
// button's handler directly, while dropFromPalette() plays a finger drag over several frames.
class ShippedToolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::restoreStartValues();
    registerGameTypes();
    // The id counter is static and outlives the app. It is noted before the assertion below can
    // end SetUp, so TearDown has a real value to put back in either case.
    savedNextId_ = SandboxHistory::_nextId;
    SandboxHistory::_nextId = 0;
    // Empties the whole shared folder before the scene starts, so no save of an earlier test is
    // found. With the error code a folder that does not exist gives an empty range instead of an
    // exception, and a failed removal is passed over.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(testing::sharedDataFolder(), ec))
      std::filesystem::remove_all(e.path(), ec);
    eng::AppConfig cfg = testing::sandboxSceneConfig();
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
    fingers_ = &eng::Input::current()->scripted();
    step(2);
  }
  void TearDown() override {
    // The app goes first: whatever the scene still writes while it is destroyed cannot overwrite
    // the values restored after it.
    app_.reset();
    SandboxHistory::_nextId = savedNextId_;
    SavedValues::restoreStartValues();
  }

  void step(int frames = 1) { app_->run(frames); }
  // The first match wins when a name occurs twice. Objects already marked for destruction are
  // passed over, and being inactive does not rule an object out.
  eng::Object* find(const std::string& name) const {
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == name && !o->isDestroying()) return o;
    return nullptr;
  }
  // A name that does not exist also counts as not shown. For that reason each name expected to be
  // hidden is also expected to be shown at another point of the same test.
  bool shown(const std::string& name) const {
    const eng::Object* o = find(name);
    return o && o->activeInHierarchy();
  }
  // The handler runs inside this call, so the tests check its effect without a step. A failed
  // assertion leaves only this helper, not the test that called it.
  void click(const std::string& name) {
    eng::Object* o = find(name);
    ASSERT_NE(o, nullptr) << name;
    o->getComponent<eng::UiButton>()->click();
  }
  SandboxController& sandbox() const { return *GameController::_I->SandboxController(); }
  SandboxHistory& history() const { return *sandbox()._SandboxHistory; }

  // A press on a palette button as the event system hands it to every handler of the button, then a drag
  // onto the ground point and the lift.
  void dropFromPalette(const std::string& button, const eng::Vec3& at) {
    eng::Object* b = find(button);
    b->getComponent<PurchasableSandboxItemButton>()->onPointerDown({});
    // Not every palette button needs this second component, hence the check; where it exists, its
    // handler runs after the purchase handler.
    if (auto* events = b->getComponent<eng::UiPointerDownEvents>()) events->onPointerDown({});
    const eng::Vec3 s = sandbox()._RtsCamera.get()->worldToScreenPoint(at);
    fingers_->touchBegin(3, {960, 100});
    // Press, move and lift each get a frame of their own, so the controller meets them one after
    // the other.
    step();
    fingers_->touchMove(3, {s.x, s.y});
    step();
    fingers_->touchEnd(3, {s.x, kBelowBar});
    step();
  }
  // Items are matched by identity with the catalogue entry, not by name. One being destroyed is
  // left out, since it can still be found until its frame is over.
  std::vector<Item*> placed(int kind) const {
    std::vector<Item*> out;
    for (Item* i : app_->runtime().findObjectsOfType<Item>())
      if (!i->isDestroying() && i->_ThisItem.get() == sandbox()._ListOfSandboxItem[kind].get()) out.push_back(i);
    return out;
  }

  std::unique_ptr<eng::App> app_;
  eng::ScriptedInput* fingers_ = nullptr;
  int savedNextId_ = 0;
};

// One running session: each click starts from the state the clicks before it left behind, so the
// order of the blocks matters.
TEST_F(ShippedToolbar, ItsButtonsDriveDeleteModeTheEditToolsAndTheAxisPopups) {
  SandboxController& s = sandbox();
  click("Delete Tool Button");
  EXPECT_FALSE(s._ActivBuild);
  EXPECT_TRUE(shown("Delete Highlight"));
  click("Edit Tool Button");
  EXPECT_TRUE(s._ActivBuild);
  EXPECT_FALSE(shown("Delete Highlight"));
  EXPECT_TRUE(shown("Edit Mode Panel"));
  EXPECT_TRUE(shown("Edit Highlight"));

  click("Rotate Tool Button");
  EXPECT_EQ(s._ActualEditMode, EditMode::Rotate);
  EXPECT_TRUE(shown("Rotate Axes Popup"));
  EXPECT_FALSE(shown("Move Axes Popup"));
  ASSERT_EQ(s._EditingRotationDots.size(), 3u);
  EXPECT_EQ(s._EditingRotationDots[1]->sprite, s._EditingDotsSprites[1]);
  // Rotation has one chosen axis: picking index 2 takes dot 1 from sprite 1 back to sprite 0.
  click("Forward Rotation Axis Button");
  EXPECT_EQ(s._EditingRotationAxis, 2);
  EXPECT_EQ(s._EditingRotationDots[1]->sprite, s._EditingDotsSprites[0]);
  EXPECT_TRUE(s._RotationAxesButtonHighlights[2]->activeSelf());

  click("Move Tool Button");
  EXPECT_EQ(s._ActualEditMode, EditMode::Move);
  EXPECT_TRUE(shown("Move Axes Popup"));
  // The move axes are flags of their own: one press turns Y off, which shows its lock and gives
  // its dot sprite 0.
  click("Y Axis Button");
  EXPECT_FALSE(s._EditingY);
  EXPECT_TRUE(s._EditingLocks[1]->activeSelf());
  EXPECT_EQ(s._EditingDots[1]->sprite, s._EditingDotsSprites[0]);
  // Pressed while editing is on, the same button closes the panel and drops the chosen tool as
  // well.
  click("Edit Tool Button");
  EXPECT_EQ(s._ActualEditMode, EditMode::None);
  EXPECT_FALSE(shown("Edit Mode Panel"));

  click("Trench Button");
  EXPECT_TRUE(shown("Trench Tab"));
  click("Trench Tab");
  EXPECT_TRUE(s._TrenchFlipped);
  EXPECT_TRUE(shown("Flipped Trench Tab"));
  EXPECT_FALSE(shown("Trench Tab"));

  // A copy, because the click rewrites the label; only the change is checked, not the wording.
  const std::string before = s._EnemyAiLevelText->text;
  click("Enemy Command Button");
  EXPECT_EQ(SavedValues::_EnemyAIstartCommand, 1);
  EXPECT_NE(s._EnemyAiLevelText->text, before);
}

TEST_F(ShippedToolbar, ASignOrScenarioTextFromThePaletteAsksForItsWordsWithItsOwnPopup) {
  const struct {
    int kind;
    const char* button;
    const char* popup;
    const char* words;
  } cases[] = {{kSign, "Sign Button", "Sign Text Popup", "Mines ahead"},
               {kScenarioText, "Scenario Text Button", "Scenario Text Popup", "Hold the crossroads"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    dropFromPalette(c.button, c.kind == kSign ? kGround : kGround2);
    ASSERT_EQ(placed(c.kind).size(), 1u);
    EXPECT_TRUE(shown(c.popup));
    eng::Object* popup = find(c.popup);
    popup->getComponentInChildren<eng::UiInputField>()->setText(c.words);
    // Both popups are expected to hold a button of this name, so find() could return the wrong
    // one; the search stays among this popup's own children.
    for (eng::Transform* child : popup->transform().children())
      if (child->object().name() == "OK Button") child->object().getComponent<eng::UiButton>()->click();
    EXPECT_FALSE(shown(c.popup));
    Item* item = placed(c.kind)[0];
    EXPECT_EQ(item->_CheckpointText, c.words);
    EXPECT_EQ(item->getComponent<SignTextController>()->_SignText->text, c.words);
    // The words are typed after the drop, yet the newest history record has to carry them too.
    EXPECT_EQ(history()._SandboxHistoryRecords.back()->_CheckpointText, c.words);
  }
  // The scenario text sleeps in the editor, its marker in view.
  SandboxTextTrigger* trigger = placed(kScenarioText)[0]->getComponent<SandboxTextTrigger>();
  EXPECT_FALSE(trigger->_TriggerColliders[0]->activeSelf());
  EXPECT_TRUE(trigger->_EditorVisual->activeSelf());
}

TEST_F(ShippedToolbar, AFifthOfASecondAfterALoadTheMarkersAndRoadPointsAreHidden) {
  sandbox().PressCreateSandboxItem(sandbox()._ListOfSandboxItem[kCoverPoint]);
  const eng::Vec3 s = sandbox()._RtsCamera.get()->worldToScreenPoint(kGround);
  fingers_->touchBegin(3, {960, 100});
  step();
  fingers_->touchMove(3, {s.x, s.y});
  step();
  fingers_->touchEnd(3, {s.x, kBelowBar});
  step(2);
  ASSERT_EQ(placed(kCoverPoint).size(), 1u);
  ASSERT_TRUE(sandbox().SaveSandboxLevel("Markers", false));
  // With the placed marker gone before the load, the single one counted afterwards can only come
  // from the save.
  eng::destroy(&placed(kCoverPoint)[0]->object());
  step();

  RoadWaypointVisibilityManager* roadPoints = RoadWaypointVisibilityManager::_I.get();
  ASSERT_NE(roadPoints, nullptr);
  // Requests made before the load are not of interest, so the later check counts from here and
  // expects exactly one more.
  const size_t asked = roadPoints->visibilityRequests().size();
  sandbox()._NameOfSave = "Markers";
  ASSERT_TRUE(sandbox().LoadSandboxLevel(false));
  // Two frames of 0.02 s make 0.04 s, well short of the delay: the marker is still in view and the
  // hiding still scheduled. Ten more frames bring the total to 0.24 s, past the fifth of a second.
  step(2);
  ASSERT_EQ(placed(kCoverPoint).size(), 1u);
  const CoverPosition* point = placed(kCoverPoint)[0]->getComponent<CoverPosition>();
  EXPECT_TRUE(point->_Visual->activeSelf());
  EXPECT_TRUE(sandbox().isScheduled("HideEntitiesAfterLoad"));
  step(10);  // 0.24 s after the load
  EXPECT_FALSE(point->_Visual->activeSelf());
  // Has to be an assertion that stops the test, because back() on an empty list is undefined.
  ASSERT_EQ(roadPoints->visibilityRequests().size(), asked + 1);
  EXPECT_FALSE(roadPoints->visibilityRequests().back());

  GameController::_I->_PlayerCoverPointsManager->ShowOnlyCoverPoints();  // the view buttons bring it back
  EXPECT_TRUE(point->_Visual->activeSelf());
}

}  // namespace
}  // namespace game
