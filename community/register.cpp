// Registers this folder's component and record types with the engine's type registry.
#include "community/community_level_button.hpp"
#include "community/community_map_uploader.hpp"
#include "community/community_maps_manager.hpp"
#include "community/map_api_client.hpp"
#include "community/maps_filter_dropdown.hpp"
#include "community/screenshot_script.hpp"
#include "community/selected_community_map_menu.hpp"
#include "community/take_snapshot_controller.hpp"
#include "community/upload_community_map_menu_manager.hpp"
#include "engine/content/binder.hpp"

namespace game {
// Gives each type the name it has in the registry. That name is the string and not the C++
// identifier, so renaming a class leaves its registered name as it was until the string is edited
// too. An enum also needs its values listed by hand, since C++ cannot enumerate them: a value
// added to the enum has no registered name until it gets a pair in its list.
void registerCommunityTypes() {
  // Community-map service client and its records
  eng::registerEnum<MapApiClient::MapListSort>("MapApiClient.MapListSort",
                                               {{"Newest", MapApiClient::MapListSort::Newest},
                                                {"MostDownloaded", MapApiClient::MapListSort::MostDownloaded},
                                                {"Recommended", MapApiClient::MapListSort::Recommended},
                                                {"MyMaps", MapApiClient::MapListSort::MyMaps}});
  // The class and the enum nested in it are registered by separate calls; neither call names the
  // other.
  eng::registerType<MapApiClient>("MapApiClient");
  eng::registerType<MapUploadRequest>("MapUploadRequest");
  // A nested type takes its outer class's name and a dot where C++ writes two colons, so
  // MapApiClient::RateRequest becomes "MapApiClient.RateRequest". Records declared outside a
  // class, such as MapUploadRequest, go by their bare name.
  eng::registerType<MapApiClient::RateRequest>("MapApiClient.RateRequest");
  eng::registerType<SaveMapResponse>("SaveMapResponse");
  eng::registerType<RateMapResponse>("RateMapResponse");
  eng::registerType<MapApiClient::SimpleOkResponse>("MapApiClient.SimpleOkResponse");
  eng::registerType<MapSummary>("MapSummary");
  eng::registerType<MapListResponse>("MapListResponse");
  eng::registerType<MapFull>("MapFull");
  eng::registerType<GetMapResponse>("GetMapResponse");
  eng::registerType<MyMapStatsResponse>("MyMapStatsResponse");
  // Map browser
  eng::registerEnum<CommunityMapsManager::CommunitySortMode>(
      "CommunityMapsManager.CommunitySortMode",
      {{"Newest", CommunityMapsManager::CommunitySortMode::Newest},
       {"MostDownloaded", CommunityMapsManager::CommunitySortMode::MostDownloaded},
       {"Recommended", CommunityMapsManager::CommunitySortMode::Recommended},
       {"MyMaps", CommunityMapsManager::CommunitySortMode::MyMaps}});
  // CommunitySortMode above and MapListSort at the top name the same four modes but are separate
  // enums with separate lists, so a mode added to both enums needs a pair in both lists.
  eng::registerType<CommunityMapsManager>("CommunityMapsManager");
  eng::registerType<CommunityLevelButton>("CommunityLevelButton");
  eng::registerType<SelectedCommunityMapMenu>("SelectedCommunityMapMenu");
  eng::registerType<MapsFilterDropdown>("MapsFilterDropdown");
  // Upload dialog, uploader, snapshot camera and the developer screenshot
  eng::registerType<UploadCommunityMapMenuManager>("UploadCommunityMapMenuManager");
  eng::registerType<CommunityMapUploader>("CommunityMapUploader");
  eng::registerType<TakeSnapshotController>("TakeSnapshotController");
  eng::registerType<ScreenshotScript>("ScreenshotScript");
  // Declared in screenshot_script.hpp beside ScreenshotScript, which is why it has no include of
  // its own above.
  eng::registerType<TinyScreenCapture>("TinyScreenCapture");
}
}  // namespace game
