#pragma once
// AI tanks built in code on the sides' battle scene, on a flat ground box, with the targets the tank tests
// put around them. A tank is a dynamic body whose root carries the run-over trigger (on "Ignore Raycast"),
// a solid hull tagged "Tank" below it, a turret with its gun and muzzle, a heading object, two scrolling
// tracks, a wheel per side, an engine sound, a smoke object, a world-space health bar and a shell blast.
// Targets are plain units with a character collider that do nothing by themselves. The scene starts in the
// strategy mode; the path manager exists, so a tank given a way drives to its point.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battlefield/explosion.hpp"
#include "battlefield/way.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/soldier_ww1_tank.hpp"
#include "units/vehicle_track.hpp"

namespace game {
void registerBattlefieldTypes();
}  // namespace game

namespace game::testing_tank {

using GlobalEnums::Command;
using GlobalEnums::Faction;
using GlobalEnums::TypeOfDamage;
using testing_sides::SidesOptions;
using testing_sides::SidesWorld;

// An AI unit that only stands there and notes what hits it.
class Target : public SoldierWW1_AI {
 public:
  std::vector<std::pair<int, TypeOfDamage>> wounds;
  void TakeDamage(int pDamage, TypeOfDamage typeOfDamage) override { wounds.emplace_back(pDamage, typeOfDamage); }
  void FindNearestEnemy() override {}
  void Die(TypeOfDamage) override {}
  void SetStartCommand() override {}
  void UpdateBehavior() override {}
  void UpdateShooting() override {}
  void Shoot() override {}
};

struct TankSpec {
  TankSpec(std::string n, Faction f = Faction::Enemy, eng::Vec3 p = {0, 0, 0}, float y = 0,
           std::function<void(SoldierWW1_Tank&)> s = {})
      : name(std::move(n)), faction(f), position(p), yaw(y), setup(std::move(s)) {}
  std::string name;
  Faction faction = Faction::Enemy;
  eng::Vec3 position{0, 0, 0};  // on the ground; the hull's centre stands 0.8 m higher
  float yaw = 0;
  std::function<void(SoldierWW1_Tank&)> setup;  // inside the scene batch
};

struct TargetSpec {
  TargetSpec(std::string n, Faction f = Faction::Ally, eng::Vec3 p = {0, 0, 0})
      : name(std::move(n)), faction(f), position(p) {}
  std::string name;
  Faction faction = Faction::Ally;
  eng::Vec3 position{0, 0, 0};
};

struct TankOptions {
  std::vector<TankSpec> tanks;
  std::vector<TargetSpec> targets;
  GlobalEnums::GameMode mode = GlobalEnums::GameMode::Strategy;
  bool withGround = true;
  uint32_t seed = 11;
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> extra;
};

constexpr float kHullLift = 0.8f;

class TankWorld : public SidesWorld {
 public:
  explicit TankWorld(TankOptions options) : SidesWorld(sides(options)), mode_(options.mode) {
    registerBattlefieldTypes();
    eng::Random::shared().seed(options.seed);
    runtime().layers().setName(10, "Terrain");
    runtime().layers().setName(23, "HitZone");
    runtime().layers().setCollides(23, 2, false);
    eng::PhysicsWorld::of(runtime());
  }

  // Starts the scene in the options' mode and runs until the tanks' first target search (0.1 s) is done.
  void begin() {
    SidesWorld::begin();
    modes()->_GameMode = mode_;
    while (runtime().timeState().time < 0.11f) step();
  }

  SoldierWW1_Tank* tank(const std::string& name) const { return component<SoldierWW1_Tank>(name); }
  Target* target(const std::string& name) const { return component<Target>(name); }
  eng::Object* heading(const std::string& tankName) const { return object(tankName + " Heading"); }
  WayPointsManager* paths() const { return component<WayPointsManager>("Paths"); }

  // A way whose current point stands at `at`, given to the tank as its path.
  std::shared_ptr<Way> giveWay(SoldierWW1_Tank& t, const eng::Vec3& at) {
    eng::Object* o = runtime().createObject("Goal of " + t.name());
    o->transform().setPosition(at);
    auto way = std::make_shared<Way>(1, WayType::Enemy);
    way->_WayPoints.emplace_back(o->addComponent<WayPoint>());
    t.SetMyWay(way);
    ways_.push_back(way);
    return way;
  }

  // Frames until `done` holds, at most `limit`; the number of frames run, or -1.
  int stepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
      step();
      if (done()) return i;
    }
    return -1;
  }
  void stepSeconds(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

  // Copies of a template object made since the scene was built.
  int copiesOf(const std::string& name) {
    int n = 0;
    for (const eng::Object* o : runtime().objects())
      if (o && o->name() == name && o != object(name)) ++n;
    return n;
  }

  static float yawOf(const eng::Object& o) {
    const eng::Vec3 f = o.transform().forward();
    return eng::math::signedAngle(eng::math::kForward, eng::Vec3{f.x, 0, f.z}, eng::math::kUp);
  }

 private:
  GlobalEnums::GameMode mode_;
  std::vector<std::shared_ptr<Way>> ways_;

  static SidesOptions sides(TankOptions options) {
    SidesOptions o;
    o.extra = [options](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      auto make = [&](const std::string& name, eng::Object* parent = nullptr) {
        eng::Object* obj = batch.createObject(name, parent);
        objects[name] = obj;
        return obj;
      };
      make("Paths")->addComponent<WayPointsManager>();
      if (options.withGround) {
        eng::Object* ground = make("Ground");
        ground->setLayer(10);
        ground->transform().setPosition(eng::Vec3{0, -0.5f, 0});
        ground->addComponent<eng::BoxCollider>()->setSize(eng::Vec3{1000, 1, 1000});
      }
      eng::Object* templates = make("Templates");
      templates->setActive(false);
      eng::Object* blast = make("Blast", templates);
      auto* explosion = blast->addComponent<Explosion>();
      auto* sphere = blast->addComponent<eng::SphereCollider>();
      sphere->setRadius(5);
      sphere->setTrigger(true);
      explosion->_Trigger = sphere;

      auto track = std::make_shared<eng::Material>();
      track->setTexture("_MainTex", nullptr);
      track->setTexture("_BumpMap", nullptr);
      auto trackWithParallax = std::make_shared<eng::Material>(*track);
      trackWithParallax->setTexture("_ParallaxMap", nullptr);

      for (const TankSpec& spec : options.tanks) {
        eng::Object* root = make(spec.name);
        root->setLayer(2);
        root->transform().setPosition(spec.position + eng::Vec3{0, kHullLift, 0});
        root->transform().setRotation(eng::math::euler(0, spec.yaw, 0));
        auto* body = root->addComponent<eng::RigidBody>();
        body->setMass(20000);
        body->setFreezeRotation(true);
        auto* trigger = root->addComponent<eng::BoxCollider>();
        trigger->setSize(eng::Vec3{4, 2.4f, 7.5f});
        trigger->setTrigger(true);
        auto* t = root->addComponent<SoldierWW1_Tank>();
        t->_Faction = spec.faction;
        t->_RB = body;
        t->_MaxTankSpeed = 20;
        t->_Acceleration = 2;
        t->_Range = 120;
        t->_ShotDelay = 2;
        t->_Damage = 120;
        t->_ObjectsToAvoidLayermask = (1u << 0) | (1u << 10);
        t->_HittingLayers = (1u << 0) | (1u << 10);
        t->_EngineSound = root->addComponent<eng::AudioSource>();
        t->_ExplosionTemplate = blast;

        eng::Object* hull = make(spec.name + " Hull", root);
        hull->setTag("Tank");
        hull->addComponent<eng::BoxCollider>()->setSize(eng::Vec3{3, 1.6f, 6});
        eng::Object* turret = make(spec.name + " Turret", root);
        turret->transform().setLocalPosition(eng::Vec3{0, 1.1f, 0});
        t->_TankTurret = turret;
        eng::Object* gun = make(spec.name + " Gun", turret);
        gun->transform().setLocalPosition(eng::Vec3{0, 0.3f, 1});
        t->_TankTurretCannon = gun;
        eng::Object* muzzle = make(spec.name + " Muzzle", gun);
        muzzle->transform().setLocalPosition(eng::Vec3{0, 0, 2.5f});
        t->_ShootingTransform = muzzle;
        t->_TankDirectionTransform = make(spec.name + " Heading", root);

        eng::Object* left = make(spec.name + " Track L", root);
        left->transform().setLocalPosition(eng::Vec3{-1.4f, -0.4f, 0});
        left->addComponent<eng::MeshRenderer>()->setSharedMaterial(track);
        t->Tread_L = left->addComponent<VehicleTrack>();
        eng::Object* right = make(spec.name + " Track R", root);
        right->transform().setLocalPosition(eng::Vec3{1.4f, -0.4f, 0});
        right->addComponent<eng::MeshRenderer>()->setSharedMaterial(trackWithParallax);
        t->Tread_R = right->addComponent<VehicleTrack>();
        t->_Wheels_L = {make(spec.name + " Wheel L", left)};
        t->_Wheels_R = {make(spec.name + " Wheel R", right)};

        eng::Object* smoke = make(spec.name + " Smoke", root);
        smoke->setActive(false);
        t->_SmokeParticle = smoke;
        eng::Object* canvas = make(spec.name + " Health Canvas", root);
        canvas->transform().setLocalPosition(eng::Vec3{0, 3, 0});
        canvas->addComponent<eng::UiCanvas>()->renderMode = eng::UiRenderMode::WorldSpace;
        auto* group = canvas->addComponent<eng::UiGroup>();
        group->alpha = 0;
        t->_HealthCanvas = canvas;
        t->_HealthCanvasGroup = group;
        auto* bar = make(spec.name + " Health Bar", canvas)->addComponent<eng::UiImage>();
        bar->fillMethod = eng::UiFillMethod::Horizontal;
        bar->color = eng::Color{1, 0, 0, 1};
        t->_HealthBar = bar;
        if (spec.setup) spec.setup(*t);
      }
      for (const TargetSpec& spec : options.targets) {
        eng::Object* root = make(spec.name);
        root->transform().setPosition(spec.position);
        auto* capsule = root->addComponent<eng::CharacterController>();
        capsule->setRadius(0.4f);
        capsule->setHeight(1.8f);
        capsule->setCenter(eng::Vec3{0, 0.9f, 0});
        root->addComponent<Target>()->_Faction = spec.faction;
      }
      if (options.extra) options.extra(batch, objects);
    };
    return o;
  }
};

}  // namespace game::testing_tank
