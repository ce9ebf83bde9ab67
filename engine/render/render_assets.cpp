/*
 * Loads textures, materials, sprites and render targets from content files and shares them, so
 * asking twice for one path gives the same object. Each loader looks in its cache by full path,
 * reads and checks the file, then stores the result along with the path it was asked by. Materials
 * and sprites fetch their textures through the same store. The JSON codecs at the end turn
 * {"asset": path} fields into these shared objects by way of the global instance, and pathOf()
 * gives the path back for writing. Failures are not cached, so a later request reads the file
 * again.
 */
#include "engine/render/render_assets.hpp"

#include "engine/content/content.hpp"
#include "engine/io/files.hpp"

namespace eng {

namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
  // The length test must come first: without it the subtraction would wrap for a string shorter
  // than the suffix.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every file under a folder, sorted, with paths relative to the content root.
void collect(const std::filesystem::path& root, const std::filesystem::path& folder, std::string_view suffix,
             std::vector<std::string>& out) {
  // With an error code these calls report failure instead of throwing, and a missing folder simply
  // adds no files.
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  std::vector<std::filesystem::path> found;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && endsWith(it->path().filename().string(), suffix)) found.push_back(it->path());
  // Directory order is unspecified, so sorting keeps the order of files, and of the problems
  // reported for them, the same between runs.
  std::sort(found.begin(), found.end());
  for (const auto& p : found) out.push_back(p.lexically_relative(root).generic_string());
}

// An asset's name: its file name without the double suffix (".mat.json", ".sprite.json", ...).
std::string assetName(std::string_view path) {
  // Two stems strip two suffixes: "units/Tank.mat.json" becomes "Tank.mat", then "Tank".
  return std::filesystem::path(std::string(path)).stem().stem().string();
}

}  // namespace

RenderAssets& RenderAssets::instance() {
  static RenderAssets assets;
  return assets;
}

std::filesystem::path RenderAssets::root() const {
  // A root set by hand wins, then the current content's, then the working directory. It is worked
  // out on each call, so without a set root the same relative path can lead to another file once
  // the current content changes.
  if (!root_.empty()) return root_;
  if (Content* c = Content::current()) return c->root();
  return std::filesystem::current_path();
}

std::string RenderAssets::key(std::string_view path) const {
  // Serves both as cache key and as the path to open. Normalising is done on the text alone, so
  // "textures/../textures/a.png" and "textures/a.png" share an entry, while a symbolic link and
  // its target do not. An absolute path replaces the root.
  return (root() / std::filesystem::path(std::string(path))).lexically_normal().string();
}

std::shared_ptr<Texture> RenderAssets::texture(std::string_view path, Diagnostics* diag) {
  const std::string k = key(path);
  if (auto it = textures_.find(k); it != textures_.end()) return it->second;
  std::string error;
  auto t = png::load(k, &error);
  if (!t) {
    // Takes the report when the caller passed no diagnostics, so the code below need not test for
    // null.
    Diagnostics fallback;
    (diag ? *diag : fallback).report(std::string(path) + ": " + error);
    return nullptr;
  }
  auto p = std::make_shared<Texture>(std::move(*t));
  textures_[k] = p;
  // Keeps the path as the first caller wrote it, not the full key, so that saved content stays
  // relative to the root. Later requests with another spelling hit the cache and leave this as it
  // is.
  paths_[p.get()] = std::string(path);
  return p;
}

// Builds a material from parsed JSON. Only a value that is not an object gives null; other
// problems are reported and skipped, so one pass can list them all, and the caller decides whether
// they make the material unusable.
std::shared_ptr<Material> RenderAssets::readMaterial(const Json& j, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.problem(std::string("expected an object, got ") + json::kindName(j));
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  for (const auto& [key, value] : j.items()) {
    if (key == "shader") {
      if (value.is_string())
        m->setShader(value.get<std::string>());
      else
        ctx.problem("\"shader\" must be a string");
    } else if (key == "colors" || key == "floats" || key == "textures") {
      ReadContext::Scope at(ctx, key);
      if (!value.is_object()) {
        ctx.problem("expected an object of properties");
        continue;
      }
      for (const auto& [name, v] : value.items()) {
        ReadContext::Scope prop(ctx, "'" + name + "'");
        if (key == "colors") {
          Color c;
          // Set only when the value could be read; otherwise the material is left without this
          // property from the file.
          if (Codec<Color>::read(v, c, ctx)) m->setColor(name, c);
        } else if (key == "floats") {
          float f = 0;
          if (Codec<float>::read(v, f, ctx)) m->setFloat(name, f);
        } else {
          if (!v.is_object()) {
            ctx.problem("expected {\"texture\": ..., \"offset\": [x, y], \"scale\": [x, y]}");
            continue;
          }
          MaterialTexture t;
          for (const auto& [tk, tv] : v.items()) {
            if (tk == "texture") {
              // An explicit null means no texture, and the slot is still set below with its offset
              // and scale.
              if (tv.is_null()) continue;
              if (!tv.is_string()) {
                ctx.problem("\"texture\" must be a path");
                continue;
              }
              t.texture = texture(tv.get<std::string>(), &ctx.diagnostics());
              // A second report on purpose: texture() names the image file and its error, this one
              // the place in the material that asked for it.
              if (!t.texture) ctx.problem("texture '" + tv.get<std::string>() + "' could not be loaded");
            } else if (tk == "offset") {
              Codec<Vec2>::read(tv, t.offset, ctx);
            } else if (tk == "scale") {
              Codec<Vec2>::read(tv, t.scale, ctx);
            } else {
              ctx.problem("unknown key '" + tk + "'");
            }
          }
          m->setTexture(name, t.texture);
          m->setTextureOffset(name, t.offset);
          m->setTextureScale(name, t.scale);
        }
      }
    } else {
      ctx.problem("unknown key '" + key + "'");
    }
  }
  return m;
}

std::shared_ptr<Material> RenderAssets::material(std::string_view path, Diagnostics* diag) {
  const std::string k = key(path);
  if (auto it = materials_.find(k); it != materials_.end()) return it->second;
  Diagnostics fallback;
  Diagnostics& d = diag ? *diag : fallback;
  std::string error;
  auto text = io::readText(k, &error);
  if (!text) {
    d.report(std::string(path) + ": cannot be read");
    return nullptr;
  }
  auto j = json::parse(*text, &error);
  if (!j) {
    d.report(std::string(path) + ": invalid JSON: " + error);
    return nullptr;
  }
  ReadContext ctx(d);
  ctx.location().setFile(std::string(path));
  // Problems are counted from here, so those already in a shared diagnostics do not count against
  // this material. A strict reader rejects it on any new one, including a texture that failed; a
  // lenient one keeps and caches what could be read, and later requests do not repeat the reports.
  const int before = d.count();
  auto m = readMaterial(*j, ctx);
  if (!m || (d.strict() && d.count() > before)) return nullptr;
  m->setName(assetName(path));
  materials_[k] = m;
  paths_[m.get()] = std::string(path);
  return m;
}

std::shared_ptr<Sprite> RenderAssets::sprite(std::string_view path, Diagnostics* diag) {
  const std::string k = key(path);
  if (auto it = sprites_.find(k); it != sprites_.end()) return it->second;
  Diagnostics fallback;
  Diagnostics& d = diag ? *diag : fallback;
  std::shared_ptr<Sprite> s;
  // An image can stand as a sprite by itself, with the default rectangle, pivot and scale of
  // Sprite::create. The texture and the sprite have the same key but live in separate caches.
  if (endsWith(path, ".png")) {
    auto t = texture(path, &d);
    if (!t) return nullptr;
    s = Sprite::create(t);
  } else {
    std::string error;
    auto text = io::readText(k, &error);
    if (!text) {
      d.report(std::string(path) + ": cannot be read");
      return nullptr;
    }
    auto j = json::parse(*text, &error);
    if (!j || !j->is_object()) {
      d.report(std::string(path) + ": expected a JSON object" + (error.empty() ? "" : ": " + error));
      return nullptr;
    }
    ReadContext ctx(d);
    ctx.location().setFile(std::string(path));
    const int before = d.count();
    std::shared_ptr<Texture> tex;
    // A negative width marks that no rectangle was given.
    Vec4 rect{0, 0, -1, -1};
    Vec2 pivot{0.5f, 0.5f};
    float ppu = 100;
    for (const auto& [key, value] : j->items()) {
      if (key == "texture") {
        if (!value.is_string()) {
          ctx.problem("\"texture\" must be a path");
          continue;
        }
        tex = texture(value.get<std::string>(), &d);
        if (!tex) ctx.problem("texture '" + value.get<std::string>() + "' could not be loaded");
      } else if (key == "rect") {
        Codec<Vec4>::read(value, rect, ctx);
      } else if (key == "pivot") {
        Codec<Vec2>::read(value, pivot, ctx);
      } else if (key == "pixelsPerUnit") {
        Codec<float>::read(value, ppu, ctx);
      } else {
        ctx.problem("unknown key '" + key + "'");
      }
    }
    if (!tex) {
      // Says the texture is missing only when nothing else was reported; otherwise a reason has
      // been given already, such as an image that failed to load.
      if (d.count() == before) ctx.problem("a sprite needs a \"texture\"");
      return nullptr;
    }
    if (d.strict() && d.count() > before) return nullptr;
    // For a 128 by 64 texture, no "rect" gives (0, 0, 128, 64), while [32, 0, 16, 16] is passed on
    // as it stands. The size comes from the texture, so this has to wait until all keys are read,
    // whatever their order in the file.
    const Rect r = rect.z < 0 ? Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height()))
                              : Rect(rect.x, rect.y, rect.z, rect.w);
    s = Sprite::create(tex, r, pivot, ppu);
    s->name = assetName(path);
  }
  sprites_[k] = s;
  paths_[s.get()] = std::string(path);
  return s;
}

std::shared_ptr<RenderTarget> RenderAssets::target(std::string_view path, Diagnostics* diag) {
  const std::string k = key(path);
  if (auto it = targets_.find(k); it != targets_.end()) return it->second;
  Diagnostics fallback;
  Diagnostics& d = diag ? *diag : fallback;
  std::string error;
  auto text = io::readText(k, &error);
  // Unreadable text and bad JSON both end up as an empty result here; the report below tells them
  // apart by whether there was text.
  auto j = text ? json::parse(*text, &error) : std::nullopt;
  if (!j || !j->is_object()) {
    d.report(std::string(path) + ": " + (text ? "expected a JSON object" : "cannot be read") +
             (error.empty() ? "" : ": " + error));
    return nullptr;
  }
  ReadContext ctx(d);
  ctx.location().setFile(std::string(path));
  const int before = d.count();
  // Used for keys the file leaves out, so an empty object gives a 256 by 256 target with depth 24.
  int width = 256, height = 256, depth = 24;
  for (const auto& [key, value] : j->items()) {
    if (key == "width") Codec<int>::read(value, width, ctx);
    else if (key == "height") Codec<int>::read(value, height, ctx);
    else if (key == "depth") Codec<int>::read(value, depth, ctx);
    else ctx.problem("unknown key '" + key + "'");
  }
  if (width < 1 || height < 1 || width > Texture::kMaxDimension || height > Texture::kMaxDimension)
    ctx.problem("width and height must lie between 1 and " + std::to_string(Texture::kMaxDimension));
  if (depth != 0 && depth != 16 && depth != 24) ctx.problem("depth must be 0, 16 or 24");
  // Comes after the range checks so that they count too: in strict mode a width of 0 or a depth of
  // 32 gives no target.
  if (d.strict() && d.count() > before) return nullptr;
  auto t = std::make_shared<RenderTarget>(width, height, depth);
  t->setName(assetName(path));
  targets_[k] = t;
  paths_[t.get()] = std::string(path);
  return t;
}

std::string RenderAssets::pathOf(const void* asset) const {
  // Looked up by address, in one map for all asset kinds. An asset built in code, or loaded by
  // another store, is not found and gives an empty path.
  auto it = paths_.find(asset);
  return it == paths_.end() ? std::string() : it->second;
}

int RenderAssets::checkAll(const std::filesystem::path& contentRoot, Diagnostics& diag) {
  const int before = diag.count();
  // Strict, so faulty files are refused, and quiet, so that the problems come out through the
  // caller's diagnostics below.
  Diagnostics strict(true);
  strict.setQuiet(true);
  // One store serves the whole run: textures are loaded first, and the materials and sprites that
  // use them then find them in the cache.
  RenderAssets scratch;
  scratch.setRoot(contentRoot);
  std::vector<std::string> files;
  collect(contentRoot, contentRoot / "textures", ".png", files);
  collect(contentRoot, contentRoot / "materials", ".mat.json", files);
  collect(contentRoot, contentRoot / "sprites", ".sprite.json", files);
  collect(contentRoot, contentRoot / "targets", ".target.json", files);
  for (const std::string& f : files) {
    if (endsWith(f, ".png"))
      scratch.texture(f, &strict);
    else if (endsWith(f, ".mat.json"))
      scratch.material(f, &strict);
    else if (endsWith(f, ".sprite.json"))
      scratch.sprite(f, &strict);
    else
      scratch.target(f, &strict);
  }
  for (const std::string& line : strict.lines()) diag.report(line);
  // Counts only what this check added, not what diag held on entry.
  return diag.count() - before;
}

// --- Content fields ---------------------------------------------------------------------------------

namespace codec {

bool readAssetPath(const Json& j, ReadContext& ctx, std::string& path) {
  // Null is a valid answer meaning no asset and is passed on as an empty path; false is kept for
  // malformed input.
  if (j.is_null()) {
    path.clear();
    return true;
  }
  // The object must hold "asset" and nothing else, so {"asset": "a.png", "scale": 2} is refused
  // rather than half read.
  if (!j.is_object() || j.size() != 1 || !j.contains("asset") || !j["asset"].is_string()) {
    ctx.problem("expected {\"asset\": \"<path>\"} or null");
    return false;
  }
  path = j["asset"].get<std::string>();
  return true;
}

Json writeAssetPath(const void* asset) {
  if (!asset) return nullptr;
  // Only the global store is asked, the same one the codecs load through. An asset it has no path
  // for is written as null, and so reads back as none.
  const std::string path = RenderAssets::instance().pathOf(asset);
  if (path.empty()) return nullptr;
  Json j = Json::object();
  j["asset"] = path;
  return j;
}

}  // namespace codec

namespace {

// A field naming an asset file, or null for none; a file that does not load fails the field.
template <class T>
bool readAssetField(const Json& j, std::shared_ptr<T>& out, ReadContext& ctx,
                    std::shared_ptr<T> (RenderAssets::*load)(std::string_view, Diagnostics*)) {
  std::string path;
  if (!codec::readAssetPath(j, ctx, path)) return false;
  if (path.empty()) {
    out = nullptr;
    return true;
  }
  auto asset = (RenderAssets::instance().*load)(path, &ctx.diagnostics());
  // On failure `out` keeps its old value; load() has already reported why.
  if (!asset) return false;
  out = std::move(asset);
  return true;
}

}  // namespace

bool Codec<std::shared_ptr<Texture>>::read(const Json& j, std::shared_ptr<Texture>& out, ReadContext& ctx) {
  // The member function passed here picks the loader, and with it the cache and file format, for
  // this field type; the other codecs below work the same way.
  return readAssetField(j, out, ctx, &RenderAssets::texture);
}

bool Codec<std::shared_ptr<Material>>::read(const Json& j, std::shared_ptr<Material>& out, ReadContext& ctx) {
  return readAssetField(j, out, ctx, &RenderAssets::material);
}

bool Codec<std::shared_ptr<Sprite>>::read(const Json& j, std::shared_ptr<Sprite>& out, ReadContext& ctx) {
  return readAssetField(j, out, ctx, &RenderAssets::sprite);
}

bool Codec<std::shared_ptr<RenderTarget>>::read(const Json& j, std::shared_ptr<RenderTarget>& out, ReadContext& ctx) {
  return readAssetField(j, out, ctx, &RenderAssets::target);
}

}  // namespace eng
