#pragma once
// A field gun on a bare battlefield: both sides' controllers on the hub, a gun built part by part (carriage
// with its hand wheel, barrel with its wheel, muzzle and recoiling part, road wheels, four ground points,
// five posts), still targets for it, and a driver that runs a step of the test's inside each frame, after
// the gun, so that the frame time is the frame's own.
#include <functional>
#include <string>
#include <vector>

#include "battlefield/artillery_projectile.hpp"
#include "battlefield/artillery_unit.hpp"
#include "control/bolt_mechanism.hpp"
#include "core/faction_controller.hpp"
#include "tests/battlefield/field_fixture.hpp"

namespace game::testing_gun {

using testing_field::FieldWorld;
using Faction = GlobalEnums::Faction;

constexpr int kGroundLayer = 10;

// A unit that stands where it is put, takes no steps and keeps the damage it takes.
class Target : public SoldierWW1 {
 public:
  std::vector<int> hits;
  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage) override { hits.push_back(pDamage); }
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}
};

// Runs `step` in its frame step.
class Driver : public eng::Component {
 public:
  std::function<void()> step;
  void onFrame() override {
    if (step) step();
  }
};

// A gun whose state machine holds still, so that a test drives its laying, turning and firing by hand.
class HeldGun : public ArtilleryUnit {
 public:
  void UpdateBehavior() override {}
  void UpdateShooting() override {}
};

struct GunParts {
  ArtilleryUnit* gun = nullptr;
  eng::Object* carriage = nullptr;
  eng::Object* barrel = nullptr;
  eng::Object* muzzle = nullptr;
  eng::Object* traverseWheel = nullptr;
  eng::Object* elevationWheel = nullptr;
  eng::Object* recoilPart = nullptr;
  eng::Object* pressed = nullptr;  // where a shot knocks the recoiling part
  BoltMechanism* spring = nullptr;
  eng::Object* leftWheel = nullptr;
  eng::Object* rightWheel = nullptr;
};

// Ground points: under the two wheels and either side of the trail's end, each on the gun's ground plane
// (local y 0) except the trail's, which sit 0.1 m lower.
inline const eng::Vec3 kGroundPointsLocal[4] = {
    {-0.9f, 0, 0.3f}, {0.9f, 0, 0.3f}, {0.4f, -0.1f, -2.5f}, {-0.4f, -0.1f, -2.5f}};

class GunWorld : public FieldWorld {
 public:
  explicit GunWorld(GlobalEnums::GameMode mode = GlobalEnums::GameMode::Strategy, int32_t seed = 7)
      : FieldWorld(mode, seed) {
    ally_ = object("Ally")->addComponent<FactionController>();
    enemy_ = object("Enemy")->addComponent<FactionController>();
    ally_->_Faction = Faction::Ally;
    enemy_->_Faction = Faction::Enemy;
    ally_->_Enemy = enemy_;
    enemy_->_Enemy = ally_;
    hub()._Ally = ally_;
    hub()._Enemy = enemy_;
    step();
  }

  FactionController* ally() const { return ally_; }
  FactionController* enemy() const { return enemy_; }

  Target* target(const std::string& name, const eng::Vec3& at, Faction side = Faction::Enemy, bool plane = false) {
    auto* t = object(name, at)->addComponent<Target>();
    t->_Faction = side;
    t->_IsPlane = plane;
    return t;
  }

  // A gun at `at` facing +Z (or turned by `yaw`), of side `side`; it starts and registers in the next frame.
  GunParts gun(const eng::Vec3& at = {0, 0, 0}, Faction side = Faction::Ally, float yaw = 0) {
    GunParts p;
    eng::Object* root = object("Gun", at);
    root->transform().setRotation(eng::math::euler(0, yaw, 0));
    p.carriage = child("Carriage", root, {0, 0.6f, 0});
    p.traverseWheel = child("Traverse wheel", p.carriage, {0.4f, 0.2f, -0.5f});
    p.barrel = child("Barrel", p.carriage, {0, 0.3f, 0});
    p.elevationWheel = child("Elevation wheel", p.carriage, {-0.4f, 0.2f, -0.5f});
    p.muzzle = child("Muzzle", p.barrel, {0, 0, 2.5f});
    p.recoilPart = child("Recoil", p.barrel, {0, 0, 0.5f});
    p.pressed = child("Recoil pressed", p.barrel, {0, 0, 0.1f});
    p.spring = p.recoilPart->addComponent<BoltMechanism>();
    p.spring->_BoltPressedTransform = p.pressed;
    p.spring->_ReleasedTransform = child("Recoil released", p.barrel, {0, 0, 0.5f});
    p.leftWheel = child("Left wheel", root, {-0.9f, 0.6f, 0.3f});
    p.rightWheel = child("Right wheel", root, {0.9f, 0.6f, 0.3f});

    p.gun = root->addComponent<HeldGun>();
    ArtilleryUnit& g = *p.gun;
    g._Faction = side;
    g._Range = 2000;
    g.baseTransform = p.carriage;
    g.barrelTransform = p.barrel;
    g.horizontalRotationHandle = p.traverseWheel;
    g.verticalRotationHandle = p.elevationWheel;
    g._ShootingTransform = p.muzzle;
    g.recoilingBarrelPart = p.recoilPart;
    g._BarrelBoltMechanism = p.spring;
    g.leftWheel = p.leftWheel;
    g.rightWheel = p.rightWheel;
    g.groundLayer = 1u << kGroundLayer;
    for (int i = 0; i < 4; ++i)
      g.groundRaycastPoints[static_cast<size_t>(i)] =
          child("Ground point " + std::to_string(i), root, kGroundPointsLocal[i]);
    for (int i = 0; i < crew_posts::kCount; ++i)
      g.crewPositions[static_cast<size_t>(i)] = child("Post " + std::to_string(i), root, {0, 0, -1.0f - i});
    return p;
  }

  // A step run inside every following frame, after everything made before it.
  Driver* drive(std::function<void()> step) {
    auto* d = object("Driver")->addComponent<Driver>();
    d->step = std::move(step);
    return d;
  }

  // A shell template: a bare ArtilleryProjectile whose hits make blasts of `blast` (when given).
  ArtilleryProjectile* shellTemplate(eng::LayerMask mask, eng::Object* blast) {
    auto* shell = templateObject("Shell")->addComponent<ArtilleryProjectile>();
    shell->_HittingLayermask = mask;
    shell->explosionTemplate = blast;
    return shell;
  }

  std::vector<ArtilleryProjectile*> shells() { return runtime().findObjectsOfType<ArtilleryProjectile>(); }

 private:
  eng::Object* child(const std::string& name, eng::Object* parent, const eng::Vec3& local) {
    eng::Object* o = object(name, {0, 0, 0}, parent);
    o->transform().setLocalPosition(local);
    return o;
  }

  FactionController* ally_ = nullptr;
  FactionController* enemy_ = nullptr;
};

}  // namespace game::testing_gun
