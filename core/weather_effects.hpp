#pragma once
// Helpers both weather managers share: the effect objects that stand for a weather level around the
// strategy camera, and the copies of a first-person effect parented to a view.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace game::weather {

// Hides every object of the list, then shows the entry of the level (1 = the first). Levels are content
// and saved data, so any integer may arrive: 0, a negative level or one beyond the list shows none.
void showLevel(const std::vector<eng::Ref<eng::Object>>& objects, int level);

// Above level 0, a copy of the effect at the view's pose, made its child.
void attachEffect(const eng::Ref<eng::Object>& effect, int level, eng::Transform& to);

}  // namespace game::weather
