/*
 * Resolves content paths to animator graphs, parsing a file on first request and handing out plain
 * pointers to graphs the library owns. graphs_ is keyed by the normalised file path under root(),
 * while paths_ leads from a graph back to the path the caller gave. get and add fill both maps
 * together, and the codec at the end reads through get and writes through pathOf. checkAll uses
 * neither map: it parses only to gather problems.
 */
#include "engine/anim/anim_library.hpp"

#include <algorithm>

#include "engine/content/content.hpp"
#include "engine/io/files.hpp"

namespace eng {

AnimGraphLibrary& AnimGraphLibrary::instance() {
  static AnimGraphLibrary library;
  return library;
}

std::filesystem::path AnimGraphLibrary::root() const {
  if (!root_.empty()) return root_;
  if (Content* c = Content::current()) return c->root();
  return std::filesystem::current_path();
}

AnimGraph* AnimGraphLibrary::get(std::string_view path, Diagnostics* diag) {
  // Normalising makes spellings such as "animators/a.anim.json" and "animators/./a.anim.json"
  // share one entry. The root is part of the key, so after setRoot the same content path can lead
  // to another graph.
  const std::string file = (root() / std::filesystem::path(std::string(path))).lexically_normal().string();
  if (auto it = graphs_.find(file); it != graphs_.end()) return it->second.get();
  Diagnostics fallback(false);
  Diagnostics& d = diag ? *diag : fallback;
  auto text = io::readText(file);
  if (!text) {
    d.report(std::string(path) + ": cannot be read");
    return nullptr;
  }
  auto graph = AnimGraph::parseText(*text, d, path);
  if (!graph) return nullptr;
  graph->setName(std::string(path));
  auto owned = std::make_unique<AnimGraph>(std::move(*graph));
  // Taken before the move; the graph stays at its heap address while the map's unique_ptr changes
  // hands.
  AnimGraph* p = owned.get();
  graphs_[file] = std::move(owned);
  paths_[p] = std::string(path);
  return p;
}

AnimGraph* AnimGraphLibrary::add(std::string path, AnimGraph graph) {
  const std::string file = (root() / std::filesystem::path(path)).lexically_normal().string();
  graph.setName(path);
  auto owned = std::make_unique<AnimGraph>(std::move(graph));
  AnimGraph* p = owned.get();
  // A replaced graph stays alive: animators may still point at it.
  if (auto it = graphs_.find(file); it != graphs_.end()) {
    static std::vector<std::unique_ptr<AnimGraph>> retired;
    // Only the reverse entry goes, so pathOf gives an empty string for a replaced graph although
    // pointers to it still work.
    paths_.erase(it->second.get());
    retired.push_back(std::move(it->second));
  }
  graphs_[file] = std::move(owned);
  paths_[p] = std::move(path);
  return p;
}

std::string AnimGraphLibrary::pathOf(const AnimGraph* graph) const {
  auto it = paths_.find(graph);
  return it == paths_.end() ? std::string() : it->second;
}

int AnimGraphLibrary::checkAll(const std::filesystem::path& contentRoot, Diagnostics& diag) {
  // diag may already hold problems, so the result is the difference and not the total.
  const int before = diag.count();
  Diagnostics strict(true);
  strict.setQuiet(true);
  for (const auto& file : io::listFiles(contentRoot / "animators")) {
    const std::string name = file.filename().string();
    const std::string suffix = ".anim.json";
    // The size test comes first because it keeps the subtraction from wrapping; it also drops a
    // file named just ".anim.json".
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string rel = "animators/" + name;
    auto text = io::readText(file);
    if (!text) {
      strict.report(rel + ": cannot be read");
      continue;
    }
    AnimGraph::parseText(*text, strict, rel);
  }
  for (const std::string& line : strict.lines()) diag.report(line);
  return diag.count() - before;
}

// --- Content field ----------------------------------------------------------------------------------

bool Codec<Asset<AnimGraph>>::read(const Json& j, Asset<AnimGraph>& out, ReadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  // Evaluated left to right, so "asset" is indexed only once j is known to be an object that has
  // it. The size test refuses extra keys. A refused value leaves out unchanged.
  if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string() || j.size() != 1) {
    ctx.problem("expected {\"asset\": \"animators/<name>.anim.json\"} or null");
    return false;
  }
  const std::string path = j["asset"].get<std::string>();
  AnimGraph* g = AnimGraphLibrary::instance().get(path, &ctx.diagnostics());
  if (!g) {
    ctx.problem("animator controller '" + path + "' could not be loaded");
    return false;
  }
  out = Asset<AnimGraph>(g);
  return true;
}

Json Codec<Asset<AnimGraph>>::write(const Asset<AnimGraph>& v, WriteContext&) {
  if (!v) return nullptr;
  const std::string path = AnimGraphLibrary::instance().pathOf(v.get());
  // A graph the library has no path for, such as a replaced one, is written as null.
  if (path.empty()) return nullptr;
  Json j = Json::object();
  j["asset"] = path;
  return j;
}

}  // namespace eng
