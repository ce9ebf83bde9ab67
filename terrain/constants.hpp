#pragma once
// Constants: the fixed values of the run-time terrain editor package. The terrain store builds its paths
// from SAVE_FILE_DIRECTORY; the rest belong to the package's own editor.
#include <string>

namespace game::Vellacraft {

struct Constants {
  // The persistent data folder, as it was when first asked for.
  static const std::string& SAVE_FILE_DIRECTORY();

  static constexpr int MAX_UNDO_STEPS = 100;
  static constexpr float MAX_BRUSH_STRENGTH = 1.0f;
  static constexpr float PAINT_STROKE_MULTIPLIER = 80.0f;
  static constexpr float RAISE_LOWER_STROKE_MULTIPLIER = 1.0f;
  static constexpr float TREE_SPACING_MULTIPLIER = 500.0f;
  static constexpr const char* MAP_EXTENSION = "RUNTIMEMAP";
};

}  // namespace game::Vellacraft
