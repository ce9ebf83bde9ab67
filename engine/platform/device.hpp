#pragma once
// The device's unique identifier, handed to services that key their data by device (adverts). A desktop
// has no identifier it may read, so one is made up: a random id made the first time it is asked for and
// kept in the data folder, the same for every later run of that install.
#include <string>

namespace eng {

inline constexpr const char* kDeviceIdFile = "device_id";

// The id kept in the current data folder (made and written there when missing or empty). Without a data
// folder, or when it cannot be written, an id that lasts for this process.
std::string deviceUniqueIdentifier();

}  // namespace eng
