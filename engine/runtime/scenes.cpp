/*
 * Registers scene builders by name and swaps scenes in two stages. A request only stores the name
 * and a pending flag; performLoad() later tears down the old scene, resets the settings and runs
 * the new builder, telling the systems before and after. loadNow() runs both stages in one call
 * when the runtime is not stepping. The static facade forwards to the current runtime's manager.
 */
#include "engine/runtime/scenes.hpp"

#include "engine/base/log.hpp"
#include "engine/runtime/internal.hpp"

namespace eng {

void SceneManager::add(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

bool SceneManager::has(std::string_view name) const { return builders_.find(name) != builders_.end(); }

bool SceneManager::load(std::string_view name) {
  if (!has(name)) {
    log::error("Scene \"" + std::string(name) + "\" is not registered");
    return false;
  }
  pending_ = true;
  pendingName_ = std::string(name);
  return true;
}

bool SceneManager::loadNow(std::string_view name) {
  if (!load(name)) return false;
  // True can also mean that the request is only pending: without a runtime or inside a step,
  // nothing is loaded here.
  if (!runtime_ || runtime_->isStepping()) return true;
  performLoad();
  runtime_->impl_->compact();
  return true;
}

void SceneManager::keepAcrossLoads(Object* object) {
  if (!object) return;
  if (runtime_) runtime_->impl_->keepSubtree(&object->transform().root().object());
}

void SceneManager::performLoad() {
  if (!runtime_) return;
  Runtime::Impl& m = *runtime_->impl_;
  pending_ = false;
  // Copied because a callback or builder below may ask for another load, which overwrites
  // pendingName_; with pending_ already cleared, that new request survives this load.
  const std::string next = pendingName_;
  const std::string old = active_;
  m.eachSystem([&](System& s) { s.onSceneUnloading(old); });
  loaded_ = false;
  m.runDestroyQueue();
  m.destroyAllMatching(false);
  m.freeGone();
  // Cleared only once the old objects are gone, so their destroy callbacks still see the old
  // settings and activeName().
  settings_.clear();
  active_ = next;
  loaded_ = true;
  ++loadCount_;
  auto it = builders_.find(next);
  if (it != builders_.end() && it->second) {
    const SceneBuilder builder = it->second;  // a builder may re-register scenes
    builder(*runtime_);
  }
  m.eachSystem([&](System& s) { s.onSceneLoaded(next); });
}

SceneManager& Scenes::current() {
  if (Runtime* r = Runtime::current()) return r->scenes();
  static SceneManager none(nullptr);
  return none;
}

void Scenes::add(std::string name, SceneBuilder builder) { current().add(std::move(name), std::move(builder)); }
bool Scenes::load(std::string_view name) { return current().load(name); }
bool Scenes::reload() { return current().reload(); }
const std::string& Scenes::activeName() { return current().activeName(); }
bool Scenes::isLoaded() { return current().isLoaded(); }
void Scenes::keepAcrossLoads(Object* object) { current().keepAcrossLoads(object); }

}  // namespace eng
