/*
 * Draws a RenderView with OpenGL. Each on-screen camera gets a depth map from the light, then
 * terrains, opaque meshes and models, see-through meshes, and the streamed sprites, lines, widgets
 * and particles; the screen's widgets come last. GPU copies of meshes, textures and terrains are
 * made on demand, keyed by address, refreshed when their source changes and dropped after a while
 * without use. The passes share GL state, so each sets or restores what the next one expects.
 * captureCamera runs the same scene path into an off-screen frame buffer. The GL context must be
 * current for construction, drawing and destruction.
 */
#include "engine/present/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/base/log.hpp"
#include "engine/geom/mesh.hpp"
#include "engine/present/gl_util.hpp"
#include "engine/present/glyph_atlas.hpp"
#include "engine/present/shaders.hpp"
#include "engine/present/ui_draw_list.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/drawable.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model.hpp"
#include "engine/render/model_view.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace eng {

namespace {

// One layout serves both the stored meshes and the geometry streamed every frame, so one shader
// program draws them all. Attributes 0 to 3 are position, normal, uv and colour, in this order.
struct WorldVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Color color;
};
// Vertices go to GL as raw bytes, so padding would waste space and shift the data: 3 + 3 + 2 + 4 =
// 12 floats.
static_assert(sizeof(WorldVertex) == 12 * sizeof(float));

// Has no colour of its own: terrains are drawn by their own program, which gets one tint for the
// whole ground.
struct TerrainVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

constexpr int kForgetAfterFrames = 300;  // GPU copies unused this long are dropped
constexpr int kMaxJoints = 32;           // the world shader's joint palette
constexpr int kShadowSize = 2048;        // texels along each side of the light's depth map
constexpr int kShadowUnit = 7;           // the texture unit it is bound to, past the terrain's layers

// Mixes in one byte at a time, xor first and then multiply, so the order of the bytes matters.
// Passing an earlier result as h chains several blocks into one value.
std::uint64_t fnv(const void* data, std::size_t bytes, std::uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

template <class T>
std::uint64_t fnvVector(const std::vector<T>& v, std::uint64_t h) {
  // The element count goes in before the elements. Without it, moving a value from the end of one
  // list to the start of the next could leave a chained hash unchanged.
  const std::uint64_t n = v.size();
  h = fnv(&n, sizeof n, h);
  return v.empty() ? h : fnv(v.data(), v.size() * sizeof(T), h);
}

// Meshes can be edited in place, so their GPU copy is checked against their contents.
std::uint64_t meshHash(const Mesh& m) {
  // Chains all four lists, so a change to positions, triangles, normals or uvs alone gives a new
  // value and with it a new upload in mesh().
  std::uint64_t h = fnvVector(m.vertices(), 1469598103934665603ull);
  h = fnvVector(m.triangles(), h);
  h = fnvVector(m.normals(), h);
  return fnvVector(m.uv(), h);
}

// The range test comes first because shifting by 32 or more is undefined. A mask of 5 (binary 101)
// shows layers 0 and 2.
bool inMask(LayerMask mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0; }

// The colour a material tints with: its "_Color", or white when it has none; light grey without a material.
Color tintOf(const Material* m, const char* property = "_Color") {
  // The grey here is also what a terrain without a material template gets.
  if (!m) return Color(0.8f, 0.8f, 0.8f, 1);
  if (m->hasProperty(property)) return m->color(property);
  if (m->hasProperty("_TintColor")) return m->color("_TintColor");
  return Color(1, 1, 1, 1);
}

// Chooses the clear colour in order of rank: the fog's colour, so that distant things fade into
// the background, then the first tint the sky material has, then the first camera's background,
// then a fixed blue.
Color skyColor(const RenderView& view) {
  const SceneLook& look = view.look;
  if (look.fog.on) return look.fog.color;
  if (look.sky)
    for (const char* name : {"_SkyTint", "_Tint", "_Color"})
      if (look.sky->hasProperty(name)) return look.sky->color(name);
  if (!view.cameras.empty()) return view.cameras.front().background;
  return Color(0.19f, 0.3f, 0.47f, 1);
}

// Normals need the inverse transpose to stay at right angles to a surface that is scaled unevenly:
// a scale of (2, 1, 1) gives (0.5, 1, 1) for normals.
Mat3 normalMatrix(const Mat4& world) {
  const Mat3 m(world);
  const float det = glm::determinant(m);
  // A matrix flattened along some axis has no inverse, so it is used as it stands rather than
  // filling the normals with infinities.
  if (std::fabs(det) < 1e-12f) return m;
  return glm::transpose(glm::inverse(m));
}


// A fixed pseudo-random value in 0..1 for a particle index and a stream.
float hash01(std::uint32_t i, std::uint32_t stream) {
  std::uint32_t x = i * 747796405u + stream * 2891336453u + 12345u;
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  // Keeps 24 bits, which a float holds exactly, so the largest result is 16777215 / 16777216 and 1
  // itself is never reached.
  return static_cast<float>(x & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

// The time of day reaches the window as the scene's sky and ambient light; the sun is seen through that
// sky: it takes the ambient light's hue (warm in the evening, blue at night) and, under a procedural sky,
// the strength of its exposure, full from a clear day's exposure up.
Vec3 sunThroughSky(const SceneLook& look) {
  constexpr float kDaylightExposure = 1.3f;
  const Vec3 ambient(look.ambient.r, look.ambient.g, look.ambient.b);
  const float top = std::max({ambient.x, ambient.y, ambient.z});
  // Divides by the largest channel, keeping the hue and dropping the brightness: ambient (0.2,
  // 0.1, 0.05) gives (1, 0.5, 0.25). Nearly black ambient light has no usable hue and counts as
  // white.
  Vec3 hue = top > 1e-3f ? ambient / top : Vec3(1.0f);
  // An exposure of 0.65 halves the sun, since 0.65 / 1.3 = 0.5. The lower bound keeps a tenth of
  // it under a dark sky, and the upper one stops a bright sky from adding light.
  if (look.sky && look.sky->hasProperty("_Exposure"))
    hue *= std::clamp(look.sky->getFloat("_Exposure") / kDaylightExposure, 0.1f, 1.0f);
  return hue;
}

// What the world and terrain shaders need to know about light for one camera. lightingOf fills all
// but the shadow matrix and texel, which drawShadowMap sets once the depth map is drawn.
struct Lighting {
  Vec3 direction{0, -1, 0};
  bool shadows = false;  // the first directional light casts them
  Mat4 shadowMatrix{1.0f};
  float shadowTexel = 0;
  Vec3 color{0, 0, 0};
  Vec3 ambient{0.2f, 0.2f, 0.2f};
  Fog fog;
  Vec3 eye{0, 0, 0};
};

Lighting lightingOf(const RenderView& view, const Vec3& eye) {
  Lighting l;
  l.ambient = Vec3(view.look.ambient.r, view.look.ambient.g, view.look.ambient.b);
  l.fog = view.look.fog;
  l.eye = eye;
  for (const RenderView::LightView& lv : view.lights) {
    // Only directional lights count, and the loop stops at the first one; other kinds and further
    // directional lights add nothing to the scene.
    if (!lv.light || lv.light->type != LightType::Directional) continue;
    const float len = glm::length(lv.direction);
    // A direction of no length cannot be normalised, so such a light shines straight down.
    l.direction = len > 1e-6f ? lv.direction / len : Vec3(0, -1, 0);
    l.color = Vec3(lv.light->color.r, lv.light->color.g, lv.light->color.b) * lv.light->intensity;
    l.shadows = lv.light->shadows != LightShadows::None;
    break;
  }
  l.color *= sunThroughSky(view.look);
  return l;
}

// Hands the same values to either program, so ground and meshes are lit and fogged alike. Callers
// make the program current before they call this.
void setLighting(gl::Program& p, const Lighting& l) {
  p.set("uLightDir", l.direction);
  p.set("uLightColor", l.color);
  p.set("uAmbient", l.ambient);
  p.set("uEye", l.eye);
  int mode = 0;
  // 0 is no fog, 1 linear, 2 exponential, and 3 whatever other mode is set.
  if (l.fog.on) mode = l.fog.mode == FogMode::Linear ? 1 : l.fog.mode == FogMode::Exponential ? 2 : 3;
  p.set("uFogMode", mode);
  p.set("uFogColor", Vec3(l.fog.color.r, l.fog.color.g, l.fog.color.b));
  p.set("uFogParams", Vec3(l.fog.density, l.fog.start, l.fog.end));
  // shadowTexel is above 0 only when drawShadowMap has filled the map for this camera, so a pass
  // that returned early is not sampled.
  p.set("uShadows", l.shadows && l.shadowTexel > 0 ? 1 : 0);
  p.set("uShadowMatrix", l.shadowMatrix);
  p.set("uShadowTexel", l.shadowTexel);
  p.set("uShadowMap", kShadowUnit);
}

}  // namespace

struct GlRenderer::Impl {
  // A mesh's vertex array and buffers. skinVbo stays 0 until the mesh has bone weights for every
  // vertex, and drawModelPart reads that as "cannot be skinned".
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint skinVbo = 0;  // joints and weights of a skinned mesh
    GLsizei count = 0;
    std::uint64_t hash = 0;
    int checked = -1;  // the frame its hash was last compared
    int used = 0;
  };
  struct GpuTexture {
    // Held weakly so that the cache does not keep the texture alive, and so that a new texture at
    // an old address can be told apart.
    std::weak_ptr<Texture> source;
    std::uint32_t version = 0;
    GLuint id = 0;
    int used = 0;
  };
  // A terrain's ground mesh, splat weights and layer textures, which are refreshed on separate
  // conditions in terrainCopy.
  struct GpuTerrain {
    std::weak_ptr<TerrainData> data;
    std::uint64_t lodVersion = ~0ull;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    GLuint splat = 0;
    std::uint64_t splatHash = 0;
    int splatChecked = 0;
    // Shared ownership keeps the layers' textures alive as long as this copy; an entry is null
    // where a layer names no texture.
    std::vector<std::shared_ptr<Texture>> layers;
    int used = 0;
  };

  explicit Impl(Runtime& rt) : runtime(rt) {}

  Runtime& runtime;
  std::string error;
  bool ready = false;
  gl::Program world, terrain, ui, shadow;
  GLuint shadowFbo = 0, shadowTex = 0;
  gl::Stream worldStream, uiStream;
  GLuint white = 0, grey = 0;
  std::unique_ptr<GlyphAtlas> atlas;
  // References into a std::map stay valid while other entries are added, so a GpuMesh& remains
  // usable until its own entry is erased.
  std::map<const Mesh*, GpuMesh> meshes;
  std::map<const Texture*, GpuTexture> textures;
  std::map<const Terrain*, GpuTerrain> terrains;
  // Advanced only by draw(). The ages of the GPU copies are measured in these frames, not in time.
  int frame = 0;
  bool showUi = true;
  // Set back to zero at the start of each draw(); captureCamera puts the old numbers back, so they
  // always describe the window.
  Counts counts;
  GLuint fbo = 0, fboColor = 0, fboDepth = 0;
  // Size of the off-screen buffers; captureCamera allocates their storage again only when the
  // asked size differs.
  int fboWidth = 0, fboHeight = 0;
  // Rigid model parts wait here and are drawn once per mesh with all their places: a battle's hundreds of
  // rifles and grenades are a few draws.
  struct Instance {
    Mat4 world;
    Color tint;
  };
  // Filled by drawModels and emptied by drawBatch within one pass. Keys are addresses, so the
  // meshes must live until the batch is drawn.
  std::map<const Mesh*, std::vector<Instance>> batch;
  GLuint instanceVbo = 0;

  bool init();
  void release();
  void forgetUnused();

  GLuint texture(const std::shared_ptr<Texture>& t);
  GpuMesh& mesh(const Mesh& m);
  GpuTerrain* terrainCopy(const Terrain& t);

  void drawScene(const RenderView& view, const ViewProjection& proj, LayerMask mask);
  void drawTerrains(const Mat4& viewProj, LayerMask mask, const Lighting& light);
  void drawMesh(const RenderView::MeshDraw& m, const Color& tint);
  // The objects whose stand-in renderers a loaded model replaces this frame.
  std::set<const Object*> standIns(LayerMask mask);
  void drawModels(gl::Program& program, const FrustumPlanes* planes, LayerMask mask);
  void drawModelPart(gl::Program& program, const Mesh& mesh, const Mat4& world, const Color& tint, int bones,
                     const std::vector<Mat4>* joints);
  void drawBatch(gl::Program& program);
  // Draws what casts shadows into the light's depth map over the part of the world `proj` looks at, and
  // sets the light's matrix in `light`.
  void drawShadowMap(const RenderView& view, const ViewProjection& proj, LayerMask mask, Lighting& light);
  void drawSprites(const RenderView& view, LayerMask mask);
  void drawLines(const RenderView& view, LayerMask mask, const Vec3& eye);
  void drawDebugLines(const RenderView& view);
  void drawParticles(const RenderView& view, const ViewProjection& proj, LayerMask mask);
  void drawUi(int width, int height);
  // The widgets of the world-space canvases, as quads in the scene.
  void drawWorldUi(LayerMask mask);
  void drawText(const UiDrawItem& item, std::vector<UiVertex>& verts);
  // A text's quads, against the glyph atlas's texture.
  void textVertices(const UiDrawItem& item, std::vector<UiVertex>& verts);
  void worldDefaults();
};

// Builds the programs, the light's depth map, the vertex streams and the small fallback textures.
// Only a failing shader program makes it return false; the renderer then stays unready and draw()
// does nothing.
bool GlRenderer::Impl::init() {
  // Building stops at the first program that fails.
  if (!world.build(shaders::kWorldVertex, shaders::kWorldFragment, &error) ||
      !terrain.build(shaders::kTerrainVertex, shaders::kTerrainFragment, &error) ||
      !ui.build(shaders::kUiVertex, shaders::kUiFragment, &error) ||
      !shadow.build(shaders::kShadowVertex, shaders::kShadowFragment, &error))
    return false;
  glGenTextures(1, &shadowTex);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  // This frame buffer has depth and no colour image, so drawing to and reading from colour are
  // turned off. The setting belongs to the bound frame buffer and does not touch the window's.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool shadowComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!shadowComplete) {
    // Drawing goes on without shadows.
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
    // drawShadowMap tests shadowFbo, so 0 here turns shadows off for good without any other check.
    shadowFbo = shadowTex = 0;
  }
  // The attribute numbers match those mesh() sets up, which lets the world program draw streamed
  // and stored geometry alike.
  worldStream.init(sizeof(WorldVertex), {{0, 3, offsetof(WorldVertex, position)},
                                         {1, 3, offsetof(WorldVertex, normal)},
                                         {2, 2, offsetof(WorldVertex, uv)},
                                         {3, 4, offsetof(WorldVertex, color)}});
  uiStream.init(sizeof(UiVertex), {{0, 2, offsetof(UiVertex, position)},
                                   {1, 2, offsetof(UiVertex, uv)},
                                   {2, 4, offsetof(UiVertex, color)}});
  const std::uint8_t whitePx[4] = {255, 255, 255, 255}, greyPx[4] = {128, 128, 128, 255};
  // White stands in wherever a texture is missing, and grey for a terrain layer without one.
  white = gl::makeTexture(1, 1, GL_RGBA, whitePx, false, true, false);
  grey = gl::makeTexture(1, 1, GL_RGBA, greyPx, false, true, false);
  atlas = std::make_unique<GlyphAtlas>();
  glGenBuffers(1, &instanceVbo);
  // Sampler uniforms keep their values in the program, so the texture units are assigned once,
  // each with its program in use.
  world.use();
  world.set("uTexture", 0);
  terrain.use();
  // The splat weights use unit 0 and the four layers units 1 to 4, as drawTerrains binds them.
  terrain.set("uSplat", 0);
  terrain.set("uLayer0", 1);
  terrain.set("uLayer1", 2);
  terrain.set("uLayer2", 3);
  terrain.set("uLayer3", 4);
  ui.use();
  ui.set("uTexture", 0);
  glEnable(GL_PROGRAM_POINT_SIZE);
  return true;
}

// Deletes every GL object held directly here. It also runs after a failed init, when most names
// are still 0.
void GlRenderer::Impl::release() {
  for (auto& [k, m] : meshes) {
    glDeleteBuffers(1, &m.vbo);
    // GL ignores the name 0, so meshes without a skin buffer need no test.
    glDeleteBuffers(1, &m.skinVbo);
    glDeleteBuffers(1, &m.ebo);
    glDeleteVertexArrays(1, &m.vao);
  }
  for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
  for (auto& [k, t] : terrains) {
    glDeleteBuffers(1, &t.vbo);
    glDeleteBuffers(1, &t.ebo);
    glDeleteVertexArrays(1, &t.vao);
    glDeleteTextures(1, &t.splat);
  }
  meshes.clear();
  textures.clear();
  terrains.clear();
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (shadowTex) glDeleteTextures(1, &shadowTex);
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (fboColor) glDeleteRenderbuffers(1, &fboColor);
  if (fboDepth) glDeleteRenderbuffers(1, &fboDepth);
  if (white) glDeleteTextures(1, &white);
  if (grey) glDeleteTextures(1, &grey);
  if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
  atlas.reset();
}

void GlRenderer::Impl::forgetUnused() {
  // Looks through the copies once in 60 frames only. A copy last used in frame 10 passes the check
  // at frame 300 (age 290) and goes at frame 360 (age 350).
  if (frame % 60 != 0) return;
  // The keys may be addresses of meshes that are gone; they are never followed here, only the ages
  // are compared.
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (frame - it->second.used <= kForgetAfterFrames) {
      ++it;
      continue;
    }
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.skinVbo);
    glDeleteBuffers(1, &it->second.ebo);
    glDeleteVertexArrays(1, &it->second.vao);
    it = meshes.erase(it);
  }
  for (auto it = textures.begin(); it != textures.end();) {
    // A texture copy also goes as soon as its source has died, however recently it was drawn.
    if (frame - it->second.used <= kForgetAfterFrames && !it->second.source.expired()) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.id);
    it = textures.erase(it);
  }
  for (auto it = terrains.begin(); it != terrains.end();) {
    if (frame - it->second.used <= kForgetAfterFrames) {
      ++it;
      continue;
    }
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ebo);
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteTextures(1, &it->second.splat);
    it = terrains.erase(it);
  }
}

// --- GPU copies ------------------------------------------------------------------------------------------

GLuint GlRenderer::Impl::texture(const std::shared_ptr<Texture>& t) {
  // Always gives something that can be bound: a null or empty texture is replaced by the white
  // one.
  if (!t || t->empty()) return white;
  GpuTexture& g = textures[t.get()];
  g.used = frame;
  // Another texture at the same address, or new pixels: upload again.
  if (g.id && g.source.lock() == t && g.version == t->version()) return g.id;
  // The old GL texture is deleted before the new one is made, so a texture whose version keeps
  // changing holds one copy at a time.
  if (g.id) glDeleteTextures(1, &g.id);
  std::vector<std::uint8_t> bytes(t->pixels().size() * 4);
  // Clamps and rounds one channel: 0.5 becomes 127.5 and then 128, while 1.7 becomes 255 instead
  // of wrapping round.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (std::size_t i = 0; i < t->pixels().size(); ++i) {
    const Color& c = t->pixels()[i];
    bytes[i * 4 + 0] = byte(c.r);
    bytes[i * 4 + 1] = byte(c.g);
    bytes[i * 4 + 2] = byte(c.b);
    bytes[i * 4 + 3] = byte(c.a);
  }
  g.id = gl::makeTexture(t->width(), t->height(), GL_RGBA, bytes.data(), t->filter == TextureFilter::Bilinear,
                         t->wrap == TextureWrap::Repeat, true);
  g.source = t;
  g.version = t->version();
  return g.id;
}

// Returns the mesh's GPU copy, made or refreshed as needed. The contents are hashed at most once a
// frame however many objects share the mesh, and uploaded only when the hash differs.
GlRenderer::Impl::GpuMesh& GlRenderer::Impl::mesh(const Mesh& m) {
  GpuMesh& g = meshes[&m];
  g.used = frame;
  // Later draws in the same frame stop here, without hashing the mesh again.
  if (g.checked == frame && g.vao) return g;
  g.checked = frame;
  const std::uint64_t h = meshHash(m);
  if (g.vao && g.hash == h) return g;
  g.hash = h;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
  }
  // Meshes built without normals get them here, so that they are still lit.
  const Mesh* src = &m;
  Mesh withNormals;
  // A normal list of the wrong length counts as missing. The work is done on a copy, because the
  // caller's mesh is const and stays as it is.
  if (m.normals().size() != m.vertexCount()) {
    withNormals = m;
    withNormals.recalculateNormals();
    src = &withNormals;
  }
  std::vector<WorldVertex> verts(src->vertexCount());
  for (std::size_t i = 0; i < verts.size(); ++i) {
    verts[i].position = src->vertices()[i];
    verts[i].normal = src->normals()[i];
    // The uv list may be shorter than the vertex list; vertices past its end get (0, 0).
    verts[i].uv = i < src->uv().size() ? src->uv()[i] : Vec2(0, 0);
    // Stored meshes carry white, and their tint comes from a uniform or an instance, so one copy
    // serves objects of every colour.
    verts[i].color = Color(1, 1, 1, 1);
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(WorldVertex)), verts.data(), GL_STATIC_DRAW);
  // The vertex array remembers its index buffer, so this binding has to be made while g.vao is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles().size() * sizeof(std::uint32_t)),
               m.triangles().data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(offsetof(WorldVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(offsetof(WorldVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(offsetof(WorldVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(offsetof(WorldVertex, color)));
  // Skin data is used only when every vertex has weights; a partial list would be read past its
  // end below.
  if (m.boneWeights().size() == m.vertexCount()) {
    // Heaviest influence first, so that a lower skin quality keeps the ones that matter most.
    std::vector<float> skin(m.vertexCount() * 8);
    for (std::size_t i = 0; i < m.vertexCount(); ++i) {
      const BoneWeight& w = m.boneWeights()[i];
      std::array<std::pair<float, int>, 4> inf{{{w.weight0, w.boneIndex0},
                                                {w.weight1, w.boneIndex1},
                                                {w.weight2, w.boneIndex2},
                                                {w.weight3, w.boneIndex3}}};
      // Weights 0.1, 0.6, 0.3 and 0 become 0.6, 0.3, 0.1 and 0, each still paired with its joint.
      // The stable sort keeps equal weights in their first order.
      std::stable_sort(inf.begin(), inf.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (std::size_t k = 0; k < 4; ++k) {
        // Each vertex has eight floats: four joint indices, then their four weights. Indices are
        // held within 0 to 31 so that none points outside the joint palette.
        skin[i * 8 + k] = static_cast<float>(std::clamp(inf[k].second, 0, kMaxJoints - 1));
        skin[i * 8 + 4 + k] = inf[k].first;
      }
    }
    if (!g.skinVbo) glGenBuffers(1, &g.skinVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(float)), skin.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(4);
    // 8 floats make a stride of 32 bytes, with the weights starting at byte 16.
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
  } else {
    // A mesh may have lost its weights since the last upload, and the vertex array would still
    // have these attributes switched on.
    glDisableVertexAttribArray(4);
    glDisableVertexAttribArray(5);
  }
  // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.triangles().size());
  return g;
}

namespace {

// The first four splat layers as the four channels of one texture, texel (column, row) over (u, v).
std::vector<std::uint8_t> splatBytes(const TerrainData& d) {
  const SplatGrid& a = d.alphamaps();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(a.rows) * a.columns * 4, 0);
  // One channel a layer, so a fifth and later layer is not shown; channels without a layer stay 0.
  const int layers = std::min(a.layers, 4);
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.columns; ++c)
      for (int l = 0; l < layers; ++l)
        out[(static_cast<std::size_t>(r) * a.columns + c) * 4 + l] =
            static_cast<std::uint8_t>(std::lround(std::clamp(a.at(r, c, l), 0.0f, 1.0f) * 255.0f));
  // Four bytes a texel, row after row: row 1, column 2, layer 3 of a grid 4 columns wide sits at
  // (1 * 4 + 2) * 4 + 3 = 27.
  return out;
}

}  // namespace

// Returns the terrain's GPU copy, or null when there is no ground to draw. Mesh, layer textures
// and splat weights are each rebuilt on their own condition, since they change at different rates.
GlRenderer::Impl::GpuTerrain* GlRenderer::Impl::terrainCopy(const Terrain& t) {
  const std::shared_ptr<TerrainData>& data = t.sharedData();
  // Fewer than two height samples a side make no quad.
  if (!data || data->heightmapResolution() < 2) return nullptr;
  GpuTerrain& g = terrains[&t];
  g.used = frame;
  // Compares the data objects themselves, so a terrain given other data is rebuilt even when both
  // carry the same version number.
  const bool sameData = g.data.lock() == data;
  if (!sameData || g.lodVersion != data->lodVersion()) {
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ebo);
    }
    // About 128 quads a side are enough to show the ground's shape.
    const int n = data->heightmapResolution() - 1;
    // The division rounds up: 513 samples a side give n = 512 and a step of (512 + 127) / 128 = 4,
    // so 128 quads; n = 129 gives step 2. A small terrain keeps step 1.
    const Mesh m = data->toMesh(std::max(1, (n + 127) / 128), true);
    std::vector<TerrainVertex> verts(m.vertexCount());
    for (std::size_t i = 0; i < verts.size(); ++i) verts[i] = {m.vertices()[i], m.normals()[i], m.uv()[i]};
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(TerrainVertex)), verts.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles().size() * sizeof(std::uint32_t)),
                 m.triangles().data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), reinterpret_cast<void*>(offsetof(TerrainVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), reinterpret_cast<void*>(offsetof(TerrainVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), reinterpret_cast<void*>(offsetof(TerrainVertex, uv)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m.triangles().size());
    g.lodVersion = data->lodVersion();
    // Far enough in the past for the check below to run in this same call.
    g.splatChecked = -1000;
  }
  // Layer textures are looked up only when the data object changes, not each time the heights do.
  if (!sameData) {
    g.layers.clear();
    for (const TerrainLayer& l : data->terrainLayers())
      g.layers.push_back(l.texture.empty() ? nullptr : RenderAssets::instance().texture(l.texture));
  }
  g.data = data;
  // Splat weights have no version of their own: they are compared by their contents twice a second.
  if (frame - g.splatChecked >= 30) {
    g.splatChecked = frame;
    // The layer count starts the hash, so equal weights split over another number of layers count
    // as a change.
    const std::uint64_t h = fnvVector(data->alphamaps().values, static_cast<std::uint64_t>(data->alphamaps().layers));
    if (!g.splat || h != g.splatHash) {
      if (g.splat) glDeleteTextures(1, &g.splat);
      const SplatGrid& a = data->alphamaps();
      const std::vector<std::uint8_t> bytes = splatBytes(*data);
      g.splat = a.rows > 0 && a.columns > 0
                    ? gl::makeTexture(a.columns, a.rows, GL_RGBA, bytes.data(), true, false, false)
                    : gl::makeTexture(1, 1, GL_RGBA, std::vector<std::uint8_t>{255, 0, 0, 0}.data(), true, false, false);
      g.splatHash = h;
    }
  }
  return &g;
}

// --- Drawing the world -----------------------------------------------------------------------------------

void GlRenderer::Impl::worldDefaults() {
  world.set("uModel", Mat4(1.0f));
  world.set("uNormalMatrix", Mat3(1.0f));
  world.set("uUvScaleOffset", Vec4(1, 1, 0, 0));
  world.set("uColor", Color(1, 1, 1, 1));
  world.set("uPointSize", 1.0f);
  world.set("uRoundPoints", 0);
  world.set("uLit", 0);
  world.set("uBones", 0);
  world.set("uInstanced", 0);
  world.set("uGlyph", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, white);
}

// Draws one camera's picture into whatever frame buffer and viewport are set. The order matters:
// solid things fill the depth buffer first, and all that blends comes after, testing depth without
// writing it.
void GlRenderer::Impl::drawScene(const RenderView& view, const ViewProjection& proj, LayerMask mask) {
  const Mat4 viewProj = proj.viewProjectionMatrix();
  const FrustumPlanes planes = frustumPlanesOf(viewProj);
  Lighting light = lightingOf(view, proj.position);
  // Comes before the state set below, since it changes the current program, culling and depth
  // state, and before setLighting, which needs the shadow matrix it stores in light.
  drawShadowMap(view, proj, mask, light);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // Front faces run clockwise on screen: the world is left-handed and the projection keeps it so.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  drawTerrains(viewProj, mask, light);

  world.use();
  world.set("uViewProj", viewProj);
  setLighting(world, light);
  worldDefaults();
  struct Later {
    // Points into view.meshes, which is const and does not move during this call.
    const RenderView::MeshDraw* draw;
    Color tint;
    float distance;
  };
  std::vector<Later> later;
  const std::set<const Object*> hidden = standIns(mask);
  for (const RenderView::MeshDraw& m : view.meshes) {
    if (!m.mesh || !m.drawable || !inMask(mask, m.layer) || m.mesh->triangles().empty()) continue;
    // A loaded model takes this object's place, so the simple mesh is left out.
    if (hidden.count(&m.drawable->object())) continue;
    const Bounds b = m.drawable->worldBounds();
    if (!boxInFrustum(planes, b.center, b.extents)) continue;
    const Color tint = tintOf(m.drawable->sharedMaterial(0).get());
    // Anything visibly see-through waits, because blending needs what lies behind to be drawn
    // already; the small margin treats an alpha of nearly 1 as solid.
    if (tint.a < 0.999f) {
      later.push_back({&m, tint, glm::length(b.center - proj.position)});
      continue;
    }
    drawMesh(m, tint);
  }
  // Placed before the see-through meshes, so that models are in the colour and depth buffers when
  // those blend over them.
  drawModels(world, &planes, mask);
  // See-through meshes last, farthest first, without hiding what lies behind them.
  std::stable_sort(later.begin(), later.end(), [](const Later& a, const Later& b) { return a.distance > b.distance; });
  // Stays off through the sprites, lines, widgets and particles below, so none of them hides
  // another by depth.
  glDepthMask(GL_FALSE);
  for (const Later& l : later) drawMesh(*l.draw, l.tint);

  // What follows is flat quads and lines, which must show whichever way they face.
  glDisable(GL_CULL_FACE);
  // Streamed vertices are already in world space, and drawMesh has left the last object's matrix
  // behind.
  world.set("uModel", Mat4(1.0f));
  world.set("uNormalMatrix", Mat3(1.0f));
  drawSprites(view, mask);
  drawLines(view, mask, proj.position);
  drawWorldUi(mask);
  drawDebugLines(view);
  drawParticles(view, proj, mask);
  // glClear leaves depth untouched while its mask is off, so the next camera's clear relies on
  // this.
  glDepthMask(GL_TRUE);
  worldDefaults();
}

// Looks the terrains up in the runtime itself, as the view does not pass them in, and skips those
// that are off, being destroyed or outside the mask.
void GlRenderer::Impl::drawTerrains(const Mat4& viewProj, LayerMask mask, const Lighting& light) {
  bool first = true;
  for (const Terrain* t : runtime.findObjectsOfType<Terrain>()) {
    if (!t->isActiveAndEnabled() || t->isDestroying() || !inMask(mask, t->object().layer())) continue;
    GpuTerrain* g = terrainCopy(*t);
    if (!g || g->count == 0) continue;
    // The program and its lighting are set up at the first terrain that is really drawn, so a
    // scene without ground pays nothing for them.
    if (first) {
      terrain.use();
      terrain.set("uViewProj", viewProj);
      setLighting(terrain, light);
      first = false;
    }
    const TerrainData& d = t->terrainData();
    terrain.set("uOrigin", t->position());
    terrain.set("uTint", tintOf(t->materialTemplate.get()));
    const int layers = std::min<int>(4, static_cast<int>(d.terrainLayers().size()));
    terrain.set("uLayerCount", layers);
    Vec4 tiling[4] = {};
    for (int i = 0; i < layers; ++i) {
      const TerrainLayer& l = d.terrainLayers()[static_cast<size_t>(i)];
      // A tile size of 0 or less would divide by zero or mirror the texture, so it is raised to a
      // small positive value.
      const Vec2 size(std::max(l.tileSize.x, 1e-3f), std::max(l.tileSize.y, 1e-3f));
      // A tile size of 10 with offset 5 gives a scale of 0.1 and an offset of 0.5, both counted in
      // texture repeats.
      tiling[i] = Vec4(1.0f / size.x, 1.0f / size.y, l.tileOffset.x / size.x, l.tileOffset.y / size.y);
      glActiveTexture(GL_TEXTURE1 + static_cast<GLenum>(i));
      const auto& tex = static_cast<size_t>(i) < g->layers.size() ? g->layers[static_cast<size_t>(i)] : nullptr;
      // Layer i goes to unit 1 + i, as set in init(). A layer without a texture shows grey.
      glBindTexture(GL_TEXTURE_2D, tex ? texture(tex) : grey);
    }
    glUniform4fv(terrain.at("uTiling"), 4, &tiling[0].x);
    // Back to unit 0 for the splat map, which is also the unit later passes expect to be active.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g->splat);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++counts.terrains;
  }
}

// Draws one mesh with its first material's texture. The tint is passed in because drawScene has
// already worked it out to tell solid from see-through.
void GlRenderer::Impl::drawMesh(const RenderView::MeshDraw& m, const Color& tint) {
  GpuMesh& g = mesh(*m.mesh);
  if (g.count == 0) return;
  const std::shared_ptr<Material> mat = m.drawable->sharedMaterial(0);
  Vec4 uvScaleOffset(1, 1, 0, 0);
  GLuint tex = white;
  if (mat) {
    // Texture scale and offset count only when there is a main texture; otherwise the uvs pass
    // unchanged over white.
    if (auto t = mat->mainTexture()) {
      tex = texture(t);
      const Vec2 s = mat->textureScale("_MainTex"), o = mat->textureOffset("_MainTex");
      uvScaleOffset = Vec4(s.x, s.y, o.x, o.y);
    }
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  world.set("uModel", m.world);
  world.set("uNormalMatrix", normalMatrix(m.world));
  world.set("uUvScaleOffset", uvScaleOffset);
  world.set("uColor", tint);
  world.set("uLit", 1);
  glBindVertexArray(g.vao);
  glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  ++counts.meshes;
}

namespace {

// The one test for whether a model is on show; standIns uses it too, so a simple mesh is hidden
// only when a model is there to take its place.
bool modelShown(const ModelView& v, LayerMask mask) {
  return v.model && v.enabled() && v.object().activeInHierarchy() && inMask(mask, v.object().layer());
}

// The pose the animator's first layer asks for: its state's clip at the state's time, blended into the next
// state's while a transition runs. No animator, or a state without a clip, leaves the rest pose.
ModelPose poseOf(const Model& model, const Animator* animator) {
  ModelPose pose = model.restPose();
  if (!animator || !animator->hasController() || animator->layerCount() == 0) return pose;
  // Writes the state's clip into the pose and returns whether it could; an invalid state or a
  // missing clip leaves the pose as it was.
  auto sampleState = [&](const AnimStateInfo& s, ModelPose& into) {
    if (!s.valid()) return false;
    const ModelClip* clip = model.findClip(s.name());
    if (!clip) return false;
    // Clip time is in seconds: 0.25 of a 2 second state samples the clip at 0.5.
    model.sample(*clip, s.normalizedTime * s.length(), s.loop(), into);
    return true;
  };
  sampleState(animator->currentState(0), pose);
  if (animator->isInTransition(0)) {
    ModelPose next = model.restPose();
    // The next state is sampled over a fresh rest pose, so joints its clip does not move blend
    // towards rest rather than holding the current state's turn.
    if (sampleState(animator->nextState(0), next)) Model::blend(pose, next, animator->transitionProgress(0), pose);
  }
  return pose;
}

// Turns the nodes a view ties to objects of the simulation: each node's turn in model space becomes its
// object's turn in the view's space, on top of the node's rest, around the node's own pivot.
void poseNodes(const Model& model, const ModelView& view, ModelPose& pose) {
  if (view.poses.empty()) return;
  // Takes a turn in world space into the view's own space, so the view's facing is not counted
  // twice.
  const Quat toView = glm::inverse(view.transform().rotation());
  // Walks from the node up to the root, putting each parent's turn in front. A parent index of -1
  // skips the loop and gives no turn, which covers root nodes.
  auto restInModel = [&](int n) {
    Quat q(1, 0, 0, 0);
    for (; n >= 0; n = model.nodes()[static_cast<std::size_t>(n)].parent) q = model.nodes()[static_cast<std::size_t>(n)].rotation * q;
    return q;
  };
  // The same walk over the pose as changed so far, so an earlier entry that turned an ancestor is
  // taken into account.
  auto posedInModel = [&](int n) {
    Quat q(1, 0, 0, 0);
    for (; n >= 0; n = model.nodes()[static_cast<std::size_t>(n)].parent) q = pose.rotation[static_cast<std::size_t>(n)] * q;
    return q;
  };
  for (const ModelView::NodePose& np : view.poses) {
    const int n = model.findNode(np.node);
    const Object* o = np.object.get();
    // An unknown node name or an object that is gone leaves that node in its pose.
    if (n < 0 || !o) continue;
    const int parent = model.nodes()[static_cast<std::size_t>(n)].parent;
    const Quat turn = toView * o->transform().rotation();
    const Quat wanted = turn * restInModel(n);
    // A pose holds turns relative to the parent. Since the parent's turn times this one is the
    // node's turn in model space, the parent's inverse is taken off the wanted one.
    pose.rotation[static_cast<std::size_t>(n)] = glm::normalize(glm::inverse(posedInModel(parent)) * wanted);
  }
}

// How many joint influences a vertex uses: 4 when there is no skinned mesh or its quality is Auto,
// otherwise the quality's own number. mesh() sorts influences by weight, so a lower number drops
// the lightest.
int bonesOf(const Object& obj) {
  const SkinnedMesh* s = obj.getComponent<SkinnedMesh>();
  const SkinQuality q = s ? s->quality : SkinQuality::Auto;
  return q == SkinQuality::Auto ? 4 : static_cast<int>(q);
}

}  // namespace

std::set<const Object*> GlRenderer::Impl::standIns(LayerMask mask) {
  std::set<const Object*> out;
  for (const ModelView* v : runtime.findObjectsOfType<ModelView>()) {
    if (!modelShown(*v, mask)) continue;
    for (const Ref<Object>& r : v->standIns) {
      const Object* o = r.get();
      if (!o) continue;
      std::vector<const Object*> open{o};
      while (!open.empty()) {
        const Object* next = open.back();
        open.pop_back();
        out.insert(next);
        for (std::size_t i = 0; i < next->childCount(); ++i) open.push_back(next->child(i));
      }
    }
  }
  return out;
}

// Draws all shown models for either the world or the shadow pass. Skinned parts are drawn at once,
// each with its own joints; rigid parts are gathered in batch and drawn together at the end.
void GlRenderer::Impl::drawModels(gl::Program& program, const FrustumPlanes* frustum, LayerMask mask) {
  batch.clear();
  // Carriers first: what they carry follows the nodes of the pose they were drawn in this pass.
  struct Posed {
    Mat4 base;
    std::vector<Mat4> nodes;
  };
  std::unordered_map<const ModelView*, Posed> posed;
  std::unordered_map<const Model*, std::vector<Mat4>> rest;
  std::vector<const ModelView*> views, carried;
  for (const ModelView* v : runtime.findObjectsOfType<ModelView>())
    if (modelShown(*v, mask)) (v->carrier ? carried : views).push_back(v);
  // Views before this index are carried by nobody; those after it may look up a pose stored by one
  // of them.
  const std::size_t carriers = views.size();
  views.insert(views.end(), carried.begin(), carried.end());
  for (std::size_t k = 0; k < views.size(); ++k) {
    const ModelView* v = views[k];
    const Model& model = *v->model;
    Mat4 base = v->modelToWorld();
    if (k >= carriers) {
      // A carrier is found only if it was skinned and not culled in this pass. Otherwise the
      // carried model stays at its own modelToWorld.
      const auto it = posed.find(v->carrier.get());
      const int n = it == posed.end() ? -1 : v->carrier->model->findNode(v->carrierNode);
      if (n >= 0) {
        const Model* carrierModel = &*v->carrier->model;
        auto r = rest.find(carrierModel);
        if (r == rest.end()) r = rest.emplace(carrierModel, carrierModel->nodeMatrices(carrierModel->restPose())).first;
        const std::size_t i = static_cast<std::size_t>(n);
        // Read from the right: into the carrier's model space, off the node's rest place, onto its
        // posed place, and back to the world. When the node is at rest the factors cancel and base
        // is unchanged.
        base = it->second.base * it->second.nodes[i] * glm::inverse(r->second[i]) * glm::inverse(it->second.base) * base;
      }
    }
    const Color side = v->sideMaterial ? tintOf(v->sideMaterial.get()) : Color(1, 1, 1, 1);
    auto tintOfPart = [&](const ModelPart& p) {
      if (p.material < 0) return Color(1, 1, 1, 1);
      const ModelMaterial& m = model.materials()[static_cast<std::size_t>(p.material)];
      // The side's tint replaces the material's own colour only on parts with the agreed material
      // name, so one model serves every side.
      return v->sideMaterial && m.name == ModelView::kSideMaterialName ? side : m.color;
    };
    // A view that names a node shows just that node's mesh, placed by base alone: the node's own
    // position in the model is not applied.
    if (!v->node.empty()) {
      const int n = model.findNode(v->node);
      if (n < 0 || model.nodes()[static_cast<std::size_t>(n)].mesh < 0) continue;
      for (const ModelPart& p : model.meshes()[static_cast<std::size_t>(model.nodes()[static_cast<std::size_t>(n)].mesh)].parts) {
        const Bounds b = p.mesh->bounds();
        const Vec3 c = Vec3(base * Vec4(b.center, 1.0f));
        // The box's half diagonal is used on every axis, so the test holds however base turns the
        // part: extents (1, 2, 2) give 3.
        if (frustum && !boxInFrustum(*frustum, c, Vec3(glm::length(b.extents) * v->scale))) continue;
        batch[p.mesh.get()].push_back({base, tintOfPart(p)});
      }
      continue;
    }
    // A rough sphere around the whole model is enough to skip what lies off screen.
    const Vec3 origin = Vec3(base[3]);
    // Skipping here also means no pose is stored, so anything this model carries falls back to its
    // own place for this pass.
    if (frustum && !boxInFrustum(*frustum, origin, Vec3(3.0f * v->scale))) continue;
    const bool skinned = std::any_of(model.nodes().begin(), model.nodes().end(), [](const ModelNode& n) { return n.skin >= 0; });
    auto restOf = [&](const Model& m) -> const std::vector<Mat4>& {
      // References into an unordered_map survive later insertions, so the returned matrices stay
      // valid as other models are added.
      auto r = rest.find(&m);
      if (r == rest.end()) r = rest.emplace(&m, m.nodeMatrices(m.restPose())).first;
      return r->second;
    };
    // Most views (weapons, props) stand in their rest pose: its matrices are worked out once a model.
    std::vector<Mat4> ownNodes;
    if (skinned || !v->poses.empty()) {
      // Only skinned models follow an animator; a rigid one starts at rest and gets the node turns
      // alone.
      ModelPose pose = skinned ? poseOf(model, v->getComponent<Animator>()) : model.restPose();
      poseNodes(model, *v, pose);
      ownNodes = model.nodeMatrices(pose);
    }
    const std::vector<Mat4>& nodes = ownNodes.empty() ? restOf(model) : ownNodes;
    // Copied, because the matrices die with this round of the loop while carried views come later.
    if (skinned && k < carriers) posed[v] = {base, nodes};
    const int bones = bonesOf(v->object());
    for (std::size_t i = 0; i < model.nodes().size(); ++i) {
      const ModelNode& n = model.nodes()[i];
      if (n.mesh < 0) continue;
      std::vector<Mat4> joints;
      if (n.skin >= 0) joints = model.skinMatrices(n.skin, nodes);
      for (const ModelPart& p : model.meshes()[static_cast<std::size_t>(n.mesh)].parts) {
        // A skin carries its vertices into model space itself; the node's own place plays no part.
        if (n.skin >= 0 && joints.size() <= static_cast<std::size_t>(kMaxJoints))
          drawModelPart(program, *p.mesh, base, tintOfPart(p), bones, &joints);
        else
          batch[p.mesh.get()].push_back({base * nodes[i], tintOfPart(p)});
      }
    }
    // Models are counted in the world pass alone, or each would be counted again for its shadow.
    if (&program == &world) ++counts.models;
  }
  program.set("uBones", 0);
  drawBatch(program);
}

// Draws each mesh gathered by drawModels once, with all its places as instance data, then empties
// the batch. With the shadow program it skips the colour and texture uniforms.
void GlRenderer::Impl::drawBatch(gl::Program& program) {
  if (batch.empty()) return;
  program.set("uBones", 0);
  program.set("uInstanced", 1);
  if (&program == &world) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white);
    world.set("uUvScaleOffset", Vec4(1, 1, 0, 0));
    // The tint travels with each instance, so the shared colour is set to white.
    world.set("uColor", Color(1, 1, 1, 1));
    world.set("uLit", 1);
  }
  // A matrix of 16 floats and a colour of 4 are sent as five groups of four, so no padding may
  // slip in.
  static_assert(sizeof(Instance) == 20 * sizeof(float));
  for (const auto& [m, places] : batch) {
    GpuMesh& g = mesh(*m);
    if (g.count == 0 || places.empty()) continue;
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Respecified for every mesh: the one buffer serves all batches, and a fresh store keeps an
    // upload from having to wait for the draw before it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(places.size() * sizeof(Instance)), places.data(), GL_STREAM_DRAW);
    for (GLuint k = 0; k < 5; ++k) {
      // Attributes 6 to 9 carry the matrix columns and 10 the tint.
      glEnableVertexAttribArray(6 + k);
      glVertexAttribPointer(6 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(k * 4 * sizeof(float)));
      // A divisor of 1 moves these attributes on once an instance instead of once a vertex.
      glVertexAttribDivisor(6 + k, 1);
    }
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(places.size()));
    // The mesh's other draws are not instanced.
    for (GLuint k = 0; k < 5; ++k) glDisableVertexAttribArray(6 + k);
    // Counts draw calls: a hundred copies of one mesh add 1.
    if (&program == &world)
      ++counts.meshes;
    else
      ++counts.shadowCasters;
  }
  glBindVertexArray(0);
  // The program's next draws take their matrix from uModel again.
  program.set("uInstanced", 0);
  batch.clear();
}

// Draws one skinned part straight away. The caller makes sure that joints holds no more than
// kMaxJoints matrices, since all of them are uploaded.
void GlRenderer::Impl::drawModelPart(gl::Program& program, const Mesh& m, const Mat4& worldMatrix, const Color& tint,
                                     int bones, const std::vector<Mat4>* joints) {
  GpuMesh& g = mesh(m);
  if (g.count == 0) return;
  program.set("uModel", worldMatrix);
  if (&program == &world) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white);
    world.set("uNormalMatrix", normalMatrix(worldMatrix));
    world.set("uUvScaleOffset", Vec4(1, 1, 0, 0));
    world.set("uColor", tint);
    world.set("uLit", 1);
    ++counts.meshes;
  } else {
    ++counts.shadowCasters;
  }
  // Without skin buffers the joint attributes hold no data, so the part is then drawn rigidly with
  // uModel.
  if (joints && bones > 0 && g.skinVbo) {
    program.set("uBones", bones);
    glUniformMatrix4fv(program.at("uJoints"), static_cast<GLsizei>(joints->size()), GL_FALSE, &(*joints)[0][0][0]);
  } else {
    program.set("uBones", 0);
  }
  glBindVertexArray(g.vao);
  glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

void GlRenderer::Impl::drawShadowMap(const RenderView& view, const ViewProjection& proj, LayerMask mask, Lighting& light) {
  // Cleared first, so that each early return below leaves shadows off for this camera.
  light.shadowTexel = 0;
  if (!light.shadows || !shadowFbo || view.quality.shadowDistance <= 0) return;
  // The square of ground the camera looks at: around the point its view axis meets the ground (or a
  // point ahead of it when it looks level), as wide as that distance asks, within the shadow distance.
  const Vec3 forward = glm::normalize(proj.rotation * Vec3(0, 0, 1));
  float reach = std::min(view.quality.shadowDistance, 120.0f);
  // For a level view the map is centred half its reach ahead: a shadow distance of 80 gives a
  // centre 40 units in front of the camera.
  Vec3 centre = proj.position + forward * reach * 0.5f;
  if (forward.y < -0.05f) {
    // The ground is taken as the plane y = 0: from a height of 20 with forward.y = -0.5 the view
    // axis meets it after 40 units.
    const float t = proj.position.y / -forward.y;
    if (t > 0 && t < view.quality.shadowDistance) {
      centre = proj.position + forward * t;
      reach = std::clamp(t * 0.9f, 20.0f, std::min(view.quality.shadowDistance, 150.0f));
    }
  }
  const Vec3 dir = glm::normalize(light.direction);
  // lookAt needs an up vector that is not parallel to the view, so a light shining almost straight
  // down uses the z axis.
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // The light's eye stands two reaches before the centre and the projection runs four deep, so
  // casters are caught equally far before and behind it: a reach of 50 covers depths 0 to 200.
  const Mat4 lightView = glm::lookAt(centre - dir * (reach * 2.0f), centre, up);
  // Whole texels only: the map moves in steps of one texel as the camera pans, so edges hold still.
  const float texelWorld = 2.0f * reach / static_cast<float>(kShadowSize);
  Vec4 c = lightView * Vec4(centre, 1.0f);
  c.x = std::floor(c.x / texelWorld) * texelWorld;
  c.y = std::floor(c.y / texelWorld) * texelWorld;
  const Mat4 lightProj = glm::ortho(c.x - reach, c.x + reach, c.y - reach, c.y + reach, 0.0f, reach * 4.0f);
  const Mat4 lightViewProj = lightProj * lightView;
  // Clip coordinates run from -1 to 1 and texture coordinates from 0 to 1, so this halves and then
  // adds 0.5.
  const Mat4 toTexture = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  light.shadowMatrix = toTexture * lightViewProj;
  light.shadowTexel = 1.0f / static_cast<float>(kShadowSize);

  GLint previousFbo = 0, previousViewport[4] = {0, 0, 0, 0};
  // The target may be the window or captureCamera's buffer, so the binding and viewport are read
  // now and restored after the pass.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
  glGetIntegerv(GL_VIEWPORT, previousViewport);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  // A scissor left on would limit the clear below to part of the map.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, kShadowSize, kShadowSize);
  // glClear skips depth while the mask is off.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Both sides of a mesh write depth, so a surface that is open at the back still casts a shadow.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light, so that lit surfaces do not shade
  // themselves in stripes.
  glPolygonOffset(1.5f, 2.0f);
  shadow.use();
  shadow.set("uLightViewProj", lightViewProj);
  shadow.set("uBones", 0);
  shadow.set("uInstanced", 0);
  // Casters are tested against the light's volume, not the camera's: something off screen can
  // still throw its shadow into view.
  const FrustumPlanes lightPlanes = frustumPlanesOf(lightViewProj);
  const std::set<const Object*> hidden = standIns(mask);
  for (const RenderView::MeshDraw& m : view.meshes) {
    if (!m.mesh || !m.drawable || !m.drawable->castShadows || !inMask(mask, m.layer) || m.mesh->triangles().empty()) continue;
    if (hidden.count(&m.drawable->object())) continue;
    // The same alpha limit as in drawScene, so meshes drawn as see-through cast no shadow.
    if (tintOf(m.drawable->sharedMaterial(0).get()).a < 0.999f) continue;
    const Bounds b = m.drawable->worldBounds();
    if (!boxInFrustum(lightPlanes, b.center, b.extents)) continue;
    GpuMesh& g = mesh(*m.mesh);
    if (g.count == 0) continue;
    shadow.set("uModel", m.world);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    ++counts.shadowCasters;
  }
  glBindVertexArray(0);
  drawModels(shadow, &lightPlanes, mask);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
  glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  // The depth map stays bound on its own unit for the terrain and world programs; unit 0 is then
  // made active again, as the other passes expect.
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glActiveTexture(GL_TEXTURE0);
}

// Builds each sprite's quad in world space and draws it alone, since texture and tint may change
// from one to the next. They appear in the view's order, as depth is not written.
void GlRenderer::Impl::drawSprites(const RenderView& view, LayerMask mask) {
  world.set("uLit", 0);
  world.set("uUvScaleOffset", Vec4(1, 1, 0, 0));
  glDepthMask(GL_FALSE);
  for (const SpriteRenderer* s : view.sprites) {
    if (!s || !s->sprite || !inMask(mask, s->object().layer())) continue;
    const Sprite& sp = *s->sprite;
    const Vec2 size = sp.size();
    if (size.x <= 0 || size.y <= 0) continue;
    const Mat4& toWorld = s->transform().localToWorld();
    // The pivot is a fraction of the size: a sprite 2 wide with pivot 0.5 runs from x = -1 to 1
    // around its transform.
    const float x0 = -sp.pivot.x * size.x, y0 = -sp.pivot.y * size.y;
    Vec4 uv = sp.uvRect();
    // Flipping swaps the uv edges and leaves the corners alone, so the sprite's outline does not
    // move even with an off-centre pivot.
    if (s->flipX) std::swap(uv.x, uv.z);
    if (s->flipY) std::swap(uv.y, uv.w);
    const Color c = s->color;
    auto vertex = [&](float x, float y, float u, float v) {
      return WorldVertex{Vec3(toWorld * Vec4(x, y, 0, 1)), Vec3(0, 0, -1), Vec2(u, v), c};
    };
    const WorldVertex a = vertex(x0, y0, uv.x, uv.y), b = vertex(x0 + size.x, y0, uv.z, uv.y);
    const WorldVertex d = vertex(x0, y0 + size.y, uv.x, uv.w), e = vertex(x0 + size.x, y0 + size.y, uv.z, uv.w);
    // Two triangles, a-d-e and a-e-b, sharing the diagonal from a to e.
    const WorldVertex quad[6] = {a, d, e, a, e, b};
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture(sp.texture));
    world.set("uColor", tintOf(s->sharedMaterial(0).get()));
    worldStream.draw(GL_TRIANGLES, quad, sizeof quad, 6);
    ++counts.sprites;
  }
  glActiveTexture(GL_TEXTURE0);
  // Leaves white bound for the lines that come next, which set no texture of their own.
  glBindTexture(GL_TEXTURE_2D, white);
}

// Gathers every line's ribbon into one vertex list and draws them in a single call, so they share
// texture and tint and differ only in vertex colour.
void GlRenderer::Impl::drawLines(const RenderView& view, LayerMask mask, const Vec3& eye) {
  world.set("uLit", 0);
  world.set("uColor", Color(1, 1, 1, 1));
  std::vector<WorldVertex> verts;
  for (const LineRenderer* l : view.lines) {
    if (!l || !inMask(mask, l->object().layer()) || l->positionCount() < 2) continue;
    std::vector<Vec3> p = l->positions();
    if (!l->useWorldSpace) {
      const Mat4& toWorld = l->transform().localToWorld();
      for (Vec3& v : p) v = Vec3(toWorld * Vec4(v, 1));
    }
    const size_t n = p.size();
    // Three points make two segments, or three when looped, the last one running back to the first
    // point through the % n below.
    const size_t segments = l->loop ? n : n - 1;
    // A ribbon of camera-facing quads, one per segment, widths and colours running along the points.
    for (size_t i = 0; i < segments; ++i) {
      const Vec3 a = p[i], b = p[(i + 1) % n];
      const Vec3 dir = b - a;
      if (glm::length(dir) < 1e-6f) continue;
      // At right angles to both the segment and the direction to the eye, so the ribbon shows its
      // full width to the camera.
      const Vec3 side = glm::cross(dir, eye - (a + b) * 0.5f);
      // A segment pointing straight at the eye has no sideways direction, and normalising would
      // give invalid numbers.
      if (glm::length(side) < 1e-9f) continue;
      const Vec3 s = glm::normalize(side);
      // Position along the line is counted in segments, not length: with two segments the first
      // runs from 0 to 0.5 whatever its size.
      const float ta = static_cast<float>(i) / static_cast<float>(segments);
      const float tb = static_cast<float>(i + 1) / static_cast<float>(segments);
      // Half the width goes to each side of the point.
      const Vec3 sa = s * (l->widthAt(ta) * 0.5f), sb = s * (l->widthAt(tb) * 0.5f);
      const Color ca = l->colorAt(ta), cb = l->colorAt(tb);
      const WorldVertex v0{a - sa, {0, 1, 0}, {0, 0}, ca}, v1{a + sa, {0, 1, 0}, {0, 1}, ca};
      const WorldVertex v2{b - sb, {0, 1, 0}, {1, 0}, cb}, v3{b + sb, {0, 1, 0}, {1, 1}, cb};
      verts.insert(verts.end(), {v0, v1, v3, v0, v3, v2});
    }
    ++counts.lines;
  }
  worldStream.draw(GL_TRIANGLES, verts.data(), verts.size() * sizeof(WorldVertex), static_cast<GLsizei>(verts.size()));
}

void GlRenderer::Impl::drawDebugLines(const RenderView& view) {
  // Diagnostics, not scene content: every camera shows them, whatever its culling mask.
  if (view.debugLines.empty()) return;
  world.set("uLit", 0);
  world.set("uColor", Color(1, 1, 1, 1));
  std::vector<WorldVertex> verts;
  verts.reserve(view.debugLines.size() * 2);
  for (const DebugLine& l : view.debugLines) {
    verts.push_back({l.from, {0, 1, 0}, {0, 0}, l.color});
    verts.push_back({l.to, {0, 1, 0}, {1, 0}, l.color});
  }
  worldStream.draw(GL_LINES, verts.data(), verts.size() * sizeof(WorldVertex), static_cast<GLsizei>(verts.size()));
  // Counted for each camera that draws them, so two cameras double the number.
  counts.debugLines += static_cast<int>(view.debugLines.size());
}

void GlRenderer::Impl::drawParticles(const RenderView& view, const ViewProjection& proj, LayerMask mask) {
  // Particle systems hold no particles of their own, only their clock: each particle's course is fixed by
  // its index and the effect's time, so a frame can be drawn from the state alone. Particles are quads
  // facing the camera, growing and fading over their life, farthest effect first.
  world.set("uLit", 0);
  const Mat3 camera = glm::mat3_cast(proj.rotation);
  // The camera's own right and up axes, along which quads lie flat to the screen.
  const Vec3 right = camera * Vec3(1, 0, 0), up = camera * Vec3(0, 1, 0);
  struct Effect {
    const ParticleSystem* system;
    float distance;
  };
  std::vector<Effect> effects;
  for (const ParticleSystem* p : view.particles) {
    if (!p || !p->isPlaying() || !inMask(mask, p->object().layer())) continue;
    // The effect is still within its start delay.
    if (p->time() - p->startDelay < 0) continue;
    effects.push_back({p, glm::length(p->transform().position() - proj.position)});
  }
  std::stable_sort(effects.begin(), effects.end(), [](const Effect& a, const Effect& b) { return a.distance > b.distance; });
  std::vector<WorldVertex> verts;
  // Particles of one effect overlap in no sorted order, so they must not hide one another through
  // depth.
  glDepthMask(GL_FALSE);
  for (const Effect& e : effects) {
    const ParticleSystem* p = e.system;
    const ParticleSystem::Look& look = p->look;
    const float t = p->time() - p->startDelay;
    const Vec3 origin = p->transform().position();
    // A world-aligned effect ignores its object's rotation, though it still starts from the
    // object's position.
    const Mat3 turn = look.worldAligned ? Mat3(1.0f) : glm::mat3_cast(p->transform().rotation());
    const Color tint = tintOf(p->sharedMaterial(0).get());
    // A minimum lifetime keeps the division that gives k away from zero.
    const float life = std::max(0.05f, p->startLifetime);
    // The upper bound also stays below the seed step of 977 used further down, so one cycle's
    // seeds do not run into the next one's.
    const int count = std::clamp(look.count, 1, 512);
    verts.clear();
    for (int i = 0; i < count; ++i) {
      // Particles leave at even steps over the emission time and live `life` seconds each.
      const float spacing = std::max(p->duration, 1e-3f) / static_cast<float>(count);
      // Finds how many whole rounds this index has behind it. With a duration of 2 and 4 particles
      // the spacing is 0.5; at t = 2.7 particle 1 has (2.7 - 0.5) / 2 = 1.1, so one round, was
      // born at 2.5 and is 0.2 old.
      const float cycles = p->loop ? std::floor(std::max(0.0f, t - static_cast<float>(i) * spacing) / std::max(p->duration, 1e-3f)) : 0.0f;
      const float born = static_cast<float>(i) * spacing + cycles * std::max(p->duration, 1e-3f);
      const float age = t - born;
      // Not yet born in this round, or already past its life.
      if (age < 0 || age > life) continue;
      if (!p->isEmitting() && born > p->duration && !p->loop) continue;
      const float k = age / life;
      // The round is part of the seed, so a looping effect does not repeat the same particles,
      // while the same moment always gives the same picture.
      const std::uint32_t seed = static_cast<std::uint32_t>(i) + static_cast<std::uint32_t>(cycles) * 977u;
      const float a = hash01(seed, 1) * 2.0f * math::kPi;
      // The square root spreads directions evenly over the disc; without it they would crowd
      // around the middle.
      const float r = look.spread * std::sqrt(hash01(seed, 2));
      const Vec3 dir = glm::normalize(Vec3(std::cos(a) * r, 1.0f, std::sin(a) * r));
      // Between 0.6 and 1.4 times the start speed.
      const float speed = look.startSpeed * (0.6f + 0.8f * hash01(seed, 3));
      const Vec3 start = origin + turn * (look.area * Vec3(2.0f * hash01(seed, 4) - 1.0f, 2.0f * hash01(seed, 5) - 1.0f,
                                                            2.0f * hash01(seed, 6) - 1.0f));
      // Position in closed form, with no stepping: start, plus velocity times age, minus half of
      // 9.81 times the age squared. Gravity is not turned with the effect, so it pulls down in the
      // world.
      const Vec3 at = start + turn * dir * speed * age + Vec3(0, -4.905f * look.gravityModifier * age * age, 0);
      // Halved because the corners lie this far to either side of the centre.
      const float size = glm::mix(look.startSize, look.endSize, k) * 0.5f;
      Color c(glm::mix(look.startColor.r, look.endColor.r, k) * tint.r, glm::mix(look.startColor.g, look.endColor.g, k) * tint.g,
              glm::mix(look.startColor.b, look.endColor.b, k) * tint.b, glm::mix(look.startColor.a, look.endColor.a, k) * tint.a);
      Vec3 dx = right * size, dy = up * size;
      if (look.stretch > 0) {
        // Long along the way it moves, thin across it as the camera sees it.
        const Vec3 velocity = turn * dir * speed + Vec3(0, -9.81f * look.gravityModifier * age, 0);
        const float v = glm::length(velocity);
        // At right angles to both the motion and the line from the eye. When the particle flies
        // straight along that line this vanishes, and the plain square quad is kept.
        const Vec3 across = glm::cross(velocity, at - proj.position);
        if (v > 1e-4f && glm::length(across) > 1e-6f) {
          dy = velocity / v * (size + v * look.stretch * 0.5f);
          dx = glm::normalize(across) * size;
        }
      }
      const WorldVertex v0{at - dx - dy, {0, 1, 0}, {0, 0}, c}, v1{at + dx - dy, {0, 1, 0}, {1, 0}, c};
      const WorldVertex v2{at + dx + dy, {0, 1, 0}, {1, 1}, c}, v3{at - dx + dy, {0, 1, 0}, {0, 1}, c};
      verts.insert(verts.end(), {v0, v1, v2, v0, v2, v3});
    }
    if (verts.empty()) continue;
    std::shared_ptr<Texture> tex;
    if (!look.texture.empty()) tex = RenderAssets::instance().texture(look.texture);
    // The look's own texture comes first, then the material's, then a built-in one chosen by blend
    // mode.
    if (auto m = p->sharedMaterial(0); !tex && m) tex = m->mainTexture();
    if (!tex) tex = RenderAssets::instance().texture(look.additive ? "textures/effects/flash.png" : "textures/effects/puff.png");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? texture(tex) : white);
    world.set("uColor", Color(1, 1, 1, 1));
    world.set("uUvScaleOffset", Vec4(1, 1, 0, 0));
    // Additive effects only brighten what is behind them. The usual blending is put back right
    // after the draw, as the next effect may rely on it.
    if (look.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    worldStream.draw(GL_TRIANGLES, verts.data(), verts.size() * sizeof(WorldVertex), static_cast<GLsizei>(verts.size()));
    if (look.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ++counts.particles;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, white);
}

// --- Drawing the widgets ---------------------------------------------------------------------------------

void GlRenderer::Impl::drawText(const UiDrawItem& item, std::vector<UiVertex>& verts) {
  // textVertices clears the list first, so the vertices here belong to this text alone.
  textVertices(item, verts);
  if (verts.empty()) return;
  glBindTexture(GL_TEXTURE_2D, atlas->texture());
  ui.set("uGlyph", 1);
  uiStream.draw(GL_TRIANGLES, verts.data(), verts.size() * sizeof(UiVertex), static_cast<GLsizei>(verts.size()));
  // Off again at once, because image widgets share this program and do not set it.
  ui.set("uGlyph", 0);
  // Six vertices make one glyph's quad.
  counts.glyphs += static_cast<int>(verts.size() / 6);
}

// Lays out a text and turns each glyph found into two triangles. An empty text gives an empty
// list, never the previous item's vertices.
void GlRenderer::Impl::textVertices(const UiDrawItem& item, std::vector<UiVertex>& verts) {
  verts.clear();
  const UiText& text = *item.text;
  if (text.text.empty()) return;
  const FontMetrics& metrics = Fonts::instance().get(text.font);
  const float size = static_cast<float>(text.fontSize);
  const std::vector<GlyphPlace> places =
      layoutText(metrics, text.text, size, text.alignment, text.lineSpacing, item.rect, item.scale);
  // Glyphs are looked up at their final pixel size, so scaled text stays sharp: size 14 at scale
  // 1.5 asks for 21 pixels.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(size * item.scale)));
  // A full atlas starts again while glyphs are looked up; the text is then laid out once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // If the generation differs after the loop, the atlas was restarted on the way and the uvs
    // collected before that no longer fit it.
    const int generation = atlas->generation();
    verts.clear();
    for (const GlyphPlace& p : places) {
      const GlyphAtlas::Glyph* g = atlas->glyph(text.font, pixelSize, p.character);
      if (!g) continue;
      // The pen is rounded to whole pixels so that glyph texels line up with the screen. The y
      // axis runs upwards, so top - height is the glyph's lower edge.
      const Rect r(std::round(p.pen.x) + static_cast<float>(g->left), std::round(p.pen.y) + static_cast<float>(g->top - g->height),
                   static_cast<float>(g->width), static_cast<float>(g->height));
      const UiVertex a{{r.x, r.y}, {g->uv.x, g->uv.y}, item.color}, b{{r.xMax(), r.y}, {g->uv.z, g->uv.y}, item.color};
      const UiVertex d{{r.x, r.yMax()}, {g->uv.x, g->uv.w}, item.color}, e{{r.xMax(), r.yMax()}, {g->uv.z, g->uv.w}, item.color};
      verts.insert(verts.end(), {a, b, e, a, e, d});
    }
    if (generation == atlas->generation()) break;
  }
}

// Uses the same triangles as the screen's widgets but sends them through the world program, so
// that depth and the camera apply.
void GlRenderer::Impl::drawWorldUi(LayerMask mask) {
  const std::vector<UiDrawItem> items = collectUi(runtime, UiRenderMode::WorldSpace);
  if (items.empty()) return;
  // Seen from either side, over what lies behind but under what stands in front; masks are not applied
  // here, since their rectangles are no screen area.
  world.set("uLit", 0);
  world.set("uModel", Mat4(1.0f));
  world.set("uUvScaleOffset", Vec4(1, 1, 0, 0));
  world.set("uColor", Color(1, 1, 1, 1));
  glDepthMask(GL_FALSE);
  glActiveTexture(GL_TEXTURE0);
  std::vector<UiVertex> flat;
  std::vector<WorldVertex> verts;
  for (const UiDrawItem& item : items) {
    if (!item.world || !inMask(mask, item.world->object().layer())) continue;
    if (item.image) {
      flat.clear();
      imageTriangles(item, flat);
      const auto& sprite = item.image->sprite;
      glBindTexture(GL_TEXTURE_2D, sprite && sprite->texture ? texture(sprite->texture) : white);
      world.set("uGlyph", 0);
    } else if (item.text) {
      textVertices(item, flat);
      glBindTexture(GL_TEXTURE_2D, atlas->texture());
      world.set("uGlyph", 1);
      counts.glyphs += static_cast<int>(flat.size() / 6);
    }
    if (flat.empty()) continue;
    const Mat4& toWorld = item.world->transform().localToWorld();
    verts.clear();
    // Widgets lie in their canvas's plane, z = 0, and the object's transform carries them into the
    // world.
    for (const UiVertex& u : flat)
      verts.push_back({Vec3(toWorld * Vec4(u.position, 0, 1)), {0, 0, -1}, u.uv, u.color});
    worldStream.draw(GL_TRIANGLES, verts.data(), verts.size() * sizeof(WorldVertex), static_cast<GLsizei>(verts.size()));
    ++counts.worldWidgets;
  }
  // The glyph switch may still be on from the last text, and the debug lines and particles drawn
  // next would inherit it.
  world.set("uGlyph", 0);
  glBindTexture(GL_TEXTURE_2D, white);
}

// Draws the screen's widgets over the finished scene. Depth testing is off, so the order of the
// list alone decides what lies on top.
void GlRenderer::Impl::drawUi(int width, int height) {
  const std::vector<UiDrawItem> items = collectUi(runtime);
  if (items.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  ui.use();
  ui.set("uScreen", Vec2(static_cast<float>(width), static_cast<float>(height)));
  ui.set("uGlyph", 0);
  glActiveTexture(GL_TEXTURE0);
  std::vector<UiVertex> verts;
  for (const UiDrawItem& item : items) {
    // Set anew for every item, since an unclipped widget can follow a clipped one.
    if (item.clipped) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(std::floor(item.clip.x)), static_cast<GLint>(std::floor(item.clip.y)),
                static_cast<GLsizei>(std::ceil(item.clip.width)), static_cast<GLsizei>(std::ceil(item.clip.height)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (item.image) {
      verts.clear();
      imageTriangles(item, verts);
      const auto& sprite = item.image->sprite;
      glBindTexture(GL_TEXTURE_2D, sprite && sprite->texture ? texture(sprite->texture) : white);
      uiStream.draw(GL_TRIANGLES, verts.data(), verts.size() * sizeof(UiVertex), static_cast<GLsizei>(verts.size()));
    } else if (item.text) {
      drawText(item, verts);
    }
    ++counts.widgets;
  }
  // Left on, the last widget's clip would cut the drawing that follows.
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
}

// --- The renderer ----------------------------------------------------------------------------------------

GlRenderer::GlRenderer(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {
  // A failed start is logged once and remembered; draw() and captureCamera test ready before they
  // use any GL object.
  impl_->ready = impl_->init();
  if (!impl_->ready) log::error("The window cannot draw: " + impl_->error);
}

GlRenderer::~GlRenderer() { impl_->release(); }

bool GlRenderer::ready() const { return impl_->ready; }
const std::string& GlRenderer::error() const { return impl_->error; }
const GlRenderer::Counts& GlRenderer::lastCounts() const { return impl_->counts; }

void GlRenderer::setShowUi(bool on) { impl_->showUi = on; }

void GlRenderer::setFallbackFont(const std::string& file) {
  // init() makes the atlas only after all the shader programs have built, so there is none after a
  // shader failure.
  if (impl_->atlas) impl_->atlas->setFallbackFont(file);
}

// Draws one window frame: clear, each on-screen camera in list order, then the widgets over the
// whole window.
void GlRenderer::draw(const RenderView& view) {
  Impl& d = *impl_;
  if (!d.ready) return;
  // Advanced before any drawing, so that every GPU copy used below is marked with this frame's
  // number.
  ++d.frame;
  d.counts = Counts{};
  const int width = std::max(1, view.screen.width), height = std::max(1, view.screen.height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  const Color sky = skyColor(view);
  glClearColor(sky.r, sky.g, sky.b, 1);
  // Must be on before the clear, or the depth buffer would keep the last frame's values.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bool first = true;
  for (const RenderView::CameraView& cv : view.cameras) {
    if (cv.target || !cv.camera) continue;  // cameras drawing into a target are not drawn on the screen
    const Rect& r = cv.projection.pixelRect;
    // A camera with less than a pixel to draw into is skipped.
    if (r.width < 1 || r.height < 1) continue;
    const GLint x = static_cast<GLint>(std::lround(r.x)), y = static_cast<GLint>(std::lround(r.y));
    const GLsizei w = static_cast<GLsizei>(std::lround(r.width)), h = static_cast<GLsizei>(std::lround(r.height));
    glViewport(x, y, w, h);
    if (!first) {
      // A later camera draws over the earlier ones, in its own depth.
      glEnable(GL_SCISSOR_TEST);
      // glClear ignores the viewport but obeys the scissor, so this limits the depth clear to the
      // later camera's own rectangle.
      glScissor(x, y, w, h);
      glClear(GL_DEPTH_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    }
    first = false;
    d.drawScene(view, cv.projection, cv.cullingMask);
  }
  // The cameras may have left a smaller viewport, while widgets are placed over the whole window.
  glViewport(0, 0, width, height);
  if (d.showUi) d.drawUi(width, height);
  // Runs last, when everything drawn this frame already carries its number and cannot be dropped.
  d.forgetUnused();
}

// Draws the scene through one camera into an off-screen buffer and reads it back. When drawing is
// impossible the result is a picture of the asked size filled with the camera's background.
Rgba8Image GlRenderer::captureCamera(const Camera& camera, int width, int height) {
  Impl& d = *impl_;
  width = std::max(1, width);
  height = std::max(1, height);
  if (!d.ready) return Rgba8Image(width, height, camera.background);
  // The buffers are kept between captures; pictures of one size in a row reuse the same storage.
  if (d.fboWidth != width || d.fboHeight != height) {
    if (!d.fbo) {
      glGenFramebuffers(1, &d.fbo);
      glGenRenderbuffers(1, &d.fboColor);
      glGenRenderbuffers(1, &d.fboDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, d.fboColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, d.fboDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.fboColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d.fboDepth);
    d.fboWidth = width;
    d.fboHeight = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    log::error("Camera capture: the off-screen frame buffer is incomplete");
    return Rgba8Image(width, height, camera.background);
  }
  // The scene as it stands now, seen through this camera at the asked size.
  RenderView view;
  RenderSystem::of(camera.runtime()).buildView(view);
  ViewProjection proj = camera.view();
  proj.pixelRect = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
  // Replaced by this camera alone before skyColor runs, since that falls back to the first
  // camera's background.
  view.cameras.clear();
  view.debugLines.clear();  // diagnostics belong on the screen, not in a picture the game keeps
  RenderView::CameraView cv;
  cv.camera = &camera;
  cv.projection = proj;
  cv.background = camera.background;
  cv.cullingMask = camera.cullingMask;
  view.cameras.push_back(cv);

  // drawScene adds to the counts, and the ones reported are to stay those of the last window
  // frame.
  const Counts keep = d.counts;
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  const Color sky = skyColor(view);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  d.drawScene(view, proj, camera.cullingMask);
  d.counts = keep;

  Rgba8Image out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height * 4);
  // Rows are then packed without padding, matching the tightly sized pixel list.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  // Blending leaves odd values in the alpha channel, so every fourth byte, at 3, 7, 11 and so on,
  // is set to solid.
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  // The window's buffer is bound again, so drawing outside this call does not land in the capture.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return out;
}

// Reads the frame just drawn from the back buffer, so it has to be called before the window swaps;
// after a swap that buffer's contents are undefined. As with any GL read, the first row is the
// bottom one.
Rgba8Image GlRenderer::readScreen(int width, int height) const {
  Rgba8Image out;
  out.width = std::max(1, width);
  out.height = std::max(1, height);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  return out;
}

}  // namespace eng
