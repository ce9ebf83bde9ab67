/*
 * Stores the chosen trench type on the sandbox controller, spawns the matching tool and refreshes
 * the registered trench pieces. The controller is reached through the game hub, and when either is
 * missing only the storing is skipped.
 */
#include "sandbox/trench_manager.hpp"

#include <algorithm>

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/trench_builder.hpp"

namespace game {

void TrenchManager::CreateTrench(int pTrenchIndex) {
  const GameController* hub = GameController::_I.get();
  if (SandboxController* sandbox = hub ? hub->_SandboxController.get() : nullptr)
    sandbox->_SelectedTrenchIndex = pTrenchIndex;
  // A negative or too large index, or an empty slot, makes no tool, but the index is still stored
  // and the builders still refresh.
  if (pTrenchIndex >= 0 && static_cast<std::size_t>(pTrenchIndex) < _TrenchCreators.size())
    if (const eng::Object* creator = _TrenchCreators[static_cast<std::size_t>(pTrenchIndex)].get())
      eng::instantiate(*creator, transform().position(), transform().rotation());
  UpdateTrenches();
}

void TrenchManager::UpdateTrenches() {
  // UpdateBuilding must not register or unregister a builder: that would change the vector under
  // this loop and invalidate its iterators.
  for (const eng::Ref<TrenchBuilder>& t : _TrenchBuilders)
    if (TrenchBuilder* builder = t.get()) builder->UpdateBuilding();
}

void TrenchManager::RegisterTrenchBuilder(TrenchBuilder* t) { _TrenchBuilders.emplace_back(t); }

void TrenchManager::UnregisterTrenchBuilder(TrenchBuilder* t) {
  const eng::Ref<TrenchBuilder> key(t);
  // Removes all matching entries, since registering does not check for duplicates.
  _TrenchBuilders.erase(std::remove(_TrenchBuilders.begin(), _TrenchBuilders.end(), key), _TrenchBuilders.end());
}

void TrenchManager::describe(eng::Binder<TrenchManager>& b) {
  b.base<eng::Component>()
      .field("_TrenchBuilders", &TrenchManager::_TrenchBuilders)
      .field("_TrenchCreators", &TrenchManager::_TrenchCreators)
      .method<int>("CreateTrench", &TrenchManager::CreateTrench)
      .method("UpdateTrenches", &TrenchManager::UpdateTrenches);
}

}  // namespace game
