#pragma once
// RanksAvatarsList: the pictures of the player's experience ranks and avatars and the rank names, for the
// profile and avatar screens.
#include <memory>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
struct Sprite;
}  // namespace eng

namespace game {

class LocalizationText;

class RanksAvatarsList : public eng::Component {
 public:
  std::vector<std::shared_ptr<eng::Sprite>> _RankList;
  std::vector<std::shared_ptr<eng::Sprite>> _AvatarsList;
  std::vector<eng::Ref<LocalizationText>> _RankNames;  // one per experience rank

  static void describe(eng::Binder<RanksAvatarsList>& b);
};

}  // namespace game
