/*
 * Tells the content system how to read the render side of a game: enum names, component types, a
 * loader for models and checks for asset files. One call does it all, and later calls return at
 * once. The checks load each file into throwaway objects and keep only the problems reported, so
 * checking leaves the shared asset caches as they were.
 */
#include "engine/render/register.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/check.hpp"
#include "engine/content/content.hpp"
#include "engine/io/files.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model.hpp"
#include "engine/render/model_view.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace eng {

void registerRenderTypes() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a call made while registering returns instead of registering
  // everything twice.
  done = true;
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
  // Described without a registered name: it serves as a base, as in ParticleSystem's description,
  // and content is given no "Drawable" type to name here.
  describeType<Drawable>();
  registerType<MeshRenderer>("MeshRenderer");
  registerType<SkinnedMesh>("SkinnedMesh");
  registerType<LineRenderer>("LineRenderer");
  registerType<SpriteRenderer>("SpriteRenderer");
  registerType<ParticleSystem>("ParticleSystem");
  registerType<ModelView>("ModelView");
  // Marked as presentation only because this view is no part of the game's state and must not
  // change its hashes.
  registerType<SceneryView>("SceneryView").presentationOnly();
  // Models load in headless runs too, so a template's model and clip names are checked the same everywhere.
  addAssetLoader({".glb", &describeType<Model>(),
                  [](Content& content, const std::string& path, Diagnostics& diag) -> std::shared_ptr<void> {
                    // A failed load reports the model's path with the reader's reason and yields
                    // null; a good one is moved into shared ownership.
                    std::string error;
                    auto model = Model::load(content.root() / path, &error);
                    if (!model) {
                      diag.report(path + ": " + error);
                      return nullptr;
                    }
                    return std::make_shared<Model>(std::move(*model));
                  }});

  // The content check reads every render asset strictly, and the "render" section of every scene.
  for (const char* suffix : {".png", ".mat.json", ".sprite.json", ".target.json"})
    addFileCheck(suffix, [](Content& content, const std::string& path, Diagnostics& diag) {
      // A new store for each file starts with empty caches, so the file is really read and its
      // problems reported even if the game has loaded it already. It needs the root set, or paths
      // would resolve against the current content or working directory.
      RenderAssets scratch;
      scratch.setRoot(content.root());
      // The last branch takes whatever is left, which is ".target.json" for the suffixes above; a
      // suffix added to the list needs its own branch here.
      if (path.ends_with(".png"))
        scratch.texture(path, &diag);
      else if (path.ends_with(".mat.json"))
        scratch.material(path, &diag);
      else if (path.ends_with(".sprite.json"))
        scratch.sprite(path, &diag);
      else
        scratch.target(path, &diag);
    });
  addFileCheck(".scene.json", [](Content& content, const std::string& path, Diagnostics& diag) {
    auto text = io::readText(content.root() / path);
    auto j = text ? json::parse(*text) : std::nullopt;
    if (!j || !j->is_object() || !j->contains("render")) return;  // the scene check reports unreadable files
    ReadContext ctx(diag);
    ctx.location().setFile(path);
    // Adds "render" to the location for as long as it lives, so problems below name that section
    // of the scene file.
    ReadContext::Scope at(ctx, "render");
    // Only a place to read into; it is dropped at the end and the reports in diag are the result.
    SceneLook look;
    if (!(*j)["render"].is_object())
      ctx.problem("expected an object");
    else
      readFields(describeType<SceneLook>(), &look, (*j)["render"], ctx);
  });
}

}  // namespace eng
