#pragma once
// SandboxSelector: the sandbox editor's item picker. On the frame the primary button goes down it casts
// from the strategy camera through the pointer against the pickable layers and hands the press to the
// item on the hit object or its nearest parent with one; on the frame it goes up, the release. It stays
// out of the way while the unit picker holds a unit, with several fingers down, and over the interface.
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}  // namespace eng

namespace game {

class Item;
class UnitSelector;

// Whether the pointer is over the editor's interface. The free-view panel covers the whole screen to
// catch the camera's drags, so while it is shown it does not count itself; its children still do.
bool PointerOverEditorUi();

class SandboxSelector : public eng::Component {
 public:
  eng::Ref<eng::Camera> _RtsCamera;
  eng::LayerMask _ClickableLayers = 0;
  eng::Ref<Item> _LastSelectedItem;  // the item pressed or released last
  eng::Ref<UnitSelector> _UnitSelector;

  // A press (pRrelease false) or a release on the item under the pointer.
  void TrySelectSandboxObject(bool pRrelease);
  bool IsMouseOverUI() const { return PointerOverEditorUi(); }

  void onFrame() override;

  static void describe(eng::Binder<SandboxSelector>& b);
};

}  // namespace game
