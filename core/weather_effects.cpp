/*
 * Stateless helpers that turn a weather level into visible objects, either by switching existing
 * ones or by making a copy.
 */
#include "core/weather_effects.hpp"

#include "engine/content/instantiate.hpp"

namespace game::weather {

void showLevel(const std::vector<eng::Ref<eng::Object>>& objects, int level) {
  for (const eng::Ref<eng::Object>& o : objects)
    if (eng::Object* obj = o.get()) obj->setActive(false);
  // Level 2 of three objects shows index 1; level 4 shows none.
  if (level > 0 && level <= static_cast<int>(objects.size()))
    if (eng::Object* obj = objects[static_cast<size_t>(level - 1)].get()) obj->setActive(true);
}

// Each call adds another copy and returns no handle to it.
void attachEffect(const eng::Ref<eng::Object>& effect, int level, eng::Transform& to) {
  if (level <= 0) return;
  if (const eng::Object* source = effect.get()) eng::instantiate(*source, to.position(), to.rotation(), &to.object());
}

}  // namespace game::weather
