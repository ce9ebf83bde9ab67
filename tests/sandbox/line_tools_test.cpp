// The fence and trench line tools driven by scripted touches and mouse presses over flat ground seen from
// a strategy camera straight above, and the trench pieces' plus points, connection points and refill.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/camera_controls.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_backend.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/scenes.hpp"
#include "engine/ui/ui_rect.hpp"
#include "sandbox/orvel_auto_fence.hpp"
#include "sandbox/orvel_auto_trench.hpp"
#include "sandbox/trench_builder.hpp"
#include "sandbox/trench_manager.hpp"
#include "terrain/craters/dig_under.hpp"
#include "tests/sandbox/sandbox_fixture.hpp"

namespace game {
namespace {

using testing_sandbox::SandboxWorld;

// Builds what both line tools need in one place: input, ground, camera, template pieces, the tools
// with their managers, and the hub's links to them. The tests then create a tool through its
// manager and steer it with input alone. The pointers refer to objects of the runtime; the fence
// entry is a member, so its address stays valid for the assets that point to it.
class LineToolWorld : public SandboxWorld {
 public:
  LineToolWorld() {
    // Registered at the engine's input order so that scripted events are handled at their usual
    // point in a frame. The scripted source kept here is what the tests feed.
    auto& input = static_cast<eng::Input&>(runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    input_ = &input.scripted();
    ground(0);
    // The sandbox scene's mode manager says so; without it the strategy camera glides back to its battle
    // post under the finger.
    modes()._Sandbox = true;
    eng::Object* rig = object("RTS Camera", {5, 60, 5});
    // A pitch of 90 degrees makes the rig look straight down from 60 m, so ground points map to
    // the screen without perspective skew between near and far.
    rig->transform().setRotation(eng::math::euler(90, 0, 0));
    camera_ = rig->addComponent<eng::Camera>();
    controls_ = rig->addComponent<CameraControls>();
    // The map's rectangle around the rig, so the camera holds still instead of settling into default stops.
    controls_->_LeftStop = controls_->_FrontStop = -180;
    controls_->_RightStop = controls_->_BackStop = 180;
    modes()._RtsCamera = camera_;

    eng::Object* fence = templateObject("Fence Piece");
    // The piece and its catalogue entry refer to each other: the piece names its entry here and
    // the entry names the piece as its prefab below. Placed fences need the link to be recorded as
    // history steps of that entry.
    fence->addComponent<Item>()->_ThisItem = eng::Asset<SandboxItem>(&fenceEntry_);
    fenceEntry_._NameOfItem = "Fence";
    fenceEntry_._SandboxPrefab = fence;
    sandbox()._ListOfSandboxItem.push_back(eng::Asset<SandboxItem>(&fenceEntry_));
    fenceTool_ = templateObject("Fence Tool");
    auto* f = fenceTool_->addComponent<OrvelAutoFence>();
    f->_FencePrefab = fence;
    // The mask has just bit 0 set, so the tool's ray meets layer 0. The connection points in the
    // last test sit on layer 9, outside it.
    f->_HitLayermask = 1;

    trenchPiece_ = templateObject("Trench Piece");
    trenchPiece_->addComponent<Item>();
    auto* builder = trenchPiece_->addComponent<TrenchBuilder>();
    // The plus point lies 3 m ahead of the piece, at its far end, so a chain continued from it
    // starts where the piece stops.
    builder->_PlusPoints.emplace_back(object("Plus", {0, 0, 3}, trenchPiece_));
    eng::Object* cutter = object("Refill", {0, 0, 1.5f}, trenchPiece_);
    // Switched off before the digging component is added, so that the component never sits on an
    // active object in the template. The refill is meant to run after its piece has been deleted.
    cutter->setActive(false);
    cutter->addComponent<Quarrow::DigUnder>();
    builder->_TerrainCutterInvert = cutter;
    eng::Object* preview = templateObject("Trench Preview");
    preview->addComponent<PlacingScaleFlipper>()->_FlipTransform = preview;
    trenchTool_ = templateObject("Trench Tool");
    auto* t = trenchTool_->addComponent<OrvelAutoTrench>();
    t->_TrenchPrefab = trenchPiece_;
    t->_TrenchPlacingVisualPrefab = preview;
    t->_HitLayermask = 1;

    eng::Object* managers = object("Managers");
    trenches_ = managers->addComponent<TrenchManager>();
    // As the first creator in the list, this tool is the one that CreateTrench(0) starts; the
    // fence tool has the same place in its own manager.
    trenches_->_TrenchCreators.emplace_back(trenchTool_);
    fences_ = managers->addComponent<FenceManager>();
    fences_->_FenceCreators.emplace_back(fenceTool_);
    hub()._TrenchManager = trenches_;
    menu_ = object("Multi Placing Menu");
    menu_->setActive(false);
    hub()._MultiPlacingMenu = menu_;
    // The camera sets up a moment after the scene starts and makes its one move back from a first-person
    // view; scripted drags begin once it stands still, as a player's would.
    stepFor(0.5f);
  }

  eng::ScriptedInput& input() { return *input_; }
  // Projects a point at ground height, so the result fits only while the camera stays where it is.
  // That is why the constructor fixes the stops and waits for the camera to settle.
  eng::Vec2 screenOf(float x, float z) {
    const eng::Vec3 s = camera_->worldToScreenPoint({x, 0, z});
    return {s.x, s.y};
  }
  CameraControls& controls() { return *controls_; }
  TrenchManager& trenches() { return *trenches_; }
  FenceManager& fences() { return *fences_; }
  eng::Object& menu() { return *menu_; }
  template <class T>
  std::vector<T*> liveOf() {
    std::vector<T*> out;
    // The search can still return objects that were marked for destruction in the current frame,
    // so these are filtered out; counts would otherwise be too high right after a delete.
    for (T* c : runtime().findObjectsOfType<T>())
      if (!c->object().isDestroying()) out.push_back(c);
    return out;
  }

 private:
  eng::ScriptedInput* input_ = nullptr;
  eng::Camera* camera_ = nullptr;
  CameraControls* controls_ = nullptr;
  SandboxItem fenceEntry_;
  eng::Object* fenceTool_ = nullptr;
  eng::Object* trenchPiece_ = nullptr;
  eng::Object* trenchTool_ = nullptr;
  TrenchManager* trenches_ = nullptr;
  FenceManager* fences_ = nullptr;
  eng::Object* menu_ = nullptr;
};

// Fence pieces in the order laid (templates excluded).
std::vector<Item*> fencePieces(LineToolWorld& w) {
  std::vector<Item*> out;
  for (Item* i : w.liveOf<Item>())
    if (i->object().name().find("Fence") != std::string::npos) out.push_back(i);
  return out;
}

TEST(FenceTool, AStraightDragLaysAPieceEveryThreeMetresEachAnUndoStep) {
  LineToolWorld w;
  // The id counter is static and goes on from earlier tests, so the expected ids are counted from
  // its value now rather than from a fixed number.
  const int firstId = SandboxHistory::_nextId;
  w.fences().CreateFence(0);
  w.step();
  EXPECT_TRUE(w.sandbox()._MovingAnyObject);
  EXPECT_TRUE(w.menu().activeSelf());
  // A finger number other than 0 shows that the tool follows the finger that started the drag,
  // whatever its number.
  w.input().touchBegin(3, w.screenOf(0, 5));
  w.step();
  EXPECT_FALSE(w.controls()._Control);
  // The limit lies slightly over 10 so that the last step at x = 10 is included. Pieces fall at 0,
  // 3, 6 and 9; the remaining metre is too short for a fifth.
  for (float x = 0.5f; x <= 10.01f; x += 0.5f) {
    w.input().touchMove(3, w.screenOf(x, 5));
    w.step();
  }
  w.input().touchEnd(3, w.screenOf(10, 5));
  w.step(2);
  const std::vector<Item*> pieces = fencePieces(w);
  ASSERT_EQ(pieces.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const eng::Vec3 p = pieces[i]->transform().position();
    EXPECT_NEAR(p.x, 3.0f * static_cast<float>(i), 0.05f) << i;
    EXPECT_NEAR(p.z, 5, 0.05f);
    EXPECT_GT(pieces[i]->transform().forward().x, 0.999f);
    EXPECT_EQ(pieces[i]->_Id, firstId + static_cast<int>(i));
    EXPECT_EQ(pieces[i]->_CheckpointText, "");
  }
  // One record per piece, so a single Back removes one piece and leaves three, not the whole
  // fence.
  ASSERT_EQ(static_cast<int>(w.history()._SandboxHistoryRecords.size()), 4);
  EXPECT_TRUE(w.history()._SandboxHistoryRecords[3]->_NewInstation);
  EXPECT_FALSE(w.sandbox()._MovingAnyObject);
  EXPECT_TRUE(w.controls()._Control);
  EXPECT_FALSE(w.menu().activeSelf());
  EXPECT_TRUE(w.liveOf<OrvelAutoFence>().empty());
  w.history().Back();
  w.step();
  EXPECT_EQ(fencePieces(w).size(), 3u);
}

TEST(FenceTool, ADragFromThePaletteBarOrAMouseLaysNothing) {
  {
    LineToolWorld w;
    eng::Object* canvas = w.object("Canvas");
    auto* bar = canvas->addComponent<eng::UiRect>();
    w.sandbox()._BarBorderPointRectTransform = bar;
    // The bar's border is the screen height of its pivot: the rectangle's lower value plus the
    // pivot's share of its height. The touch below begins 10 pixels beyond it, and the tool gives
    // up and removes itself.
    const float border = bar->screenRect().y + bar->pivot().y * bar->screenRect().height;
    w.fences().CreateFence(0);
    w.step();
    w.input().touchBegin(1, {200, border + 10});
    w.step(2);
    EXPECT_TRUE(fencePieces(w).empty());
    EXPECT_TRUE(w.liveOf<OrvelAutoFence>().empty());
    EXPECT_FALSE(w.sandbox()._MovingAnyObject);
  }
  {
    LineToolWorld w;
    w.fences().CreateFence(0);
    w.step();
    // Unlike the trench tool, the fence tool listens to touches. A mouse drag lays nothing and
    // doesn't end it either, so one tool is still waiting at the end.
    w.input().mouseDown(0, w.screenOf(0, 5));
    w.step();
    w.input().mouseMove(w.screenOf(8, 5));
    w.step(3);
    EXPECT_TRUE(fencePieces(w).empty());
    EXPECT_EQ(w.liveOf<OrvelAutoFence>().size(), 1u);
  }
}

std::vector<TrenchBuilder*> trenchPieces(LineToolWorld& w) { return w.liveOf<TrenchBuilder>(); }

// Drags the mouse from x0 to x1 along z = 5 in half-metre steps and lets go.
void dragTrench(LineToolWorld& w, float x0, float x1) {
  // Each event is followed by a frame, so the tool sees every half-metre position; a single jump
  // would test something else. The two frames after the release let it finish and remove itself.
  w.input().mouseDown(0, w.screenOf(x0, 5));
  w.step();
  for (float x = x0 + 0.5f; x <= x1 + 0.01f; x += 0.5f) {
    w.input().mouseMove(w.screenOf(x, 5));
    w.step();
  }
  w.input().mouseUp(0, w.screenOf(x1, 5));
  w.step(2);
}

TEST(TrenchTool, OnlyCompletedPiecesStayEachWithItsIdAndNoHistory) {
  struct Case {
    float length;
    bool flipped;
    std::size_t pieces;
  };
  // Pieces are 3 m long, so 10 m gives three and the unfinished rest is dropped. In the 3.2 m case
  // the moves stop at x = 3 and the release comes at 3.2, which isn't yet enough to keep a piece;
  // the 4 m drags in the tests below keep one.
  for (const Case& k : {Case{3.2f, false, 0}, Case{10, false, 3}, Case{10, true, 3}}) {
    SCOPED_TRACE(testing::Message() << k.length << (k.flipped ? " flipped" : ""));
    LineToolWorld w;
    w.sandbox()._TrenchFlipped = k.flipped;
    w.trenches().CreateTrench(0);
    EXPECT_EQ(w.sandbox()._SelectedTrenchIndex, 0);
    w.step();
    w.input().mouseDown(0, w.screenOf(0, 5));
    w.step();
    w.input().mouseMove(w.screenOf(0.5f, 5));
    w.step();
    // Previews follow the flip.
    const std::vector<PlacingScaleFlipper*> previews = w.liveOf<PlacingScaleFlipper>();
    ASSERT_EQ(previews.size(), 1u);
    // The flip is a mirroring, seen as a negative x scale. The preview shows it first, and the
    // finished pieces must carry the same sign.
    EXPECT_EQ(previews[0]->transform().localScale().x < 0, k.flipped);
    EXPECT_EQ(w.sandbox()._SelectedTrenchIndex, -1);  // the first preview hides the plus points
    for (float x = 1; x <= k.length + 0.01f; x += 0.5f) {
      w.input().mouseMove(w.screenOf(x, 5));
      w.step();
    }
    w.input().mouseUp(0, w.screenOf(k.length, 5));
    w.step(2);
    const std::vector<TrenchBuilder*> pieces = trenchPieces(w);
    ASSERT_EQ(pieces.size(), k.pieces);
    std::vector<int> ids;
    for (TrenchBuilder* p : pieces) {
      EXPECT_EQ(p->transform().localScale().x < 0, k.flipped);
      ids.push_back(p->getComponent<Item>()->_Id);
    }
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_NE(ids[i], ids[i - 1]);
    // Fences record every piece, trenches none, so Back can't remove a trench piece.
    EXPECT_EQ(static_cast<int>(w.history()._SandboxHistoryRecords.size()), 0);
    EXPECT_TRUE(w.liveOf<PlacingScaleFlipper>().empty());
    EXPECT_TRUE(w.liveOf<OrvelAutoTrench>().empty());
    EXPECT_TRUE(w.controls()._Control);
  }
}

TEST(TrenchPieces, PlusPointsFollowTheChosenTrenchAndAPressedEndStartsTheChain) {
  LineToolWorld w;
  w.trenches().CreateTrench(0);
  w.step();
  dragTrench(w, 0, 4);
  ASSERT_EQ(trenchPieces(w).size(), 1u);
  TrenchBuilder* first = trenchPieces(w)[0];
  eng::Object* plus = first->_PlusPoints[0].get();
  EXPECT_FALSE(plus->activeSelf());  // no trench chosen now
  // Choosing the trench again shows the plus points of pieces already standing, within the call
  // itself, as no frame passes before the check.
  w.trenches().CreateTrench(0);
  EXPECT_TRUE(plus->activeSelf());
  w.step();
  // The end point of the first piece, pressed with a trench chosen, is where the next chain starts.
  auto* end = plus->addComponent<TrenchConnectPoint>();
  // Called directly in place of a real click. It notes this end as the start of the next chain,
  // and the following mouse press uses it.
  end->onPointerPress();
  const eng::Vec3 start = plus->transform().position();
  // The press is deliberately 5 m aside and at another depth. The preview must still stand at the
  // noted end, so a tool that started under the pointer would fail by metres.
  w.input().mouseDown(0, w.screenOf(start.x + 5, 12));
  w.step();
  const std::vector<PlacingScaleFlipper*> previews = w.liveOf<PlacingScaleFlipper>();
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_NEAR(eng::math::distance(previews[0]->transform().position(), start), 0, 1e-3f);
  w.input().mouseUp(0, w.screenOf(start.x + 5, 12));
  w.step(2);
}

TEST(TrenchPieces, TouchingEndsHideAndADeletedPieceLeavesItsRefillOn) {
  LineToolWorld w;
  eng::Object* a = w.object("End A", {0, 0, 0});
  eng::Object* b = w.object("End B", {0.1f, 0, 0});
  for (eng::Object* o : {a, b}) {
    o->setLayer(9);
    auto* trigger = o->addComponent<eng::SphereCollider>();
    trigger->setTrigger(true);
    o->addComponent<TrenchConnectPoint>();
  }
  // As in common physics engines, a trigger contact needs a body on at least one side. Kinematic
  // keeps this end from falling, so the two spheres stay 0.1 m apart and overlap.
  b->addComponent<eng::RigidBody>()->setKinematic(true);
  w.step(3);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());

  w.trenches().CreateTrench(0);
  w.sandbox()._TrenchFlipped = true;
  w.step();
  dragTrench(w, 0, 4);
  ASSERT_EQ(trenchPieces(w).size(), 1u);
  TrenchBuilder* piece = trenchPieces(w)[0];
  // Fetched while the piece still exists, because the way to it leads through the piece. Deleting
  // the piece must detach the refill first; as a child it would be destroyed along with its
  // parent.
  eng::Object* refill = piece->_TerrainCutterInvert.get();
  ASSERT_EQ(w.trenches()._TrenchBuilders.size(), 1u);
  eng::destroy(&piece->object());
  w.step();
  EXPECT_TRUE(w.trenches()._TrenchBuilders.empty());
  ASSERT_NE(refill, nullptr);
  EXPECT_EQ(refill->parent(), nullptr);
  EXPECT_TRUE(refill->activeSelf());
  auto* dig = refill->getComponent<Quarrow::DigUnder>();
  ASSERT_NE(dig, nullptr);
  // The flip was chosen before the piece was drawn and has to reach the refill, so that the ground
  // is filled with the same mirrored pattern that was cut.
  EXPECT_TRUE(dig->_PatternIsFlipped);
}

}  // namespace
}  // namespace game
