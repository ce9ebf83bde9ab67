#pragma once
// SoldierWW1_ArtilleryCrew: an infantry soldier that serves a field gun, the AI one or the player's. The gun
// tells it a crew state; the member then walks to its post around the gun and crouches there, fetches a
// shell from the reload post, walks beside the trail while the gun is turned or pushed, and, once told to
// defend, takes up its rifle and fights under the infantry AI. While it serves, every infantry command is
// refused, so neither its own searches nor its side's orders take it from the gun.
//
// Its posts are entries of the served gun's crewPositions (crew_posts): the aim post of its crew index, the
// shared reload post and the push post of its crew index. A member that stands on no ground for
// _DieAfterFallingTime while it serves falls to its death; CrewGroundStick tells it whether it stands.
#include <string>

#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/ref.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace eng {
class AnimGraph;
}

namespace game {

class ArtilleryUnit;
class CrewGroundStick;
class FpsController_Artillery;

class SoldierWW1_ArtilleryCrew : public SoldierWW1_Soldier {
 public:
  // Beyond this distance from its post a member walks there by its navigation agent, m.
  static constexpr float kAgentWalkBeyond = 25;
  static constexpr float kAgentWalkSpeed = 4.5f;   // m/s
  static constexpr float kPostWalkSpeed = 3.4f;    // m/s, straight at the aim or push post
  static constexpr float kReloadWalkSpeed = 2;     // m/s, straight at the reload post
  static constexpr float kRecoveryWalkSpeed = 3.5f;
  static constexpr float kArrivedWithin = 0.25f;   // horizontal distance at which a post is reached, m
  static constexpr float kLoaderFacingWithin = 5;  // degrees off the reload post's forward
  static constexpr float kRotatingSideAbove = 1;   // degrees of the gun's turn still to go for walking the trail
  static constexpr float kMeshSearchRadius = 5;    // how far a defending member off the mesh looks for it, m
  static constexpr float kRecoveredWithin = 0.3f;  // m
  static constexpr float kFallingFrameCap = 0.1f;  // s of falling counted per frame at most
  static constexpr float kFollowSamplePeriod = 0.1f;
  static constexpr float kFollowMovedBeyond = 0.1f;  // m the push post must move in a sample to walk along
  static constexpr float kEdgeProbeAhead = 1.5f;
  static constexpr float kEdgeProbeLength = 9;
  static constexpr float kEdgeDropBeyond = 5.5f;

  // --- Fields, in declaration order ----------------------------------------------------------------------
  // The gun served: at most one of the two is set. Both are weak, so a gun that goes (its death, or the
  // take-over of the AI gun before the player's gun attaches the crew) leaves the member without a gun.
  eng::Ref<ArtilleryUnit> _MyArtillery;
  eng::Ref<FpsController_Artillery> _MyFpsController;
  GlobalEnums::CrewState _crewState = GlobalEnums::CrewState::Idle;
  int _CrewIndex = 0;  // 0 or 1: which aim and push post are the member's
  bool IsInPosition = false;
  eng::Asset<eng::AnimGraph> artilleryController;  // animations while serving the gun
  eng::Asset<eng::AnimGraph> combatController;     // infantry animations while defending
  eng::Vec3 _targetPosition{0, 0, 0};
  eng::Ref<eng::Object> _followTarget;
  bool _crouchOnMove = false;
  eng::Vec3 _lastTrackedPosition{0, 0, 0};  // the push post at the last sample, following the player's gun
  float _updateTimer = 0;                   // s since the last sample
  eng::Vec3 _recoveryDestination{0, 0, 0};  // the mesh point a defending member off the mesh walks to
  float _FallingTimer = 0;                  // s without ground
  bool _IsFalling = false;
  float _DieAfterFallingTime = 0.22f;
  eng::Ref<CrewGroundStick> _CrewGroundSticking;  // required
  bool _RotatingToBase = false;  // following the player's gun: face the push post instead of targetRotation
  float _RotatingSpeed = 3;
  eng::Quat targetRotation = eng::Quat(1, 0, 0, 0);  // walking heading while following the player's gun
  bool _Walkback = false;                            // the push post moves away behind the member
  bool _IsBlocked = false;                           // the edge probe found a drop ahead
  float _followSmoothingSpeed = 10;                  // per second
  float rotationSpeed = 3;                           // per second

  // --- Virtual operations ---------------------------------------------------------------------------------
  void Die(GlobalEnums::TypeOfDamage typeOfDamage) override;
  void UpdateBehavior() override;
  void UpdateShooting() override;
  void EnemyDistance() override;
  void SetCommand(GlobalEnums::Command command) override;

  // --- Attachment -----------------------------------------------------------------------------------------
  void SetArtillery(ArtilleryUnit* artillery);
  void SetFpsController(FpsController_Artillery* fpsController);
  void SetCrewIndex(int index) { _CrewIndex = index; }

  // The member's crew state, with what each state asks of the rifle, the animator and the agent.
  void SetCrewState(GlobalEnums::CrewState newState);
  GlobalEnums::CrewState crewState() const { return _crewState; }
  // Every bool of the animator off, then the named one on; an empty name leaves them all off.
  void SetAnimation(const std::string& activeBool);
  // Part of the way toward targetRotation: rotationSpeed (or speed) x frame time, at most all of it.
  void SmoothlyRotateTowards(const eng::Quat& pTargetRotation);
  void SmoothlyRotateTowards(const eng::Quat& pTargetRotation, float speed);

  // --- Accessors --------------------------------------------------------------------------------------------
  ArtilleryUnit* get_MyArtillery() const;
  void set_MyArtillery(ArtilleryUnit* value);
  FpsController_Artillery* get_MyFpsController() const;
  void set_MyFpsController(FpsController_Artillery* value);
  int get_CrewIndex() const { return _CrewIndex; }
  void set_CrewIndex(int value) { _CrewIndex = value; }
  bool get_IsInPosition() const { return IsInPosition; }
  void set_IsInPosition(bool value) { IsInPosition = value; }

  static void describe(eng::Binder<SoldierWW1_ArtilleryCrew>& b);

 private:
  // The post at `index` of the served gun: the player's gun's when set, else the AI gun's; null without a
  // gun, outside the list or for an empty entry.
  eng::Object* post(int index) const;
  const std::vector<eng::Ref<eng::Object>>* posts() const;
  // Both animator controllers are swapped only when the member has an animator and the controller is set.
  void useController(const eng::Asset<eng::AnimGraph>& controller);
  void stopAndDisableAgent();
  // The falling rule: serving without ground for _DieAfterFallingTime is death.
  void fallingStep(float dt);

  void movingToAim(float dt);
  void movingToReload(float dt);
  void movingToRotate(float dt);
  void rotating(float dt);
  void movingFps(float dt);
  void recovering(float dt);
  // Walks far posts by the agent; true when the member is that far (the agent has it).
  bool walkByAgent(const eng::Object& target, float distance);
  // Straight toward `target` at `speed`, turning along the way.
  void stepStraightTowards(const eng::Vec3& target, float speed, float dt);
  void faceAlong(const eng::Vec3& horizontalOffset, float minSqrLength);
  void followPost(const eng::Object& target, float dt);
};

}  // namespace game
