#include "community/map_api_replies.hpp"

#include <utility>

#include "engine/content/binder.hpp"
#include "engine/content/records.hpp"
#include "engine/render/jpeg.hpp"
#include "engine/render/texture.hpp"

namespace game::map_api {

namespace {

// Reads an answer record from a JSON object without logging: the client logs nothing, and outside text
// must not fill the log. Wrong kinds keep their defaults, unknown keys are ignored.
template <class T>
T readRecord(const eng::Json& object) {
  T record{};
  eng::Diagnostics diag(false);
  diag.setQuiet(true);
  eng::ReadContext ctx(diag);
  ctx.reportUnknownKeys = false;
  const eng::TypeInfo& type = eng::describeType<T>();
  eng::readFields(type, &record, object, ctx);
  type.runLoadHooks(&record);
  return record;
}

// The record of a JSON answer whose `ok` is true; else nothing and the failure text.
template <class T>
std::optional<T> readAnswer(std::string_view body, std::string& error, eng::Json* parsedOut = nullptr) {
  auto parsed = eng::json::parse(body);
  if (!parsed || !parsed->is_object()) {
    error = "Server error: " + std::string(body);
    return std::nullopt;
  }
  T record = readRecord<T>(*parsed);
  if (!record.ok) {
    error = "Server error: " + record.error;
    return std::nullopt;
  }
  if (parsedOut) *parsedOut = std::move(*parsed);
  return record;
}

}  // namespace

bool readSaveAnswer(std::string_view body, std::string& error) { return readAnswer<SaveMapResponse>(body, error).has_value(); }

bool readReadyAnswer(std::string_view body, std::string& error) {
  return readAnswer<MapApiClient::SimpleOkResponse>(body, error).has_value();
}

bool readRateAnswer(std::string_view body, std::string& error) { return readAnswer<RateMapResponse>(body, error).has_value(); }

std::optional<MapListResponse> readListAnswer(std::string_view body, std::string& error) {
  return readAnswer<MapListResponse>(body, error);
}

std::optional<MapFull> readMapAnswer(std::string_view body, std::string& error) {
  eng::Json parsed;
  auto answer = readAnswer<GetMapResponse>(body, error, &parsed);
  if (!answer) return std::nullopt;
  // Without its map an answer is of no use: the download would make a save without a name.
  auto it = parsed.find("map");
  if (it == parsed.end() || !it->is_object()) {
    error = "Server error: " + std::string(body);
    return std::nullopt;
  }
  return std::move(answer->map);
}

std::optional<MyMapStatsResponse> readStatsAnswer(std::string_view body, std::string& error) {
  return readAnswer<MyMapStatsResponse>(body, error);
}

std::shared_ptr<eng::Texture> readThumbnail(const std::uint8_t* data, std::size_t size, const eng::ImageLimits& limits,
                                            std::string& error) {
  auto texture = eng::decodeImage(data, size, limits);
  if (!texture) {
    error = "Server error: invalid image";
    return nullptr;
  }
  return std::make_shared<eng::Texture>(std::move(*texture));
}

}  // namespace game::map_api
