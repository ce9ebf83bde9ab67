#pragma once
// UiGroup: settings for a whole subtree of widgets: a shared alpha, whether its widgets respond
// (interactable) and whether they catch the pointer at all (blocksPointer: off lets presses through to
// what is beneath). Groups nest: alphas multiply, and either flag off in any group above is off, up to a
// group that ignores its parents.
//
// UiRectMask: widgets under it are picked only inside its rectangle (a scroll view's viewport).
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;

class UiGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksPointer = true;
  bool ignoreParentGroups = false;

  // For content's buttons (a panel that hides the screen beneath it shows it again).
  void SetAlpha(float value) { alpha = value; }

  // The combined values at an object, from its own group (if any) upward; only enabled groups count.
  static float alphaAt(const Object& obj);
  static bool interactableAt(const Object& obj);
  static bool blocksPointerAt(const Object& obj);

  static void describe(Binder<UiGroup>& b);
};

class UiRectMask : public Component {
 public:
  static void describe(Binder<UiRectMask>& b);
};

}  // namespace eng
