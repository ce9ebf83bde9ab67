#pragma once
// Helpers the fence and trench tools share: the sandbox controller and camera they work with, and the ray
// from the strategy camera through a screen point.
#include <optional>

#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/layers.hpp"

namespace game {

class SandboxController;

namespace line_tools {

// Longest ray from the strategy camera to the ground, m.
inline constexpr float kRayLength = 300;
// A new piece starts once the pointer is this much farther than a piece length from the current one.
inline constexpr float kNextPieceSlack = 1.1f;

SandboxController* sandbox();
// Shows or hides the hub's multi-placing menu.
void showMultiPlacingMenu(bool shown);
// The strategy camera's control, found by a search of the scene.
void setCameraControl(bool on);
// The toolbar's reset: build mode, no edit tool.
void resetEditFunctions();
// Where the ray from the strategy camera through `screen` meets the ground.
std::optional<eng::Vec3> groundUnder(const eng::Vec2& screen, eng::LayerMask mask);

}  // namespace line_tools
}  // namespace game
