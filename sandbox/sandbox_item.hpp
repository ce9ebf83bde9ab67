#pragma once
// SandboxItem: one entry of the editor's catalogue of placeable things. Shared for the run: the catalogue,
// the palette buttons and every placed object of the kind point at the same record, so an object's entry
// is found in the catalogue by identity, and its place in the catalogue is the kind that saves and undo
// steps store.
#include <string>
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Object;
}  // namespace eng

namespace game {

class SandboxItem {
 public:
  std::string _NameOfItem;                     // shown on the palette button
  eng::Ref<eng::Object> _SandboxPrefab;        // the real object; carries a unit or an Item
  eng::Ref<eng::Object> _SandboxPrefabPlacing;  // the ghost that follows the finger while placing
  bool _RotationByTerain = true;               // the ghost tilts with the ground when placed from the palette
  bool _FloatOnWater = false;
  bool _NonWater = false;
  float _PlacingYoffset = 0;                   // metres above the hit point while placing; 0 = none
  bool _UseLastRememberedRotation = false;     // start with the rotation last given to a cover point

  static void describe(eng::Binder<SandboxItem>& b);
};

// The entry's place in the catalogue, or -1 when it is not there (or is none).
int indexInCatalogue(const std::vector<eng::Asset<SandboxItem>>& catalogue, const SandboxItem* entry);

}  // namespace game
