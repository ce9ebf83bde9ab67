#pragma once
// Infantry built in code for the fighting tests, on the sides' battle scene: each soldier has a character
// collider, a head hit zone (a Bone with a kinematic trigger body), a body hit zone, a muzzle 0.8 m in front
// of it at chest height, a rifle in the right hand, every rifle pose and the shipped infantry animator. The scene starts in
// the strategy mode on a flat ground box.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/anim/anim_library.hpp"
#include "engine/anim/animator.hpp"
#include "engine/base/random.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1_officer.hpp"
#include "units/soldier_ww1_private.hpp"

namespace game {
void registerBattlefieldTypes();
}  // namespace game

namespace game::testing_combat {

using GlobalEnums::Command;
using GlobalEnums::Faction;
using testing_sides::SidesOptions;
using testing_sides::SidesWorld;

struct SoldierSpec {
  SoldierSpec(std::string n, Faction f = Faction::Ally, eng::Vec3 p = {0, 0, 0}, float y = 0, bool o = false,
              std::function<void(SoldierWW1_Soldier&)> s = {})
      : name(std::move(n)), faction(f), position(p), yaw(y), officer(o), setup(std::move(s)) {}
  std::string name;
  Faction faction = Faction::Ally;
  eng::Vec3 position{0, 0, 0};
  float yaw = 0;  // degrees; 0 faces +Z
  bool officer = false;
  // Runs on the new soldier inside the scene batch.
  std::function<void(SoldierWW1_Soldier&)> setup;
};

struct CombatOptions {
  std::vector<SoldierSpec> soldiers;
  GlobalEnums::GameMode mode = GlobalEnums::GameMode::Strategy;
  bool withAnimator = true;
  bool withGround = true;
  uint32_t seed = 7;
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> extra;
};

inline const eng::AnimGraph* infantryGraph(bool officer) {
  eng::AnimGraphLibrary::instance().setRoot(WW_SOURCE_DIR "/content");
  return eng::AnimGraphLibrary::instance().get(officer ? "animators/infantry_officer.anim.json"
                                                       : "animators/infantry.anim.json");
}

inline Bone* addHitZone(eng::CreationBatch& batch, eng::Object& root, const std::string& name,
                        const eng::Vec3& at, bool head, std::map<std::string, eng::Ref<eng::Object>>& objects) {
  eng::Object* zone = batch.createObject(name, &root);
  objects[name] = zone;
  zone->transform().setLocalPosition(at);
  auto* body = zone->addComponent<eng::RigidBody>();
  body->setKinematic(true);
  if (head) {
    auto* sphere = zone->addComponent<eng::SphereCollider>();
    sphere->setRadius(0.15f);
    sphere->setTrigger(true);
  } else {
    auto* box = zone->addComponent<eng::BoxCollider>();
    box->setSize(eng::Vec3{0.5f, 0.8f, 0.3f});
    box->setTrigger(true);
  }
  auto* bone = zone->addComponent<Bone>();
  bone->_IsHead = head;
  return bone;
}

class CombatWorld : public SidesWorld {
 public:
  explicit CombatWorld(CombatOptions options) : SidesWorld(sides(options)), mode_(options.mode) {
    registerBattlefieldTypes();
    eng::Random::shared().seed(options.seed);
    // The project's layers that the fighting code names.
    runtime().layers().setName(8, "DeadSkeletonBone");
    runtime().layers().setName(10, "Terrain");
    eng::PhysicsWorld::of(runtime());  // the world steps only once it exists
  }

  // Starts the scene, runs its first frame, puts the mode manager in the options' mode (its own start opens
  // the build phase) and runs one more frame, in which the AI units get their start commands.
  void begin() {
    SidesWorld::begin();
    modes()->_GameMode = mode_;
    step();
  }

  template <class T = SoldierWW1_Soldier>
  T* soldier(const std::string& name) const {
    return component<T>(name);
  }
  SoldierWW1_Private* rifleman(const std::string& name) const { return soldier<SoldierWW1_Private>(name); }

  // The kind of call-out the soldier is saying ("" when silent); `hushed` ends the line so another can come.
  static std::string saying(SoldierWW1_Soldier& s, bool hushed = false) {
    eng::Object* line = s._TalkingReplica.get();
    if (!line) return "";
    std::string kind = line->name();
    if (hushed) {
      eng::destroy(line);
      s._TalkingReplica.reset();
    }
    return kind;
  }

  // Frames until `done` holds, at most `limit`; the number of frames run, or -1.
  int stepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
      step();
      if (done()) return i;
    }
    return -1;
  }

 private:
  GlobalEnums::GameMode mode_;

  static SidesOptions sides(CombatOptions options) {
    SidesOptions o;
    o.extra = [options](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      if (options.withGround) {
        eng::Object* ground = batch.createObject("Ground");
        objects["Ground"] = ground;
        ground->setLayer(eng::Layers::layer("Terrain"));
        ground->transform().setPosition(eng::Vec3{0, -0.5f, 0});
        ground->addComponent<eng::BoxCollider>()->setSize(eng::Vec3{400, 1, 400});
      }
      for (const SoldierSpec& spec : options.soldiers) {
        eng::Object* root = batch.createObject(spec.name);
        objects[spec.name] = root;
        root->transform().setPosition(spec.position);
        root->transform().setRotation(eng::math::euler(0, spec.yaw, 0));
        SoldierWW1_Soldier* s = spec.officer ? static_cast<SoldierWW1_Soldier*>(root->addComponent<SoldierWW1_Officer>())
                                             : root->addComponent<SoldierWW1_Private>();
        s->_Faction = spec.faction;
        auto* body = root->addComponent<eng::CharacterController>();
        body->setRadius(0.35f);
        body->setHeight(1.8f);
        body->setCenter(eng::Vec3{0, 0.9f, 0});
        if (options.withAnimator) {
          auto* animator = root->addComponent<eng::Animator>();
          animator->setController(infantryGraph(spec.officer));
          s->_Animator = animator;
        }
        Bone* head = addHitZone(batch, *root, spec.name + " Head", eng::Vec3{0, 1.65f, 0}, true, objects);
        Bone* chest = addHitZone(batch, *root, spec.name + " Chest", eng::Vec3{0, 1.1f, 0}, false, objects);
        s->_Bones = {head, chest};
        s->_Head = &head->object();
        eng::Object* muzzle = batch.createObject(spec.name + " Muzzle", root);
        objects[muzzle->name()] = muzzle;
        muzzle->transform().setLocalPosition(eng::Vec3{0, 1.4f, 0.8f});
        s->_ShootingTransform = muzzle;
        s->_ShootingLayerMask = eng::kAllLayers;
        eng::Object* rightHand = batch.createObject(spec.name + " RightHand", root);
        eng::Object* leftHand = batch.createObject(spec.name + " LeftHand", root);
        eng::Object* rifle = batch.createObject(spec.name + " Rifle", rightHand);
        objects[rightHand->name()] = rightHand;
        objects[leftHand->name()] = leftHand;
        objects[rifle->name()] = rifle;
        // Every rifle pose, told apart by its local x (pose index / 10): the hands follow the poses.
        for (int i = 0; i <= static_cast<int>(GlobalEnums::WeaponPositionState::ProneForward); ++i) {
          eng::Object* pose = batch.createObject(spec.name + " Pose " + std::to_string(i), root);
          pose->transform().setLocalPosition(eng::Vec3{0.1f * static_cast<float>(i), 0, 0});
          s->_RifleTransformPositions.emplace_back(pose);
        }
        s->_RightHand = rightHand;
        s->_LeftHand = leftHand;
        s->_Gun = rifle;
        if (spec.setup) spec.setup(*s);
      }
      // Call-out templates, one per kind whatever the language: a line's object is named after its kind.
      if (VoiceoverManager* voice = hub->_VoiceoverManager.get()) {
        eng::Object* lines = batch.createObject("Voice Lines");
        lines->setActive(false);
        auto line = [&](const char* kind) {
          eng::Object* t = batch.createObject(kind, lines);
          objects[kind] = t;
          return t;
        };
        eng::Object* imHit = line("ImHit");
        eng::Object* reloading = line("Reloading");
        eng::Object* grenade = line("GrenadeThrow");
        eng::Object* manDown = line("ManDown");
        voice->_UsImHitVoiceover = voice->_SovietImHitVoiceover = voice->_GerImHitVoiceover = imHit;
        voice->_UsReloadingVoiceover = voice->_SovietReloadingVoiceover = voice->_GerReloadingVoiceover = reloading;
        voice->_UsGrenadeThrowVoiceover = voice->_SovietGrenadeThrowVoiceover = voice->_GerGrenadeThrowVoiceover =
            grenade;
        voice->_UsManDownVoiceover = voice->_SovietManDownVoiceover = voice->_GerManDownVoiceover = manDown;
        voice->_DeathSoundVoiceover = line("DeathSound");
      }
      if (options.extra) options.extra(batch, objects);
    };
    return o;
  }
};

}  // namespace game::testing_combat
