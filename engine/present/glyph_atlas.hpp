#pragma once
// Glyph bitmaps for drawing text: FreeType renders each character of a font at a pixel size once, into one
// single-channel atlas texture that the UI shader reads as coverage. When the atlas is full it starts again
// empty (the next frame renders what it needs anew).
//
// Fonts are content paths (the UiText's font) under the fonts' root; a text without one, or whose font
// cannot be read, is drawn with the fallback font file, and without that as solid blocks, so it still shows
// where it sits. Where characters go is not decided here: the engine's metrics place them (ui_draw_list.hpp).
#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/math/math.hpp"

namespace eng {

class GlyphAtlas {
 public:
  static constexpr int kSize = 1024;

  struct Glyph {
    int width = 0, height = 0;  // bitmap pixels
    int left = 0, top = 0;      // from the pen: right to the bitmap's left edge, up to its top edge
    Vec4 uv{0, 0, 0, 0};        // bottom-left and top-right in the atlas
  };

  GlyphAtlas();
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  void setFallbackFont(std::filesystem::path file) { fallback_ = std::move(file); }
  // Null for a character with nothing to draw. A full atlas is emptied first: call before the frame's
  // vertices that use older glyphs are made, or check generation().
  const Glyph* glyph(const std::string& font, int pixelSize, char32_t c);
  GLuint texture() const { return texture_; }
  // Moves on each time the atlas is emptied.
  int generation() const { return generation_; }

 private:
  struct Face;
  Face* face(const std::string& font);
  bool place(int w, int h, int& x, int& y);
  void reset();

  std::filesystem::path fallback_;
  void* library_ = nullptr;
  std::map<std::string, std::unique_ptr<Face>> faces_;
  std::map<std::tuple<const Face*, int, char32_t>, Glyph> glyphs_;
  GLuint texture_ = 0;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  int generation_ = 0;
};

}  // namespace eng
