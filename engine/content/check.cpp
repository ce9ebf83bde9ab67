/*
 * Holds two process-wide lists, file checks and asset loaders, in the order they were added. Each
 * is a function-local static, created on first use, so code running during static initialization
 * can already add to it.
 */
#include "engine/content/check.hpp"

namespace eng {

namespace {
std::vector<FileCheck>& checks() {
  static std::vector<FileCheck> list;
  return list;
}
}  // namespace

void addFileCheck(std::string suffix, std::function<void(Content&, const std::string& path, Diagnostics&)> run) {
  checks().push_back({std::move(suffix), std::move(run)});
}

const std::vector<FileCheck>& fileChecks() { return checks(); }

namespace {
std::vector<AssetLoader>& loaders() {
  static std::vector<AssetLoader> list;
  return list;
}
}  // namespace

void addAssetLoader(AssetLoader loader) { loaders().push_back(std::move(loader)); }

const std::vector<AssetLoader>& assetLoaders() { return loaders(); }

}  // namespace eng
