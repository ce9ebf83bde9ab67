/*
 * Registers the animation classes with content once per process, and hooks a parse of every
 * .anim.json file into the content check.
 */
#include "engine/anim/register.hpp"

#include "engine/anim/anim_graph.hpp"
#include "engine/anim/animator.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/check.hpp"
#include "engine/content/content.hpp"
#include "engine/io/files.hpp"

namespace eng {

void registerAnimationTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<Animator>("Animator");
  describeType<StateBehaviour>();
  // Every controller is read in the content check's strict mode.
  addFileCheck(".anim.json", [](Content& content, const std::string& path, Diagnostics& diag) {
    auto text = io::readText(content.root() / path);
    if (!text) {
      diag.report(path + ": cannot be read");
      return;
    }
    // The parsed graph is dropped; the call is made for what it reports to diag.
    AnimGraph::parseText(*text, diag, path);
  });
}

}  // namespace eng
