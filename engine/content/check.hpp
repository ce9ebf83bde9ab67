#pragma once
// Checks that later services add to the content check (Content::checkAll, tools/content_check): each runs
// on every file whose path ends in its suffix and reports through the diagnostics, naming file and place.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Content;
class Diagnostics;
class TypeInfo;

struct FileCheck {
  std::string suffix;  // ".anim.json"
  std::function<void(Content&, const std::string& path, Diagnostics&)> run;
};

void addFileCheck(std::string suffix, std::function<void(Content&, const std::string& path, Diagnostics&)> run);
const std::vector<FileCheck>& fileChecks();

// Loaders of media assets (audio clips, textures, terrain data) plug into the asset store by file suffix:
// an Asset<T> field given {"asset": "audio/shot.wav"} loads the file once through the loader of ".wav",
// whose result must be a `type` (or derived from it). A loader reports problems through the diagnostics,
// naming the file, and gives null on failure. The content check loads every such file too.
struct AssetLoader {
  std::string suffix;
  const TypeInfo* type = nullptr;
  std::function<std::shared_ptr<void>(Content&, const std::string& path, Diagnostics&)> load;
};
void addAssetLoader(AssetLoader loader);
const std::vector<AssetLoader>& assetLoaders();

}  // namespace eng
