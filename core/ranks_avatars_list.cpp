/*
 * Looks up rank pictures, avatars and localized rank names by index. rankIndex turns a level
 * counted from 1 into an index that showRank accepts. The lookups check the range themselves: a
 * bad index leaves the image as it was or gives an empty name.
 */
#include "core/ranks_avatars_list.hpp"

#include <algorithm>

#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/render/render_assets.hpp"
#include "frontend/localization_text.hpp"

namespace game {

int RanksAvatarsList::rankIndex(int level) const {
  const int last = static_cast<int>(_RankList.size()) - 1;
  // With five pictures level 1 gives 0 and level 9 gives 4. For an empty list the inner max keeps
  // the upper bound at 0, and showRank then rejects that index.
  return std::clamp(level - 1, 0, std::max(last, 0));
}

void RanksAvatarsList::showRank(eng::UiImage* image, int rank) const {
  if (image && rank >= 0 && rank < static_cast<int>(_RankList.size())) image->sprite = _RankList[static_cast<size_t>(rank)];
}

// The pointer leads into _AvatarsList itself, so it must not be kept across a change to the list.
const std::shared_ptr<eng::Sprite>* RanksAvatarsList::avatar(int index) const {
  if (index < 0 || index >= static_cast<int>(_AvatarsList.size())) return nullptr;
  return &_AvatarsList[static_cast<size_t>(index)];
}

void RanksAvatarsList::showAvatar(eng::UiImage* image, int index) const {
  if (const auto* picture = avatar(index); image && picture) image->sprite = *picture;
}

std::string RanksAvatarsList::rankName(int rank) const {
  if (rank < 0 || rank >= static_cast<int>(_RankNames.size())) return {};
  const LocalizationText* name = _RankNames[static_cast<size_t>(rank)].get();
  return name ? name->GetLocalizedWord() : std::string();
}

void RanksAvatarsList::describe(eng::Binder<RanksAvatarsList>& b) {
  b.base<eng::Component>()
      .field("_RankList", &RanksAvatarsList::_RankList)
      .field("_AvatarsList", &RanksAvatarsList::_AvatarsList)
      .field("_RankNames", &RanksAvatarsList::_RankNames);
}

}  // namespace game
