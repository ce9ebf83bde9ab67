#pragma once
// Font metrics for layout and picking, without drawing: glyph advances, line heights and text sizes in UI
// units at a font size (one unit per pixel of the size: a 20 px font's line is about 23 units high).
//
// FreeType reads fonts from the content folder (content/fonts/*.ttf), unhinted and in design units scaled
// to the size, so measurements are the same at any resolution and on any machine. Tests and fonts that
// cannot be read use FixedAdvanceFont: every glyph the same width.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/math.hpp"

namespace eng {

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual const std::string& name() const = 0;
  // Horizontal advance of one character at `size`.
  virtual float advance(char32_t c, float size) const = 0;
  // Extra advance between two characters (usually negative); 0 when the font has no kerning pairs.
  virtual float kerning(char32_t /*left*/, char32_t /*right*/, float /*size*/) const { return 0; }
  // Distance from one baseline to the next.
  virtual float lineHeight(float size) const = 0;
  // Above and below the baseline (both positive).
  virtual float ascent(float size) const = 0;
  virtual float descent(float size) const = 0;

  // Width of UTF-8 text up to its first line break.
  float lineWidth(std::string_view utf8, float size) const;
  // Width of the widest line and the height of all lines ("\n" breaks a line; empty text is 0 x 0).
  Vec2 measure(std::string_view utf8, float size) const;
};

// Every glyph advances `advanceEm` x size; lines are `lineEm` x size apart.
class FixedAdvanceFont final : public FontMetrics {
 public:
  explicit FixedAdvanceFont(float advanceEm = 0.5f, float lineEm = 1.2f, std::string name = "fixed");
  const std::string& name() const override { return name_; }
  float advance(char32_t c, float size) const override;
  float lineHeight(float size) const override { return lineEm_ * size; }
  float ascent(float size) const override { return 0.8f * lineEm_ * size; }
  float descent(float size) const override { return 0.2f * lineEm_ * size; }

 private:
  float advanceEm_;
  float lineEm_;
  std::string name_;
};

class FreeTypeFont final : public FontMetrics {
 public:
  // Null, with the reason in `error`, when the file cannot be read as a font.
  static std::unique_ptr<FreeTypeFont> load(const std::filesystem::path& file, std::string name,
                                            std::string* error = nullptr);
  ~FreeTypeFont() override;
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  const std::string& name() const override { return name_; }
  float advance(char32_t c, float size) const override;
  float kerning(char32_t left, char32_t right, float size) const override;
  float lineHeight(float size) const override { return float(height_) * size / float(unitsPerEm_); }
  float ascent(float size) const override { return float(ascender_) * size / float(unitsPerEm_); }
  float descent(float size) const override { return float(-descender_) * size / float(unitsPerEm_); }
  bool hasGlyph(char32_t c) const;
  std::string familyName() const;

 private:
  FreeTypeFont() = default;
  unsigned glyphIndex(char32_t c) const;

  struct Face;
  std::unique_ptr<Face> face_;
  std::string name_;
  int unitsPerEm_ = 1000;
  int height_ = 1200;
  int ascender_ = 900;
  int descender_ = -300;
  bool kerned_ = false;
  mutable std::unordered_map<char32_t, int> advances_;  // design units
};

// Fonts by content path ("fonts/DejaVuSans.ttf"), loaded once per run.
class Fonts {
 public:
  static Fonts& instance();

  // Where paths are found: this folder when set, else the live Content's folder, else the working directory.
  void setRoot(std::filesystem::path root) { root_ = std::move(root); }
  std::filesystem::path root() const;

  // The font at `path`; the fixed fallback (with a warning, once per path) when it cannot be loaded. An
  // empty path is the fallback without a warning.
  const FontMetrics& get(std::string_view path);
  // Loads without falling back; null and `error` on failure (the content check uses this).
  const FontMetrics* load(std::string_view path, std::string* error = nullptr);
  static const FontMetrics& fallback();

 private:
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<FontMetrics>, std::less<>> fonts_;
  std::map<std::string, std::string, std::less<>> failed_;
};

// Decodes UTF-8; a malformed byte gives U+FFFD and decoding goes on with the next byte.
char32_t nextCodepoint(std::string_view text, size_t& pos);

}  // namespace eng
