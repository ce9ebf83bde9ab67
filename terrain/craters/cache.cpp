/*
 * Spreads terrain stamping over frames and shares texture pixels between stamps. DigTiles puts a
 * due block's parts straight into the queue and holds a later one in blocks; onFrame moves at most
 * one due block across and then applies one part. The static entry points find the cache through
 * instance and also work without one, by stamping at once or by reading a fresh copy of the
 * pixels.
 */
#include "terrain/craters/cache.hpp"

#include <algorithm>
#include <utility>

#include "engine/content/binder.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/scenes.hpp"
#include "engine/runtime/time.hpp"

namespace game::Quarrow {

namespace {

// An instance already marked for destruction counts as none, so a new Cache can take its place
// before the old one is gone.
Cache* liveInstance() {
  Cache* c = Cache::instance.get();
  return c && !c->isDestroying() ? c : nullptr;
}

double now() { return static_cast<double>(eng::Time::realtimeSinceStartup()); }

}  // namespace

void Cache::DigTiles(TilesBlock block) {
  Cache* cache = liveInstance();
  if (!cache) {
    block.Batch();
    return;
  }
  if (block.timestamp < now()) {
    for (Tile& tile : block.tiles) cache->queue.push_back(std::move(tile));
  } else {
    cache->blocks.push_back(std::move(block));
  }
}

Pixels Cache::GetPixels(const std::shared_ptr<eng::Texture>& texture) {
  if (!texture) return nullptr;
  Cache* cache = liveInstance();
  if (!cache) return std::make_shared<const std::vector<eng::Color>>(texture->pixels());
  // Matches by pointer, not by content. The entry's shared pointer keeps the texture alive, so its
  // address cannot pass to another texture.
  for (const TextureData& known : cache->texCache)
    if (known.texture == texture) return known.pixels;
  cache->texCache.push_back({texture, std::make_shared<const std::vector<eng::Color>>(texture->pixels())});
  return cache->texCache.back().pixels;
}

void Cache::Clear() {
  texCache.clear();
  queue.clear();
}

void Cache::onCreate() {
  if (Cache* first = liveInstance(); first && first != this) {
    eng::destroy(&object());
    return;
  }
  instance = this;
  keepIfPersistent();
}

// Fields set after creation (by code rather than content) are seen here.
void Cache::onStart() { keepIfPersistent(); }

void Cache::keepIfPersistent() {
  if (persistent && instance.get() == this && !object().isKeptAcrossLoads())
    runtime().scenes().keepAcrossLoads(&object());
}

void Cache::onFrame() {
  if (instance.get() != this) return;
  const double t = now();
  // Takes the first due block in list order, not the one with the earliest timestamp.
  const auto due = std::find_if(blocks.begin(), blocks.end(), [t](const TilesBlock& b) { return b.timestamp < t; });
  if (due != blocks.end()) {
    for (Tile& tile : due->tiles) queue.push_back(std::move(tile));
    blocks.erase(due);
  }
  if (queue.empty()) return;
  Tile tile = std::move(queue.front());
  queue.pop_front();
  tile.Batch();
}

void Cache::onDestroy() {
  // A duplicate, or an old instance already replaced, must not reset the current one.
  if (instance.get() != this) return;
  Clear();
  instance = nullptr;
}

void Cache::describe(eng::Binder<Cache>& b) { b.base<eng::Component>().field("persistent", &Cache::persistent); }

}  // namespace game::Quarrow
