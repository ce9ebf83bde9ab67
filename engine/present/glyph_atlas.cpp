/*
 * Turns a font name, pixel size and character into a cached glyph with atlas coordinates. glyph()
 * resolves the font through face(), looks in the glyph cache, and on a miss has FreeType draw the
 * bitmap, finds room with place() and uploads it to the texture. The shelf position, the glyph
 * cache and the texture must agree, so reset() empties the first two together and counts up the
 * generation. The constructor and destructor call OpenGL, as does a cache miss that uploads, so a
 * current GL context is needed.
 */
#include "engine/present/glyph_atlas.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/ui/font.hpp"

namespace eng {

// Owns one FreeType face. FreeType keeps one active size per face, so pixelSize remembers the last
// one set; 0 means none yet.
struct GlyphAtlas::Face {
  FT_Face face = nullptr;  // null: draw blocks
  int pixelSize = 0;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

GlyphAtlas::GlyphAtlas() {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) == 0) library_ = lib;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  std::vector<std::uint8_t> zero(static_cast<size_t>(kSize) * kSize, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A solid texel at (0, 0) for block glyphs.
  const std::uint8_t full = 255;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &full);
}

GlyphAtlas::~GlyphAtlas() {
  // Faces go before the library: FT_Done_FreeType destroys the faces it still holds, and ~Face
  // would then free them a second time.
  faces_.clear();
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
  if (texture_) glDeleteTextures(1, &texture_);
}

GlyphAtlas::Face* GlyphAtlas::face(const std::string& font) {
  auto it = faces_.find(font);
  if (it != faces_.end()) return it->second.get();
  auto f = std::make_unique<Face>();
  auto tryOpen = [&](const std::filesystem::path& file) {
    if (!library_ || file.empty()) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library_), file.string().c_str(), 0, &face) != 0) return false;
    f->face = face;
    return true;
  };
  // The named font is tried first, then the fallback. The entry is stored even when both fail, so
  // the warning comes once per font name, and a fallback set later does not reach names already
  // looked up.
  if (!(!font.empty() && tryOpen(Fonts::instance().root() / font)) && !tryOpen(fallback_))
    log::warn("Text in '" + (font.empty() ? std::string("the fixed font") : font) +
              "' is drawn as blocks: no font file to draw it with");
  Face* raw = f.get();
  faces_.emplace(font, std::move(f));
  return raw;
}

void GlyphAtlas::reset() {
  glyphs_.clear();
  shelfX_ = 1;
  shelfY_ = 1;
  shelfHeight_ = 0;
  ++generation_;
}

// Packs glyphs left to right on shelves as high as their tallest glyph, with one texel between
// neighbours. With shelfX_ at 1010, a glyph 20 wide needs 1031 of 1024 columns, so it opens a new
// shelf at x = 1.
bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  if (w + 2 > kSize || h + 2 > kSize) return false;
  if (shelfX_ + w + 1 > kSize) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > kSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::glyph(const std::string& font, int pixelSize, char32_t c) {
  pixelSize = std::clamp(pixelSize, 1, 256);
  Face* f = face(font);
  // The key uses the face's address, which holds because faces_ keeps its entries until
  // destruction.
  const auto key = std::make_tuple(static_cast<const Face*>(f), pixelSize, c);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.width > 0 ? &it->second : nullptr;

  Glyph g;
  if (!f->face) {
    // A block half an em wide from the baseline to 0.7 em, over the solid texel.
    g.width = std::max(1, pixelSize / 2 - 1);
    // At pixel size 20 the block is 9 wide and 14 high.
    g.height = std::max(1, pixelSize * 7 / 10);
    g.left = 0;
    g.top = g.height;
    // The centre of texel (0, 0), where linear filtering takes nothing from its neighbours.
    const float t = 0.5f / kSize;
    g.uv = {t, t, t, t};
    return &glyphs_.emplace(key, g).first->second;
  }
  if (f->pixelSize != pixelSize) {
    FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(pixelSize));
    f->pixelSize = pixelSize;
  }
  // A character the font cannot render, or one with no ink, is remembered as nothing to draw.
  if (FT_Load_Char(f->face, c, FT_LOAD_RENDER) != 0) {
    glyphs_.emplace(key, g);
    return nullptr;
  }
  const FT_Bitmap& bm = f->face->glyph->bitmap;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // A pitch below the width, negative ones included, does not fit the copy below, which reads one
  // byte per pixel from rows stored top down.
  if (w <= 0 || h <= 0 || bm.pitch < w) {
    glyphs_.emplace(key, g);
    return nullptr;
  }
  int x = 0, y = 0;
  if (!place(w, h, x, y)) {
    // Glyph pointers handed out earlier dangle after this.
    reset();
    if (!place(w, h, x, y)) return nullptr;
  }
  // FreeType's rows run top down; the atlas keeps them bottom up like every other texture.
  std::vector<std::uint8_t> rows(static_cast<size_t>(w) * h);
  for (int r = 0; r < h; ++r)
    for (int i = 0; i < w; ++i)
      rows[static_cast<size_t>(h - 1 - r) * w + i] = bm.buffer[r * bm.pitch + i];
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Rows are packed without padding; at GL's default alignment of 4, a row 5 wide would be read as
  // 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, rows.data());
  g.width = w;
  g.height = h;
  g.left = f->face->glyph->bitmap_left;
  g.top = f->face->glyph->bitmap_top;
  g.uv = {static_cast<float>(x) / kSize, static_cast<float>(y) / kSize, static_cast<float>(x + w) / kSize,
          static_cast<float>(y + h) / kSize};
  return &glyphs_.emplace(key, g).first->second;
}

}  // namespace eng
