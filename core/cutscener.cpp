/*
 * Marks a cutscene as playing in the music manager when enabled, and clears the mark when the
 * phase is triggered. Disabling the object does not clear it.
 */
#include "core/cutscener.hpp"

#include "engine/content/binder.hpp"
#include "engine/ui/ui_bindings.hpp"
#include "frontend/music_manager.hpp"

namespace game {

void Cutscener::onEnable() {
  if (MusicManager* music = MusicManager::Instance.get()) music->_CutsceneIsPlaying = true;
}

void Cutscener::TriggerPhase() {
  if (MusicManager* music = MusicManager::Instance.get()) music->_CutsceneIsPlaying = false;
  for (const eng::Ref<eng::Object>& o : _ObjectsToActivate)
    if (eng::Object* obj = o.get()) obj->setActive(true);
  // Runs after the activation loop, so an object in both lists ends up off.
  for (const eng::Ref<eng::Object>& o : _ObjectsToDeactivate)
    if (eng::Object* obj = o.get()) obj->setActive(false);
  // Comes last, so the bound actions find the objects already switched.
  if (!_PhaseEvent.empty()) eng::ui::invokeBindings(_PhaseEvent, *this);
}

void Cutscener::describe(eng::Binder<Cutscener>& b) {
  b.base<eng::Component>()
      .field("_ObjectsToActivate", &Cutscener::_ObjectsToActivate)
      .field("_ObjectsToDeactivate", &Cutscener::_ObjectsToDeactivate)
      .field("_PhaseEvent", &Cutscener::_PhaseEvent)
      .method("TriggerPhase", &Cutscener::TriggerPhase);
}

}  // namespace game
