#pragma once
// Textures, materials and sprites of the content folder, each loaded once per run and shared:
//   textures/**/*.png          a texture (pixels bottom row first)
//   materials/**/*.mat.json    {"shader": "Standard", "colors": {"_Color": [1, 1, 1, 1]}, "floats": {"_Glossiness": 0.5},
//                               "textures": {"_MainTex": {"texture": "textures/grass.png", "offset": [0, 0], "scale": [4, 4]}}}
//   sprites/**/*.sprite.json   {"texture": "textures/icons.png", "rect": [x, y, w, h], "pivot": [0.5, 0.5], "pixelsPerUnit": 100}
//   targets/**/*.target.json   {"width": 256, "height": 256, "depth": 24}   a render target cameras draw into
// Content fields name them as {"asset": "<path>"}; a sprite may also name a PNG directly (the whole picture).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/codec.hpp"
#include "engine/content/context.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"

namespace eng {

class RenderAssets {
 public:
  static RenderAssets& instance();

  // Where content paths are found: this folder when set (tools, tests), else the live Content's folder, else
  // the working directory.
  void setRoot(std::filesystem::path root) { root_ = std::move(root); }
  std::filesystem::path root() const;

  // Loaded on first use; null (problems to `diag`, else logged as warnings) when the file is missing or bad.
  std::shared_ptr<Texture> texture(std::string_view path, Diagnostics* diag = nullptr);
  std::shared_ptr<Material> material(std::string_view path, Diagnostics* diag = nullptr);
  std::shared_ptr<Sprite> sprite(std::string_view path, Diagnostics* diag = nullptr);
  std::shared_ptr<RenderTarget> target(std::string_view path, Diagnostics* diag = nullptr);
  // The content path an asset was loaded from, or empty.
  std::string pathOf(const void* asset) const;

  // A material from its JSON (the format above), textures through this library; problems go to `ctx`.
  std::shared_ptr<Material> readMaterial(const Json& j, ReadContext& ctx);

  // Loads every material and sprite file (and the textures they name) in strict mode into nothing that
  // lasts; gives the number of problems reported to `diag`.
  static int checkAll(const std::filesystem::path& contentRoot, Diagnostics& diag);

 private:
  std::string key(std::string_view path) const;
  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
  std::map<std::string, std::shared_ptr<RenderTarget>, std::less<>> targets_;
  std::map<const void*, std::string> paths_;
};

namespace codec {
// {"asset": "<path>"} or null.
bool readAssetPath(const Json& j, ReadContext& ctx, std::string& path);
Json writeAssetPath(const void* asset);
}  // namespace codec

template <>
struct Codec<std::shared_ptr<Texture>> {
  static bool read(const Json& j, std::shared_ptr<Texture>& out, ReadContext& ctx);
  static Json write(const std::shared_ptr<Texture>& v, WriteContext&) { return codec::writeAssetPath(v.get()); }
  static void copy(std::shared_ptr<Texture>& dst, const std::shared_ptr<Texture>& src, const CopyContext&) { dst = src; }
};

template <>
struct Codec<std::shared_ptr<Material>> {
  static bool read(const Json& j, std::shared_ptr<Material>& out, ReadContext& ctx);
  static Json write(const std::shared_ptr<Material>& v, WriteContext&) { return codec::writeAssetPath(v.get()); }
  static void copy(std::shared_ptr<Material>& dst, const std::shared_ptr<Material>& src, const CopyContext&) {
    dst = src;
  }
};

template <>
struct Codec<std::shared_ptr<Sprite>> {
  static bool read(const Json& j, std::shared_ptr<Sprite>& out, ReadContext& ctx);
  static Json write(const std::shared_ptr<Sprite>& v, WriteContext&) { return codec::writeAssetPath(v.get()); }
  static void copy(std::shared_ptr<Sprite>& dst, const std::shared_ptr<Sprite>& src, const CopyContext&) { dst = src; }
};

template <>
struct Codec<std::shared_ptr<RenderTarget>> {
  static bool read(const Json& j, std::shared_ptr<RenderTarget>& out, ReadContext& ctx);
  static Json write(const std::shared_ptr<RenderTarget>& v, WriteContext&) { return codec::writeAssetPath(v.get()); }
  static void copy(std::shared_ptr<RenderTarget>& dst, const std::shared_ptr<RenderTarget>& src, const CopyContext&) {
    dst = src;
  }
};

}  // namespace eng
