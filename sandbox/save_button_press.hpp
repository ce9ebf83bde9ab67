#pragma once
// SaveButtonPress: one row of the save list, labelled with its save's name; SaveList: the save-list object,
// which in the menu opens the list for loading as soon as it is shown.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class SandboxController;

class SaveButtonPress : public eng::Component {
 public:
  eng::Ref<eng::UiText> _SaveNameText;               // the row's label: the save's name
  eng::Ref<SandboxController> _SandboxController;    // found when missing

  void PressSaveLoadButton();
  void SavePress();
  void LoadPress();
  void PressNewSave();
  void PressDeleteLevel();

  std::string saveName() const;
  static void describe(eng::Binder<SaveButtonPress>& b);

 private:
  SandboxController* controller();
};

class SaveList : public eng::Component {
 public:
  bool _IsMenu = false;
  eng::Ref<SandboxController> _SandboxController;

  void onEnable() override;
  static void describe(eng::Binder<SaveList>& b);
};

}  // namespace game
