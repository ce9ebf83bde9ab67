/*
 * Ties terrains to content: the describe functions bind property names to members or accessors,
 * and registerTerrainTypes publishes the two component types along with a loader for terrain
 * files. A load reads the text under the content root and parses it into a fresh TerrainData.
 * Failure at either step is reported with the file's path and yields null.
 */
#include "engine/terrain/register.hpp"

#include <optional>
#include <string>

#include "engine/content/binder.hpp"
#include "engine/content/check.hpp"
#include "engine/content/content.hpp"
#include "engine/io/files.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_collider.hpp"
#include "engine/terrain/terrain_file.hpp"

namespace eng {

void Terrain::describe(Binder<Terrain>& b) {
  // The data, detail distance and detail density go through their setters, so values from content
  // are copied or limited just as those set in code; the other fields are bound directly, with no
  // range check here.
  b.base<Component>()
      .property<Asset<TerrainData>>("terrainData", [](const Terrain& t) { return t.source(); },
                                    [](Terrain& t, Asset<TerrainData> v) { t.setSource(v); })
      .field("materialTemplate", &Terrain::materialTemplate)
      .property<float>("detailObjectDistance", [](const Terrain& t) { return t.detailObjectDistance(); },
                       [](Terrain& t, float v) { t.setDetailObjectDistance(v); })
      .property<float>("detailObjectDensity", [](const Terrain& t) { return t.detailObjectDensity(); },
                       [](Terrain& t, float v) { t.setDetailObjectDensity(v); })
      .field("heightmapPixelError", &Terrain::heightmapPixelError)
      .field("basemapDistance", &Terrain::basemapDistance)
      .field("castShadows", &Terrain::castShadows)
      .field("reflectionProbes", &Terrain::reflectionProbes)
      .field("heightmapRayTracing", &Terrain::heightmapRayTracing)
      .field("allowAutoConnect", &Terrain::allowAutoConnect)
      .field("groupingID", &Terrain::groupingID);
}

void TerrainLayer::describe(Binder<TerrainLayer>& b) {
  b.field("texture", &TerrainLayer::texture)
      .field("tileSize", &TerrainLayer::tileSize)
      .field("tileOffset", &TerrainLayer::tileOffset);
}

// No properties of its own: the heights come from a Terrain on the same object or through
// setTerrainData.
void TerrainCollider::describe(Binder<TerrainCollider>& b) { b.base<Collider>(); }

void registerTerrainTypes() {
  static bool done = false;
  if (done) return;
  // Set before the work below, so that a nested call returns at once instead of registering twice.
  done = true;
  registerPhysicsTypes();  // the collider's base
  registerType<Terrain>("Terrain");
  registerType<TerrainCollider>("TerrainCollider");
  addAssetLoader({".terrain.json", &describeType<TerrainData>(),
                  [](Content& content, const std::string& path, Diagnostics& diag) -> std::shared_ptr<void> {
                    const std::optional<std::string> text = io::readText(content.root() / path);
                    if (!text) {
                      diag.report(path + ": cannot be read");
                      return nullptr;
                    }
                    auto data = std::make_shared<TerrainData>();
                    // An empty string means success; otherwise whatever was parsed so far is
                    // dropped.
                    if (const std::string error = parseTerrainJson(*text, *data); !error.empty()) {
                      diag.report(path + ": " + error);
                      return nullptr;
                    }
                    // The shared_ptr<void> keeps the deleter made for TerrainData, so the last
                    // holder still destroys the right type.
                    return data;
                  }});
}

}  // namespace eng
