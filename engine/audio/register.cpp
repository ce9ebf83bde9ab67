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
  addAssetLoader({".wav", &describeType<AudioClip>(),
                  [](Content& content, const std::string& path, Diagnostics& diag) -> std::shared_ptr<void> {
                    std::string error;
                    std::error_code ec;
                    if (!std::filesystem::is_regular_file(content.root() / path, ec)) {
                      diag.report(path + ": no such clip");
                      return nullptr;
                    }
                    auto clip = AudioClip::loadWav(content.root() / path, &error);
                    if (!clip) {
                      diag.report(path + ": " + error);
                      return nullptr;
                    }
                    return std::make_shared<AudioClip>(std::move(*clip));
                  }});
}

}  // namespace eng
