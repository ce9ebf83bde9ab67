// Road points in the editor: what an undo step remembers of the road, the road a point comes back to on
// undo and redo, the next-frame renumbering and single rebuild, the placing cursor after an undo, and the
// road-system calls of the edit tools on a held road point.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/item.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"
#include "tests/sandbox/edit_fixture.hpp"

namespace game {
namespace {

using namespace testing_sandbox;
using GlobalEnums::EditMode;

constexpr int kRoadPoint = 2;

// The editing world with the road system (two styles, a rebuild sound that stays so that full rebuilds
// can be counted) and a road-point entry at catalogue index 2 with its placing ghost.
class RoadEditWorld : public EditWorld {
 public:
  RoadEditWorld() {
    roads_ = object("Road System")->addComponent<RoadSystem>();
    roads_->roadStyles = {std::make_shared<RoadSystem::RoadStyle>(), std::make_shared<RoadSystem::RoadStyle>()};
    eng::Object* sound = templateObject("Road rebuild sound");
    sound->addComponent<eng::AudioSource>()->destroyWhenDone = false;
    roads_->_RebuildSound = sound;

    eng::Object* point = templateObject("Road Point");
    point->addComponent<Item>()->_IsRoadWaypoint = true;
    point->addComponent<RoadWaypoint>();
    point->addComponent<eng::BoxCollider>()->setSize({2, 2, 2});
    eng::Object* ghost = templateObject("Road Point Ghost");
    ghost->addComponent<RoadWaypoint>()->_IsPlacingObject = true;
    roadEntry_._NameOfItem = "Road";
    roadEntry_._SandboxPrefab = point;
    roadEntry_._SandboxPrefabPlacing = ghost;
    sandbox()._ListOfSandboxItem.push_back(eng::Asset<SandboxItem>(&roadEntry_));
    step();
  }

  RoadSystem& roads() { return *roads_; }
  int rebuilds() { return static_cast<int>(runtime().findObjectsOfType<eng::AudioSource>().size()); }
  // A road point dropped with its text, as the ghost's drop records it.
  eng::Object* roadPoint(const std::string& text, const eng::Vec3& at) {
    eng::Object* o = place(text, at);
    step();
    return o;
  }
  // As the ghost's drop records it: a new id, the creation step with the object's text.
  eng::Object* place(const std::string& text, const eng::Vec3& at) {
    const int id = SandboxHistory::GenerateId();
    eng::Object* o = eng::instantiate(*roadEntry_._SandboxPrefab, at, eng::Quat(1, 0, 0, 0));
    Item* item = o->getComponent<Item>();
    item->_Id = id;
    item->_ThisItem = eng::Asset<SandboxItem>(&roadEntry_);
    item->_CheckpointText = text;
    history().ClearRedo();
    history()._SandboxHistoryRecords.push_back(std::make_shared<SandboxHistoryRecord>(
        id, o, kRoadPoint, nullptr, &o->transform(), true, false, GlobalEnums::Faction::Neutral, text));
    history().UpdateButtons();
    return o;
  }
  // The live road points of one road as "index_style" by index order, e.g. "0_1 1_1".
  std::string road(int roadId) {
    std::vector<std::pair<int, int>> found;
    for (RoadWaypoint* p : runtime().findObjectsOfType<RoadWaypoint>())
      if (!p->object().isDestroying() && p->object().activeInHierarchy() && !p->_IsPlacingObject &&
          p->RoadId == roadId)
        found.emplace_back(p->Index, p->RoadStyleId);
    std::sort(found.begin(), found.end());
    std::string out;
    for (const auto& [index, style] : found)
      out += (out.empty() ? "" : " ") + std::to_string(index) + "_" + std::to_string(style);
    return out;
  }
  std::string cursor() {
    return std::to_string(roads_->_ActualRoadId) + "_" + std::to_string(roads_->_ActualRoadWaypointIndex) + "_" +
           std::to_string(roads_->_ActualRoadStyleId);
  }
  void setCursor(int road, int index, int style) {
    roads_->_ActualRoadId = road;
    roads_->_ActualRoadWaypointIndex = index;
    roads_->_ActualRoadStyleId = style;
  }
  static const RoadWaypoint& point(const eng::Object* o) { return *o->getComponent<RoadWaypoint>(); }

 private:
  RoadSystem* roads_ = nullptr;
  SandboxItem roadEntry_;
};

TEST(SandboxRoadHistory, ARecordTakesItsRoadStateByTheFirstRuleThatApplies) {
  const struct {
    const char* name;
    const char* text;
    int pointRoad;  // the record's object: a road point of this road (index 3, style 1); -1: no object
    bool roadSystem;
    bool has;
    const char* state;  // road_index_style
    const char* textAfter;
  } cases[] = {
      {"a parsing text wins over the point and the cursor", "4_-2_1", 7, true, true, "4_0_1", "4_-2_1"},
      {"a point of a road: its place, and the text rewritten", "Hold", 7, true, true, "7_3_1", "7_3_1"},
      {"a point of no road: the cursor", "", 0, true, true, "9_5_1", ""},
      {"any other object: the cursor", "Hold the bridge", -1, true, true, "9_5_1", "Hold the bridge"},
      {"the cursor on no road gives no road state", "", -1, true, false, "0_0_0", ""},
      {"without the road system: nothing", "0_3_1", -1, false, false, "0_0_0", "0_3_1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoadEditWorld w;
    if (std::string(c.state) == "0_0_0" && c.roadSystem)
      w.setCursor(0, -4, -1);
    else
      w.setCursor(9, 5, 1);
    eng::Object* o = nullptr;
    if (c.pointRoad >= 0) {
      o = w.roadPoint("", {0, 0, 0});
      o->getComponent<RoadWaypoint>()->RoadId = c.pointRoad;
      o->getComponent<RoadWaypoint>()->Index = 3;
      o->getComponent<RoadWaypoint>()->RoadStyleId = 1;
      w.setCursor(9, 5, 1);
    }
    const eng::Ref<RoadSystem> roads = RoadSystem::_I;
    if (!c.roadSystem) RoadSystem::_I = nullptr;
    const SandboxHistoryRecord r(1, o, kRoadPoint, nullptr, nullptr, false, false, GlobalEnums::Faction::Neutral,
                                 c.text);
    RoadSystem::_I = roads;
    EXPECT_EQ(r._HasRoadState, c.has);
    EXPECT_EQ(std::to_string(r._ActualRoadId) + "_" + std::to_string(r._ActualRoadWaypointIndex) + "_" +
                  std::to_string(r._ActualRoadStyleId),
              c.state);
    EXPECT_EQ(r._CheckpointText, c.textAfter);
  }
}

TEST(SandboxRoadHistory, AnUndoneDeletionBringsThePointBackToItsPlaceAndOneFrameLaterItsRoadIsRebuiltOnce) {
  RoadEditWorld w;
  w.roadPoint("1_0_1", {-6, 0, 0});
  eng::Object* middle = w.roadPoint("1_1_1", {0, 0, 0});
  w.roadPoint("1_2_1", {6, 0, 0});
  w.sandbox()._ActivBuild = false;
  w.press(*middle);
  w.release();
  w.stepFor(0.2f);
  ASSERT_EQ(w.road(1), "0_1 1_1");  // renumbered after the delete
  w.setCursor(5, 0, 0);
  const int before = w.rebuilds();

  w.history().Back();
  eng::Object* returned = nullptr;
  for (eng::Object* o : w.live())
    if (o->getComponent<RoadWaypoint>() && glm::length(o->transform().position()) < 0.01f) returned = o;
  ASSERT_NE(returned, nullptr);
  EXPECT_EQ(RoadEditWorld::point(returned).RoadId, 1);
  EXPECT_EQ(RoadEditWorld::point(returned).Index, 1);
  EXPECT_EQ(RoadEditWorld::point(returned).RoadStyleId, 1);
  EXPECT_EQ(returned->getComponent<Item>()->_CheckpointText, "1_1_1");
  EXPECT_TRUE(w.history()._RoadRebuildQueued);
  EXPECT_EQ(w.rebuilds(), before);  // nothing rebuilt in the frame of the undo

  w.step();
  EXPECT_EQ(w.road(1), "0_1 1_1 2_1");
  EXPECT_EQ(w.rebuilds(), before + 1);
  EXPECT_FALSE(w.history()._RoadRebuildQueued);
  EXPECT_TRUE(w.history()._RoadReindexQueuedIds.empty());
  w.stepFor(1);
  EXPECT_EQ(w.rebuilds(), before + 1);

  // Several road undos and redos in one frame: still one rebuild.
  w.history().Redo();
  w.history().Back();
  w.history().Back();
  w.history().Redo();
  w.stepFor(1);
  EXPECT_EQ(w.rebuilds(), before + 2);
  EXPECT_EQ(w.road(1), "0_1 1_1 2_1");
}

TEST(SandboxRoadHistory, AfterAnUndoTheCursorTakesTheNewestAppliedRoadPointStepThatIsNoDeletion) {
  RoadEditWorld w;
  eng::Object* third = w.roadPoint("3_0_1", {-12, 0, 0});
  w.roadPoint("1_0_0", {0, 0, 0});
  w.roadPoint("1_1_0", {6, 0, 0});
  Editor(w).remove(third);
  w.step();
  w.put(kProp, {20, 0, 20});  // not a road point: its cursor does not count
  w.roadPoint("2_0_1", {12, 0, 12});
  w.setCursor(8, 0, 0);

  w.history().Back();  // the road-2 point goes; the prop's step is passed over
  EXPECT_EQ(w.cursor(), "1_2_0");
  w.history().Back();  // the prop
  EXPECT_EQ(w.cursor(), "1_2_0");
  w.history().Back();  // the deletion of the road-3 point: undone, the point of road 3 is back
  EXPECT_EQ(w.cursor(), "1_2_0");
  w.history().Redo();  // the deletion again: skipped, the newest applied creation is the second road-1 point
  EXPECT_EQ(w.cursor(), "1_2_0");
  w.history().Back();
  w.history().Back();  // the second road-1 point goes: the first remains
  EXPECT_EQ(w.cursor(), "1_1_0");
  w.history().Back();  // the first road-1 point goes: the road-3 point's creation is the newest
  EXPECT_EQ(w.cursor(), "3_1_1");
  w.setCursor(8, 0, 0);
  w.history().Back();  // nothing applied is left: the cursor stays where it was
  EXPECT_EQ(w.cursor(), "8_0_0");
}

TEST(SandboxRoadHistory, TheEditToolsTellTheRoadSystemWhatTheHeldPointDoes) {
  {
    SCOPED_TRACE("a press with an edit tool makes the point the active edit point; held, it previews");
    RoadEditWorld w;
    w.roadPoint("1_0_1", {-6, 0, 0});
    eng::Object* o = w.roadPoint("1_1_1", {0, 0, 0});
    w.roadPoint("1_2_1", {6, 0, 0});
    w.setCursor(4, 0, 0);
    w.sandbox()._ActualEditMode = EditMode::Move;
    w.sandbox()._EditingY = false;
    const int before = w.rebuilds();
    w.press(*o);
    EXPECT_EQ(w.cursor(), "1_1_1");
    w.drag(30, 0);
    EXPECT_TRUE(w.roads()._RoadEdited);
    EXPECT_TRUE(w.roads()._UseEditPreviewRoadProfile);  // the placing look
    EXPECT_EQ(w.rebuilds(), before);                     // previews only, the ground untouched
  }
  {
    SCOPED_TRACE("copy: inserted after the source, and the copy carries no text");
    RoadEditWorld w;
    eng::Object* o = w.roadPoint("1_0_1", {0, 0, 0});
    w.roadPoint("1_1_1", {6, 0, 0});
    w.sandbox()._ActualEditMode = EditMode::Copy;
    w.press(*o);
    w.drag(5, 0);
    EXPECT_TRUE(w.roads()._HasPendingRoadWaypointInsert);
    EXPECT_EQ(w.roads()._PendingRoadId, 1);
    EXPECT_EQ(w.roads()._PendingRoadStyleId, 1);
    EXPECT_TRUE(w.sandbox()._MovingAnyObject);
    EXPECT_EQ(w.sandbox()._CachedCheckpointText, "");
  }
  {
    SCOPED_TRACE("pick-up: the ghost carries the text and the point joins the next hard rebuild");
    RoadEditWorld w;
    w.roadPoint("2_0_0", {-6, 0, 0});
    eng::Object* o = w.roadPoint("2_1_0", {0, 0, 0});
    const int id = o->getComponent<Item>()->_Id;
    w.sandbox()._ActualEditMode = EditMode::Move;
    w.press(*o);
    w.drag(5, 0);
    EXPECT_TRUE(w.live(id).empty());
    EXPECT_EQ(w.sandbox()._CachedCheckpointText, "2_1_0");
    EXPECT_TRUE(w.roads()._IncludePlacingWaypointInNextHardRebuild);
    EXPECT_EQ(w.cursor(), "2_1_0");
  }
  const struct {
    const char* name;
    const char* text;
    bool reindexed;
  } deletes[] = {{"a delete renumbers a road of id 1 or more a frame later", "1_1_0", true},
                 {"a delete of a point of no road orders a full rebuild", "0_1_0", false}};
  for (const auto& c : deletes) {
    SCOPED_TRACE(c.name);
    RoadEditWorld w;
    w.roadPoint("1_0_0", {-6, 0, 0});
    eng::Object* o = w.roadPoint(c.text, {0, 0, 0});
    w.roadPoint("1_2_0", {6, 0, 0});
    w.roads().UpdateRoadsMaterial(true);
    w.sandbox()._ActivBuild = false;
    w.press(*o);
    w.release();
    EXPECT_FALSE(w.roads()._UseEditPreviewRoadProfile);  // the normal look again
    EXPECT_EQ(w.roads().isScheduled("RebuildAllRoads"), !c.reindexed);
    w.step();
    EXPECT_EQ(w.road(1), c.reindexed ? "0_0 1_0" : "0_0 2_0");
  }
}

}  // namespace
}  // namespace game
