#pragma once
// GlobalSettings: the terrain editor package's shared settings record. The terrain setter hands its paint
// layers (the splat textures) to every terrain it imports.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/terrain/terrain_data.hpp"

namespace eng {
template <class T>
class Binder;
class Texture;
}  // namespace eng

namespace game::Vellacraft {

class GlobalSettings {
 public:
  std::vector<eng::TerrainLayer> paintLayers;
  std::vector<std::shared_ptr<eng::Texture>> objectThumbnails;

  // The thumbnail at `index`, or null when there is none there.
  std::shared_ptr<eng::Texture> GetThumbnailAtIndex(int index) const;

  static void describe(eng::Binder<GlobalSettings>& b);
};

}  // namespace game::Vellacraft
