/*
 * Holds non-owning pointers to a runtime's live cameras, drawables and lights, and turns them into
 * a RenderView for the renderer at present. Registration fills the lists, the late phase steps
 * playing particle systems and drops expired debug lines, then the present phase gathers what is
 * active and draws it. The look is stored in the scene settings rather than here, so look() can
 * tell from its absence that it must be read again. Since the lists hold plain pointers, an object
 * has to be removed before it dies.
 */
#include "engine/render/render_system.hpp"

#include <algorithm>

#include "engine/content/binder.hpp"
#include "engine/content/content.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/drawable.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

// These names are the keys of the scene file's "fog" object, so renaming one stops existing files
// from setting that field.
void Fog::describe(Binder<Fog>& b) {
  b.field("on", &Fog::on)
      .field("mode", &Fog::mode)
      .field("color", &Fog::color)
      .field("density", &Fog::density)
      .field("start", &Fog::start)
      .field("end", &Fog::end);
}

void SceneLook::describe(Binder<SceneLook>& b) {
  b.field("fog", &SceneLook::fog).field("ambient", &SceneLook::ambient).field("sky", &SceneLook::sky);
}

// Empties the lists only: frame, screen, quality, effect and look keep their last values until
// buildView overwrites them.
void RenderView::clear() {
  cameras.clear();
  meshes.clear();
  lights.clear();
  lines.clear();
  sprites.clear();
  particles.clear();
  debugLines.clear();
}

void NullRenderer::draw(const RenderView& view) {
  ++frames_;
  cameras_ = view.cameras.size();
  meshes_ = view.meshes.size();
  lights_ = view.lights.size();
}

Rgba8Image NullRenderer::captureCamera(const Camera& camera, int width, int height) {
  Color fill = camera.background;
  fill.a = 1;
  return Rgba8Image(width, height, fill);
}

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

RenderSystem& RenderSystem::of(Runtime& runtime) {
  if (RenderSystem* s = runtime.findSystem<RenderSystem>()) return *s;
  return runtime.addSystem<RenderSystem>();
}

RenderSystem* RenderSystem::current() {
  Runtime* r = Runtime::current();
  return r ? &of(*r) : nullptr;
}

void RenderSystem::setResolution(int width, int height, bool fullScreen) {
  screen_.width = std::max(1, width);
  screen_.height = std::max(1, height);
  screen_.fullScreen = fullScreen;
}

void RenderSystem::setScreenSize(int width, int height) {
  screen_.width = std::max(1, width);
  screen_.height = std::max(1, height);
}

void RenderSystem::setDisplaySize(int width, int height) {
  screen_.displayWidth = std::max(1, width);
  screen_.displayHeight = std::max(1, height);
}

void RenderSystem::setQualityLevel(int level) { quality_.level = std::clamp(level, 0, QualitySettings::kLevels - 1); }

void RenderSystem::setShadowDistance(float metres) { quality_.shadowDistance = std::max(0.0f, metres); }

SceneLook& RenderSystem::look() {
  // Scene settings reset with every load; the look is read again on first use after one.
  if (!runtime().scenes().settings().find<SceneLook>()) readLook();
  return runtime().scenes().settings().get<SceneLook>();
}

namespace {
template <class T>
void eraseFrom(std::vector<T*>& list, T* item) {
  // Keeps the order of the remaining entries, which buildView relies on for cameras of equal
  // depth; an absent item changes nothing.
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

void RenderSystem::add(Camera& c) { cameras_.push_back(&c); }
void RenderSystem::remove(Camera& c) { eraseFrom(cameras_, &c); }
void RenderSystem::add(Drawable& d) {
  drawables_.push_back(&d);
  // An effect that was already playing before it registered joins the stepping list here.
  if (auto* p = dynamic_cast<ParticleSystem*>(&d); p && p->playing_) run(*p);
}
void RenderSystem::remove(Drawable& d) {
  eraseFrom(drawables_, &d);
  if (auto* p = dynamic_cast<ParticleSystem*>(&d); p && p->running_) {
    eraseFrom(running_, p);
    p->running_ = false;
  }
}
void RenderSystem::run(ParticleSystem& p) {
  // The flag stops an effect started twice from being listed twice and stepped at double speed.
  if (p.running_) return;
  p.running_ = true;
  running_.push_back(&p);
}
void RenderSystem::add(Light& l) { lights_.push_back(&l); }
void RenderSystem::remove(Light& l) { eraseFrom(lights_, &l); }

void RenderSystem::addDebugLine(const Vec3& from, const Vec3& to, const Color& color, float duration) {
  debugLines_.push_back({from, to, color, runtime().timeState().time + std::max(0.0f, duration)});
}

void drawDebugLine(const Vec3& from, const Vec3& to, const Color& color, float duration) {
  if (RenderSystem* s = RenderSystem::current()) s->addDebugLine(from, to, color, duration);
}

void RenderSystem::onLate() {
  const TimeState& t = runtime().timeState();
  // Effects started during the pass wait for the next frame; one that stopped leaves the list.
  stepping_.assign(running_.begin(), running_.end());
  // Emptied first because run() refills it during the pass, while the loop walks the copy.
  running_.clear();
  for (ParticleSystem* p : stepping_) {
    // Cleared before run() below, which returns at once for a flagged effect and would leave a
    // playing one off the list.
    p->running_ = false;
    // An inactive effect is not advanced but stays listed while it plays, so it goes on once
    // active again.
    if (p->isActiveAndEnabled()) p->simulate(p->useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
    if (p->playing_) run(*p);
  }
  if (debugLines_.empty()) return;
  const double now = t.time;
  // A line added at time 10 with duration 2 has until 12: it stays at 12 and goes in the first
  // late phase past that. With duration 0 it lasts while time still reads 10.
  debugLines_.erase(std::remove_if(debugLines_.begin(), debugLines_.end(),
                                   [now](const DebugLine& l) { return l.until < now; }),
                    debugLines_.end());
}

void RenderSystem::buildView(RenderView& v) {
  v.clear();
  v.frame = runtime().timeState().frameCount;
  v.screen = screen_;
  v.quality = quality_;
  v.effect = effect_;
  v.look = look();
  for (Camera* c : cameras_) {
    if (!c->isActiveAndEnabled() || c->isDestroying()) continue;
    RenderView::CameraView cv;
    cv.camera = c;
    cv.projection = c->view();
    cv.planes = cv.projection.frustumPlanes();
    cv.background = c->background;
    cv.cullingMask = c->cullingMask;
    cv.target = c->target.get();
    v.cameras.push_back(cv);
  }
  // The sort must be stable: cameras created as A, B, C with depths 1, 0, 1 come out as B, A, C.
  std::stable_sort(v.cameras.begin(), v.cameras.end(),
                   [](const RenderView::CameraView& a, const RenderView::CameraView& b) {
                     return a.camera->depth < b.camera->depth;
                   });
  for (Drawable* d : drawables_) {
    if (!d->isActiveAndEnabled() || d->isDestroying()) continue;
    if (auto* m = dynamic_cast<MeshRenderer*>(d)) {
      if (const Mesh* mesh = m->mesh())
        v.meshes.push_back({d, mesh, d->transform().localToWorld(), d->object().layer(), false});
    } else if (auto* s = dynamic_cast<SkinnedMesh*>(d)) {
      if (s->mesh) v.meshes.push_back({d, s->mesh.get(), d->transform().localToWorld(), d->object().layer(), true});
    } else if (auto* l = dynamic_cast<LineRenderer*>(d)) {
      v.lines.push_back(l);
    } else if (auto* sp = dynamic_cast<SpriteRenderer*>(d)) {
      v.sprites.push_back(sp);
    } else if (auto* p = dynamic_cast<ParticleSystem*>(d)) {
      v.particles.push_back(p);
    }
  }
  for (Light* l : lights_) {
    if (!l->isActiveAndEnabled() || l->isDestroying()) continue;
    v.lights.push_back({l, l->transform().position(), l->direction()});
  }
  v.debugLines = debugLines_;
}

void RenderSystem::onPresent() {
  // Without a gathered view the renderer is still called, so the null renderer counts the frame
  // but reports zero cameras, meshes and lights.
  if (external_ || headlessViews_)
    buildView(view_);
  else
    view_.clear();
  renderer().draw(view_);
}

void RenderSystem::onSceneLoaded(std::string_view) { readLook(); }

void RenderSystem::readLook() {
  // Creating the entry even when there is no section to read lets look() find it, so later calls
  // do not read again.
  SceneLook& target = runtime().scenes().settings().get<SceneLook>();
  // Back to defaults first, so fields the section omits do not keep values from an earlier look.
  target = SceneLook{};
  const SceneContent* scene = runtime().scenes().settings().find<SceneContent>();
  if (!scene || !scene->render.is_object() || scene->render.empty()) return;
  Diagnostics diag(false);
  ReadContext ctx(diag);
  ctx.location().setFile(scene->file);
  ReadContext::Scope at(ctx, "render");
  readFields(describeType<SceneLook>(), &target, scene->render, ctx);
}

}  // namespace eng
