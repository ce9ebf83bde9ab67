#pragma once
// SignTextController: shows a sign's (or a scenario text item's) words, which are its item's checkpoint
// text. When enabled in a sandbox scene it asks the controller for the text popup; the controller opens
// it only for a sign just dropped from the palette. SetSignFillingText sits on each popup and hands the
// popup's input text to the controller when the popup opens.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class Item;

class SignTextController : public eng::Component {
 public:
  eng::Ref<Item> _MyItem;
  eng::Ref<eng::UiText> _SignText;         // the words on the object
  bool _UseScenarioTextMenuPopup = false;  // ask with the scenario-text popup, not the sign popup

  void UpdateText();

  void onEnable() override;
  void onStart() override;

  static void describe(eng::Binder<SignTextController>& b);
};

class SetSignFillingText : public eng::Component {
 public:
  eng::Ref<eng::UiText> _SignFillingText;  // the popup's input text

  void SetText();

  void onEnable() override { SetText(); }

  static void describe(eng::Binder<SetSignFillingText>& b);
};

}  // namespace game
