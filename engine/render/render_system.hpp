#pragma once
// The render-facing state of one runtime: the cameras, drawables and lights in creation order, the run's
// screen, quality and post-processing settings, and the renderer the frame is presented to.
//  - Late phase: particle clocks advance (game dt, or unscaled dt where an effect asks for it).
//  - Scene loaded: the scene's look is read from the scene file's "render" section (also on first use, so a
//    render system that joins after the load still finds it).
//  - Present: the view is built and drawn.
// Installed on first use by the first camera, drawable or light of a runtime.
#include <memory>
#include <vector>

#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"
#include "engine/runtime/system.hpp"

namespace eng {

class Camera;
class Drawable;
class ParticleSystem;
class Light;

class RenderSystem : public System {
 public:
  RenderSystem();
  ~RenderSystem() override;

  static RenderSystem& of(Runtime& runtime);
  // The current runtime's, added when it has none; null without a runtime.
  static RenderSystem* current();

  // --- Run settings ---------------------------------------------------------------------------------
  const ScreenState& screen() const { return screen_; }
  // Width and height at least 1. Headless runs take it at once; a window applies it and reports the size
  // it got through setScreenSize.
  void setResolution(int width, int height, bool fullScreen);
  // What the presentation side reports (the window's size, the display's size).
  void setScreenSize(int width, int height);
  void setDisplaySize(int width, int height);

  const QualitySettings& quality() const { return quality_; }
  void setQualityLevel(int level);  // clamped to 0..5
  void setShadowDistance(float metres);

  ScreenEffect& screenEffect() { return effect_; }
  const ScreenEffect& screenEffect() const { return effect_; }

  // The active scene's look (reset when a scene loads).
  SceneLook& look();

  // --- Presentation ---------------------------------------------------------------------------------
  // Not owned; null returns to the built-in NullRenderer.
  void setRenderer(Renderer* renderer) { external_ = renderer; }
  Renderer& renderer() { return external_ ? *external_ : null_; }
  NullRenderer& nullRenderer() { return null_; }
  // The view of the last present (empty before the first).
  const RenderView& lastView() const { return view_; }
  // Whether a present without a renderer of its own still gathers the view (tests read it through the null
  // renderer). A headless run that nobody watches turns it off: the gathering costs as much as a unit's AI.
  void setHeadlessViews(bool on) { headlessViews_ = on; }
  void buildView(RenderView& out);

  // --- Registry -------------------------------------------------------------------------------------
  void add(Camera& c);
  void remove(Camera& c);
  void add(Drawable& d);
  void remove(Drawable& d);
  // The effect has started playing: the late phase moves its clock on until it stops.
  void run(ParticleSystem& p);
  void add(Light& l);
  void remove(Light& l);
  // In creation order; entries of components destroyed during a present may be null.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Drawable*>& drawables() const { return drawables_; }
  const std::vector<Light*>& lights() const { return lights_; }

  // --- Timed debug lines ------------------------------------------------------------------------------
  // Kept until `duration` game seconds after now (a frame at least), then dropped in a late phase.
  void addDebugLine(const Vec3& from, const Vec3& to, const Color& color, float duration);
  const std::vector<DebugLine>& debugLines() const { return debugLines_; }

  // --- Frame ----------------------------------------------------------------------------------------
  void onLate() override;
  void onPresent() override;
  void onSceneLoaded(std::string_view name) override;

 private:
  void readLook();

  ScreenState screen_;
  QualitySettings quality_;
  ScreenEffect effect_;
  NullRenderer null_;
  Renderer* external_ = nullptr;
  RenderView view_;
  bool headlessViews_ = true;
  std::vector<Camera*> cameras_;
  std::vector<Drawable*> drawables_;
  // The particle systems among them that play (each clock runs on its own, so their order is free); the
  // others have nothing to do in the late phase.
  std::vector<ParticleSystem*> running_;
  std::vector<ParticleSystem*> stepping_;  // scratch
  std::vector<Light*> lights_;
  std::vector<DebugLine> debugLines_;
};

}  // namespace eng
