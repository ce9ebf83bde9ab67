#pragma once
// UnitSelector: how the player touches a unit on the battlefield from the strategy, build and sandbox views.
// Once per frame: a press on a unit (ray from the picking camera through the pointer) goes to the unit's
// OnDown; while it is held, after 0.1 s, the unit's Dragging runs every frame; on release the unit under the
// pointer at that moment gets OnRelease. Nothing is picked while paused, with several fingers down or with
// the pointer over the interface (in the sandbox the full-screen free-view panel does not count).
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}  // namespace eng

namespace game {

class SandboxSelector;
class SoldierWW1_AI;

class UnitSelector : public eng::Component {
 public:
  eng::Ref<SoldierWW1_AI> _SelectedSoldier;  // the unit pressed, or null
  eng::Ref<eng::Camera> _RTScamera;          // picking rays start from it
  bool _IsSelected = false;                  // a press on a unit is in progress
  eng::LayerMask _SelectingLayerMask = 0;
  float _DragTimer = 0;                      // time since the press
  eng::Ref<SandboxSelector> _SandboxSelector;  // the sandbox editor's item picker; null outside the sandbox

  void CheckForPressed();
  void CheckForReleased();
  bool IsMouseOverUI() const;
  void Deselect();

  void onFrame() override;

  static void describe(eng::Binder<UnitSelector>& b);

 private:
  // The guards a press and a release share: not paused, one finger at most, not over the interface.
  bool mayPick() const;
  // The unit object hit through the pointer, if any: true when a SoldierWW1 is on the hit object or its
  // parents, with the AI unit found there (null for the player's body).
  bool pick(SoldierWW1_AI*& unit) const;
};

}  // namespace game
