/*
 * Registers the two audio components and ties the .wav and .ogg endings to loaders that return a
 * shared clip, or null after reporting why. A static flag makes later calls return at once.
 */
#include "engine/audio/register.hpp"

#include <filesystem>

#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/check.hpp"
#include "engine/content/content.hpp"

namespace eng {

void registerAudioTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<AudioSource>("AudioSource");
  registerType<AudioListener>("AudioListener");
  // A clip a template names must be there: the check names the missing file rather than a read fault.
  auto clipLoader = [](std::optional<AudioClip> (*load)(const std::filesystem::path&, std::string*)) {
    // Captures just the load function's pointer, by value, so the loader stays usable after this
    // function returns.
    return [load](Content& content, const std::string& path, Diagnostics& diag) -> std::shared_ptr<void> {
      std::error_code ec;
      // With the error code a failed look-up does not throw; it counts as a missing clip.
      if (!std::filesystem::is_regular_file(content.root() / path, ec)) {
        diag.report(path + ": no such clip");
        return nullptr;
      }
      std::string error;
      auto clip = load(content.root() / path, &error);
      if (!clip) {
        diag.report(path + ": " + error);
        return nullptr;
      }
      return std::make_shared<AudioClip>(std::move(*clip));
    };
  };
  addAssetLoader({".wav", &describeType<AudioClip>(), clipLoader(&AudioClip::loadWav)});
  addAssetLoader({".ogg", &describeType<AudioClip>(), clipLoader(&AudioClip::loadOgg)});
}

}  // namespace eng
