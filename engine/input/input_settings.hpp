#pragma once
// Named axes and the other input settings, with the project's defaults; project.json can replace them:
//   "input": {
//     "screen": [1920, 1080],          the virtual screen in pixels until a window reports its own
//     "multiTouch": true,
//     "axes": [
//       {"name": "Horizontal", "negative": ["A", "LeftArrow"], "positive": ["D", "RightArrow"]},
//       {"name": "Mouse X", "source": "PointerX", "scale": 0.1},
//       {"name": "Fire1", "positive": ["Space"], "sensitivity": 1000, "gravity": 1000}
//     ]
//   }
// An axis given there replaces the default of the same name; other names are added. Several entries of
// one name combine: the value farthest from 0 wins.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/keys.hpp"
#include "engine/math/math.hpp"

namespace eng {

enum class AxisSource {
  Keys,         // -1, 0 or 1 from the negative and positive keys
  PointerX,     // pointer movement this frame in pixels x scale
  PointerY,
  ScrollWheel,  // wheel movement this frame (y) x scale
};

struct AxisSettings {
  std::string name;
  AxisSource source = AxisSource::Keys;
  std::vector<Key> negative;
  std::vector<Key> positive;
  float scale = 1;        // pointer and wheel axes
  // The smoothed value (Input::axis) of a key axis moves toward the raw one by `sensitivity` units a
  // second, and back to 0 by `gravity`; with `snap`, pressing the opposite way starts from 0.
  float sensitivity = 3;
  float gravity = 3;
  bool snap = true;
};

struct InputSettings {
  // "Horizontal" (A/D, LeftArrow/RightArrow), "Vertical" (S/W, DownArrow/UpArrow), "Mouse X" and
  // "Mouse Y" (pointer movement x 0.1), "Mouse ScrollWheel" (wheel x 0.1).
  std::vector<AxisSettings> axes = defaultAxes();
  bool multiTouch = true;
  Vec2 screenSize{1920, 1080};

  static std::vector<AxisSettings> defaultAxes();
  // The "input" section of project.json over the defaults. On any problem: nothing, and the reason
  // (naming the entry) in `error`.
  static std::optional<InputSettings> fromJson(const nlohmann::ordered_json& section, std::string* error = nullptr);
  // The same from the whole project.json (its "input" section, or the defaults when it has none).
  static std::optional<InputSettings> fromProject(const nlohmann::ordered_json& project, std::string* error = nullptr);
};

}  // namespace eng
