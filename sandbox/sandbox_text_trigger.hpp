#pragma once
// SandboxTextTrigger: a placed scenario text item. While the scene is edited its trigger colliders sleep;
// the battle start wakes them, and the first unit of a side it is set for that walks in shows the item's
// text as the briefing line. The item then goes away, so each trigger speaks once per battle.
#include <vector>

#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Item;
class SoldierWW1;

class SandboxTextTrigger : public eng::Component, public eng::PhysicsListener {
 public:
  bool _TriggerWithAlly = true;
  bool _TriggerWithEnemy = true;
  bool _TriggerWithFps = true;  // the unit under first-person control
  bool _Trigger = false;        // latched once it fired
  eng::Ref<Item> _MyItem;       // the item of the same object, whose text is shown
  std::vector<eng::Ref<eng::Object>> _TriggerColliders;
  eng::Ref<eng::Object> _EditorVisual;  // the marker shown only while editing

  void ActivateColliders(bool pActivate);
  // Restarts the briefing line with the item's text and removes the item.
  void TriggerText();
  // Whether a unit entering makes the trigger fire: both side flags take any unit, neutral ones too.
  bool FiresFor(const SoldierWW1& unit) const;

  void onEnable() override;
  void onTriggerEnter(eng::Collider& other) override;

  static void describe(eng::Binder<SandboxTextTrigger>& b);
};

}  // namespace game
