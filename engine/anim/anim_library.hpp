#pragma once
// The animator controllers of a run, each loaded once from the content folder (animators/*.anim.json) and
// shared by every Animator that names it. Graphs are never unloaded, so plain pointers to them stay valid.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/anim_graph.hpp"

namespace eng {

class AnimGraphLibrary {
 public:
  static AnimGraphLibrary& instance();

  // Where content paths are found: this folder when set (tools, tests), else the live Content's folder,
  // else the working directory.
  void setRoot(std::filesystem::path root) { root_ = std::move(root); }
  std::filesystem::path root() const;

  // The graph at a content path ("animators/infantry.anim.json"), loaded on first use. Problems go to
  // `diag` (or, without one, to the log as warnings); a graph that failed is tried again on the next call.
  AnimGraph* get(std::string_view path, Diagnostics* diag = nullptr);
  // A graph made in code, known by that path from now on (replaces one of the same path).
  AnimGraph* add(std::string path, AnimGraph graph);
  // The content path a graph was loaded or added under, or empty.
  std::string pathOf(const AnimGraph* graph) const;

  // Loads every animators/*.anim.json under the folder in strict mode, into nothing that lasts, and gives
  // the number of problems reported to `diag`.
  static int checkAll(const std::filesystem::path& contentRoot, Diagnostics& diag);

 private:
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<AnimGraph>, std::less<>> graphs_;  // by absolute file path
  std::map<const AnimGraph*, std::string> paths_;                          // content path of each
};

}  // namespace eng
