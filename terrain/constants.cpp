#include "terrain/constants.hpp"

#include "engine/io/data_folder.hpp"

namespace game::Vellacraft {

const std::string& Constants::SAVE_FILE_DIRECTORY() {
  // Read again at every call: the data folder belongs to the run, and one process (the tests, a runner
  // playing scripts one after another) may hold several runs with folders of their own.
  static std::string directory;
  directory = eng::io::dataFolder().string();
  return directory;
}

}  // namespace game::Vellacraft
