/*
 * Cross-checks template files against the models and animation graphs they name. For every
 * .tpl.json it walks the object tree, loads the model of each object's view, and reports missing
 * nodes, missing clips and clip lengths that differ from the graph's states. Findings go to the
 * shared diagnostics, and a problem in one object does not stop the walk.
 */
#include "engine/app/model_check.hpp"

#include <cmath>
#include <functional>
#include <string>

#include "engine/anim/anim_graph.hpp"
#include "engine/content/check.hpp"
#include "engine/content/content.hpp"
#include "engine/content/json.hpp"
#include "engine/io/files.hpp"
#include "engine/render/model.hpp"

namespace eng {

namespace {

// Reads the path out of a field shaped like {"asset": "path"}. A missing field and one of the
// wrong shape both give an empty string, so callers need a single test.
std::string assetPath(const Json& component, const char* field) {
  if (!component.is_object() || !component.contains(field)) return {};
  const Json& f = component[field];
  if (!f.is_object() || !f.contains("asset") || !f["asset"].is_string()) return {};
  return f["asset"].get<std::string>();
}

void checkObject(Content& content, const std::string& file, const Json& obj, Diagnostics& diag) {
  if (!obj.is_object()) return;
  // A missing or non-string name becomes "?", so the object can still be reported.
  const std::string name = obj.contains("name") && obj["name"].is_string() ? obj["name"].get<std::string>() : "?";
  const std::string where = file + ": object \"" + name + "\": ";
  if (obj.contains("components") && obj["components"].is_object()) {
    const Json& comps = obj["components"];
    // The views that are no part of the game's state name their models the same way.
    const char* viewKey = nullptr;
    // The first key in this order wins: an object with both ModelView and SideFlag has only its
    // ModelView checked.
    for (const char* key : {"ModelView", "SceneryView", "SideFlag"})
      if (!viewKey && comps.contains(key)) viewKey = key;
    if (viewKey) {
      const std::string modelPath = assetPath(comps[viewKey], "model");
      if (modelPath.empty()) {
        diag.report(where + "ModelView names no model");
      } else {
        std::string error;
        auto model = Model::load(content.root() / modelPath, &error);
        if (!model) {
          diag.report(where + "model " + modelPath + ": " + error);
        } else {
          // The nodes drawn alone or turned with an object must be in the model.
          const Json& view = comps[viewKey];
          // Gathers the view's own node and the node of each pose; entries of another type are
          // passed over without a report.
          std::vector<std::string> nodes;
          if (view.contains("node") && view["node"].is_string()) nodes.push_back(view["node"].get<std::string>());
          if (view.contains("poses") && view["poses"].is_array())
            for (const Json& p : view["poses"])
              if (p.is_object() && p.contains("node") && p["node"].is_string()) nodes.push_back(p["node"].get<std::string>());
          for (const std::string& n : nodes)
            if (model->findNode(n) < 0) diag.report(where + "model " + modelPath + " has no node \"" + n + "\"");
          if (comps.contains("Animator")) {
            const std::string graphPath = assetPath(comps["Animator"], "controller");
            // Problems in the graph itself are collected here and dropped, since the .anim.json
            // check reports them for the controller file. Without a usable graph the clip
            // comparison is skipped.
            Diagnostics quiet;
            auto graph = graphPath.empty() ? std::nullopt : AnimGraph::load(content.root() / graphPath, quiet);
            if (graph)
              for (const AnimLayerDef& layer : graph->layers())
                for (const AnimStateDef& state : layer.states) {
                  // Clips are matched by the state's name. Lengths may differ by up to a
                  // millisecond: 1.2 s against 1.2005 s passes, against 1.202 s is reported.
                  const ModelClip* clip = model->findClip(state.name);
                  if (!clip)
                    diag.report(where + "model " + modelPath + " has no clip \"" + state.name + "\" for " + graphPath);
                  else if (std::fabs(clip->length - state.length) > 1e-3f)
                    diag.report(where + "clip \"" + state.name + "\" of " + modelPath + " lasts " +
                                std::to_string(clip->length) + " s, its state in " + graphPath + " " +
                                std::to_string(state.length) + " s");
                }
          }
        }
      }
    }
  }
  // Children are checked even when this object has no components or its model failed to load.
  if (obj.contains("children") && obj["children"].is_array())
    for (const Json& child : obj["children"]) checkObject(content, file, child, diag);
}

}  // namespace

void addModelChecks() {
  addFileCheck(".tpl.json", [](Content& content, const std::string& path, Diagnostics& diag) {
    auto text = io::readText(content.root() / path);
    // An unreadable file and invalid JSON both end up as an empty j.
    auto j = text ? json::parse(*text) : std::nullopt;
    if (!j) return;  // the template check reports unreadable files
    checkObject(content, path, *j, diag);
  });
}

}  // namespace eng
