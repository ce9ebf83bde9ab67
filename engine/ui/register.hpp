#pragma once
// The UI module's one place of registration.
#include "engine/input/input_settings.hpp"

namespace eng {

class Input;
class Runtime;
class UiEvents;

// Registers the widget classes and their enums for content, and adds the content checks of fonts
// (fonts/*.ttf must load) and of project.json's "input" section. Idempotent.
void registerUiTypes();

struct UiServices {
  Input& input;
  UiEvents& events;
};
// Adds the input service and the UI event system to a runtime, in their input-phase order.
UiServices addUiServices(Runtime& runtime, const InputSettings& settings = {});

}  // namespace eng
