#pragma once
// PurchasableSandboxItemButton: one palette button. Content gives it the catalogue entry it places and the
// entry's icon; it shows the entry's name and icon, and a press (the pointer going down, so that the same
// finger can drag the ghost out of the palette at once) starts placing the entry. An entry that is not in
// the scene's catalogue could be neither saved nor undone, so its button hides.
#include <memory>

#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {
template <class T>
class Binder;
class Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class SandboxController;
class SandboxItem;

class PurchasableSandboxItemButton : public eng::Component, public eng::UiPointerDownHandler {
 public:
  eng::Asset<SandboxItem> _sandboxItem;  // the entry the button places
  std::shared_ptr<eng::Sprite> _icon;
  eng::Ref<eng::UiText> _nameText;
  eng::Ref<eng::UiImage> _iconImage;
  eng::Ref<SandboxController> _sandboxController;  // found at creation

  void onCreate() override;
  void Setup();
  void onPointerDown(const eng::PointerEvent& e) override;

  static void describe(eng::Binder<PurchasableSandboxItemButton>& b);

 private:
  bool inCatalogue() const;
};

}  // namespace game
