/*
 * Settles the device id under one lock: the file in the data folder wins, then an id already held
 * in memory, then a new one.
 */
#include "engine/platform/device.hpp"

#include <mutex>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"

namespace eng {

namespace {

// Text that is all blanks comes back empty, which the caller treats as no id.
std::string trimmed(std::string s) {
  const char* ws = " \t\r\n";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

std::string deviceUniqueIdentifier() {
  static std::mutex mutex;
  static std::string processId;
  std::lock_guard<std::mutex> lock(mutex);

  const io::Path& folder = io::dataFolder();
  if (!folder.empty()) {
    const io::Path file = folder / kDeviceIdFile;
    if (std::optional<std::string> text = io::readText(file)) {
      std::string id = trimmed(std::move(*text));
      if (!id.empty()) return id;
    }
    if (!processId.empty()) return processId;  // the folder refused it before
    std::string id = uuid4();
    std::string error;
    if (io::writeText(file, id, &error)) return id;
    log::warn("Device id could not be kept: " + error);
    // Held in memory so that later calls give the same id while the folder still refuses it.
    processId = id;
    return processId;
  }
  if (processId.empty()) processId = uuid4();
  return processId;
}

}  // namespace eng
