/*
 * Looks up thumbnails and binds the record's two lists to content by name.
 */
#include "terrain/global_settings.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"

namespace game::Vellacraft {

std::shared_ptr<eng::Texture> GlobalSettings::GetThumbnailAtIndex(int index) const {
  // With 3 thumbnails, 0 to 2 pass; -1, 3 and an empty list give null.
  if (index < 0 || static_cast<std::size_t>(index) >= objectThumbnails.size()) return nullptr;
  return objectThumbnails[static_cast<std::size_t>(index)];
}

void GlobalSettings::describe(eng::Binder<GlobalSettings>& b) {
  b.field("paintLayers", &GlobalSettings::paintLayers).field("objectThumbnails", &GlobalSettings::objectThumbnails);
}

}  // namespace game::Vellacraft
