/*
 * Keeps layer names, a symmetric matrix of which layers collide, and a list of unique tags. Masks
 * carry one bit per layer, and each matrix row is itself such a mask. The static Layers functions
 * forward to the current runtime's registry, or to a constant default one when no runtime exists.
 */
#include "engine/runtime/layers.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

namespace {
const std::string kNoName;
bool inRange(int layer) { return layer >= 0 && layer < LayerRegistry::kCount; }
}  // namespace

LayerRegistry::LayerRegistry() {
  names_[0] = "Default";
  names_[2] = "Ignore Raycast";
  matrix_.fill(kAllLayers);
}

const std::string& LayerRegistry::name(int layer) const { return inRange(layer) ? names_[layer] : kNoName; }

int LayerRegistry::layer(std::string_view name) const {
  // An empty name finds nothing, even if a slot's own name is empty. With duplicate names the
  // lowest layer wins.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

void LayerRegistry::setName(int layer, std::string name) {
  if (!inRange(layer)) {
    log::error("Layer " + std::to_string(layer) + " is out of range 0-31");
    return;
  }
  names_[layer] = std::move(name);
}

LayerMask LayerRegistry::mask(std::initializer_list<std::string_view> names) const {
  LayerMask m = 0;
  for (std::string_view n : names)
    if (int l = layer(n); l >= 0) m |= 1u << l;
  return m;
}

LayerMask LayerRegistry::mask(const std::vector<std::string>& names) const {
  LayerMask m = 0;
  for (const std::string& n : names)
    if (int l = layer(n); l >= 0) m |= 1u << l;
  return m;
}

LayerMask LayerRegistry::defaultMask() const {
  const int ignore = layer("Ignore Raycast");
  // Looked up by name, so renaming that layer changes the result; if the name is gone, all layers
  // are included.
  return ignore >= 0 ? ~(1u << ignore) : kAllLayers;
}

bool LayerRegistry::collides(int a, int b) const {
  // The range checks must come first, as they guard both the array index and the shift.
  return inRange(a) && inRange(b) && (matrix_[a] >> b & 1u) != 0;
}

void LayerRegistry::setCollides(int a, int b, bool collide) {
  if (!inRange(a) || !inRange(b)) return;
  // Both rows are updated so that the order of the two layers never matters to collides. The
  // version advances even if the pair was already set that way.
  if (collide) {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
  ++matrixVersion_;
}

LayerMask LayerRegistry::collisionMask(int layer) const { return inRange(layer) ? matrix_[layer] : 0; }

TagRegistry::TagRegistry() : tags_{"Untagged"} {}

void TagRegistry::add(std::string tag) {
  if (!contains(tag)) tags_.push_back(std::move(tag));
}

bool TagRegistry::contains(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

namespace {
const LayerRegistry& currentLayers() {
  // Built on first use with the constructor's defaults: two named layers, and every layer
  // colliding with every other.
  static const LayerRegistry fallback;
  Runtime* r = Runtime::current();
  return r ? r->layers() : fallback;
}
}  // namespace

const std::string& Layers::name(int layer) { return currentLayers().name(layer); }
int Layers::layer(std::string_view name) { return currentLayers().layer(name); }
LayerMask Layers::mask(std::initializer_list<std::string_view> names) { return currentLayers().mask(names); }
LayerMask Layers::defaultMask() { return currentLayers().defaultMask(); }
bool Layers::collides(int a, int b) { return currentLayers().collides(a, b); }

}  // namespace eng
