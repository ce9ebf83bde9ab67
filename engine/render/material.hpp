#pragma once
// How a surface is drawn: a shader name and named properties (colours, floats, textures with offset and
// scale). The simulation reads and writes them (weather tints, path-line colours, scrolling water) and
// the renderer draws with them.
//
// Sharing: renderers point at shared materials. Writing through a renderer's own copy
// (Drawable::material()) changes only that renderer; writing to the shared material changes every user.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"

namespace eng {

class Texture;

struct MaterialTexture {
  std::shared_ptr<Texture> texture;
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
};

class Material {
 public:
  static constexpr const char* kDefaultShader = "Standard";

  Material() = default;
  explicit Material(std::string shader) : shader_(std::move(shader)) {}

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& shader() const { return shader_; }
  void setShader(std::string shader) { shader_ = std::move(shader); }

  // A property exists once content declared it or code set it.
  bool hasProperty(std::string_view name) const;

  // Missing colours read as (0, 0, 0, 0), floats as 0, textures as none with offset 0 and scale 1.
  Color color(std::string_view name) const;
  void setColor(std::string_view name, const Color& c);
  float getFloat(std::string_view name) const;
  void setFloat(std::string_view name, float v);
  std::shared_ptr<Texture> texture(std::string_view name) const;
  void setTexture(std::string_view name, std::shared_ptr<Texture> texture);
  Vec2 textureOffset(std::string_view name) const;
  void setTextureOffset(std::string_view name, const Vec2& offset);
  Vec2 textureScale(std::string_view name) const;
  void setTextureScale(std::string_view name, const Vec2& scale);

  // "_Color" and "_MainTex", the properties most shaders have.
  Color color() const { return color("_Color"); }
  void setColor(const Color& c) { setColor("_Color", c); }
  std::shared_ptr<Texture> mainTexture() const { return texture("_MainTex"); }
  void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }

  // In the order they were first declared or set.
  struct ColorProperty {
    std::string name;
    Color value;
  };
  struct FloatProperty {
    std::string name;
    float value = 0;
  };
  struct TextureProperty {
    std::string name;
    MaterialTexture value;
  };
  const std::vector<ColorProperty>& colors() const { return colors_; }
  const std::vector<FloatProperty>& floats() const { return floats_; }
  const std::vector<TextureProperty>& textures() const { return textures_; }

  // Moves on with every change, so a renderer knows when to upload again.
  uint32_t version() const { return version_; }

 private:
  MaterialTexture* findTexture(std::string_view name);
  const MaterialTexture* findTexture(std::string_view name) const;
  MaterialTexture& textureSlot(std::string_view name);

  std::string name_;
  std::string shader_ = kDefaultShader;
  std::vector<ColorProperty> colors_;
  std::vector<FloatProperty> floats_;
  std::vector<TextureProperty> textures_;
  uint32_t version_ = 1;
};

}  // namespace eng
