/*
 * Stores a material's properties in three small lists, one per kind, searched by name. The setters
 * for colours, floats and textures overwrite an entry or append a new one, and move version_ even
 * when the value is the same. Readers fall back to a fixed default, and a read adds no entry.
 */
#include "engine/render/material.hpp"

#include "engine/render/texture.hpp"

namespace eng {

namespace {
// One search serves const and mutable lists, and the pointer it returns follows the list's
// constness. It points into the vector, so it holds only until that list grows.
template <class V>
auto* findIn(V& list, std::string_view name) {
  for (auto& p : list)
    if (p.name == name) return &p;
  // The cast gives both returns the same deduced type; list[0] is not evaluated inside decltype,
  // so an empty list is fine.
  return static_cast<decltype(&list[0])>(nullptr);
}
}  // namespace

bool Material::hasProperty(std::string_view name) const {
  return findIn(colors_, name) || findIn(floats_, name) || findIn(textures_, name);
}

Color Material::color(std::string_view name) const {
  const auto* p = findIn(colors_, name);
  return p ? p->value : Color(0, 0, 0, 0);
}

void Material::setColor(std::string_view name, const Color& c) {
  if (auto* p = findIn(colors_, name))
    p->value = c;
  else
    colors_.push_back({std::string(name), c});
  ++version_;
}

float Material::getFloat(std::string_view name) const {
  const auto* p = findIn(floats_, name);
  return p ? p->value : 0.0f;
}

void Material::setFloat(std::string_view name, float v) {
  if (auto* p = findIn(floats_, name))
    p->value = v;
  else
    floats_.push_back({std::string(name), v});
  ++version_;
}

MaterialTexture* Material::findTexture(std::string_view name) {
  auto* p = findIn(textures_, name);
  return p ? &p->value : nullptr;
}

const MaterialTexture* Material::findTexture(std::string_view name) const {
  const auto* p = findIn(textures_, name);
  return p ? &p->value : nullptr;
}

// The way in for every texture write: it counts the change before the caller makes it, so the
// texture, offset and scale setters leave version_ alone. Use the reference at once, as a later
// new slot can move the list.
MaterialTexture& Material::textureSlot(std::string_view name) {
  ++version_;
  if (MaterialTexture* t = findTexture(name)) return *t;
  textures_.push_back({std::string(name), {}});
  return textures_.back().value;
}

std::shared_ptr<Texture> Material::texture(std::string_view name) const {
  const MaterialTexture* t = findTexture(name);
  return t ? t->texture : nullptr;
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  textureSlot(name).texture = std::move(texture);
}

Vec2 Material::textureOffset(std::string_view name) const {
  const MaterialTexture* t = findTexture(name);
  return t ? t->offset : Vec2(0, 0);
}

void Material::setTextureOffset(std::string_view name, const Vec2& offset) { textureSlot(name).offset = offset; }

Vec2 Material::textureScale(std::string_view name) const {
  const MaterialTexture* t = findTexture(name);
  return t ? t->scale : Vec2(1, 1);
}

void Material::setTextureScale(std::string_view name, const Vec2& scale) { textureSlot(name).scale = scale; }

}  // namespace eng
