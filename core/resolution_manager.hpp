#pragma once
// ResolutionManager: the screen resolution and shadow distance of the stored graphics level. A stand-in
// until the options work fills it in: it calls the installed handler, and with none changes nothing.
#include <functional>

namespace game {

class ResolutionManager {
 public:
  ResolutionManager() = delete;

  static void SetGameResolution();

  using Handler = std::function<void()>;
  // Installs what SetGameResolution does (empty: nothing); returns the previous handler.
  static Handler setHandler(Handler handler);
};

}  // namespace game
