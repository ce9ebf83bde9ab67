#pragma once
// VictoryRatingActivator: on the victory panel, shows the star rating the own losses earned and the losses
// against the three-star limit, each time the panel is shown.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class VictoryRatingActivator : public eng::Component {
 public:
  eng::Ref<eng::Object> _1StarRating;
  eng::Ref<eng::Object> _2StarRating;
  eng::Ref<eng::Object> _3StarRating;
  eng::Ref<eng::UiText> _YourLossesTextNumber;
  eng::Ref<eng::UiText> _MaximumLossesTextNumber;

  void onEnable() override;

  static void describe(eng::Binder<VictoryRatingActivator>& b);
};

}  // namespace game
