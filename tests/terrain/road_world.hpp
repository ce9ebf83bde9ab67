#pragma once
// A sandbox scene for the road network: the hub, the road system on its own object, and road points made
// the way the editor makes them (an item with its checkpoint text, the road-point part, a handle visual
// below). The scene starts at level time 0, so that points made with it count as scene content.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/math/math.hpp"
#include "engine/render/mesh_holder.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"
#include "tests/battlefield/field_fixture.hpp"

namespace game::testing_roads {

using Road = RoadSystem::Road;
using RoadSample = RoadSystem::RoadSample;
using RoadStyle = RoadSystem::RoadStyle;

class RoadWorld : public testing_field::FieldWorld {
 public:
  RoadWorld() : FieldWorld(GlobalEnums::GameMode::Sandbox) {
    // Road points carry placed items, which stay only in a scene with a sandbox editor.
    hub()._SandboxController = object("Sandbox")->addComponent<SandboxController>();
    roads_ = object("Road System")->addComponent<RoadSystem>();
  }

  RoadSystem& roads() { return *roads_; }

  // A road point whose item carries `text` ("" for a freshly placed one).
  RoadWaypoint* point(const std::string& text, const eng::Vec3& position = {0, 0, 0}, bool placing = false,
                      float scale = 1) {
    eng::Object* o = object("Road point " + std::to_string(++made_), position);
    o->transform().setLocalScale({scale, scale, scale});
    o->addComponent<Item>()->_CheckpointText = text;
    eng::Object* handle = object("Handle", position, o);
    auto* p = o->addComponent<RoadWaypoint>();
    p->_IsPlacingObject = placing;
    p->_VisualObject = handle;
    return p;
  }
  static std::string text(const RoadWaypoint* p) { return p->getComponent<Item>()->_CheckpointText; }

  // A style with the defaults, appended to the style list.
  RoadStyle& addStyle() {
    roads_->roadStyles.push_back(std::make_shared<RoadStyle>());
    return *roads_->roadStyles.back();
  }

  // A rebuild sound that stays (no clip, not removed), so that the full rebuilds can be counted.
  void giveRebuildSound() {
    eng::Object* sound = templateObject("Road rebuild sound");
    sound->addComponent<eng::AudioSource>()->destroyWhenDone = false;
    roads_->_RebuildSound = sound;
  }
  // Rebuild sounds spawned so far (one per full rebuild).
  int rebuildSounds() { return static_cast<int>(runtime().findObjectsOfType<eng::AudioSource>().size()); }

  // The render mesh of the road with this id, or null.
  std::shared_ptr<eng::Mesh> meshOf(int roadId) {
    const std::shared_ptr<Road> road = roads_->GetRoad(roadId);
    const eng::Object* o = road ? road->_RoadObject.get() : nullptr;
    const eng::MeshHolder* holder = o ? o->getComponent<eng::MeshHolder>() : nullptr;
    return holder ? holder->sharedMesh() : nullptr;
  }

  // The points of the road with this id, in the registry's order.
  std::vector<RoadWaypoint*> pointsOf(int roadId) {
    std::vector<RoadWaypoint*> out;
    if (const std::shared_ptr<Road> road = roads_->GetRoad(roadId))
      for (const auto& r : road->_RoadWaypoints) out.push_back(r.get());
    return out;
  }

 private:
  RoadSystem* roads_ = nullptr;
  int made_ = 0;
};

}  // namespace game::testing_roads
