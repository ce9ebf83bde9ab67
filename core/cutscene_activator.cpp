/*
 * Settles at start whether a cutscene belongs to the battle about to be played, by matching army,
 * chapter and level against the saved values. The activator stays alive only on a match.
 */
#include "core/cutscene_activator.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void CutsceneActivator::registerNames() {
  eng::registerEnum<FACTION>("CutsceneActivator.FACTION",
                             {{"Allies", FACTION::Allies}, {"Axis", FACTION::Axis}, {"Any", FACTION::Any}});
}

void CutsceneActivator::onStart() {
  // Level 27 still gives chapter 1 and level 28 gives chapter 2. The number is not restarted for
  // chapter 2, so _ActualLevelIndex must hold 28 there as well.
  _Chapter = _LevelNumber <= kLevelsInFirstChapter ? 1 : 2;
  const bool army = _CutsceneFaction == FACTION::Any || static_cast<int>(_CutsceneFaction) == SavedValues::_Faction;
  const bool level = SavedValues::_Chapter == _Chapter && SavedValues::_ActualLevelIndex == _LevelNumber;
  eng::Object* cutscene = _CutsceneActivateObject.get();
  if (army && level) {
    if (cutscene) cutscene->setActive(true);
    return;
  }
  if (cutscene) eng::destroy(cutscene);
  eng::destroy(this);
}

void CutsceneActivator::describe(eng::Binder<CutsceneActivator>& b) {
  using C = CutsceneActivator;
  b.base<eng::Component>()
      .field("_CutsceneActivateObject", &C::_CutsceneActivateObject)
      .field("_LevelNumber", &C::_LevelNumber)
      .field("_CutsceneFaction", &C::_CutsceneFaction)
      .field("_Chapter", &C::_Chapter);
}

}  // namespace game
