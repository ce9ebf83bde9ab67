/*
 * Makes the widget classes and their enums known to content under fixed names, and installs file
 * checks that report a font that fails to load or a bad "input" section in project.json. A second
 * entry point gives a runtime its pointer-handling systems. The two share no state: registration
 * runs once per process behind a static flag, while the services are made anew for the runtime
 * passed in. Input is built first because the UI events and the collider events both take a
 * pointer to it.
 */
#include "engine/ui/register.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/check.hpp"
#include "engine/content/content.hpp"
#include "engine/input/input.hpp"
#include "engine/io/files.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/collider_pointer.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/touch_controls.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_component_switch.hpp"
#include "engine/ui/ui_events.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_horizontal_layout.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "engine/ui/ui_pointer_down_events.hpp"
#include "engine/ui/ui_panel_switch.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_scroll_view.hpp"
#include "engine/ui/ui_slider.hpp"

namespace eng {

void registerUiTypes() {
  // Set before the registrations below, so a later call returns without adding a name or a file
  // check twice.
  static bool done = false;
  if (done) return;
  done = true;
  // The strings are the spellings content uses for the values, so renaming one here means renaming
  // it in content too.
  registerEnum<UiRenderMode>("UiRenderMode",
                             {{"ScreenOverlay", UiRenderMode::ScreenOverlay}, {"WorldSpace", UiRenderMode::WorldSpace}});
  registerEnum<UiFillMethod>("UiFillMethod", {{"None", UiFillMethod::None},
                                              {"Horizontal", UiFillMethod::Horizontal},
                                              {"Vertical", UiFillMethod::Vertical},
                                              {"Radial90", UiFillMethod::Radial90},
                                              {"Radial180", UiFillMethod::Radial180},
                                              {"Radial360", UiFillMethod::Radial360}});
  registerEnum<UiAlignment>("UiAlignment", {{"UpperLeft", UiAlignment::UpperLeft},
                                            {"UpperCenter", UiAlignment::UpperCenter},
                                            {"UpperRight", UiAlignment::UpperRight},
                                            {"MiddleLeft", UiAlignment::MiddleLeft},
                                            {"MiddleCenter", UiAlignment::MiddleCenter},
                                            {"MiddleRight", UiAlignment::MiddleRight},
                                            {"LowerLeft", UiAlignment::LowerLeft},
                                            {"LowerCenter", UiAlignment::LowerCenter},
                                            {"LowerRight", UiAlignment::LowerRight}});
  registerEnum<UiSliderDirection>("UiSliderDirection", {{"LeftToRight", UiSliderDirection::LeftToRight},
                                                        {"RightToLeft", UiSliderDirection::RightToLeft},
                                                        {"BottomToTop", UiSliderDirection::BottomToTop},
                                                        {"TopToBottom", UiSliderDirection::TopToBottom}});
  registerType<UiRect>("UiRect");
  registerType<UiCanvas>("UiCanvas");
  registerType<UiGroup>("UiGroup");
  registerType<UiRectMask>("UiRectMask");
  // Only described, with no name passed, while the image and text types below are registered by
  // name.
  describeType<UiGraphic>();
  registerType<UiImage>("UiImage");
  registerType<UiText>("UiText");
  registerType<UiButton>("UiButton");
  registerType<UiPointerDownEvents>("UiPointerDownEvents");
  registerType<UiSlider>("UiSlider");
  registerType<UiInputField>("UiInputField");
  registerType<UiScrollView>("UiScrollView");
  registerType<UiHorizontalLayout>("UiHorizontalLayout");
  registerType<TouchJoystick>("TouchJoystick");
  registerType<TouchPad>("TouchPad");
  registerType<TouchButton>("TouchButton");
  registerType<UiPanelSwitch>("UiPanelSwitch");
  registerType<UiComponentSwitch>("UiComponentSwitch");

  for (const char* suffix : {".ttf", ".otf"})
    addFileCheck(suffix, [](Content& content, const std::string& path, Diagnostics& diag) {
      std::string why;
      // The loaded font is a temporary, freed as soon as the test is done, so checking leaves
      // nothing in the Fonts cache.
      if (!FreeTypeFont::load(content.root() / path, path, &why)) diag.report(path + ": " + why);
    });
  addFileCheck("project.json", [](Content& content, const std::string& path, Diagnostics& diag) {
    // A path in a subfolder, such as "old/project.json", returns here; only the file at the
    // content root is checked.
    if (path != "project.json") return;
    auto text = io::readText(content.root() / path);
    // Missing text and failed parsing both end as an empty optional, so the one test below covers
    // them.
    auto j = text ? json::parse(*text) : std::nullopt;
    // The order matters: j is tested before it is dereferenced, and is_object before contains. A
    // project without "input" passes with no report.
    if (!j || !j->is_object() || !j->contains("input")) return;  // the project check reports unreadable files
    std::string why;
    if (!InputSettings::fromJson((*j)["input"], &why)) diag.report(path + ": " + why);
  });
}

// The runtime is handed ownership of the three systems, so the references in the result must not
// outlive it. Each call makes new systems, so call it once per runtime.
UiServices addUiServices(Runtime& runtime, const InputSettings& settings) {
  // The cast is valid because the system just handed over was made as an Input.
  Input& input = static_cast<Input&>(runtime.addSystem(std::make_unique<Input>(settings), kInputOrder));
  UiEvents& events = static_cast<UiEvents&>(runtime.addSystem(std::make_unique<UiEvents>(&input), kUiEventsOrder));
  PhysicsWorld::of(runtime);  // colliders made from now on are pickable
  auto& colliders = static_cast<ColliderPointerEvents&>(
      runtime.addSystem(std::make_unique<ColliderPointerEvents>(&input), kColliderPointerOrder));
  return {input, events, colliders};
}

}  // namespace eng
