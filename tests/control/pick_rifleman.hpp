#pragma once
// The sample battle's scenarios take over a rifleman by clicking him: this finds the one to click.
#include <cmath>

#include "core/game_controller.hpp"
#include "core/ranks.hpp"
#include "engine/math/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1_private.hpp"
#include "units/unit_selector.hpp"

namespace game::testing_control {

// The own rifleman nearest the screen's centre that the strategy camera (the picker's) sees.
inline SoldierWW1_Private* pickRifleman(eng::Vec2* screen) {
  const UnitSelector* picker = eng::findObjectOfType<UnitSelector>();
  const eng::Camera* camera = picker ? picker->_RTScamera.get() : nullptr;
  const GameController* hub = GameController::_I.get();
  if (!camera || !hub || !hub->Ally()) return nullptr;
  SoldierWW1_Private* best = nullptr;
  float bestDistance = 1e9f;
  for (SoldierWW1_Private* s : eng::findObjectsOfType<SoldierWW1_Private>()) {
    if (!s->_IsAlive || s->_Faction != GlobalEnums::Faction::Ally || s->_IsMachineGunner || s->_IsSniper) continue;
    if (!s->_Rank || s->_Rank->_Rank != GlobalEnums::Rank::Infantryman) continue;
    const eng::Vec3 p = camera->worldToScreenPoint(s->transform().position() + eng::Vec3(0, 1, 0));
    if (p.z <= 0 || p.x < 100 || p.x > 1820 || p.y < 150 || p.y > 930) continue;
    const float d = std::hypot(p.x - 960, p.y - 540);
    if (d < bestDistance) {
      bestDistance = d;
      best = s;
      *screen = {p.x, p.y};
    }
  }
  return best;
}

}  // namespace game::testing_control
