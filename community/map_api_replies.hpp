#pragma once
// How MapApiClient reads the body of a completed exchange into what its callback gets. Answers are
// outside data: these never throw and never log; a failure is nothing and the callback's error text.
// Apart from the client so that the fuzz target can feed them bytes without a network.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "community/map_api_client.hpp"

namespace eng {
class Texture;
struct ImageLimits;
}  // namespace eng

namespace game::map_api {

// save_map, upload_terrain, upload_thumbnail: true, or false with the error text.
bool readSaveAnswer(std::string_view body, std::string& error);
// mark_map_ready.
bool readReadyAnswer(std::string_view body, std::string& error);
// rate_map.
bool readRateAnswer(std::string_view body, std::string& error);
std::optional<MapListResponse> readListAnswer(std::string_view body, std::string& error);
// An answer whose `ok` is true but that holds no `map` object fails too.
std::optional<MapFull> readMapAnswer(std::string_view body, std::string& error);
std::optional<MyMapStatsResponse> readStatsAnswer(std::string_view body, std::string& error);
// A JPEG or PNG within the limits, else "Server error: invalid image".
std::shared_ptr<eng::Texture> readThumbnail(const std::uint8_t* data, std::size_t size, const eng::ImageLimits& limits,
                                            std::string& error);

}  // namespace game::map_api
