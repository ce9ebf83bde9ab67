// Content files through the content loader: the first byte picks a scene, a template or a record file, the
// rest is that file. They may refer to the shipped templates, records and strings and, inside a scene, to
// each other. Scenes are built under an inactive parent, as the content check builds them, so no game code
// runs: what is under test is the reader, not the behaviours it sets up.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/game_types.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/content/content.hpp"
#include "engine/content/json.hpp"
#include "engine/io/files.hpp"
#include "fuzz/support.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

constexpr const char* kScene = "scenes/Fuzz.scene.json";
constexpr const char* kTemplate = "templates/fuzz.tpl.json";
constexpr const char* kRecord = "records/fuzz.rec.json";
constexpr const char* kTemplateUser = "scenes/FuzzTemplate.scene.json";

// A copy of the shipped content without its scenes, plus a scene that places the fuzzed template.
fs::path& root() {
  static fs::path dir;
  return dir;
}

void write(const std::string& path, std::string_view text) { FUZZ_CHECK(fuzzing::writeFile(root() / path, text)); }

struct Loaded {
  Runtime rt;
  Content content;
  Object* parked = nullptr;
  Loaded() : content(rt, root(), ContentOptions{false, true}) {
    content.loadProject();
    CreationBatch batch(rt);
    parked = batch.createObject("Parked");
    parked->setActive(false);
    batch.commit();
  }
  // The built objects as a scene file of their own, the way the game saves a scene.
  std::string savedText() {
    const Json saved = content.saveScene();
    Json objects = Json::array();
    for (const Json& o : saved["objects"])
      if (o.value("name", "") == "Parked" && o.contains("children")) objects = o["children"];
    Json scene = Json::object();
    scene["name"] = "Fuzz";
    scene["objects"] = std::move(objects);
    return json::pretty(scene) + "\n";
  }
};

void sceneRoundTrip(const char* path) {
  std::string first;
  {
    Loaded a;
    a.content.buildScene(path, a.parked);
    first = a.savedText();
  }
  // What was saved loads back to the same objects: saving them again gives the same text.
  write(kScene, first);
  Loaded b;
  b.content.buildScene(kScene, b.parked);
  const std::string second = b.savedText();
  if (second != first) {
    std::fprintf(stderr, "first save:\n%s\nsecond save:\n%s\n", first.c_str(), second.c_str());
    FUZZ_CHECK(second == first);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerEngineTypes();
  game::registerGameTypes();
  fuzzing::quietLog();
  root() = fuzzing::scratchFolder("fuzz_content");
  fs::create_directories(root() / "scenes");
  const fs::path shipped = WW_SOURCE_DIR "/content";
  for (const auto& e : fs::directory_iterator(shipped)) {
    const std::string name = e.path().filename().string();
    if (name == "scenes" || name == "fonts") continue;
    fs::copy(e.path(), root() / name, fs::copy_options::recursive);
  }
  write(kTemplateUser, R"({"name": "FuzzTemplate", "objects": [
    {"id": 1, "template": "templates/fuzz.tpl.json", "pos": [1, 2, 3], "euler": [0, 90, 0]},
    {"id": 2, "name": "Second", "children": [{"id": 3, "template": "templates/fuzz.tpl.json"}]}]})");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view file = fuzzing::text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      write(kScene, file);
      sceneRoundTrip(kScene);
      break;
    case 1:
      write(kTemplate, file);
      sceneRoundTrip(kTemplateUser);
      break;
    default: {
      write(kRecord, file);
      Loaded a;
      // Any class: the loader reads the record as the class it names and only then compares.
      const auto j = json::parse(file);
      const TypeInfo* type = nullptr;
      if (j && j->is_object() && j->contains("type") && (*j)["type"].is_string())
        type = types().find((*j)["type"].get<std::string>());
      if (!type || type->isComponent()) type = types().find("Ranks");
      FUZZ_CHECK(type);
      if (void* record = a.content.record(kRecord, *type)) {
        WriteContext ctx;
        (void)writeFields(*type, record, ctx);
      } else {
        FUZZ_CHECK(a.content.diagnostics().count() > 0);
      }
      break;
    }
  }
  return 0;
}
