#include "frontend/xp_manager.hpp"

#include <utility>

#include "core/save_game.hpp"
#include "engine/content/binder.hpp"

namespace game {

void XpManager::onCreate() { _instance = this; }

void XpManager::AddNewXpPoints(int points, std::function<void()> onComplete) {
  requested_.push_back(points);
  pending_ = std::move(onComplete);
  if (!pending_) pending_ = [] {};
}

void XpManager::FinishAdding() {
  if (!pending_) return;
  std::function<void()> done = std::move(pending_);
  pending_ = nullptr;
  SaveGame::Save();
  done();
}

void XpManager::describe(eng::Binder<XpManager>& b) {
  b.base<eng::Component>().method("FinishAdding", &XpManager::FinishAdding);
}

}  // namespace game
