#include "core/ranks_avatars_list.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "frontend/localization_text.hpp"

namespace game {

void RanksAvatarsList::describe(eng::Binder<RanksAvatarsList>& b) {
  b.base<eng::Component>()
      .field("_RankList", &RanksAvatarsList::_RankList)
      .field("_AvatarsList", &RanksAvatarsList::_AvatarsList)
      .field("_RankNames", &RanksAvatarsList::_RankNames);
}

}  // namespace game
