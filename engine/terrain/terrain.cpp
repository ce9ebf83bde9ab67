/*
 * Holds a terrain's height data, answers position queries against it and links terrains whose
 * edges meet. The data object is made once in the constructor and afterwards only assigned into,
 * so a collider sharing it keeps following the same object. Enabling or disabling an
 * auto-connecting terrain recomputes the links of all the eligible ones.
 */
#include "engine/terrain/terrain.hpp"

#include <algorithm>
#include <cmath>

#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain_collider.hpp"

namespace eng {

Terrain::Terrain() : data_(std::make_shared<TerrainData>()) {}

Terrain::~Terrain() = default;

void Terrain::setTerrainData(const TerrainData& data) {
  if (&data != data_.get()) *data_ = data;
}

void Terrain::setSource(Asset<TerrainData> source) {
  // An empty source is remembered too, but leaves the current data as they are.
  source_ = source;
  if (source_) setTerrainData(*source_);
}

Vec2 Terrain::normalizedPosition(const Vec3& worldPosition) const {
  const Vec3 local = worldPosition - position();
  const Vec3& size = data_->size();
  // For a terrain at x = 100 with size.x = 200, world x = 150 gives u = 0.25. The second component
  // comes from z, and an axis without size gives 0 instead of a division by zero.
  return {size.x > 0 ? local.x / size.x : 0.0f, size.z > 0 ? local.z / size.z : 0.0f};
}

float Terrain::groundHeight(const Vec3& worldPosition) const {
  const Vec2 uv = normalizedPosition(worldPosition);
  return position().y + data_->interpolatedHeight(uv.x, uv.y);
}

void Terrain::setNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom) {
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

// The finite test comes first because std::max would let NaN through; infinity also becomes 0.
void Terrain::setDetailObjectDistance(float metres) { detailDistance_ = std::isfinite(metres) ? std::max(metres, 0.0f) : 0; }

void Terrain::setDetailObjectDensity(float density) {
  detailDensity_ = std::isfinite(density) ? std::clamp(density, 0.0f, 1.0f) : 0;
}

void Terrain::connectNeighbors(Runtime& runtime) {
  std::vector<Terrain*> all;
  for (Terrain* t : runtime.findObjectsOfType<Terrain>())
    if (t->allowAutoConnect && t->isActiveAndEnabled() && !t->isDestroying()) all.push_back(t);
  // Edges meet when the sizes agree and the origins lie one size apart along one axis, level on the other;
  // a centimetre of slack absorbs placement rounding.
  constexpr float kSlack = 0.01f;
  auto near = [](float a, float b) { return std::fabs(a - b) <= kSlack; };
  // Each listed terrain has all four links rewritten, so stale ones are cleared and links set by
  // hand are lost.
  for (Terrain* t : all) {
    Terrain* links[4] = {};  // left, top, right, bottom
    const Vec3 p = t->position();
    const Vec3& s = t->data_->size();
    for (Terrain* o : all) {
      if (o == t || o->groupingID != t->groupingID) continue;
      const Vec3& os = o->data_->size();
      if (!near(os.x, s.x) || !near(os.z, s.z)) continue;
      const Vec3 d = o->position() - p;
      // With 100 m terrains at x = 0 and x = 100, the first sees d.x = 100 and links right, and
      // the second sees -100 and links left. Height differences are ignored, and the first match
      // on a side wins.
      if (near(d.z, 0) && near(d.x, -s.x) && !links[0]) links[0] = o;
      if (near(d.x, 0) && near(d.z, s.z) && !links[1]) links[1] = o;
      if (near(d.z, 0) && near(d.x, s.x) && !links[2]) links[2] = o;
      if (near(d.x, 0) && near(d.z, -s.z) && !links[3]) links[3] = o;
    }
    t->setNeighbors(links[0], links[1], links[2], links[3]);
  }
}

Terrain* Terrain::active(const Runtime& runtime) {
  for (Terrain* t : runtime.findObjectsOfType<Terrain>())
    if (t->isActiveAndEnabled() && !t->isDestroying()) return t;
  return nullptr;
}

void Terrain::onEnable() {
  if (allowAutoConnect) connectNeighbors(runtime());
}

void Terrain::onDisable() {
  // Links set by hand on a terrain that does not auto-connect survive disabling.
  if (!allowAutoConnect) return;
  // No longer live here, so the others let go of this one.
  connectNeighbors(runtime());
  // The pass above skips this terrain, so its own links must be cleared here.
  setNeighbors(nullptr, nullptr, nullptr, nullptr);
}

Object* createTerrainObject(Runtime& runtime, TerrainData data, int layer, std::string_view tag,
                            std::shared_ptr<Material> material) {
  Object* o = runtime.createObject("Terrain");
  o->setLayer(layer);
  o->setTag(std::string(tag));
  auto* terrain = o->addComponent<Terrain>();
  terrain->terrainData() = std::move(data);
  terrain->materialTemplate = std::move(material);
  // Comes after the Terrain is filled, since the collider looks for that component on its object
  // and copies its heights.
  o->addComponent<TerrainCollider>();
  return o;
}

Object* createTerrainObject(TerrainData data, int layer, std::string_view tag, std::shared_ptr<Material> material) {
  Runtime* r = Runtime::current();
  return r ? createTerrainObject(*r, std::move(data), layer, tag, std::move(material)) : nullptr;
}

}  // namespace eng
