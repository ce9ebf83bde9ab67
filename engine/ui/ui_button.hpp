#pragma once
// UiButton: a click (press and release over it, no drag) runs its content bindings, then the listeners
// code added, while the button is interactable (its own flag and every group above).
//   "UiButton": {"onClick": [{"target": {"ref": 3, "comp": "MainMenu"}, "method": "MenuActive", "arg": 2}]}
// The argument's kind picks the overload: 2 reaches MenuActive(int), "Shop" MenuActive(string). A call
// to a method that does not exist with that kind logs an error and does nothing more.
#include <functional>
#include <vector>

#include "engine/content/binding.hpp"
#include "engine/runtime/object.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {

template <class T>
class Binder;

class UiButton : public Component, public UiPointerClickHandler {
 public:
  bool interactable = true;
  BindingList onClick;

  bool isInteractable() const;
  void addClickListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void removeAllClickListeners() { listeners_.clear(); }
  // What a click does, from code (nothing when not interactable).
  void click();
  int clickCount() const { return clicks_; }

  void onPointerClick(const PointerEvent& e) override;

  static void describe(Binder<UiButton>& b);

 private:
  std::vector<std::function<void()>> listeners_;
  int clicks_ = 0;
};

}  // namespace eng
