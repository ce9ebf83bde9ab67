#include "terrain/constants.hpp"

#include "engine/io/data_folder.hpp"

namespace game::Vellacraft {

const std::string& Constants::SAVE_FILE_DIRECTORY() {
  static const std::string directory = eng::io::dataFolder().string();
  return directory;
}

}  // namespace game::Vellacraft
