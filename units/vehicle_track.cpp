/*
 * Accumulates a scroll offset in physics steps and writes it to the material's textures along one
 * chosen axis. The start call takes the renderer and checks the material for a parallax map, and
 * the steps rely on both results.
 */
#include "units/vehicle_track.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

namespace {
// The offset moves by the scroll speed this much every physics step, whatever the step's length.
constexpr float kScrollPerStep = 0.02f;
}  // namespace

void VehicleTrack::onStart() {
  rend = getComponent<eng::MeshRenderer>();
  eng::MeshRenderer* r = rend.get();
  const eng::Material* material = r ? r->material() : nullptr;
  // Without a renderer or material this becomes false, whatever value was set before.
  Parallax = material && material->hasProperty("_ParallaxMap");
}

void VehicleTrack::onPhysicsStep() {
  // A speed of -1 changes the offset by -0.02 a step, or +0.02 when inverted. This precedes the
  // material check, so the offset advances even with nothing to draw.
  offset += _Invert ? -scrollSpeed * kScrollPerStep : scrollSpeed * kScrollPerStep;
  eng::MeshRenderer* r = rend.get();
  eng::Material* material = r ? r->material() : nullptr;
  if (!material) return;
  // Added to a copy, so the factor stays a constant shift and does not build up in offset.
  const float o = offset + offset_factor;
  const eng::Vec2 at = _OffsettingAxis == OffsetAxis::X ? eng::Vec2{o, 0} : eng::Vec2{0, o};
  material->setTextureOffset("_MainTex", at);
  material->setTextureOffset("_BumpMap", at);
  if (Parallax) material->setTextureOffset("_ParallaxMap", at);
}

void VehicleTrack::registerNames() {
  eng::registerEnum<OffsetAxis>("VehicleTrack.OffsetAxis", {{"X", OffsetAxis::X}, {"Y", OffsetAxis::Y}});
}

void VehicleTrack::describe(eng::Binder<VehicleTrack>& b) {
  using V = VehicleTrack;
  b.base<eng::Component>()
      .field("scrollSpeed", &V::scrollSpeed)
      .field("rend", &V::rend)
      .field("Parallax", &V::Parallax)
      .field("offset", &V::offset)
      .field("offset_factor", &V::offset_factor)
      .field("_OffsettingAxis", &V::_OffsettingAxis)
      .field("_Invert", &V::_Invert);
}

}  // namespace game
