#pragma once
// AI planes built in code on the sides' battle scene, over a flat ground box on "Terrain". A plane's root
// carries its character controller, a kinematic body, a trigger box, an engine sound and the plane (or
// bomber) component; below it the banking model with a propeller, the muzzle and two gun effects, the aim
// point 60 m ahead, a smoke object, the bomb bay and the avoidance volume ("PlanePathTrigger" tag, on a
// layer that meets only itself). Air blast, wreck and bomb templates are plain named objects whose copies
// the tests count. Targets are units with a character collider that only note their wounds; a target can
// be a plane. The scene starts in the strategy mode.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/plane_path_trigger.hpp"
#include "units/soldier_ww1_bomber.hpp"
#include "units/soldier_ww1_plane.hpp"

namespace game::testing_plane {

using GlobalEnums::Faction;
using GlobalEnums::TypeOfDamage;
using PlaneState = SoldierWW1_Plane::PlaneState;
using testing_sides::SidesOptions;
using testing_sides::SidesWorld;

constexpr int kTerrainLayer = 10;
constexpr int kAvoidanceLayer = 25;

// An AI unit that only stands (or flies) where it is put and notes what hits it.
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

struct PlaneSpec {
  PlaneSpec(std::string n, Faction f = Faction::Ally, eng::Vec3 p = {0, 60, 0}, float y = 0, bool b = false)
      : name(std::move(n)), faction(f), position(p), yaw(y), bomber(b) {}
  std::string name;
  Faction faction = Faction::Ally;
  eng::Vec3 position{0, 60, 0};
  float yaw = 0;
  bool bomber = false;
};

struct TargetSpec {
  TargetSpec(std::string n, Faction f = Faction::Enemy, eng::Vec3 p = {0, 0, 0}, bool pl = false, float y = 0)
      : name(std::move(n)), faction(f), position(p), plane(pl), yaw(y) {}
  std::string name;
  Faction faction = Faction::Enemy;
  eng::Vec3 position{0, 0, 0};
  bool plane = false;
  float yaw = 0;
};

struct PlaneOptions {
  std::vector<PlaneSpec> planes;
  std::vector<TargetSpec> targets;
  GlobalEnums::GameMode mode = GlobalEnums::GameMode::Strategy;
  uint32_t seed = 5;
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> extra;
};

class PlaneWorld : public SidesWorld {
 public:
  static constexpr float kDt = HubWorld::kDt;

  explicit PlaneWorld(PlaneOptions options) : SidesWorld(sides(options)), mode_(options.mode) {
    eng::Random::shared().seed(static_cast<int32_t>(options.seed));
    eng::LayerRegistry& layers = runtime().layers();
    layers.setName(kTerrainLayer, "Terrain");
    layers.setName(kAvoidanceLayer, "PlaneAvoidance");
    for (int l = 0; l < eng::LayerRegistry::kCount; ++l)
      if (l != kAvoidanceLayer) layers.setCollides(kAvoidanceLayer, l, false);
    eng::PhysicsWorld::of(runtime());
  }

  // Starts the scene in the options' mode and runs until the first target search (0.1 s) is done.
  void begin() {
    SidesWorld::begin();
    modes()->_GameMode = mode_;
    while (runtime().timeState().time < 0.11f) step();
  }

  SoldierWW1_Plane* plane(const std::string& name) const { return component<SoldierWW1_Plane>(name); }
  SoldierWW1_Bomber* bomber(const std::string& name) const { return component<SoldierWW1_Bomber>(name); }
  Target* target(const std::string& name) const { return component<Target>(name); }

  int stepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
      step();
      if (done()) return i;
    }
    return -1;
  }
  void stepSeconds(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

  static float yawOf(const eng::Object& o) {
    const eng::Vec3 f = o.transform().forward();
    return eng::math::signedAngle(eng::math::kForward, eng::Vec3{f.x, 0, f.z}, eng::math::kUp);
  }
  // An Euler angle read back in [0, 360) as one in (-180, 180].
  static float signedDegrees(float a) { return a > 180 ? a - 360 : a; }

  // Copies of a template object made since the scene was built.
  int copiesOf(const std::string& name) {
    int n = 0;
    for (const eng::Object* o : runtime().objects())
      if (o && o->name() == name && o != object(name) && !o->isDestroying()) ++n;
    return n;
  }

 private:
  GlobalEnums::GameMode mode_;

  static SidesOptions sides(PlaneOptions options) {
    SidesOptions o;
    o.extra = [options](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      auto make = [&](const std::string& name, eng::Object* parent = nullptr) {
        eng::Object* obj = batch.createObject(name, parent);
        objects[name] = obj;
        return obj;
      };
      eng::Object* ground = make("Ground");
      ground->setLayer(kTerrainLayer);
      ground->transform().setPosition(eng::Vec3{0, -0.5f, 0});
      ground->addComponent<eng::BoxCollider>()->setSize(eng::Vec3{4000, 1, 4000});

      eng::Object* templates = make("Templates");
      templates->setActive(false);
      eng::Object* blast = make("Air Blast", templates);
      eng::Object* wreck = make("Wreck", templates);
      eng::Object* bomb = make("Bomb", templates);

      for (const PlaneSpec& spec : options.planes) {
        eng::Object* root = make(spec.name);
        root->transform().setPosition(spec.position);
        root->transform().setRotation(eng::math::euler(0, spec.yaw, 0));
        auto* controller = root->addComponent<eng::CharacterController>();
        controller->setRadius(1);
        controller->setHeight(2.5f);
        auto* body = root->addComponent<eng::RigidBody>();
        body->setKinematic(true);
        auto* box = root->addComponent<eng::BoxCollider>();
        box->setSize(eng::Vec3{8, 2, 7});
        box->setTrigger(true);
        auto* engineSound = root->addComponent<eng::AudioSource>();
        SoldierWW1_Plane* p = spec.bomber ? root->addComponent<SoldierWW1_Bomber>() : root->addComponent<SoldierWW1_Plane>();
        p->_Faction = spec.faction;
        p->_CharacterController = controller;
        p->_EngineSound = engineSound;
        p->_Damage = 25;
        p->_ShotDelay = 0.2f;
        p->_StopAttackingLayermask = (1u << 0) | (1u << kTerrainLayer);
        p->_ShootingLayerMask = (1u << 0) | (1u << kTerrainLayer);
        p->_ExplodeOnHitLayermask = (1u << 0) | (1u << kTerrainLayer);
        p->_ExplosionTemplate = blast;
        p->_DeadTemplate = wreck;

        eng::Object* visual = make(spec.name + " Visual", root);
        p->_VisualRoot = visual;
        p->_Propeller = make(spec.name + " Propeller", visual);
        eng::Object* muzzle = make(spec.name + " Muzzle", root);
        muzzle->transform().setLocalPosition(eng::Vec3{0, 0, 3});
        p->_ShootingTransform = muzzle;
        for (const char* side : {" Gun L", " Gun R"}) {
          auto* flash = make(spec.name + side, root)->addComponent<eng::ParticleSystem>();
          flash->playOnCreate = false;
          flash->loop = false;
          p->_ShootingParticles.emplace_back(flash);
        }
        eng::Object* aim = make(spec.name + " Aim", root);
        aim->transform().setLocalPosition(eng::Vec3{0, 0, 60});
        p->_BeingShotAtTransform = aim;
        eng::Object* smoke = make(spec.name + " Smoke", root);
        smoke->addComponent<eng::ParticleSystem>()->startLifetime = 3;
        smoke->setActive(false);
        p->_SmokeParticle = smoke;

        eng::Object* avoid = make(spec.name + " Avoidance", root);
        avoid->setTag("PlanePathTrigger");
        avoid->setLayer(kAvoidanceLayer);
        auto* sphere = avoid->addComponent<eng::SphereCollider>();
        sphere->setRadius(20);
        sphere->setTrigger(true);
        avoid->addComponent<PlanePathTrigger>()->_MyPlane = p;

        if (auto* b = dynamic_cast<SoldierWW1_Bomber*>(p)) {
          eng::Object* bay = make(spec.name + " Bay", root);
          bay->transform().setLocalPosition(eng::Vec3{0, -1.5f, 0});
          b->_BombSpawnTransform = bay;
          b->_FallingBombTemplate = bomb;
        }
      }
      for (const TargetSpec& spec : options.targets) {
        eng::Object* root = make(spec.name);
        root->transform().setPosition(spec.position);
        root->transform().setRotation(eng::math::euler(0, spec.yaw, 0));
        auto* capsule = root->addComponent<eng::CharacterController>();
        capsule->setRadius(0.6f);
        capsule->setHeight(1.8f);
        capsule->setCenter(eng::Vec3{0, 0.9f, 0});
        auto* t = root->addComponent<Target>();
        t->_Faction = spec.faction;
        t->_IsPlane = spec.plane;
        t->_IsMilitaryEquipment = spec.plane;
      }
      if (options.extra) options.extra(batch, objects);
    };
    return o;
  }
};

}  // namespace game::testing_plane
