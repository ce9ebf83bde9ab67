#pragma once
// Layers (32 named slots, masks, a layer-versus-layer collision matrix) and tags of one runtime.
// The registries start with "Default" at 0 and "Ignore Raycast" at 2; content names the rest.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

class LayerRegistry {
 public:
  LayerRegistry();
  static constexpr int kCount = 32;

  const std::string& name(int layer) const;  // "" for an unnamed or out-of-range layer
  int layer(std::string_view name) const;    // -1 when no layer has that name
  void setName(int layer, std::string name);

  // Bits of the named layers; unknown names add nothing.
  LayerMask mask(std::initializer_list<std::string_view> names) const;
  LayerMask mask(const std::vector<std::string>& names) const;
  // "Default layers": every layer but "Ignore Raycast".
  LayerMask defaultMask() const;

  // Symmetric; every pair collides until told otherwise.
  bool collides(int a, int b) const;
  void setCollides(int a, int b, bool collide);
  LayerMask collisionMask(int layer) const;  // layers that `layer` collides with
  // Moves on whenever the matrix changes, so physics can refresh its filters lazily.
  uint32_t matrixVersion() const { return matrixVersion_; }

 private:
  std::array<std::string, kCount> names_;
  std::array<LayerMask, kCount> matrix_;
  uint32_t matrixVersion_ = 1;
};

class TagRegistry {
 public:
  TagRegistry();
  void add(std::string tag);  // no duplicate
  bool contains(std::string_view tag) const;
  const std::vector<std::string>& all() const { return tags_; }

 private:
  std::vector<std::string> tags_;
};

// Facade on the current runtime.
class Layers {
 public:
  static const std::string& name(int layer);
  static int layer(std::string_view name);
  static LayerMask mask(std::initializer_list<std::string_view> names);
  static LayerMask defaultMask();
  static bool collides(int a, int b);
};

inline LayerMask layerMask(std::initializer_list<std::string_view> names) { return Layers::mask(names); }

}  // namespace eng
