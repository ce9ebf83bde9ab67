#pragma once
// The sample battle's scenarios take over a rifleman by clicking him: this finds the one to click, clicks
// him, waits for his first-person body, and walks it to what it is to use.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "control/fps_canvas_update_buttons.hpp"
#include "core/game_controller.hpp"
#include "core/ranks.hpp"
#include "core/mode_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/math/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "units/soldier_ww1_fps.hpp"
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

// Clicks the rifleman pickRifleman finds; false while none is in view. With `before`, every rifleman there is
// gets noted first (the hand-back makes a new one, which a scenario tells apart from these).
inline bool clickRifleman(eng::ScriptedInput& player, std::set<uint64_t>* before = nullptr) {
  eng::Vec2 at;
  if (!pickRifleman(&at)) return false;
  if (before)
    for (SoldierWW1_Private* s : eng::findObjectsOfType<SoldierWW1_Private>())
      before->insert(eng::Ref<SoldierWW1_Private>(s).key());
  player.mouseMove(at);
  player.click(0, at);
  return true;
}

enum class TakeOver { Waiting, Ready, Failed };

// After the click: Ready 30 frames after the played body appeared (kept in `body`), Failed when none did
// within 300 frames. `frames` counts the phase's frames; it restarts when the body appears.
inline TakeOver awaitTakeOver(ModeManager& modes, eng::Ref<SoldierWW1_FPS>& body, int& frames) {
  if (!modes.PlayingFpsCharacter()) return frames > 300 ? TakeOver::Failed : TakeOver::Waiting;
  if (!body) {
    body = modes.PlayingFpsCharacter();
    frames = 0;
  }
  return frames < 30 ? TakeOver::Waiting : TakeOver::Ready;
}

// The live scene object of that name, if any.
inline eng::Object* named(const std::string& name) {
  for (eng::Object* o : eng::Runtime::current()->objects())
    if (o && o->name() == name && o->activeInHierarchy() && !o->isDestroying()) return o;
  return nullptr;
}

inline bool interactShown(const FpsCanvasUpdateButtons& overlay) {
  const eng::Object* button = overlay._InteractButton.get();
  return button && button->activeInHierarchy();
}

inline std::string interactLabel(const FpsCanvasUpdateButtons& overlay) {
  const eng::UiText* text = overlay._InteractButtonText.get();
  return text ? text->text : "";
}

// Turns the body toward a thing with the mouse and walks while it faces it; true once the interact button
// shows that thing's label. It keeps whether W is held; `walking = false` forgets it once the body was
// taken off its feet (seated), where the key was let go of by other means.
struct WalkTo {
  bool walking = false;
  bool operator()(eng::ScriptedInput& player, const FpsCanvasUpdateButtons& overlay, const SoldierWW1_FPS& body,
                  const eng::Object& goal, const std::string& label) {
    if (interactShown(overlay) && interactLabel(overlay) == label) {
      if (walking) player.keyUp(eng::Key::W);
      walking = false;
      return true;
    }
    const eng::Vec3 to = goal.transform().position() - body.transform().position();
    const float want = std::atan2(to.x, to.z) * 57.29578f;
    float error = want - body.transform().eulerAngles().y;
    while (error > 180) error -= 360;
    while (error < -180) error += 360;
    // 0.12 degrees of turn per pixel of pointer motion at the default look sensitivity.
    if (std::fabs(error) > 2) player.mouseMotion({std::fmax(-200.0f, std::fmin(200.0f, error / 0.12f)), 0});
    const bool facing = std::fabs(error) < 20;
    if (facing && !walking) player.keyDown(eng::Key::W);
    if (!facing && walking) player.keyUp(eng::Key::W);
    walking = facing;
    return false;
  }
};

}  // namespace game::testing_control
