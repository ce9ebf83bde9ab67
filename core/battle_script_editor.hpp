#pragma once
// The sandbox editor's part of a battle script run: editor steps played through the editor's own paths (a
// palette button's press and a finger dragged to a ground point, pointer presses and drags on placed
// objects, buttons by method name, the sign popup, the new-save dialog), and what the run prints and
// hashes of the editor: the data folder's files, and the objects and weather of the editor after a return.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace eng {
class App;
class StateHasher;
}  // namespace eng

namespace game::script_editor {

// An editor button a script can press, by its handler's method name; some take a whole number.
struct Button {
  std::string name;
  bool takesValue = false;
};
const std::vector<Button>& buttons();
const Button* findButton(const std::string& name);

// The scene now running is a sandbox scene (its hub has a sandbox controller).
bool inSandboxScene();

// Each plays its step over as many frames as it needs and prints what it did.
void drop(eng::App& app, const std::string& paletteButton, float x, float z, int frames, std::ostream& out);
void press(eng::App& app, int id, eng::Vec2 drag, int frames, std::ostream& out);
void pressButton(const std::string& name, int value, std::ostream& out);
void signText(const std::string& text, std::ostream& out);
void saveAs(eng::App& app, const std::string& name, std::ostream& out);

// The data folder's files, by name, with their sizes.
void listDataFolder(std::ostream& out);
// The saves' item files and the save index, byte for byte.
void hashSaveFiles(eng::StateHasher& h);

// The reloaded editor is ready: its late start has run and the markers a load brings back are hidden.
class ReturnWatch {
 public:
  // Called after each frame once the battle is decided; true once the editor of a new scene is ready.
  bool ready();

 private:
  bool firstHubSeen_ = false;
  uint64_t firstHub_ = 0;
  bool lateStartSeen_ = false;
};

// What the editor holds: its objects by id with their catalogue entries, sides and places, its history and
// the weather; the objects go into the hash.
void reportEditor(std::ostream& out, eng::StateHasher& h);

}  // namespace game::script_editor
