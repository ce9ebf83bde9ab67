#pragma once

namespace eng {

// Makes the render-facing classes known to content: Camera, Light, MeshHolder, MeshRenderer, SkinnedMesh,
// LineRenderer, SpriteRenderer, ParticleSystem, and the enums they use. Idempotent.
void registerRenderTypes();

}  // namespace eng
