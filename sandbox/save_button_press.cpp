/*
 * Links the buttons of a save entry to the sandbox controller. One entry serves both saving and
 * loading: PressSaveLoadButton goes by SavedValues::_IsSaving. The text on the label is itself the
 * key of the save, so saveName feeds overwriting, loading and deleting alike. LoadPress leaves the
 * save's name, faction, owner and camera position in SavedValues and asks the scene flow for the
 * scene. SaveList is a separate component that has the controller open the list.
 */
#include "sandbox/save_button_press.hpp"

#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/sandbox_controller.hpp"

namespace game {

std::string SaveButtonPress::saveName() const {
  const eng::UiText* label = _SaveNameText.get();
  return label ? label->text : std::string();
}

// The menu's controller is not the hub's (that link marks a sandbox scene), so the scene is searched.
SandboxController* SaveButtonPress::controller() {
  // A link that is already set wins. The result is kept for later presses, and a search that found
  // nothing is repeated at the next one.
  if (!_SandboxController) {
    const GameController* hub = GameController::_I.get();
    SandboxController* found = hub ? hub->SandboxController() : nullptr;
    if (!found) found = eng::findObjectOfType<SandboxController>();
    _SandboxController = found;
  }
  return _SandboxController.get();
}

void SaveButtonPress::PressSaveLoadButton() {
  if (SavedValues::_IsSaving)
    SavePress();
  else
    LoadPress();
}

void SaveButtonPress::SavePress() {
  eng::log::info("Save press se zavolalo");
  if (SandboxController* c = controller()) c->AlertBeforeOverwriting(saveName());
}

void SaveButtonPress::PressNewSave() {
  // The new-save menu opens only in saving mode; while loading the press has no effect.
  if (!SavedValues::_IsSaving) return;
  if (SandboxController* c = controller()) c->OpenNewSaveMenu();
}

void SaveButtonPress::PressDeleteLevel() {
  if (SandboxController* c = controller()) c->AlertBeforeDeleting(saveName());
}

void SaveButtonPress::LoadPress() {
  SandboxController* c = controller();
  if (!c) return;
  const std::string name = saveName();
  // Held as a local copy, so the camera fields read after SceneLoad do not depend on the
  // controller or its index still being there.
  const SceneData entry = c->ReturnFromSceneDataManagerBySaveName(name);
  // A file without its index entry has no scene to open it in; leaving the request would load it later
  // into whatever sandbox scene opens next.
  if (entry._SceneToLoad.empty()) {
    eng::log::error("SaveButtonPress: the save \"" + name + "\" has no entry in the save index; not opened");
    return;
  }
  // Written only once the entry is known to name a scene, so a refused press leaves the earlier
  // request values untouched.
  SavedValues::_LoadSandboxScene = name;
  SavedValues::_FactionSandbox = entry._FactionSandbox;
  SavedValues::ActualOpenedLevelOwnerId = entry._OwnerId;
  const GameController* hub = GameController::_I.get();
  if (ScenesController* flow = hub ? hub->ScenesController() : nullptr) flow->SceneLoad(entry._SceneToLoad);
  SavedValues::_CameraPositionX = entry._CameraPositionX;
  SavedValues::_CameraPositionZ = entry._CameraPositionZ;
}

void SaveButtonPress::describe(eng::Binder<SaveButtonPress>& b) {
  using S = SaveButtonPress;
  b.base<eng::Component>()
      .field("_SaveNameText", &S::_SaveNameText)
      .field("_SandboxController", &S::_SandboxController)
      .method("PressSaveLoadButton", &S::PressSaveLoadButton)
      .method("SavePress", &S::SavePress)
      .method("LoadPress", &S::LoadPress)
      .method("PressNewSave", &S::PressNewSave)
      .method("PressDeleteLevel", &S::PressDeleteLevel);
}

void SaveList::onEnable() {
  // Only the list marked as the menu's opens itself on enable. An unset controller link is passed
  // over, with no search like the one in SaveButtonPress.
  if (!_IsMenu) return;
  if (SandboxController* c = _SandboxController.get()) c->OpenSaveListCanvas(false);
}

void SaveList::describe(eng::Binder<SaveList>& b) {
  b.base<eng::Component>().field("_IsMenu", &SaveList::_IsMenu).field("_SandboxController", &SaveList::_SandboxController);
}

}  // namespace game
