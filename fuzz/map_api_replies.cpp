// Every answer reader of the community-map client gets the same bytes as a body: JSON records of each
// operation and a thumbnail through the image decoders. Any bytes must give a result or a "Server error: "
// text, never both, and a picture only within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "community/map_api_replies.hpp"
#include "engine/base/log.hpp"
#include "engine/render/jpeg.hpp"
#include "engine/render/texture.hpp"

namespace {

void check(bool ok, const std::string& error) {
  if (ok != error.empty()) std::abort();
  if (!ok && error.rfind("Server error: ", 0) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static eng::LogCapture quiet;  // the readers log nothing; keep anything else off the fuzzer's output
  quiet.clear();
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  using namespace game::map_api;
  {
    std::string e;
    check(readSaveAnswer(body, e), e);
  }
  {
    std::string e;
    check(readReadyAnswer(body, e), e);
  }
  {
    std::string e;
    check(readRateAnswer(body, e), e);
  }
  {
    std::string e;
    auto r = readListAnswer(body, e);
    check(r.has_value(), e);
    if (r && !r->ok) std::abort();
  }
  {
    std::string e;
    check(readMapAnswer(body, e).has_value(), e);
  }
  {
    std::string e;
    check(readStatsAnswer(body, e).has_value(), e);
  }
  {
    std::string e;
    const eng::ImageLimits limits{1u << 20, 512};
    auto t = readThumbnail(data, size, limits, e);
    check(bool(t), e);
    if (t && (t->width() < 1 || t->height() < 1 || t->width() > limits.maxDimension ||
              t->height() > limits.maxDimension || t->pixels().size() != size_t(t->width()) * t->height()))
      std::abort();
  }
  return 0;
}
