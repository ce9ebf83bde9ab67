/*
 * Polls two keys each frame, one for a screenshot and one for the time scale. A capture settles
 * the camera, then the folder, then renders and writes; each step that fails logs its reason and
 * returns before the file number moves on.
 */
#include "community/screenshot_script.hpp"

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/io/application_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"

namespace game {

void ScreenshotScript::onFrame() {
  const eng::Input& in = eng::Input::get();
  if (in.keyDown(eng::Key::P)) CaptureScreenshot();
  // A toggle between 0 and 1 that remembers no earlier scale: a game running at 0.5 goes to 0 on
  // the first press and comes back at 1.
  if (in.keyDown(eng::Key::L)) runtime().setTimeScale(eng::Time::timeScale() == 0 ? 1.0f : 0.0f);
}

void ScreenshotScript::CaptureScreenshot() {
  // The fallback is stored in the field, so later captures use the same camera and do not ask for
  // the primary one again.
  if (!screenshotCamera) screenshotCamera = eng::Camera::primary();
  const eng::Camera* camera = screenshotCamera.get();
  if (!camera) {
    eng::log::error("Screenshot failed: no camera");
    return;
  }
  const eng::io::Path folder = eng::io::applicationFolder();
  if (folder.empty()) {
    eng::log::error("Screenshot failed: the application's folder is not known");
    return;
  }
  // With the defaults the first file is screenshot1.png.
  const eng::io::Path path = folder / (fileName + std::to_string(pIndex) + ".png");
  const eng::Rgba8Image shot =
      eng::RenderSystem::of(runtime()).renderer().captureCamera(*camera, resolutionWidth, resolutionHeight);
  std::string why;
  // The folder is made first, and its failure skips the write and leaves why empty; the message
  // below relies on that to tell the two failures apart.
  if (!eng::io::createFolder(folder) || !eng::png::write(path, shot, &why)) {
    eng::log::error("Screenshot failed: " + (why.empty() ? "the folder " + folder.string() + " cannot be made" : why));
    return;
  }
  eng::log::info("Screenshot saved: " + path.string());
  ++pIndex;
}

void ScreenshotScript::describe(eng::Binder<ScreenshotScript>& b) {
  using S = ScreenshotScript;
  b.base<eng::Component>()
      .field("screenshotCamera", &S::screenshotCamera)
      .field("resolutionWidth", &S::resolutionWidth)
      .field("resolutionHeight", &S::resolutionHeight)
      .field("fileName", &S::fileName)
      .field("pIndex", &S::pIndex)
      .method("CaptureScreenshot", &S::CaptureScreenshot);
}

// It has no fields or methods to bind, so only the base is declared.
void TinyScreenCapture::describe(eng::Binder<TinyScreenCapture>& b) { b.base<eng::Component>(); }

}  // namespace game
