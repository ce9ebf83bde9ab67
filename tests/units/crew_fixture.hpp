#pragma once
// A field gun's crew on the sides' battle scene with its navigation mesh (the movement tests' flat 200 m
// "Terrain" ground): an AI gun and a player's gun, each with five posts, and crew members with an agent, an
// animator on the serving controller (the four serving bools), a hidden rifle, one hit-zone bone and a ground
// component on "Terrain". A still enemy can be placed for the gun to turn toward. The gun's component starts
// switched off.
#include <memory>
#include <string>
#include <vector>

#include "battlefield/artillery_unit.hpp"
#include "battlefield/crew_posts.hpp"
#include "control/fps_controller_artillery.hpp"
#include "engine/physics/rigid_body.hpp"
#include "tests/units/move_fixture.hpp"
#include "units/bone.hpp"
#include "units/crew_ground_stick.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"

namespace game::testing_crew {

using GlobalEnums::CrewState;
using GlobalEnums::Faction;
using testing_move::MoveOptions;
using testing_move::MoveWorld;

inline std::shared_ptr<const eng::AnimGraph> servingGraph() {
  static std::shared_ptr<const eng::AnimGraph> graph = [] {
    eng::Diagnostics diag(true);
    diag.setQuiet(true);
    auto g = eng::AnimGraph::parseText(
        R"({"parameters": {"walking": "bool", "crouching": "bool", "crouchingwalk": "bool",
            "crouchingwalkback": "bool", "Speed": "float"},
            "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})",
        diag, "serving.anim.json");
    return g ? std::make_shared<const eng::AnimGraph>(std::move(*g)) : nullptr;
  }();
  return graph;
}

inline eng::Asset<eng::AnimGraph> asset(const std::shared_ptr<const eng::AnimGraph>& graph) {
  return eng::Asset<eng::AnimGraph>(const_cast<eng::AnimGraph*>(graph.get()));
}

enum class Serves { AiGun, PlayersGun, Nothing };

struct MemberSetup {
  std::string name;
  eng::Vec3 position{0, 0, 0};
  int crewIndex = 0;
  Serves serves = Serves::AiGun;
  float yaw = 0;
};

// Posts of a gun at the origin facing +Z: aim posts beside the breech, the reload post behind it, push posts
// at the trail (crew_posts order).
inline const eng::Vec3 kPosts[crew_posts::kCount] = {
    {-1, 0, 1}, {1, 0, 1}, {0, 0, -2}, {1.2f, 0, -3}, {-1.2f, 0, -3}};

// A unit that stands where it is put and takes no steps.
class StillUnit : public SoldierWW1 {
 public:
  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}
};

class CrewWorld : public MoveWorld {
 public:
  explicit CrewWorld(std::vector<MemberSetup> members, std::function<void(CrewWorld&)> extra = {})
      : MoveWorld(options(std::move(members), this, std::move(extra))) {}

  ArtilleryUnit* gun() const { return component<ArtilleryUnit>("Gun"); }
  FpsController_Artillery* playersGun() const { return component<FpsController_Artillery>("PlayersGun"); }
  SoldierWW1_ArtilleryCrew* member(const std::string& name) const { return component<SoldierWW1_ArtilleryCrew>(name); }
  eng::Object* gunPost(int index) const { return gun()->crewPositions[static_cast<size_t>(index)].get(); }
  eng::Object* playersPost(int index) const {
    return playersGun()->crewPositions[static_cast<size_t>(index)].get();
  }
  CrewGroundStick* stick(const std::string& name) const { return component<CrewGroundStick>(name); }
  eng::Object* rifle(const std::string& name) const { return object(name + " Rifle"); }
  eng::Object* bone(const std::string& name) const { return object(name + " Bone"); }

  // Runs frames of this length (the App's own clock aside).
  void stepWith(float dt, int frames) {
    for (int i = 0; i < frames; ++i) app().step(dt);
  }
  // Frames until `done`, at most `maxFrames`; true when it held.
  bool stepUntil(const std::function<bool()>& done, int maxFrames) { return app().runUntil(done, maxFrames); }

  // Puts the batch's objects into the world's map for the test's extra.
  eng::CreationBatch* batch = nullptr;
  std::map<std::string, eng::Ref<eng::Object>>* objects = nullptr;
  eng::Object* make(const std::string& name, eng::Object* parent = nullptr) {
    eng::Object* o = batch->createObject(name, parent);
    (*objects)[name] = o;
    return o;
  }

 private:
  static MoveOptions options(std::vector<MemberSetup> members, CrewWorld* self, std::function<void(CrewWorld&)> extra) {
    MoveOptions o;
    o.extra = [members, self, extra](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      self->batch = &batch;
      self->objects = &objects;
      eng::Object* gunObject = self->make("Gun");
      auto* gun = gunObject->addComponent<ArtilleryUnit>();
      gun->_Faction = Faction::Ally;
      eng::Object* playersObject = self->make("PlayersGun");
      playersObject->transform().setPosition({40, 0, 0});
      auto* players = playersObject->addComponent<FpsController_Artillery>();
      players->groundLayer = eng::layerMask({"Terrain"});
      for (int i = 0; i < crew_posts::kCount; ++i) {
        eng::Object* p = self->make("Gun post " + std::to_string(i), gunObject);
        p->transform().setLocalPosition(kPosts[i]);
        gun->crewPositions[static_cast<size_t>(i)] = p;
        eng::Object* q = self->make("Players post " + std::to_string(i), playersObject);
        q->transform().setLocalPosition(kPosts[i]);
        players->crewPositions[static_cast<size_t>(i)] = q;
      }
      for (const MemberSetup& member : members) {
        eng::Object* root = self->make(member.name);
        root->transform().setPosition(member.position);
        root->transform().setRotation(eng::math::euler(0, member.yaw, 0));
        auto* agent = root->addComponent<eng::NavAgent>();
        auto* animator = root->addComponent<eng::Animator>();
        animator->setController(servingGraph());
        auto* stick = root->addComponent<CrewGroundStick>();
        stick->groundMask = eng::layerMask({"Terrain"});
        auto* m = root->addComponent<SoldierWW1_ArtilleryCrew>();
        m->_Faction = Faction::Ally;
        m->_NavmeshAgent = agent;
        m->_Animator = animator;
        m->_CrewGroundSticking = stick;
        m->artilleryController = asset(servingGraph());
        m->combatController = asset(testing_move::soldierGraph());
        eng::Object* rifle = self->make(member.name + " Rifle", root);
        rifle->setActive(false);
        m->_Gun = rifle;
        eng::Object* bone = self->make(member.name + " Bone", root);
        bone->setLayer(eng::Layers::layer("HitZone") >= 0 ? eng::Layers::layer("HitZone") : 0);
        bone->transform().setLocalPosition({0, 1.1f, 0});
        bone->addComponent<eng::RigidBody>()->setKinematic(true);
        bone->addComponent<eng::SphereCollider>()->setTrigger(true);
        auto* b = bone->addComponent<Bone>();
        b->_SoldierParent = m;
        m->_Bones.emplace_back(b);
        m->SetCrewIndex(member.crewIndex);
        if (member.serves == Serves::AiGun) {
          m->SetArtillery(gun);
          gun->crewMembers.emplace_back(m);
        } else if (member.serves == Serves::PlayersGun) {
          m->SetFpsController(players);
        }
      }
      // The gun holds still so that a member's own steps show; a test of the gun's cycle switches it on.
      gun->setEnabled(false);
      if (extra) extra(*self);
      self->batch = nullptr;
      self->objects = nullptr;
    };
    return o;
  }
};

}  // namespace game::testing_crew
