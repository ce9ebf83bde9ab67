#pragma once
// IInteractable: a thing in the world the first-person soldier uses with the interact button (the emplaced
// machine gun, the drivable car). The controller remembers the one whose trigger it stands in.
namespace game {

class IInteractable {
 public:
  virtual ~IInteractable() = default;
  // The first-person soldier uses the thing.
  virtual void Interact() = 0;
  // The overlay's interact button shows this thing's label and picture.
  virtual void SetInteractImageAndText() = 0;
};

}  // namespace game
