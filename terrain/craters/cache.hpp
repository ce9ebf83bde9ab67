#pragma once
// Cache: the scene's stamp queue and texture cache. Stamps are applied one terrain part per frame, so a
// salvo of shells does not stall a frame; delayed stamps wait on real time, which runs on while the game is
// paused. Without a Cache in the scene every stamp applies at once.
//
// Singleton: the first Cache created is `instance`; a later one, while the first lives, removes its own
// object. With `persistent` the instance's object is kept across scene loads. When the instance goes, the
// texture cache and the queued parts go with it (blocks still waiting are dropped with the component).
#include <deque>
#include <memory>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "terrain/craters/pit.hpp"

namespace eng {
template <class T>
class Binder;
class Texture;
}  // namespace eng

namespace game::Quarrow {

struct TextureData {
  std::shared_ptr<eng::Texture> texture;
  Pixels pixels;
};

class Cache : public eng::Component {
 public:
  static inline eng::Ref<Cache> instance;

  bool persistent = false;
  std::deque<Tile> queue;          // parts waiting to be applied, first in first out
  std::vector<TilesBlock> blocks;  // stamps waiting for their timestamp
  std::vector<TextureData> texCache;

  // Applies the block at once without a cache; queues its parts when due; else keeps it until due.
  static void DigTiles(TilesBlock block);
  // The texture's pixels (RGBA, bottom row first), read once per texture while a cache exists.
  static Pixels GetPixels(const std::shared_ptr<eng::Texture>& texture);
  void Clear();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;

  static void describe(eng::Binder<Cache>& b);

 private:
  void keepIfPersistent();
};

}  // namespace game::Quarrow
