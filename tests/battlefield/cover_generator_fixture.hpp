#pragma once
// The cover generator on a bare field: a hub with its mode manager and the path manager, flat ground on a
// terrain layer (with a navigation mesh when asked), the six cover templates and a generator whose candidate
// builder is a recording fake. The world is either played (stepped once, so that everything has started) or
// left as a tool loads a scene (never stepped).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "sandbox/item.hpp"
#include "battlefield/path_cover_generator.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/app.hpp"
#include "engine/geom/mesh.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {
void registerBattlefieldTypes();
}

namespace game::testing_cover {

using GlobalEnums::CoverPose;
using GlobalEnums::Faction;
using Candidate = PathCoverGenerator::CoverCandidate;

// The generator with its later passes replaced by recorders; the candidate builder hands out what the test
// scripts for each obstacle.
class RecordingGenerator : public PathCoverGenerator {
 public:
  struct Offer {
    const eng::Collider* obstacle = nullptr;
    int nearestIndex = -1;
    eng::Vec3 threatPoint{0};
    eng::Vec3 nearestPathPoint{0};
    Faction coverFaction = Faction::Neutral;
    std::vector<eng::Vec3> knownCovers;
    size_t sampleCount = 0;
  };
  struct CounterCall {
    std::vector<eng::Vec3> vertices;
    Faction pathFaction = Faction::Neutral;
    std::vector<eng::Vec3> known;
  };
  struct FallbackCall {
    std::vector<eng::Vec3> vertices;
    size_t vertexCount = 0;
    size_t sampleCount = 0;
    Faction pathFaction = Faction::Neutral;
    int defending = 0;
    bool procedural = false;
    int target = 0;
  };

  std::vector<Offer> offers;
  std::vector<CounterCall> counterCalls;
  std::vector<FallbackCall> fallbackCalls;
  std::function<void(const eng::Collider&, std::vector<Candidate>&)> script;
  std::function<void()> duringRun;  // runs inside the counter pass, before the colliders come back
  bool realCandidates = false;      // build the candidates for real after recording the offer
  bool realPasses = false;          // run the counter pass and the random fallback for real after recording

  void GenerateCandidatesForObstacle(const eng::Collider& obstacle, const std::vector<eng::Vec3>& pathSamples,
                                     int nearestIndex, const eng::Vec3& threatPoint, const eng::Vec3& nearestPathPoint,
                                     Faction coverFaction, const std::vector<eng::Vec3>& knownCovers,
                                     std::vector<Candidate>& output) override {
    offers.push_back({&obstacle, nearestIndex, threatPoint, nearestPathPoint, coverFaction, knownCovers,
                      pathSamples.size()});
    if (script) script(obstacle, output);
    if (realCandidates)
      PathCoverGenerator::GenerateCandidatesForObstacle(obstacle, pathSamples, nearestIndex, threatPoint,
                                                        nearestPathPoint, coverFaction, knownCovers, output);
  }
  void GenerateCounterCovers(const std::vector<eng::Vec3>& pathVertices, Faction pathFaction,
                             std::vector<eng::Ref<eng::Collider>>& disabledColliders,
                             std::vector<eng::Vec3>& allKnownCovers) override {
    counterCalls.push_back({pathVertices, pathFaction, allKnownCovers});
    if (duringRun) duringRun();
    if (realPasses) PathCoverGenerator::GenerateCounterCovers(pathVertices, pathFaction, disabledColliders, allKnownCovers);
  }
  void GenerateLegacyRandomCovers(const std::vector<eng::Vec3>& pathVertices, const std::vector<eng::Vec3>& pathSamples,
                                  Faction pathFaction, int defendingSoldierCount, bool isProcedural,
                                  std::vector<eng::Ref<eng::Collider>>& disabledColliders,
                                  std::vector<eng::Vec3>& allKnownCovers, int targetCovers) override {
    fallbackCalls.push_back({pathVertices, pathVertices.size(), pathSamples.size(), pathFaction, defendingSoldierCount,
                             isProcedural, targetCovers});
    if (realPasses)
      PathCoverGenerator::GenerateLegacyRandomCovers(pathVertices, pathSamples, pathFaction, defendingSoldierCount,
                                                     isProcedural, disabledColliders, allKnownCovers, targetCovers);
  }
  const Offer* offerFor(const eng::Collider* c) const {
    for (const Offer& o : offers)
      if (o.obstacle == c) return &o;
    return nullptr;
  }
  int offerCount(const eng::Collider* c) const {
    int n = 0;
    for (const Offer& o : offers) n += o.obstacle == c;
    return n;
  }
};

struct CoverOptions {
  bool play = true;
  bool navMesh = false;
  // Mesh settings for the candidate builder: obstacles carved out wider than a soldier, so that low covers
  // snap to the mesh border clear of their wall. 0 keeps the project's own.
  float navAgentRadius = 0;
  float navCellSize = 0;
  int32_t seed = 5;
};

class CoverWorld {
 public:
  static constexpr int kTerrainLayer = 10;
  static constexpr int kObstacleLayer = 12;
  static constexpr float kDt = 0.02f;

  explicit CoverWorld(CoverOptions options = {}) {
    registerBattlefieldTypes();  // templates are copied through the class descriptions
    eng::AppConfig cfg;
    cfg.frameDt = kDt;
    cfg.seed = options.seed;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
    eng::PhysicsWorld::of(runtime());
    eng::Object* hubObject = object("Hub");
    auto* modes = hubObject->addComponent<ModeManager>();
    hub_ = hubObject->addComponent<GameController>();
    hub_->_ModeManager = modes;
    manager_ = object("Paths")->addComponent<WayPointsManager>();
    eng::Object* ground = object("Ground", {50, -0.5f, 0});
    ground->setLayer(kTerrainLayer);
    ground->transform().setLocalScale({300, 1, 300});
    ground->addComponent<eng::BoxCollider>();
    if (options.navMesh) {
      ground->addComponent<eng::NavSource>()->setMesh(eng::Mesh::primitive(eng::PrimitiveType::Box));
      auto* builder = object("NavBuilder")->addComponent<eng::NavBuilder>();
      if (options.navAgentRadius > 0) builder->settings.agentRadius = options.navAgentRadius;
      if (options.navCellSize > 0) builder->settings.cellSize = options.navCellSize;
      if (options.navAgentRadius > 0 || options.navCellSize > 0) builder->rebuild();
    }
    eng::Object* templates = object("Templates");
    templates->setActive(false);
    gen_ = object("Generator")->addComponent<RecordingGenerator>();
    gen_->_ObstacleLayerMask = 1u << kObstacleLayer;
    gen_->_TerrainLayerMask = 1u << kTerrainLayer;
    struct Kind {
      Faction side;
      CoverLevel level;
      CoverPose pose;
      eng::Ref<eng::Object> PathCoverGenerator::*slot;
    };
    const Kind kinds[] = {
        {Faction::Ally, CoverLevel::Standing, CoverPose::Standing, &PathCoverGenerator::_AllyCoverStandingTemplate},
        {Faction::Ally, CoverLevel::Crouch, CoverPose::Crouched, &PathCoverGenerator::_AllyCoverCrouchingTemplate},
        {Faction::Ally, CoverLevel::Prone, CoverPose::Prone, &PathCoverGenerator::_AllyCoverProneTemplate},
        {Faction::Enemy, CoverLevel::Standing, CoverPose::Standing, &PathCoverGenerator::_EnemyCoverStandingTemplate},
        {Faction::Enemy, CoverLevel::Crouch, CoverPose::Crouched, &PathCoverGenerator::_EnemyCoverCrouchingTemplate},
        {Faction::Enemy, CoverLevel::Prone, CoverPose::Prone, &PathCoverGenerator::_EnemyCoverProneTemplate},
    };
    for (const Kind& k : kinds) {
      eng::Object* t = object(std::string(k.side == Faction::Ally ? "Ally" : "Enemy") + " Cover " +
                                  std::to_string(static_cast<int>(k.level)),
                              {0, 0, 0}, templates);
      auto* cover = t->addComponent<CoverPosition>();
      cover->_Faction = k.side;
      cover->_CoverPose = k.pose;
      t->addComponent<eng::BoxCollider>()->setSize({1, 1, 1});      // solid: off during a run
      t->addComponent<eng::SphereCollider>()->setTrigger(true);  // a trigger: left alone
      gen_->*k.slot = t;
    }
    if (options.play) step();
  }
  ~CoverWorld() { app_.reset(); }

  eng::Runtime& runtime() { return app_->runtime(); }
  GameController& hub() { return *hub_; }
  WayPointsManager& manager() { return *manager_; }
  RecordingGenerator& gen() { return *gen_; }
  void step(int frames = 1) { app_->run(frames); }

  eng::Object* object(const std::string& name, const eng::Vec3& position = {0, 0, 0}, eng::Object* parent = nullptr) {
    eng::Object* o = runtime().createObject(name, parent);
    o->transform().setPosition(position);
    return o;
  }
  // A static box of that full size centred at `center`.
  eng::BoxCollider* box(const std::string& name, const eng::Vec3& center, const eng::Vec3& size,
                        int layer = kObstacleLayer) {
    eng::Object* o = object(name, center);
    o->setLayer(layer);
    auto* c = o->addComponent<eng::BoxCollider>();
    c->setSize(size);
    return c;
  }
  // An obstacle the navigation mesh is carved around.
  eng::BoxCollider* carved(const std::string& name, const eng::Vec3& center, const eng::Vec3& size) {
    eng::BoxCollider* c = box(name, center, size);
    auto* cut = c->object().addComponent<eng::NavObstacle>();
    cut->size = size;
    return c;
  }
  // A 2 x 2 x 2 block standing on the ground at (x, z).
  eng::BoxCollider* block(const std::string& name, float x, float z) { return box(name, {x, 1, z}, {2, 2, 2}); }

  // A placed path point with a solid collider; in play it joins way `way` as point `order` on its first frame.
  WayPoint* point(int way, int order, const eng::Vec3& at, WayType type = WayType::Ally) {
    eng::Object* o = object("PathPoint", at);
    auto* item = o->addComponent<Item>();
    item->_CheckpointText = CheckpointText::format(way, order, 0);
    o->addComponent<eng::BoxCollider>()->setSize({2, 2, 2});
    auto* p = o->addComponent<WayPoint>();
    p->_WayType = type;
    p->_ItemReference = item;
    return p;
  }
  // A hand-placed cover point with a solid collider.
  CoverPosition* placedCover(const eng::Vec3& at, Faction side) {
    eng::Object* o = object("PlacedCover", at);
    o->addComponent<eng::BoxCollider>()->setSize({1, 1, 1});
    auto* c = o->addComponent<CoverPosition>();
    c->_Faction = side;
    return c;
  }

  // Cover points in the scene (templates excluded: they are inactive).
  std::vector<CoverPosition*> covers() { return runtime().findObjectsOfType<CoverPosition>(); }
  // The ones the generator made (named after their templates).
  std::vector<CoverPosition*> generated() {
    std::vector<CoverPosition*> out;
    for (CoverPosition* c : covers())
      if (c->object().name().find(" Cover ") != std::string::npos) out.push_back(c);
    return out;
  }

 private:
  std::unique_ptr<eng::App> app_;
  GameController* hub_ = nullptr;
  WayPointsManager* manager_ = nullptr;
  RecordingGenerator* gen_ = nullptr;
};

inline Candidate candidate(const eng::Vec3& at, float score, CoverLevel level = CoverLevel::Crouch,
                           Faction side = Faction::Enemy, const eng::Collider* obstacle = nullptr) {
  Candidate c;
  c.position = at;
  c.score = score;
  c.level = level;
  c.faction = side;
  c.obstacle = const_cast<eng::Collider*>(obstacle);
  c.threatPoint = at + eng::Vec3(-10, 0, 0);
  return c;
}

// A straight path along +x from the origin.
inline std::vector<eng::Vec3> straightPath(float length) { return {{0, 0, 0}, {length, 0, 0}}; }

}  // namespace game::testing_cover
