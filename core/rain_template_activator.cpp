/*
 * Keeps one object of a list, chosen by a saved weather level, and destroys the rest at start.
 * onStart switches all of them off, turns the chosen one on and then reads that active flag to
 * decide what to destroy.
 */
#include "core/rain_template_activator.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void RainTemplateActivator::onStart() {
  for (const eng::Ref<eng::Object>& o : _RainLevelTemplates)
    if (eng::Object* obj = o.get()) obj->setActive(false);
  // Fog wins if both flags are set.
  const int level = _IsFog ? SavedValues::_LevelFog : _IsSnow ? SavedValues::_LevelSnow : SavedValues::_LevelRain;
  // Level 2 keeps entry 1; level 0 or a level past the list keeps none.
  if (level > 0 && level <= static_cast<int>(_RainLevelTemplates.size()))
    if (eng::Object* keep = _RainLevelTemplates[static_cast<size_t>(level - 1)].get()) keep->setActive(true);
  for (const eng::Ref<eng::Object>& o : _RainLevelTemplates)
    if (eng::Object* obj = o.get(); obj && !obj->activeSelf()) eng::destroy(obj);
}

void RainTemplateActivator::describe(eng::Binder<RainTemplateActivator>& b) {
  b.base<eng::Component>()
      .field("_RainLevelTemplates", &RainTemplateActivator::_RainLevelTemplates)
      .field("_IsFog", &RainTemplateActivator::_IsFog)
      .field("_IsSnow", &RainTemplateActivator::_IsSnow);
}

}  // namespace game
