#pragma once
// Helpers both weather managers share: the effect objects that stand for a weather level around the
// strategy camera, and the copies of a first-person effect parented to a view.
#include <vector>

#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace game::weather {

// Hides every object of the list, then shows the entry of the level (1 = the first). Levels are content
// and saved data, so any integer may arrive: 0, a negative level or one beyond the list shows none.
void showLevel(const std::vector<eng::Ref<eng::Object>>& objects, int level);

// Above level 0, a copy of the effect at the view's pose, made its child.
void attachEffect(const eng::Ref<eng::Object>& effect, int level, eng::Transform& to);

// The light, ambient and sky fields of the four times of day, which both managers describe alike and in
// this order.
template <class W>
eng::Binder<W>& describeDayLook(eng::Binder<W>& b) {
  return b
      .field("_DirectionalLight", &W::_DirectionalLight)
      .field("_DirectionalAfternoonColor", &W::_DirectionalAfternoonColor)
      .field("_AmbientAfternoonColor", &W::_AmbientAfternoonColor)
      .field("_DirectionalNightColor", &W::_DirectionalNightColor)
      .field("_AmbientNightColor", &W::_AmbientNightColor)
      .field("_DirectionalEveningColor", &W::_DirectionalEveningColor)
      .field("_AmbientEveningColor", &W::_AmbientEveningColor)
      .field("_DirectionalMorningColor", &W::_DirectionalMorningColor)
      .field("_AmbientMorningColor", &W::_AmbientMorningColor)
      .field("_DaySkybox", &W::_DaySkybox)
      .field("_NightSkybox", &W::_NightSkybox)
      .field("_EveningSkybox", &W::_EveningSkybox)
      .field("_MorningSkybox", &W::_MorningSkybox);
}

}  // namespace game::weather
