#pragma once
// The window's renderer: draws the render view with OpenGL 3.3 after the frame's end, and the simulation's
// camera captures off-screen.
//
// A frame: the screen is cleared to the scene's sky (the fog colour while fog is on, else the sky
// material's tint or colour, else the first camera's background); then, for each camera that draws to the
// screen, in rising depth and within its viewport, the first directional light's shadow map, the terrains
// (heights coloured by their splat layers), the mesh renderers (opaque first, then the see-through ones),
// the models of the model views in place of their stand-ins (rigid parts instanced, one draw per mesh),
// the sprites as quads, the line ribbons, the world-space canvases' widgets, the timed debug lines (thin,
// whatever the camera's culling mask) and the playing particle systems as camera-facing quads, all lit
// Lambert by the first directional light, seen through the sky, plus the scene's ambient, with the
// scene's fog; then the widgets of the screen-overlay canvases.
//
// It only reads the simulation. GPU copies of meshes, textures and terrains are kept between frames and
// made again when their source changes.
#include <memory>
#include <string>

#include "engine/render/renderer.hpp"

namespace eng {

class Runtime;

class GlRenderer final : public Renderer {
 public:
  // Needs the window's context current. Terrains and widgets are found in `runtime`.
  explicit GlRenderer(Runtime& runtime);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // False, with the reason, when a program did not build (nothing is drawn then).
  bool ready() const;
  const std::string& error() const;

  // Texts without a font of their own (or whose font cannot be read) are drawn with this font file.
  void setFallbackFont(const std::string& file);

  // Off: the screen shows the world alone, without the overlay canvases (pictures of the battle itself).
  void setShowUi(bool on);

  void draw(const RenderView& view) override;
  Rgba8Image captureCamera(const Camera& camera, int width, int height) override;
  // The frame drawn last, read back from the window's back buffer: call it before the swap.
  Rgba8Image readScreen(int width, int height) const;

  // What the last frame drew, for tests and the log.
  struct Counts {
    int meshes = 0, models = 0, shadowCasters = 0, terrains = 0, sprites = 0, lines = 0, debugLines = 0, particles = 0, widgets = 0, worldWidgets = 0, glyphs = 0;
  };
  const Counts& lastCounts() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
