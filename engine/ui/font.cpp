/*
 * Measures text for the UI and loads the fonts it is measured with. FontMetrics decodes UTF-8 with
 * nextCodepoint and adds up advance and kerning, which FreeTypeFont takes from a font file and
 * FixedAdvanceFont computes from a constant. Fonts caches loaded fonts and failures by path, and
 * get falls back to fixed metrics when a font cannot be loaded.
 */
#include "engine/ui/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/content/content.hpp"

namespace eng {

// Needs pos < s.size(). Bad input gives U+FFFD and moves pos by one byte, so a caller's loop
// always advances and decoding picks up again at the next valid lead byte. For E2 82 AC the bits
// build up as 0x2, 0x82, 0x20AC, and pos moves by 3.
char32_t nextCodepoint(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + size_t(extra) >= s.size()) {  // cut short
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = byte(pos + size_t(i));
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest value that needs each length, indexed by extra. C0 80 decodes to 0, below 0x80,
  // so this overlong form is refused, as are surrogates and values past 0x10FFFF.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += size_t(extra) + 1;
  return cp;
}

// --- FontMetrics ----------------------------------------------------------------------------------------

float FontMetrics::lineWidth(std::string_view text, float size) const {
  float w = 0;
  char32_t prev = 0;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = nextCodepoint(text, pos);
    if (c == U'\n') break;
    if (c == U'\r') continue;
    // Kerning belongs to a pair, so the first character has none. A carriage return is skipped
    // without changing prev, and the characters around it still kern as neighbours.
    if (prev) w += kerning(prev, c, size);
    w += advance(c, size);
    prev = c;
  }
  return w;
}

Vec2 FontMetrics::measure(std::string_view text, float size) const {
  if (text.empty()) return {0, 0};
  float widest = 0;
  int lines = 1;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    // Takes the widest line, while the height counts line breaks plus one: "a\n" measures as two
    // lines, the second with width 0.
    widest = std::max(widest, lineWidth(text.substr(start, end == std::string_view::npos ? end : end - start), size));
    if (end == std::string_view::npos) break;
    ++lines;
    start = end + 1;
  }
  return {widest, float(lines) * lineHeight(size)};
}

// --- FixedAdvanceFont -----------------------------------------------------------------------------------

FixedAdvanceFont::FixedAdvanceFont(float advanceEm, float lineEm, std::string name)
    : advanceEm_(advanceEm), lineEm_(lineEm), name_(std::move(name)) {}

float FixedAdvanceFont::advance(char32_t c, float size) const {
  return c == U'\n' || c == U'\r' ? 0.0f : advanceEm_ * size;
}

// --- FreeTypeFont ---------------------------------------------------------------------------------------

namespace {
// One library for the run: faces keep a pointer to it.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}
}  // namespace

// Owns the FT_Face, so an early return in load after the file is opened also closes it.
struct FreeTypeFont::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

std::unique_ptr<FreeTypeFont> FreeTypeFont::load(const std::filesystem::path& file, std::string name,
                                                 std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<FreeTypeFont> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  FT_Library lib = library();
  if (!lib) return fail("FreeType could not start");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fail("no such file " + file.string());
  auto face = std::make_unique<Face>();
  if (FT_New_Face(lib, file.string().c_str(), 0, &face->face) != 0 || !face->face)
    return fail("not a font FreeType can read: " + file.string());
  if (!FT_IS_SCALABLE(face->face) || face->face->units_per_EM == 0)
    return fail("not a scalable font: " + file.string());
  // Unicode lookups; most fonts select it already, a few only on request.
  FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
  std::unique_ptr<FreeTypeFont> f(new FreeTypeFont());
  f->name_ = std::move(name);
  f->unitsPerEm_ = face->face->units_per_EM;
  f->height_ = face->face->height;
  f->ascender_ = face->face->ascender;
  f->descender_ = face->face->descender;
  f->kerned_ = FT_HAS_KERNING(face->face);
  // Moved last, since the lines above still read from face.
  f->face_ = std::move(face);
  return f;
}

FreeTypeFont::~FreeTypeFont() = default;

unsigned FreeTypeFont::glyphIndex(char32_t c) const { return FT_Get_Char_Index(face_->face, FT_ULong(c)); }

bool FreeTypeFont::hasGlyph(char32_t c) const { return glyphIndex(c) != 0; }

std::string FreeTypeFont::familyName() const {
  return face_->face->family_name ? std::string(face_->face->family_name) : std::string();
}

float FreeTypeFont::advance(char32_t c, float size) const {
  if (c == U'\n' || c == U'\r') return 0;
  // The cache holds design units by code point, so one lookup serves every size. A failed lookup
  // is stored as 0 and not repeated.
  auto it = advances_.find(c);
  if (it == advances_.end()) {
    FT_Fixed adv = 0;
    // Design units: no hinting, no rounding to a pixel grid.
    if (FT_Get_Advance(face_->face, glyphIndex(c), FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
    it = advances_.emplace(c, static_cast<int>(adv)).first;
  }
  // Scales design units to the asked size: 1024 units in an em of 2048 at size 16 give 8.
  return float(it->second) * size / float(unitsPerEm_);
}

float FreeTypeFont::kerning(char32_t left, char32_t right, float size) const {
  if (!kerned_) return 0;
  FT_Vector k{0, 0};
  if (FT_Get_Kerning(face_->face, glyphIndex(left), glyphIndex(right), FT_KERNING_UNSCALED, &k) != 0) return 0;
  return float(k.x) * size / float(unitsPerEm_);
}

// --- Fonts ----------------------------------------------------------------------------------------------

Fonts& Fonts::instance() {
  static Fonts fonts;
  return fonts;
}

std::filesystem::path Fonts::root() const {
  if (!root_.empty()) return root_;
  if (Content* c = Content::current()) return c->root();
  return std::filesystem::current_path();
}

const FontMetrics& Fonts::fallback() {
  static const FixedAdvanceFont font;
  return font;
}

// The returned pointer belongs to fonts_. The key is the path as given, before root() is added, so
// two spellings of one file load twice. A path in failed_ returns its stored reason without
// touching the disk.
const FontMetrics* Fonts::load(std::string_view path, std::string* error) {
  if (auto it = fonts_.find(path); it != fonts_.end()) return it->second.get();
  if (auto it = failed_.find(path); it != failed_.end()) {
    if (error) *error = it->second;
    return nullptr;
  }
  std::string why;
  auto f = FreeTypeFont::load(root() / std::string(path), std::string(path), &why);
  if (!f) {
    failed_.emplace(std::string(path), why);
    if (error) *error = why;
    return nullptr;
  }
  return fonts_.emplace(std::string(path), std::move(f)).first->second.get();
}

const FontMetrics& Fonts::get(std::string_view path) {
  if (path.empty()) return fallback();
  // Must be read before load, which adds a failing path to failed_. This limits the warning to the
  // first failure, unless a direct call to load has already recorded it.
  const bool known = failed_.count(path) > 0;
  std::string why;
  if (const FontMetrics* f = load(path, &why)) return *f;
  if (!known) log::warn("Font \"" + std::string(path) + "\" not loaded (" + why + "); using fixed metrics");
  return fallback();
}

}  // namespace eng
