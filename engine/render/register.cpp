#include "engine/render/register.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace eng {

void registerRenderTypes() {
  registerEnum<FogMode>("FogMode", {{"Linear", FogMode::Linear},
                                    {"Exponential", FogMode::Exponential},
                                    {"ExponentialSquared", FogMode::ExponentialSquared}});
  registerEnum<LightType>("LightType",
                          {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
  registerEnum<LightShadows>("LightShadows",
                             {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
  registerEnum<SkinQuality>("SkinQuality", {{"Auto", SkinQuality::Auto},
                                            {"Bone1", SkinQuality::Bone1},
                                            {"Bone2", SkinQuality::Bone2},
                                            {"Bone4", SkinQuality::Bone4}});
  registerType<Camera>("Camera");
  registerType<Light>("Light");
  registerType<MeshHolder>("MeshHolder");
  describeType<Drawable>();
  registerType<MeshRenderer>("MeshRenderer");
  registerType<SkinnedMesh>("SkinnedMesh");
  registerType<LineRenderer>("LineRenderer");
  registerType<SpriteRenderer>("SpriteRenderer");
  registerType<ParticleSystem>("ParticleSystem");
}

}  // namespace eng
