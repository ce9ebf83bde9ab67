#pragma once
// Plain infantry (SoldierWW1_Soldier: no fire decisions of its own) on the sides' battle scene, for the
// command, movement and search tests: a flat 200 m ground on the "Terrain" layer with a navigation mesh, and
// on each soldier a navigation agent, an animator with the soldier's parameters plus one extra bool, a
// visual child and a rifle with two poses. Covers are placed by the test.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "core/battle_commands.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "engine/anim/anim_graph.hpp"
#include "engine/anim/animator.hpp"
#include "engine/base/random.hpp"
#include "engine/geom/mesh.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/layers.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game::testing_move {

using GlobalEnums::Command;
using GlobalEnums::CoverPose;
using GlobalEnums::Faction;
using GlobalEnums::GameMode;
using GlobalEnums::TypeOfCoverPosition;
using testing_sides::SidesOptions;
using testing_sides::SidesWorld;

inline std::shared_ptr<const eng::AnimGraph> soldierGraph() {
  static std::shared_ptr<const eng::AnimGraph> graph = [] {
    eng::Diagnostics diag(true);
    diag.setQuiet(true);
    auto g = eng::AnimGraph::parseText(
        R"({"parameters": {"Speed": "float", "Walking": "bool", "Shooting": "bool", "Reload": "bool",
            "Victory": "bool", "Granade": "bool", "Extra": "bool", "LevelOfDanger": "int"},
            "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})",
        diag, "soldier.anim.json");
    return g ? std::make_shared<const eng::AnimGraph>(std::move(*g)) : nullptr;
  }();
  return graph;
}

struct SoldierSpec {
  std::string name = {};
  Faction faction = Faction::Ally;
  eng::Vec3 position{0, 0, 0};
  std::function<void(SoldierWW1_Soldier&)> setup = {};  // inside the scene batch
};

struct CoverSpec {
  std::string name = {};
  Faction faction = Faction::Ally;
  eng::Vec3 position{0, 0, 0};
  TypeOfCoverPosition type = TypeOfCoverPosition::Battlefield;
  CoverPose pose = CoverPose::Unchanged;
  int occupancy = 0;
};

struct MoveOptions {
  std::vector<SoldierSpec> soldiers = {};
  std::vector<CoverSpec> covers = {};
  GameMode mode = GameMode::Strategy;
  bool sandboxScene = false;
  bool battleStarted = false;
  uint32_t seed = 11;
  // Runs inside the batch after the soldiers exist.
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> extra = {};
};

class MoveWorld : public SidesWorld {
 public:
  explicit MoveWorld(MoveOptions options) : SidesWorld(sides(options)), mode_(options.mode) {
    eng::Random::shared().seed(options.seed);
  }

  // The first frame, in which everything starts (the mode manager in its build or editor mode), then the
  // mode the test asked for and one frame in it, which gives the units their start commands.
  void begin() {
    SidesWorld::begin();
    modes()->_GameMode = mode_;
    step();
  }

  SoldierWW1_Soldier* soldier(const std::string& name) const { return component<SoldierWW1_Soldier>(name); }
  CoverPosition* cover(const std::string& name) const { return component<CoverPosition>(name); }
  static eng::Animator& animator(SoldierWW1_Soldier& s) { return *s._Animator; }
  static eng::NavAgent& agent(SoldierWW1_Soldier& s) { return *s._NavmeshAgent; }
  GameController* hubController() const { return component<GameController>("GameController"); }

  void stepFor(float seconds) { step(static_cast<int>(seconds * 64 + 0.5f)); }

 private:
  GameMode mode_;

  static SidesOptions sides(MoveOptions options) {
    SidesOptions o;
    o.extra = [options](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      hub->_ModeManager->_Sandbox = options.sandboxScene;
      hub->_BattleStarted = options.battleStarted;
      eng::Object* ground = batch.createObject("Ground");
      objects["Ground"] = ground;
      // The project's layer of the ground, as the shipped settings name it.
      if (ground->runtime().layers().layer("Terrain") < 0) ground->runtime().layers().setName(10, "Terrain");
      ground->setLayer(eng::Layers::layer("Terrain"));
      ground->transform().setPosition(eng::Vec3{0, -0.5f, 0});
      ground->transform().setLocalScale(eng::Vec3{200, 1, 200});
      ground->addComponent<eng::BoxCollider>();
      ground->addComponent<eng::NavSource>()->setMesh(eng::Mesh::primitive(eng::PrimitiveType::Box));
      batch.createObject("NavBuilder")->addComponent<eng::NavBuilder>();

      for (const CoverSpec& spec : options.covers) {
        eng::Object* c = batch.createObject(spec.name);
        objects[spec.name] = c;
        c->transform().setPosition(spec.position);
        auto* cover = c->addComponent<CoverPosition>();
        cover->_Faction = spec.faction;
        cover->_Type = spec.type;
        cover->_CoverPose = spec.pose;
        cover->_Occupancy = spec.occupancy;
      }
      for (const SoldierSpec& spec : options.soldiers) {
        eng::Object* root = batch.createObject(spec.name);
        objects[spec.name] = root;
        root->transform().setPosition(spec.position);
        auto* agent = root->addComponent<eng::NavAgent>();
        auto* animator = root->addComponent<eng::Animator>();
        animator->setController(soldierGraph());
        auto* s = root->addComponent<SoldierWW1_Soldier>();
        s->_Faction = spec.faction;
        s->_NavmeshAgent = agent;
        s->_Animator = animator;
        eng::Object* visual = batch.createObject(spec.name + " Visual", root);
        objects[visual->name()] = visual;
        s->_Visual = visual;
        eng::Object* rifle = batch.createObject(spec.name + " Rifle", root);
        objects[rifle->name()] = rifle;
        s->_Gun = rifle;
        eng::Object* grenade = batch.createObject(spec.name + " Grenade", root);
        objects[grenade->name()] = grenade;
        grenade->setActive(false);
        s->_GrenadeInRightHand = grenade;
        for (int i = 0; i < 2; ++i) {
          eng::Object* pose = batch.createObject(spec.name + " Pose " + std::to_string(i), root);
          pose->transform().setLocalPosition(eng::Vec3{0.2f * static_cast<float>(i), 1.2f, 0.3f});
          s->_RifleTransformPositions.emplace_back(pose);
        }
        if (spec.setup) spec.setup(*s);
      }
      if (options.extra) options.extra(batch, objects);
    };
    return o;
  }
};

}  // namespace game::testing_move
