#pragma once
// A battlefield run with the path manager, and the points, units and triggers the path tests put on it.
#include <string>
#include <vector>

#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/line_renderer.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "tests/battlefield/field_fixture.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game::testing_field {

class PathWorld : public FieldWorld {
 public:
  // A sandbox run has the editor's controller on the hub, as a sandbox scene has: without it the path
  // points' items would leave, as they do in a campaign scene.
  explicit PathWorld(GlobalEnums::GameMode mode) : FieldWorld(mode) {
    if (mode == GlobalEnums::GameMode::Sandbox)
      hub()._SandboxController = object("Sandbox")->addComponent<SandboxController>();
    manager_ = object("Paths")->addComponent<WayPointsManager>();
    step();
  }

  WayPointsManager& manager() { return *manager_; }
  Way& way(int index) { return *manager_->_Ways.at(static_cast<size_t>(index)); }
  std::vector<WayPoint*> order(int index) {
    std::vector<WayPoint*> out;
    for (const auto& p : way(index)._WayPoints) out.push_back(p.get());
    return out;
  }

  // A placed path point with its item, text and link line; it joins on the next frame.
  WayPoint* point(WayType type, const std::string& text, bool withItem = true, const eng::Vec3& at = {0, 0, 0}) {
    eng::Object* o = object("PathPoint", at);
    if (withItem) o->addComponent<Item>()->_CheckpointText = text;
    o->addComponent<eng::LineRenderer>();
    auto* p = o->addComponent<WayPoint>();
    p->_WayType = type;
    if (withItem) p->_ItemReference = o->getComponent<Item>();
    return p;
  }
  std::string text(const WayPoint* p) { return p->_ItemReference ? p->_ItemReference->_CheckpointText : "?"; }
  void destroy(WayPoint* p) {
    eng::destroy(&p->object());
    step();
  }

  void trigger(eng::Object& o, float radius) {
    auto* c = o.addComponent<eng::SphereCollider>();
    c->setRadius(radius);
    c->setTrigger(true);
  }
  // withBody: a kinematic body with a small collider, so triggers see the unit.
  SoldierWW1_Soldier* rifleman(GlobalEnums::Faction side, const eng::Vec3& at, bool withBody = false) {
    eng::Object* o = object("Rifleman", at);
    if (withBody) {
      o->addComponent<eng::RigidBody>()->setKinematic(true);
      o->addComponent<eng::SphereCollider>()->setRadius(0.3f);
    }
    auto* s = o->addComponent<SoldierWW1_Soldier>();
    s->_Faction = side;
    return s;
  }
  SoldierWW1_Tank* tank(GlobalEnums::Faction side, const eng::Vec3& at) {
    auto* t = object("Tank", at)->addComponent<SoldierWW1_Tank>();
    t->_Faction = side;
    t->_IsTank = true;
    return t;
  }

 private:
  WayPointsManager* manager_ = nullptr;
};

}  // namespace game::testing_field
