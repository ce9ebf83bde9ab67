/*
 * Runs a scene's hub: it publishes itself, resets shared level state, advances the level clocks
 * and strings cables between poles. onCreate and onStart prepare the statics and schedule two
 * delayed steps, of which LateStart builds the first cable network. Each build goes from the pole
 * list to proposed pairs, then to the pairs accepted as cables. Later changes come in through
 * RequestRebuild, whose flag folds several requests into one build on the next frame.
 */
#include "core/game_controller.hpp"

#include <algorithm>
#include <unordered_map>

#include "battlefield/cover_position.hpp"
#include "core/build_enemy_formation.hpp"
#include "core/building_controller.hpp"
#include "core/button_conditional_formating.hpp"
#include "control/camera_controls.hpp"
#include "control/crosshair.hpp"
#include "core/faction_controller.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_controller.hpp"
#include "core/info_controller.hpp"
#include "core/level_setup.hpp"
#include "core/mode_manager.hpp"
#include "core/money_manager.hpp"
#include "core/pause_controller.hpp"
#include "units/plane_path_trigger.hpp"
#include "sandbox/player_cover_points_manager.hpp"
#include "sandbox/pole_controller.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "core/strategy_marker.hpp"
#include "sandbox/trench_manager.hpp"
#include "terrain/terrain_optimizations.hpp"
#include "core/tutorial_controller.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_events.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/audio_manager.hpp"

namespace game {

namespace {
// Longer than the 0.3 s after which a side notes its trench cover, so when both start together the
// late objects come on after that check.
constexpr float kLateStartDelay = 0.35f;
constexpr float kLoadingTextDelay = 2.5f;
constexpr int kPathBudget = 100;
// Poles this far apart or farther get no cable between them.
constexpr float kMaxCableLength = 70;

// The first T on an object that is active in the scene as authored. While a scene is being committed the
// objects after this one are not switched on yet, so the usual active-only search would miss them.
template <class T>
T* findInScene(const eng::Runtime& runtime) {
  // Passing true brings in inactive objects as well, so the loop has to filter them itself.
  for (T* found : runtime.findObjectsOfType<T>(true)) {
    bool active = true;
    // Tests the object's own switch and then that of each ancestor, since one switched-off parent
    // is enough to keep it inactive. A manager that is on under a parent that is off is passed
    // over and the next one is tried.
    for (const eng::Object* o = &found->object(); o && active; o = o->parent()) active = o->activeSelf();
    if (active) return found;
  }
  return nullptr;
}
}  // namespace

// The getters below return the raw pointer behind each reference. It can be null, for example
// where a scene has no tutorial or ad manager, so test it before use.
game::ModeManager* GameController::ModeManager() const { return _ModeManager.get(); }
game::FactionController* GameController::Ally() const { return _Ally.get(); }
game::FactionController* GameController::Enemy() const { return _Enemy.get(); }
game::BuildingController* GameController::BuildingController() const { return _BuildingController.get(); }
game::LevelSetup* GameController::LevelSetup() const { return _LevelSetup.get(); }
game::MoneyManager* GameController::MoneyManager() const { return _MoneyManager.get(); }
game::ScenesController* GameController::ScenesController() const { return _ScenesController.get(); }
game::CameraControls* GameController::CameraControls() const { return _CameraControls.get(); }
game::InfoController* GameController::InfoController() const { return _InfoController.get(); }
game::BuildEnemyFormation* GameController::BuildEnemyFormation() const { return _BuildEnemyFormation.get(); }
game::PauseController* GameController::PauseController() const { return _PauseController.get(); }
game::TutorialController* GameController::TutorialController() const { return _TutorialController.get(); }
game::AdManager* GameController::AdManager() const { return _AdManager.get(); }
game::SandboxController* GameController::SandboxController() const { return _SandboxController.get(); }
game::AudioManager* GameController::AudioManager() const { return _AudioManager.get(); }

void GameController::onCreate() {
  _I = this;
  _GameEnded = false;
  // The search result replaces whatever the field held, null included. The game:: prefix is
  // required, because inside the class the bare name means the getter.
  _AdManager = findInScene<game::AdManager>(runtime());
  _LevelSetup = findInScene<game::LevelSetup>(runtime());
  // SavedValues is static and outlasts the scene, so each new hub has to put the camera mode back
  // itself.
  SavedValues::_IsInRtsCamMode = true;
}

void GameController::onStart() {
  // The barracks keeps the threshold the menu set for its lists.
  if (runtime().scenes().activeName() != "Scene_Barracks") eng::setDragThreshold(1);
  // Static like the camera mode: without the resets in this method the deaths, crouch state and
  // bombarding cooldown of the previous level would carry over.
  SavedValues::_ActualLevelDeaths = 0;
  if (game::AdManager* ads = _AdManager.get()) ads->LoadInterstitialAd();
  eng::NavMesh::setPathBudget(kPathBudget);
  schedule("LateStart", &GameController::LateStart, kLateStartDelay);
  SavedValues::_IsFpsCrouching = false;
  schedule("DeactivateLoadingText", &GameController::DeactivateLoadingText, kLoadingTextDelay);
  SavedValues::_BombardingCooldown = 0;
}

// The level clock runs in every mode, the other one only in strategy mode. After 10 s of play with
// 4 s of strategy they have gained 10 and 4. Without a mode manager the second one stands still.
void GameController::onFrame() {
  const float dt = eng::Time::deltaTime();
  ++_Frame;
  _LevelTime += dt;
  if (const game::ModeManager* modes = _ModeManager.get(); modes && modes->_GameMode == GlobalEnums::GameMode::Strategy)
    _GameStartedTimer += dt;
}

// Empty references are skipped. The cables come last, so the network is built from the poles known
// once the late objects are on.
void GameController::LateStart() {
  for (const eng::Ref<eng::Object>& o : _ObjectsToLateActivate)
    if (eng::Object* obj = o.get()) obj->setActive(true);
  BuildCableNetwork();
}

void GameController::DeactivateLoadingText() {
  if (eng::Object* text = _LoadingText.get()) text->setActive(false);
}

// Does nothing when the scene has no ad manager, as does LoadRewardedAd.
void GameController::PlayRewardedAd() {
  if (game::AdManager* ads = _AdManager.get()) ads->DisplayRewardedAd();
}

void GameController::LoadRewardedAd() {
  if (game::AdManager* ads = _AdManager.get()) ads->LoadRewardedAd();
}

// Appends without a duplicate check, while unregistering removes a single entry, so a trigger
// registered twice has to be unregistered twice.
void GameController::RegisterPlanePathTrigger(game::PlanePathTrigger* pPlanePathTrigger) {
  _PlanePathTriggers.emplace_back(pPlanePathTrigger);
}

void GameController::UnregisterPlanePathTrigger(game::PlanePathTrigger* pPlanePathTrigger) {
  // Wrapped in a reference so that it can be compared with the stored entries. The first match is
  // erased and the rest keep their order; an unknown trigger changes nothing.
  const eng::Ref<game::PlanePathTrigger> key(pPlanePathTrigger);
  auto it = std::find(_PlanePathTriggers.begin(), _PlanePathTriggers.end(), key);
  if (it != _PlanePathTriggers.end()) _PlanePathTriggers.erase(it);
}

void GameController::BuildCableNetwork() {
  // Cables listed from the last build go first, or a rebuild would lay new ones over them.
  for (const eng::Ref<eng::Object>& cable : _CableInstances)
    if (eng::Object* obj = cable.get()) runtime().destroy(obj);
  _CableInstances.clear();
  ProposeConnections();
  // Accepted pairs are appended to these lists below, so links left from an earlier build would
  // show up twice.
  for (const eng::Ref<PoleController>& pole : poles)
    if (PoleController* p = pole.get()) p->connectedPoles.clear();

  // Kruskal over the proposals, shortest first. A stable sort keeps equal distances in proposal order, so
  // the same scene always gets the same cables.
  std::vector<const ProposedConnection*> sorted;
  // Sorts pointers, which leaves proposedConnections in its own order. They point into that
  // vector, so it must not change until the loop over them has ended.
  sorted.reserve(proposedConnections.size());
  for (const ProposedConnection& c : proposedConnections) sorted.push_back(&c);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ProposedConnection* x, const ProposedConnection* y) { return x->distance < y->distance; });

  // Union-find over the poles' places in `poles`; the root of B becomes the parent of the root of A.
  std::unordered_map<const PoleController*, int> index;
  index.reserve(poles.size());
  // A dead pole gets no index but keeps its slot, so indices still match places in the pole list.
  // For a pole listed twice, emplace keeps the first index.
  for (std::size_t i = 0; i < poles.size(); ++i)
    if (const PoleController* p = poles[i].get()) index.emplace(p, static_cast<int>(i));
  std::vector<int> parent(poles.size());
  // Each pole starts as the root of its own group.
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
  // Climbs to the root, then walks the same path again and points each step straight at it, which
  // keeps later lookups short. With parents 0 to 1 to 2, find(0) returns 2 and leaves 0 hanging
  // directly from 2.
  const auto find = [&parent](int x) {
    int root = x;
    while (parent[static_cast<std::size_t>(root)] != root) root = parent[static_cast<std::size_t>(root)];
    while (parent[static_cast<std::size_t>(x)] != root) {
      const int next = parent[static_cast<std::size_t>(x)];
      parent[static_cast<std::size_t>(x)] = root;
      x = next;
    }
    return root;
  };
  // With three poles whose pairs measure 10, 20 and 30 m, the first two pairs get cables and the
  // third is dropped, because its poles are already joined through the other two.
  for (const ProposedConnection* c : sorted) {
    PoleController* a = c->A.get();
    PoleController* b = c->B.get();
    if (!a || !b) continue;
    const auto ia = index.find(a);
    const auto ib = index.find(b);
    if (ia == index.end() || ib == index.end()) continue;
    const int rootA = find(ia->second);
    const int rootB = find(ib->second);
    // A shared root means the poles are already connected, so a cable would close a loop. This
    // also stops the pair that a pole listed twice forms with itself.
    if (rootA == rootB) continue;
    // Measured from the current positions, and the limit is exclusive: 69.9 m gets a cable, 70 m
    // does not. A refused pair leaves its groups separate.
    if (!(eng::math::distance(a->transform().position(), b->transform().position()) < kMaxCableLength)) continue;
    // The link is stored on both poles, but the cable is created once, by the first.
    a->connectedPoles.emplace_back(b);
    b->connectedPoles.emplace_back(a);
    a->CreateCableBetween(a, b);
    // Joins root to root so that the whole group of A moves over; re-parenting only the pole
    // itself would leave the others behind.
    parent[static_cast<std::size_t>(rootA)] = rootB;
  }
}

void GameController::ProposeConnections() {
  proposedConnections.clear();
  const std::size_t n = poles.size();
  // The number of pairs among n poles, 6 for 4 poles. It is an upper limit, since dead poles form
  // no pairs.
  if (n > 1) proposedConnections.reserve(n * (n - 1) / 2);
  for (std::size_t i = 0; i < n; ++i) {
    PoleController* a = poles[i].get();
    if (!a) continue;
    // Starting after i yields each pair once and none reversed: 0-1, 0-2, 1-2 for three poles. The
    // stable sort falls back on this order for equal distances.
    for (std::size_t j = i + 1; j < n; ++j)
      if (PoleController* b = poles[j].get()) proposedConnections.emplace_back(a, b);
  }
}

void GameController::RequestRebuild() {
  // A build is already waiting and will read the pole list when it runs, so this request needs no
  // routine of its own.
  if (rebuildScheduled) return;
  rebuildScheduled = true;
  startRoutine(rebuildNextFrame());
}

eng::Routine GameController::rebuildNextFrame() {
  co_await eng::waitFrame();
  // Cleared before the build, so a request made during it schedules another one instead of being
  // lost.
  rebuildScheduled = false;
  BuildCableNetwork();
}

// Scene content and saved scenes know the fields by these strings and in this order, so keep both
// when renaming or moving a member.
void GameController::describe(eng::Binder<GameController>& b) {
  using G = GameController;
  b.base<eng::Component>()
      .field("_ModeManager", &G::_ModeManager)
      .field("_Ally", &G::_Ally)
      .field("_Enemy", &G::_Enemy)
      .field("_BuildingController", &G::_BuildingController)
      .field("_LevelSetup", &G::_LevelSetup)
      .field("_MoneyManager", &G::_MoneyManager)
      .field("_ScenesController", &G::_ScenesController)
      .field("_CameraControls", &G::_CameraControls)
      .field("_InfoController", &G::_InfoController)
      .field("_BuildEnemyFormation", &G::_BuildEnemyFormation)
      .field("_PauseController", &G::_PauseController)
      .field("_TutorialController", &G::_TutorialController)
      .field("_AdManager", &G::_AdManager)
      .field("_ButtonConditionalFormating", &G::_ButtonConditionalFormating)
      .field("_SandboxController", &G::_SandboxController)
      .field("_SelectedUnitButton", &G::_SelectedUnitButton)
      .field("_BloodParticle", &G::_BloodParticle)
      .field("_BombParticle", &G::_BombParticle)
      .field("_AudioManager", &G::_AudioManager)
      .field("_TerrainOptimizations", &G::_TerrainOptimizations)
      .field("_MultiPlacingMenu", &G::_MultiPlacingMenu)
      .field("_BuildPressTimer", &G::_BuildPressTimer)
      .field("_CameraControll", &G::_CameraControll)
      .field("_GameEnded", &G::_GameEnded)
      .field("_CoverPositions", &G::_CoverPositions)
      .field("_CoverPositionsEnemy", &G::_CoverPositionsEnemy)
      .field("_TrenchManager", &G::_TrenchManager)
      .field("_LevelTime", &G::_LevelTime)
      .field("_YperitIsInLevel", &G::_YperitIsInLevel)
      .field("_LevelFlyHeight", &G::_LevelFlyHeight)
      .field("_ObjectsToLateActivate", &G::_ObjectsToLateActivate)
      .field("_StrategyMarkers", &G::_StrategyMarkers)
      .field("_IsSnowyMap", &G::_IsSnowyMap)
      .field("_FpsAutoShootLayermask", &G::_FpsAutoShootLayermask)
      .field("_Crosshair", &G::_Crosshair)
      .field("_GameStartedTimer", &G::_GameStartedTimer)
      .field("poles", &G::poles)
      .field("proposedConnections", &G::proposedConnections)
      .field("_CableInstances", &G::_CableInstances)
      .field("rebuildScheduled", &G::rebuildScheduled)
      .field("_GroundHitEffect", &G::_GroundHitEffect)
      .field("_GroundHitEffectPlane", &G::_GroundHitEffectPlane)
      .field("_VehicleHitEffect", &G::_VehicleHitEffect)
      .field("_WaterHitEffect", &G::_WaterHitEffect)
      .field("_Frame", &G::_Frame)
      .field("_FpsCanvasUpdateButtons", &G::_FpsCanvasUpdateButtons)
      .field("_ActualFpsInstance", &G::_ActualFpsInstance)
      .field("_InteractingMg42", &G::_InteractingMg42)
      .field("_PlayerCoverPointsManager", &G::_PlayerCoverPointsManager)
      .field("_BattleStarted", &G::_BattleStarted)
      .field("_VoiceoverManager", &G::_VoiceoverManager)
      .field("_LoadingText", &G::_LoadingText)
      .field("_PlanePathTriggers", &G::_PlanePathTriggers)
      .field("_IsOppositeDirectionLevel", &G::_IsOppositeDirectionLevel)
      .method("LateStart", &G::LateStart)
      .method("DeactivateLoadingText", &G::DeactivateLoadingText)
      .method("PlayRewardedAd", &G::PlayRewardedAd)
      .method("LoadRewardedAd", &G::LoadRewardedAd)
      .method("BuildCableNetwork", &G::BuildCableNetwork)
      .method("RequestRebuild", &G::RequestRebuild)
      .method("ProposeConnections", &G::ProposeConnections);
}

}  // namespace game
