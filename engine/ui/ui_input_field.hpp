#pragma once
// UiInputField: editable text. A click selects it for typing (UiEvents::selected); while selected it takes
// the characters typed each frame ("\b" deletes the last character, "\n" or "\r" ends the edit). A press
// anywhere else, or deactivate(), also ends the edit. Every change of the text runs onValueChanged and the
// end of an edit runs onEndEdit; entries without "arg" get the text as a (string) argument.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/ui_bindings.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {

template <class T>
class Binder;
class UiText;

class UiInputField : public Component, public UiPointerClickHandler, public UiSelectHandler {
 public:
  int characterLimit = 0;  // characters (not bytes); 0: no limit
  bool interactable = true;
  Ref<UiText> textComponent;  // shows the text
  StringBindingList onValueChanged;
  StringBindingList onEndEdit;

  const std::string& text() const { return text_; }
  void setText(std::string text);  // a change runs onValueChanged
  void setTextWithoutNotify(std::string text);
  bool isFocused() const { return focused_; }
  bool isInteractable() const;
  // Selects it for typing, or ends the edit.
  void activate();
  void deactivate();

  void onPointerClick(const PointerEvent& e) override;
  void onSelect() override;
  void onDeselect() override;
  void onUpdateSelected() override;
  void onCreate() override { setTextWithoutNotify(text_); }
  void onDisable() override { deactivate(); }

  static void describe(Binder<UiInputField>& b);

 private:
  std::string limited(std::string text) const;

  std::string text_;
  bool focused_ = false;
};

}  // namespace eng
