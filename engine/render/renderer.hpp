#pragma once
// The seam to the presentation side: each frame the render system builds a read-only view of what is to
// be drawn and hands it to a Renderer. The view holds poses and pointers to the live components; it is
// valid only during the draw call. Headless runs use the NullRenderer.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/view_math.hpp"
#include "engine/runtime/layers.hpp"

namespace eng {

class Camera;
class Drawable;
class Light;
class LineRenderer;
class Mesh;
class ParticleSystem;
class RenderTarget;
class SpriteRenderer;

struct RenderView {
  int frame = 0;
  ScreenState screen;
  QualitySettings quality;
  ScreenEffect effect;
  SceneLook look;

  struct CameraView {
    const Camera* camera = nullptr;
    ViewProjection projection;
    FrustumPlanes planes;
    Color background;
    LayerMask cullingMask = kAllLayers;
    const RenderTarget* target = nullptr;  // null: the screen
  };
  // In rising depth (creation order among equal depths).
  std::vector<CameraView> cameras;

  struct MeshDraw {
    const Drawable* drawable = nullptr;
    const Mesh* mesh = nullptr;
    Mat4 world{1.0f};
    int layer = 0;
    bool skinned = false;
  };
  std::vector<MeshDraw> meshes;

  struct LightView {
    const Light* light = nullptr;
    Vec3 position{0, 0, 0};
    Vec3 direction{0, 0, 1};
  };
  std::vector<LightView> lights;

  std::vector<const LineRenderer*> lines;
  std::vector<const SpriteRenderer*> sprites;
  std::vector<const ParticleSystem*> particles;
  std::vector<DebugLine> debugLines;  // in the order they were drawn

  void clear();
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void draw(const RenderView& view) = 0;
  // Draws what `camera` sees, at width x height (sizes below 1 become 1), off-screen and at once, and
  // reads it back: rows bottom first. The camera's own viewport and target play no part, and timed debug
  // lines are left out. For the simulation's synchronous captures (a map's thumbnail).
  virtual Rgba8Image captureCamera(const Camera& camera, int width, int height) = 0;
};

// Draws nothing; counts frames and keeps the sizes of the last view, for tests. Its captures are the
// camera's background colour all over, so headless runs get a picture of the asked size every time.
class NullRenderer : public Renderer {
 public:
  void draw(const RenderView& view) override;
  Rgba8Image captureCamera(const Camera& camera, int width, int height) override;

  int frames() const { return frames_; }
  std::size_t lastCameraCount() const { return cameras_; }
  std::size_t lastMeshCount() const { return meshes_; }
  std::size_t lastLightCount() const { return lights_; }

 private:
  int frames_ = 0;
  std::size_t cameras_ = 0, meshes_ = 0, lights_ = 0;
};

}  // namespace eng
