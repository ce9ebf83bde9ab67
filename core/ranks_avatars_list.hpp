#pragma once
// RanksAvatarsList: the pictures of the player's experience ranks and avatars and the rank names, for the
// profile and avatar screens.
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
struct Sprite;
class UiImage;
}  // namespace eng

namespace game {

class LocalizationText;

class RanksAvatarsList : public eng::Component {
 public:
  std::vector<std::shared_ptr<eng::Sprite>> _RankList;
  std::vector<std::shared_ptr<eng::Sprite>> _AvatarsList;
  std::vector<eng::Ref<LocalizationText>> _RankNames;  // one per experience rank

  // The rank shown for `level`: level - 1 clamped to the insignia (0 when there are none).
  int rankIndex(int level) const;
  // The insignia or avatar picture into `image`; an index outside the list leaves the image as it was.
  void showRank(eng::UiImage* image, int rank) const;
  void showAvatar(eng::UiImage* image, int avatar) const;
  const std::shared_ptr<eng::Sprite>* avatar(int index) const;
  // The rank name in the current language; empty when the entry does not exist.
  std::string rankName(int rank) const;

  static void describe(eng::Binder<RanksAvatarsList>& b);
};

}  // namespace game
