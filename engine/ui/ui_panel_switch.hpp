#pragma once
// UiPanelSwitch: lets content show and hide panels from buttons, since a binding calls components, not
// objects: Show, Hide and Toggle act on `target`, or on this switch's own object when it is unset.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {

template <class T>
class Binder;

class UiPanelSwitch : public Component {
 public:
  Ref<Object> target;

  void Show();
  void Hide();
  void Toggle();

  static void describe(Binder<UiPanelSwitch>& b);

 private:
  Object* panel() const;
};

}  // namespace eng
