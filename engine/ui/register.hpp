#pragma once
// The UI module's one place of registration.
#include "engine/input/input_settings.hpp"

namespace eng {

class ColliderPointerEvents;
class Input;
class Runtime;
class UiEvents;

// Registers the widget classes and their enums for content, and adds the content checks of fonts
// (fonts/*.ttf must load) and of project.json's "input" section. Idempotent.
void registerUiTypes();

struct UiServices {
  Input& input;
  UiEvents& events;
  ColliderPointerEvents& colliders;
};
// Adds the input service, the UI event system and the collider pointer events to a runtime, in their
// input-phase order, and the physics world if it has none yet (only colliders the world saw made are picked).
UiServices addUiServices(Runtime& runtime, const InputSettings& settings = {});

}  // namespace eng
