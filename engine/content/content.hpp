#pragma once
// The content system: files under one content folder, the asset store, scene loading and saving back.
//
//   eng::Runtime runtime;
//   eng::registerContentTypes();  game::registerCoreTypes();  ...   // every class, before loading
//   eng::Content content(runtime, "content");
//   content.loadProject();       // layers, tags, collision matrix, physics step, max dt -> the runtime
//   content.registerScenes();    // scenes/<Name>.scene.json join runtime.scenes() as "<Name>"
//   runtime.scenes().loadNow("Scene_SampleBattle");
//
// Folder layout (paths in content are relative to the folder, with '/'):
//   project.json                 layers, tags, collision matrix, physics, time; later services add sections
//   scenes/<Name>.scene.json     {"name", "render", "objects": [object...]}
//   templates/**/*.tpl.json      one object (the template's root) with its children
//   records/**/*.rec.json        {"type": "<registered record class>", "fields": {...}}
//   strings/*.strings.json       {"<id>": ["<24 strings>"...]}; a component fills its string run from one
//                                entry with "_from": "strings/ui.strings.json#battle.start"
//
// An object:
//   {"id": 3, "name": "Hub", "tag": "Player", "layer": "Terrain" | 10, "active": false,
//    "pos": [x, y, z], "euler": [x, y, z], "scale": [x, y, z],
//    "components": {"GameController": {fields...}, ...}      (or a list [{"AudioSource": {...}}, ...] when a
//                                                             class appears more than once)
//    "children": [object...]}
// A template instance:
//   {"id": 40, "template": "templates/units/a.tpl.json", "pos": [...], "euler": [...],
//    "name"/"tag"/"layer"/"active"/"scale" (optional, else the template's),
//    "override": {"<Class>": {fields...}, "<child/path>:<Class>": {fields...}},
//    "children": [object...]}                               (added under the copy's root)
// Ids are local to a file. Every field left out keeps its C++ default. A component's "enabled" is a field
// of every component. Reference forms are listed in ref_codec.hpp, call lists in binding.hpp.
//
// Loading a file: every object and component is created and every field applied (references resolved
// through the file's ids and the asset store) with no callbacks; then onCreate and onEnable run in file
// order for the objects active in the hierarchy; onStart follows in the next start phase.
// Templates and records load once, on first use, into the asset store: they are shared, changeable, and
// never run (templates live in a runtime of their own that is never stepped).
// Outside strict mode a problem logs a warning and its value is skipped; in strict mode it is an error and
// the load reports failure. Each message names the file, the object, the component and the field.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/context.hpp"
#include "engine/content/json.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

// Settings of project.json that are not the runtime's own (physics reads them when it starts).
struct ProjectSettings {
  float physicsStep = 0.02f;
  float maxDeltaTime = 0.333f;
  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  Json raw = Json::object();  // the whole file, for services with their own sections
};

// What a scene file left besides its objects; kept in the scene's settings (runtime.scenes().settings()).
struct SceneContent {
  std::string name;
  std::string file;
  Json render = Json::object();       // fog, sky, ambient: read by the renderer
  std::vector<Ref<Object>> roots;     // the file's top-level objects, in file order
};

struct ContentOptions {
  bool strict = false;
  bool quiet = false;  // collect problems without logging them (the content check prints its own)
};

// Registers the engine's own content classes (every component's "enabled" field) and installs the
// by-name method resolver. Idempotent; the Content constructor calls it too.
void registerContentTypes();

// An inspector's view of one object and its subtree: every described field of every component (defaults
// included), references written as name paths ("Hub/Menu", "Hub/Menu:Soldier"), pretty JSON.
std::string debugDump(const Object& obj);

class Content {
 public:
  Content(Runtime& runtime, std::filesystem::path root, ContentOptions options = {});
  ~Content();
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;

  // The Content most recently made and still alive (for game code that needs an asset by path).
  static Content* current();

  const std::filesystem::path& root() const { return root_; }
  Runtime& runtime() const { return runtime_; }
  bool strict() const { return options_.strict; }
  Diagnostics& diagnostics() { return diag_; }

  // --- Project ------------------------------------------------------------------------------------
  // Reads project.json and applies layers, tags, the collision matrix, the physics step and max dt to the
  // runtime (and to the asset runtime). False when the file is missing or has problems.
  bool loadProject();
  const ProjectSettings& project() const { return project_; }

  // --- Scenes -------------------------------------------------------------------------------------
  // Every scenes/*.scene.json joins the runtime's scene registry under its name (the file name without
  // ".scene.json"). Gives how many.
  int registerScenes();
  // One scene file, by path relative to the content folder; false when it cannot be read.
  bool registerScene(std::string_view path);
  // Builds a scene file into the runtime now, the way its registered builder does. Under a parent, the
  // file's objects become its children and the scene's settings stay as they are; an inactive parent keeps
  // every callback of theirs from running, as the content check does.
  bool buildScene(std::string_view path, Object* parent = nullptr);
  // The content path of a registered scene, or empty.
  std::string scenePath(std::string_view name) const;

  // --- Assets -------------------------------------------------------------------------------------
  // A template's root object (loaded on first use); null when it cannot be loaded.
  Object* templateRoot(std::string_view path);
  // A shared record of class `type` (or derived from it); null when it cannot be loaded or is another class.
  void* record(std::string_view path, const TypeInfo& type);
  template <class T>
  Asset<T> record(std::string_view path) {
    return Asset<T>(static_cast<T*>(record(path, describeType<T>())));
  }
  // The strings of "file#id", or null.
  const std::vector<std::string>* strings(std::string_view fileAndId);
  // The path a shared record or a template root was loaded from, or empty.
  std::string pathOf(const void* record) const;
  std::string pathOf(const Object& templateRoot) const;

  // --- Saving back --------------------------------------------------------------------------------
  // The runtime's active scene as scene JSON: template instances as the template plus what differs, other
  // objects whole with their non-default fields. Loading the text and saving again gives the same text.
  Json saveScene();
  std::string saveSceneText();  // indented by two spaces, ending in a newline

  // --- Checking -----------------------------------------------------------------------------------
  // Loads every scene, template, record and strings file under the folder (scenes into a scratch place
  // where nothing runs) and gives the number of problems found.
  int checkAll();

  struct Impl;

 private:
  Runtime& runtime_;
  std::filesystem::path root_;
  ContentOptions options_;
  Diagnostics diag_;
  ProjectSettings project_;
  std::unique_ptr<Impl> impl_;
  Content* previous_ = nullptr;
};

}  // namespace eng
