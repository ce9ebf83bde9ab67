#pragma once
// ScreenshotScript: a developer tool where content places it. P writes a large PNG screenshot of the camera
// (numbered from 1 each run) into the application's own folder, never among the player's saves; L pauses
// and resumes the game. A write that fails is logged and keeps its number for the next press.
//
// TinyScreenCapture: a placeholder component with no behaviour.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}  // namespace eng

namespace game {

class ScreenshotScript : public eng::Component {
 public:
  eng::Ref<eng::Camera> screenshotCamera;  // the scene's main camera when unset
  int resolutionWidth = 1920;
  int resolutionHeight = 1080;
  std::string fileName = "screenshot";
  int pIndex = 1;  // number of the next file

  void onFrame() override;
  void CaptureScreenshot();

  static void describe(eng::Binder<ScreenshotScript>& b);
};

class TinyScreenCapture : public eng::Component {
 public:
  static void describe(eng::Binder<TinyScreenCapture>& b);
};

}  // namespace game
